// bench_history: the history's size and speed at the scale of a large estate.
//   bench_history [UNITS] [EVENTS_PER_UNIT] [FILE]   (default 1000 units, 500 events: 50 a
//   year for 10 years, into a new file in /tmp)
// Each unit starts with 60 keys, one of them on every unit, and each event adds, removes or
// moves a key. The bulk load gives each unit one transaction; the timed recordings go
// through HistoryRecorder as zakctl's do, one transaction each.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "HistoryRecorder.h"
#include "KeyConversion.h"

using namespace zak;
using namespace zak::history;
using Clock = std::chrono::steady_clock;

namespace {

// The one key placed on every unit, so its history spans all units; changeKeys never removes it.
constexpr const char* SharedKey = "AA000000000001";

// A key's ID text and its floor, counted from 1 here (1 to 24) and turned into a 0-based index of
// Patra in imageOf.
struct Key {
    std::string id;
    int floor;
};

// Six hex digits of the unit's low 24 bits, then eight of n: 14 characters plus the terminator fit
// the 16. E.g. unit 5, n 30 gives "0000050000001E".
std::string keyId(int unit, int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%06X%08X", static_cast<unsigned>(unit) & 0xFFFFFFu,
                  static_cast<unsigned>(n));
    return text;
}

// Builds a KeyTable from the list in order, with ID and Kod from ID2Kod, serializes it with
// Keys2Mem and returns all MemorySize bytes whatever the key count.
std::string imageOf(const std::vector<Key>& keys) {
    auto table = std::make_unique<KeyTable>();
    for (const Key& k : keys) {
        TKlic& key = table->key(PridejKlic(*table));
        const IdAndCode id = ID2Kod(k.id);
        key.ID = id.ID;
        key.Kod = id.Kod;
        key.Patra[static_cast<std::size_t>(k.floor - 1)] = 1;
    }
    MemoryImage image;
    Keys2Mem(*table, image);
    return std::string(reinterpret_cast<const char*>(image.data()), MemorySize);
}

// A key or two added, removed or moved to another floor.
void changeKeys(std::vector<Key>& keys, int unit, int& next, std::mt19937& random) {
    // One or two changes per event.
    const int changes = 1 + static_cast<int>(random() % 2);
    for (int c = 0; c < changes; ++c) {
        // The pick is drawn before the operation and serves both removal and move.
        const auto pick = random() % keys.size();
        switch (random() % 3) {
            case 0:
                keys.push_back({keyId(unit, next++), 1 + static_cast<int>(random() % 24)});
                break;
            case 1:
                // Removal is skipped unless more than 10 keys remain and the key is not the shared
                // one, so the list never falls below 10 and pick always has a key.
                if (keys.size() > 10 && keys[pick].id != SharedKey)
                    keys.erase(keys.begin() + static_cast<long>(pick));
                break;
            default:
                // The new floor may equal the old one.
                keys[pick].floor = 1 + static_cast<int>(random() % 24);
        }
    }
}

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

long long fileSize(const std::string& path) {
    struct stat st {};
    // A failed stat gives 0.
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int units = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int events = argc > 2 ? std::atoi(argv[2]) : 500;
    const std::string path =
        argc > 3 ? argv[3] : "/tmp/bench-history-" + std::to_string(::getpid()) + ".sqlite";
    std::mt19937 random(20261001);
    const std::time_t start = 1'600'000'000;
    // Spreads the events over ten 365-day years; max avoids dividing by zero. With 500 events:
    // 315,360,000 / 500 = 630,720 s between events.
    const std::time_t step = 10 * 365 * 86400 / std::max(events, 1);
    std::size_t imageBytes = 0;

    const auto loadStart = Clock::now();
    {
        HistoryStore store(path);
        for (int u = 0; u < units; ++u) {
            // Shared key plus 59 own keys makes 60; next keeps counting so added keys get fresh
            // IDs within the unit.
            std::vector<Key> keys = {{SharedKey, 1 + u % 24}};
            int next = 0;
            for (; next < 59; ++next)
                keys.push_back({keyId(u, next), 1 + next % 24});
            // All of a unit's Append calls go into one transaction, committed once its events are
            // in.
            store.connection().Execute("BEGIN IMMEDIATE");
            for (int e = 0; e < events; ++e) {
                // The first event records the starting set unchanged.
                if (e > 0)
                    changeKeys(keys, u, next, random);
                NewEvent event;
                event.unit = "unit-" + std::to_string(u);
                // Alternates Read and Write, starting with Read.
                event.operation = e % 2 ? Operation::Write : Operation::Read;
                // Adding u shifts each unit's times by u seconds.
                event.time = UtcText(start + e * step + u);
                event.image = imageOf(keys);
                // Sums the uncompressed images, MemorySize bytes per event, for comparison with
                // the file size.
                imageBytes += event.image->size();
                event.user = "bench";
                event.host = "bench";
                store.Append(event);
            }
            store.connection().Execute("COMMIT");
            if ((u + 1) % 100 == 0)
                std::fprintf(stderr, "%d units, %.0f s\n", u + 1, msSince(loadStart) / 1000);
        }
        // Folds the WAL into the main file and truncates it, so the size measured below holds all
        // the data.
        store.connection().Execute("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    // The store is closed at the end of the scope above, so the load time includes closing it.
    const double loadMs = msSince(loadStart);
    const long long size = fileSize(path);
    std::printf("events: %d units x %d = %lld, loaded in %.1f s\n", units, events,
                static_cast<long long>(units) * events, loadMs / 1000);
    std::printf("database: %.1f MiB (images before compression: %.1f MiB)\n",
                static_cast<double>(size) / 1048576, static_cast<double>(imageBytes) / 1048576);

    // One event at a time through the recorder, as zakctl records.
    std::vector<double> recordMs;
    {
        HistoryRecorder recorder(
            path, [](const std::string& m) { std::fprintf(stderr, "%s\n", m.c_str()); });
        // IDs come from unit index units, outside the bulk-loaded units, though the events are
        // recorded for unit-0.
        std::vector<Key> keys = {{SharedKey, 3}};
        int next = 0;
        for (; next < 59; ++next)
            keys.push_back({keyId(units, next), 1 + next % 24});
        for (int i = 0; i < 50; ++i) {
            changeKeys(keys, units, next, random);
            NewEvent event;
            event.unit = "unit-0";
            event.operation = Operation::Read;
            event.image = imageOf(keys);
            const auto t = Clock::now();
            // A failed recording ends the program with status 1 before anything is printed.
            if (!recorder.Record(event))
                return 1;
            recordMs.push_back(msSince(t));
        }
    }
    // Sorted, the median is at size/2 (index 25 of 50) and the slowest last.
    std::sort(recordMs.begin(), recordMs.end());
    std::printf("recording one event: median %.2f ms, slowest %.2f ms (of %zu)\n",
                recordMs[recordMs.size() / 2], recordMs.back(), recordMs.size());

    HistoryStore store(path);
    // The shared key, found on every unit, and one key of the middle unit.
    for (const std::string& id : {std::string(SharedKey), keyId(units / 2, 30)}) {
        const auto t = Clock::now();
        const auto periods = store.KeyHistory(id);
        std::printf("--key %s: %zu periods in %.1f ms\n", id.c_str(), periods.size(), msSince(t));
    }
    const auto t = Clock::now();
    // The middle unit's state 1000 days after the first event time; -1 is printed when there is
    // none.
    const auto state =
        store.StateAt("unit-" + std::to_string(units / 2), UtcText(start + 86400 * 1000));
    std::printf("--at: event %lld in %.1f ms\n",
                state ? static_cast<long long>(state->event.number) : -1LL, msSince(t));
    std::printf("file: %s\n", path.c_str());
    return 0;
}

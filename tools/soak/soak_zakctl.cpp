// soak_zakctl: the real zakctl's reads, writes and verifies against zak-sim with random faults,
// each command's claim checked against the unit's memory (see --help).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "KeyConversion.h"
#include "KeyListFile.h"
#include "ReplyRule.h"
#include "SimProcess.h"
#include "SoakOptions.h"
#include "TransferRange.h"
#include "ZakctlRun.h"

namespace zak::soak {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr const char* Version = "soak_zakctl 1.0";

const char* const Usage =
    "Usage: soak_zakctl [options]\n"
    "Runs the real zakctl (read, read --fast, write with and without --fast, --all-blocks,\n"
    "--no-verify, a backup or none, verify) against one zak-sim on a pseudo-terminal paced\n"
    "at 2400 Bd, whose replies get random faults of every kind it has. After each command\n"
    "the unit's memory is compared with what the command claimed: a read that ends well\n"
    "gave the unit's bytes, a write that ends well left the list in the unit, a backup holds\n"
    "what the unit held, a verify told the truth; a write that ended in error left each byte\n"
    "either as it was or as the list has it. A command that ends in error must say so on\n"
    "standard error. Prints one line:\n"
    "  runs, those that ended in error and said so, faults injected, wrong bytes.\n"
    "\n"
    "Options:\n"
    "  --transfers N   stop after N zakctl commands (default 1000)\n"
    "  --seconds S     ... or after S seconds, whichever comes first\n"
    "  --faults P      the chance of a fault for each reply, in % (default 5)\n"
    "  --seed N        the seed of the unit's faults and of the soak's choices (default 1)\n"
    "  --gap MS        the silence that ends a burst, on both ends (default 20)\n"
    "  --sim PATH      the zak-sim to run (default: next to this program)\n"
    "  --zakctl PATH   the zakctl to run (default: next to this program)\n"
    "  -v, --verbose   each command and how it ended on standard error\n"
    "  -h, --help      show this text\n"
    "  --version       show the version\n"
    "\n"
    "The files of a command that went wrong (its traffic log, the unit's memory before and\n"
    "after, its image) are kept, and their folder named.\n"
    "Exit status: 0 no wrong byte and every error told; 1 a wrong byte, a wrong verdict, an\n"
    "error not told, or a command that never ended; 2 wrong options or no simulated unit.\n";

// The shared options (faults 5 % by default), -v and --zakctl.
struct Options : SoakOptions {
    Options() : SoakOptions(5) {}
    bool verbose = false;
    std::string zakctl;
};

// The options, or the exit status to end with at once.
std::optional<int> ParseOptions(int argc, char** argv, Options& o) {
    const auto own = [&o](const std::string& arg, const char* value) {
        if (arg == "-v" || arg == "--verbose") {
            o.verbose = true;
            return OwnOption::Flag;
        }
        if (arg != "--zakctl")
            return OwnOption::Unknown;
        o.zakctl = value;
        return o.zakctl.empty() ? OwnOption::Invalid : OwnOption::Valid;
    };
    if (const auto exit = ParseSoakOptions(argc, argv, {"soak_zakctl", Version, Usage}, o, own))
        return exit;
    if (o.zakctl.empty())
        o.zakctl = BesideSelf(argv[0], "zakctl");
    return std::nullopt;
}

// zakctl's idea of how soon the unit answers: room for a busy machine, as the window soak has.
constexpr milliseconds ZakctlTurnaround{200};

// zakctl's longest reply wait on the soak's line (2400 Bd, the soak's gap).
milliseconds ReplyWait(const Options& o, FrameCode request) {
    return LongestReplyTime({2400, milliseconds{o.gapMs}}, request, ZakctlTurnaround);
}

// A delayed reply comes past every reply wait of zakctl, but before the request asked again
// has had its own.
milliseconds DelayFault(const Options& o) {
    const auto wait =
        std::max(ReplyWait(o, FrameCode::CmdReadBlock), ReplyWait(o, FrameCode::CmdWriteBlock));
    return wait + wait / 4;
}

// The longest the unit may still be sending after a command: a delay and a late repeat.
milliseconds LineSettles(const Options& o) {
    const auto wait = ReplyWait(o, FrameCode::CmdReadBlock);
    return DelayFault(o) + wait + wait / 2 + milliseconds{4 * o.gapMs} + 500ms;
}

using Image = std::string;  // 32768 bytes of unit memory

Image readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Image((std::istreambuf_iterator<char>(in)), {});
}

std::uint8_t at(const Image& image, int addr) {
    return addr < static_cast<int>(image.size()) ? static_cast<std::uint8_t>(image[addr]) : 0;
}

// The end of the blocks a transfer moves for data ending before `end`.
int BlocksEnd(int end) {
    return TransferBlocks(end).back() + BlockLength;
}

// How a list file lies in the unit's memory with the comment options given to zakctl.
struct ListInUnit {
    std::string file;
    bool comments = false;
    int commentLength = 30;
    MemoryImage image;
    int end = 0;  // TransferEnd
};

using test::Outcome;

// zakctl run with its output kept, given up after 600 s; one that cannot be started (no pipe
// left) counts as one that never ended.
Outcome RunZakctl(const std::vector<std::string>& args) {
    try {
        return test::RunProgram(args, {}, 0, {}, 600s);
    } catch (const std::runtime_error&) {
        return {};
    }
}

class Soak {
  public:
    Soak(const Options& o, test::SimProcess& sim, std::string port, std::string dir)
        : o_(o),
          sim_(sim),
          port_(std::move(port)),
          dir_(std::move(dir)),
          random_(static_cast<std::uint32_t>(o.seed)) {}

    // Runs until the commands or the time are done; the exit status.
    int run(const ListInUnit& initial) {
        held_ = initial;
        unit_ = dump();
        const auto start = Clock::now();
        const auto end = start + std::chrono::seconds{o_.seconds};
        const bool bar = ::isatty(2) != 0 && !o_.verbose;
        while (runs_ < o_.transfers && (o_.seconds == 0 || Clock::now() < end)) {
            ++runs_;
            const int pick = std::uniform_int_distribution<int>(0, 19)(random_);
            if (pick < 6)
                read();
            else if (pick < 15)
                write();
            else
                verify();
            if (stuck_)
                break;
            if (bar)
                std::cerr << "\r" << runs_ << " zakctl runs, " << wrongBytes_ << " wrong bytes"
                          << std::flush;
        }
        if (bar)
            std::cerr << std::endl;
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::printf(
            "zakctl runs %d (reads %d, writes %d, verifies %d), ended in error %d (said so %d), "
            "faults injected %d, wrong bytes %ld, wrong verdicts %d, %.0f s\n",
            runs_, reads_, writes_, verifies_, errors_, errorsTold_, faults(), wrongBytes_,
            wrongVerdicts_, seconds);
        const bool good =
            wrongBytes_ == 0 && wrongVerdicts_ == 0 && errors_ == errorsTold_ && !stuck_;
        if (!good)
            std::cerr << "soak_zakctl: the files of the runs that went wrong are in " << dir_
                      << std::endl;
        return good ? 0 : 1;
    }

    bool keptFiles() const { return kept_; }

  private:
    std::string file(const std::string& name) const { return dir_ + "/" + name; }

    int faults() {
        const std::string stats = sim_.command("stats");
        const auto f = stats.find("faults ");
        return f == std::string::npos ? -1 : std::atoi(stats.c_str() + f + 7);
    }

    Image dump() {
        const std::string path = file("unit.bin");
        if (sim_.command("dump " + path) != "ok")
            return Image(MemorySize, '\0');
        return readFile(path);
    }

    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    // A new random list: up to 12 keys with random IDs, floors and comments, at most 26 blocks,
    // so that a command often gets through between two faults.
    void randomKeys(KeyTable& t) {
        t = KeyTable{};
        const int n = pick(0, 12);
        for (int k = 1; k <= n; ++k) {
            PridejKlic(t);
            randomKey(t.key(k), k);
        }
    }

    void randomKey(TKlic& key, int k) {
        for (auto& b : key.Kod)
            b = static_cast<std::uint8_t>(pick(0, 255));
        key.ID = Kod2ID(key.Kod);
        for (auto& p : key.Patra)
            p = static_cast<std::uint8_t>(pick(0, 1));
        key.Komentar = "Key " + std::to_string(pick(0, 255) * k);
    }

    // One small change: an ID byte, a floor, a comment, a key added or the last one removed.
    void changeKeys(KeyTable& t) {
        const int what = t.PocetKlicu == 0 ? 3 : pick(0, 4);
        const int k = t.PocetKlicu == 0 ? 0 : pick(1, t.PocetKlicu);
        switch (what) {
            case 0: {
                TKlic& key = t.key(k);
                key.Kod[static_cast<std::size_t>(pick(0, 6))] ^=
                    static_cast<std::uint8_t>(pick(1, 255));
                key.ID = Kod2ID(key.Kod);
                break;
            }
            case 1:
                t.key(k).Patra[static_cast<std::size_t>(pick(0, 23))] ^= 1;
                break;
            case 2:
                t.key(k).Komentar = "Changed " + std::to_string(pick(0, 999));
                break;
            case 3:
                if (t.PocetKlicu < 12) {
                    randomKey(t.key(PridejKlic(t)), t.PocetKlicu);
                    break;
                }
                [[fallthrough]];
            default:
                t.key(t.PocetKlicu) = TKlic{};
                --t.PocetKlicu;
                break;
        }
    }

    // Saves `t` as a list file and works out how zakctl puts it into the unit.
    ListInUnit saveList(const KeyTable& t, const std::string& name, bool comments, int length) {
        ListInUnit l;
        l.file = file(name);
        l.comments = comments;
        l.commentLength = length;
        if (SaveKeyListFile(l.file, t))
            throw std::runtime_error("cannot save " + l.file);
        // As zakctl reads it: through the window's reader, then the comment options.
        auto loaded = std::make_unique<KeyTable>();
        LoadKeyListFile(l.file, *loaded);
        loaded->UkladatKomentare = comments;
        loaded->DelkaKomentare = static_cast<std::uint16_t>(length);
        Keys2Mem(*loaded, l.image);
        l.end = TransferEnd(*loaded);
        return l;
    }

    std::vector<std::string> listArgs(const ListInUnit& l) const {
        std::vector<std::string> args{l.file};
        if (l.comments)
            args.insert(args.end(),
                        {"--comments", "--comment-length", std::to_string(l.commentLength)});
        return args;
    }

    bool unitHolds(const Image& unit, const ListInUnit& l) const {
        for (int a = FirstBlockAddr; a < l.end; ++a)
            if (at(unit, a) != l.image[a])
                return false;
        return true;
    }

    // Runs zakctl with the soak's line options; settles the line and reads the unit after.
    Outcome zakctl(std::vector<std::string> args, const std::string& log) {
        args.insert(args.begin(), o_.zakctl);
        args.insert(args.begin() + 2,
                    {"--port", port_, "--gap", std::to_string(o_.gapMs), "--turnaround",
                     std::to_string(ZakctlTurnaround.count()), "--log", log});
        command_.clear();
        for (std::size_t i = 1; i < args.size(); ++i)
            command_ += (i > 1 ? " " : "") + args[i];
        const int faultsBefore = faults();
        Outcome r = RunZakctl(args);
        faultsMet_ = faults() - faultsBefore;
        settle();
        if (r.status == -1) {
            stuck_ = true;
            report(r, "never ended", {log});
        } else if (r.status != 0) {
            // A difference (1) may be told on either stream, no answer (4) on standard error.
            ++errors_;
            const bool told = !r.err.empty() || (r.status == 1 && !r.out.empty());
            if (!told || (r.status != 1 && r.status != 4))
                report(r, told ? "an exit status the soak does not expect" : "no word of why",
                       {log});
            else
                ++errorsTold_;
        }
        if (o_.verbose)
            std::cerr << "run " << runs_ << ": " << command_ << ": exit " << r.status << ", "
                      << faultsMet_ << " faults met" << std::endl;
        return r;
    }

    // Replies may still be on their way after a command whose replies met a fault (a delay, a
    // late repeat, the pause of a combined fault): the next command starts once the unit has
    // sent them, as an operator's next command would, and the memory is read once the unit
    // has taken every request.
    void settle() {
        const auto limit = Clock::now() + LineSettles(o_);
        while (sim_.command("pending") != "pending 0" && Clock::now() < limit)
            std::this_thread::sleep_for(20ms);
    }

    // Keeps the files of a run that went wrong and says what went wrong.
    void report(const Outcome& r, const std::string& what, const std::vector<std::string>& files) {
        const std::string prefix = file("run" + std::to_string(runs_) + "-");
        std::cerr << "soak_zakctl: run " << runs_ << " (seed " << o_.seed << "): zakctl "
                  << command_ << ": exit " << r.status << ", " << what << " (" << faultsMet_
                  << " faults met)";
        const auto nl = r.err.find('\n');
        if (!r.err.empty())
            std::cerr << "; it said: " << r.err.substr(0, nl);
        std::cerr << std::endl;
        namespace fs = std::filesystem;
        std::error_code ignored;
        for (const std::string& f : files)
            fs::copy_file(f, prefix + fs::path(f).filename().string(),
                          fs::copy_options::overwrite_existing, ignored);
        std::ofstream(prefix + "unit-before.bin", std::ios::binary) << unit_;
        kept_ = true;
    }

    void read() {
        ++reads_;
        const std::string image = file("read.bin"), log = file("read.log");
        std::remove(image.c_str());
        std::vector<std::string> args{"read", "-o", file("read.ZAK"), "--image", image};
        if (pick(0, 1))
            args.push_back("--fast");
        const Outcome r = zakctl(args, log);
        const Image now = dump();
        long wrong = countChanged(now, 0, MemorySize, "by a read");
        if (r.status == 0) {
            MemoryImage head;
            for (int a = FirstBlockAddr; a < FirstBlockAddr + BlockLength; ++a)
                head.write(a, at(now, a));
            auto t = std::make_unique<KeyTable>();
            TakeHead(head, *t);
            const Image got = readFile(image);
            int first = -1;
            for (int a = FirstBlockAddr; a < BlocksEnd(TransferEnd(*t)); ++a) {
                if (at(got, a) != at(now, a)) {
                    ++wrong;
                    first = first < 0 ? a : first;
                }
            }
            if (first >= 0)
                note(wrong, first, "in the image read");
        }
        if (wrong > 0)
            report(r, std::to_string(wrong) + " wrong bytes", {log, image});
        wrongBytes_ += wrong;
        unit_ = now;
    }

    void write() {
        ++writes_;
        auto t = std::make_unique<KeyTable>();
        LoadKeyListFile(held_.file, *t);
        bool comments = held_.comments;
        int length = held_.commentLength;
        if (pick(0, 1)) {
            changeKeys(*t);
        } else {
            randomKeys(*t);
            comments = pick(0, 1) == 1;
            length = comments ? pick(1, 20) : 30;
        }
        const ListInUnit list =
            saveList(*t, "write" + std::to_string(runs_) + ".ZAK", comments, length);
        const std::string log = file("write.log");
        std::vector<std::string> args{"write"};
        for (const std::string& a : listArgs(list))
            args.push_back(a);
        args.push_back("--allow-empty");
        std::optional<std::string> backup;
        if (pick(0, 1)) {
            args.push_back("--no-backup");
        } else {
            backup = file("backup" + std::to_string(runs_) + ".ZAK");
            args.insert(args.end(), {"--backup", *backup});
        }
        if (pick(0, 1))
            args.push_back("--fast");
        if (pick(0, 3) == 0)
            args.push_back("--all-blocks");
        if (pick(0, 5) == 0)
            args.push_back("--no-verify");
        const Outcome r = zakctl(args, log);
        const Image now = dump();

        // Each byte the write may touch is as it was or as the list has it; those of the
        // list's data exactly as the list has them when the write ended well.
        long wrong = countChanged(now, 0, FirstBlockAddr, std::nullopt);
        const int blocksEnd = BlocksEnd(list.end);
        int first = -1;
        for (int a = FirstBlockAddr; a < blocksEnd; ++a) {
            const std::uint8_t b = at(now, a), want = list.image[a];
            const bool right =
                r.status == 0 && a < list.end ? b == want : b == want || b == at(unit_, a);
            if (!right) {
                ++wrong;
                first = first < 0 ? a : first;
            }
        }
        if (first >= 0)
            note(wrong, first, "in the unit after the write");
        wrong += countChanged(now, blocksEnd, MemorySize, "beyond the write's blocks");
        std::vector<std::string> files{log};
        if (backup && std::filesystem::exists(*backup)) {
            wrong += checkBackup(*backup);
            files.push_back(*backup);
        }
        files.push_back(list.file);
        if (wrong > 0)
            report(r, std::to_string(wrong) + " wrong bytes", files);
        wrongBytes_ += wrong;
        // The list files the unit no longer holds go; the one it holds is the next base.
        if (unitHolds(now, list)) {
            std::remove(held_.file.c_str());
            held_ = list;
        } else {
            std::remove(list.file.c_str());
        }
        unit_ = now;
        if (backup) {
            std::remove(backup->c_str());
            std::remove((backup->substr(0, backup->size() - 4) + ".img").c_str());
        }
    }

    // The backup's keys, put into memory with the unit's own settings, give the bytes the unit
    // held; the count of those that differ.
    long checkBackup(const std::string& backup) {
        MemoryImage head;
        for (int a = FirstBlockAddr; a < FirstBlockAddr + BlockLength; ++a)
            head.write(a, at(unit_, a));
        auto held = std::make_unique<KeyTable>();
        TakeHead(head, *held);
        auto saved = std::make_unique<KeyTable>();
        LoadKeyListFile(backup, *saved);
        saved->UkladatKomentare = held->UkladatKomentare;
        saved->DelkaKomentare = held->DelkaKomentare;
        MemoryImage image;
        Keys2Mem(*saved, image);
        // A comment field with bytes a list file cannot carry (left over from an earlier layout)
        // is not compared.
        const int comments = FirstKeyAddr + RecordLength * KeysInImage(*held);
        const int length = std::max<int>(1, held->DelkaKomentare);
        const auto printable = [&](int a) {
            const int field = comments + (a - comments) / length * length;
            for (int f = field; f < field + length; ++f)
                if (at(unit_, f) < 0x20 || at(unit_, f) > 0x7E)
                    return false;
            return true;
        };
        long wrong = 0;
        int first = -1;
        for (int a = FirstBlockAddr; a < TransferEnd(*held); ++a) {
            if (a >= comments && !printable(a))
                continue;
            if (image[a] != at(unit_, a)) {
                ++wrong;
                first = first < 0 ? a : first;
            }
        }
        if (first >= 0)
            note(wrong, first, "in the backup");
        return wrong;
    }

    void verify() {
        ++verifies_;
        // The list the unit holds, or one key other than it holds: the verdict is known.
        // After a write that ended in error the unit may hold neither; then only an error
        // must be told.
        std::optional<int> verdict;
        ListInUnit list = held_;
        const bool holds = unitHolds(unit_, held_);
        if (pick(0, 1)) {
            auto t = std::make_unique<KeyTable>();
            LoadKeyListFile(held_.file, *t);
            if (t->PocetKlicu == 0)
                randomKey(t->key(PridejKlic(*t)), 1);
            else
                t->key(1).Kod[0] ^= 0x5A;
            t->key(1).ID = Kod2ID(t->key(1).Kod);
            list = saveList(*t, "verify.ZAK", held_.comments, held_.commentLength);
            if (holds)
                verdict = 1;
        } else if (holds) {
            verdict = 0;
        }
        std::vector<std::string> args{"verify"};
        for (const std::string& a : listArgs(list))
            args.push_back(a);
        if (pick(0, 1))
            args.push_back("--fast");
        const std::string log = file("verify.log");
        const Outcome r = zakctl(args, log);
        const Image now = dump();
        const long wrong = countChanged(now, 0, MemorySize, "by a verify");
        wrongBytes_ += wrong;
        if (verdict && (r.status == 0 || r.status == 1) && r.status != *verdict) {
            ++wrongVerdicts_;
            report(r, "the verdict should be " + std::to_string(*verdict), {log, list.file});
        } else if (wrong > 0) {
            report(r, std::to_string(wrong) + " wrong bytes", {log});
        }
        unit_ = now;
    }

    // Bytes in [from, to) that differ from the unit's memory before the command; `where` names
    // them in a note.
    long countChanged(const Image& now, int from, int to, std::optional<std::string> where) {
        long changed = 0;
        int first = -1;
        for (int a = from; a < to; ++a) {
            if (at(now, a) != at(unit_, a)) {
                ++changed;
                first = first < 0 ? a : first;
            }
        }
        if (first >= 0)
            note(changed, first, "changed " + where.value_or("outside any block written"));
        return changed;
    }

    void note(long count, int first, const std::string& where) {
        char addr[8];
        std::snprintf(addr, sizeof addr, "0x%04X", first);
        std::cerr << "soak_zakctl: run " << runs_ << ": " << count << " wrong bytes " << where
                  << ", the first at " << addr << std::endl;
    }

    Options o_;
    test::SimProcess& sim_;
    std::string port_;
    std::string dir_;
    std::mt19937 random_;
    Image unit_;       // the unit's memory before the command
    ListInUnit held_;  // the list last known to be in the unit (or tried last)
    std::string command_;
    int faultsMet_ = 0;
    bool kept_ = false;

    int runs_ = 0, reads_ = 0, writes_ = 0, verifies_ = 0;
    int errors_ = 0, errorsTold_ = 0, wrongVerdicts_ = 0;
    long wrongBytes_ = 0;
    bool stuck_ = false;
};

int Main(int argc, char** argv) {
    Options o;
    if (const auto exit = ParseOptions(argc, argv, o))
        return *exit;
    for (const std::string& program : {o.sim, o.zakctl}) {
        if (::access(program.c_str(), X_OK) != 0) {
            std::cerr << "soak_zakctl: no program at " << program << " (see --sim, --zakctl)\n";
            return 2;
        }
    }
    char folder[] = "/tmp/soak-zakctl-XXXXXX";
    if (!::mkdtemp(folder)) {
        std::cerr << "soak_zakctl: cannot make a folder in /tmp\n";
        return 2;
    }
    const std::string dir = folder;

    // The unit starts with a list of its own.
    auto keys = std::make_unique<KeyTable>();
    std::mt19937 first(static_cast<std::uint32_t>(o.seed) ^ 0x5A5A5A5Au);
    for (int k = 1; k <= 8; ++k) {
        TKlic& key = keys->key(PridejKlic(*keys));
        for (auto& b : key.Kod)
            b = static_cast<std::uint8_t>(first());
        key.ID = Kod2ID(key.Kod);
        key.Patra[static_cast<std::size_t>(k)] = 1;
        key.Komentar = "Start " + std::to_string(k);
    }
    ListInUnit initial;
    initial.file = dir + "/start.ZAK";
    initial.comments = true;
    initial.commentLength = 12;
    if (SaveKeyListFile(initial.file, *keys)) {
        std::cerr << "soak_zakctl: cannot write " << initial.file << "\n";
        return 2;
    }
    keys->UkladatKomentare = true;
    keys->DelkaKomentare = 12;
    Keys2Mem(*keys, initial.image);
    initial.end = TransferEnd(*keys);

    // Paced as a 2400 Bd line both ways, as zakctl expects of a unit; the unit's turnaround
    // keeps its replies apart as bursts, also a reply sent twice from the reply behind it.
    test::SimProcess sim({o.sim,
                          "--keys",
                          initial.file,
                          "--comments",
                          "--comment-length",
                          "12",
                          "--baud",
                          "2400",
                          "--gap",
                          std::to_string(o.gapMs),
                          "--turnaround",
                          std::to_string(2 * o.gapMs),
                          "--random-faults",
                          std::to_string(o.faults),
                          "--seed",
                          std::to_string(o.seed),
                          "--random-delay",
                          std::to_string(DelayFault(o).count()),
                          "--reply-wait",
                          std::to_string(ReplyWait(o, FrameCode::CmdReadBlock).count())});
    const std::string line = sim.firstLine();
    const auto eq = line.find('=');
    if (eq == std::string::npos) {
        std::cerr << "soak_zakctl: zak-sim did not start\n";
        return 2;
    }
    Soak soak(o, sim, line.substr(eq + 1), dir);
    const int status = soak.run(initial);
    if (!soak.keptFiles())
        std::filesystem::remove_all(dir);
    return status;
}

}  // namespace
}  // namespace zak::soak

int main(int argc, char** argv) {
    try {
        return zak::soak::Main(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "soak_zakctl: " << e.what() << std::endl;
        return 2;
    }
}

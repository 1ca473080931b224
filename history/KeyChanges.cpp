/*
 * Compares two unit images key by key. Each image is copied into a MemoryImage, decoded into a
 * KeyTable by the same head and key readers the download uses, and reduced to a map from key ID to
 * its floor list and readable comment. KeyChangesBetween then walks both maps and reports keys
 * added, floor and comment edits, and keys removed, sorted by key ID.
 */
#include "KeyChanges.h"

#include <algorithm>
#include <map>
#include <memory>

#include "Cp1250.h"
#include "KeyConversion.h"
#include "TransferRange.h"

namespace zak::history {

namespace {

struct KeyState {
    std::string floors;
    std::string comment;
};

// A comment as zakctl shows it: a byte Windows-1250 does not define as \xNN, never dropped.
std::string commentText(const std::string& cp1250) {
    return Cp1250ToUtf8(cp1250, Undefined::Escape).text;
}

// The list is compared as text in KeyChangesBetween, so it must keep one form: numbers joined by
// commas without spaces, and an empty string for a key with no floors.
std::string floorList(const TKlic& k) {
    std::string text;
    for (const int floor : FloorNumbers(k))
        text += (text.empty() ? "" : ",") + std::to_string(floor);
    return text;
}

// The unit's keys by ID, as the window's download reads them from the image.
std::map<std::string, KeyState> keysOf(const std::string& bytes) {
    MemoryImage image;
    // Bytes past MemorySize are ignored, and a shorter input leaves the rest of the image as
    // MemoryImage starts it.
    for (std::size_t a = 0; a < bytes.size() && a < MemorySize; ++a)
        image.write(static_cast<int>(a), static_cast<std::uint8_t>(bytes[a]));
    const auto table = std::make_unique<KeyTable>();
    // Mem2Keys decodes using the table's key count and comment settings, so the head is taken
    // first.
    TakeHead(image, *table);
    Mem2Keys(image, *table);
    std::map<std::string, KeyState> keys;
    for (int n = 1; n <= table->PocetKlicu; ++n) {
        const TKlic& k = table->key(n);
        // Without stored comments the unit has none; stored ones are padded with spaces.
        std::string comment = table->UkladatKomentare ? k.Komentar : "";
        // For a comment of only spaces, find_last_not_of gives npos and npos + 1 wraps to 0, so
        // the whole comment is erased and it compares as empty.
        comment.erase(comment.find_last_not_of(' ') + 1);
        keys.emplace(Kod2ID(k.Kod), KeyState{floorList(k), commentText(comment)});
    }
    return keys;
}

}  // namespace

std::vector<KeyChange> KeyChangesBetween(const std::optional<std::string>& before,
                                         const std::string& after) {
    // With no earlier image, the old map is empty, so every key of `after` is reported as Added.
    const auto old = before ? keysOf(*before) : std::map<std::string, KeyState>{};
    const auto now = keysOf(after);
    std::vector<KeyChange> changes;
    for (const auto& [id, state] : now) {
        const auto was = old.find(id);
        if (was == old.end()) {
            changes.push_back({id, KeyChange::Kind::Added, state.floors, state.comment});
            continue;
        }
        // A key whose floors and comment both changed yields two entries: Floors, then Comment.
        if (was->second.floors != state.floors)
            changes.push_back({id, KeyChange::Kind::Floors, state.floors, state.comment});
        if (was->second.comment != state.comment)
            changes.push_back({id, KeyChange::Kind::Comment, state.floors, state.comment});
    }
    for (const auto& [id, state] : old) {
        if (now.count(id) == 0)
            changes.push_back({id, KeyChange::Kind::Removed, state.floors, state.comment});
    }
    // The sort is stable, so within one ID a Floors entry stays before its Comment entry.
    std::stable_sort(changes.begin(), changes.end(),
                     [](const KeyChange& a, const KeyChange& b) { return a.keyId < b.keyId; });
    return changes;
}

}  // namespace zak::history

/*
 * Compares two key lists and lists their differences as KeyDifference entries that give each
 * side's 1-based key number, with 0 for a side that lacks the key. DiffById pairs keys by ID,
 * whatever their place in the lists; DiffByNumber pairs them by position and also reports another
 * ID. Both compare floors exactly and comments as each list would store them, and leave comments
 * out when either list stores none. The floor helpers turn a key's floors into text for these
 * reports.
 */
#include "KeyCompare.h"

#include <algorithm>
#include <map>

namespace zak::ctl {

namespace {

// A cut of 0 or less keeps the whole comment; trailing spaces are then dropped, so for a cut of 5,
// "Door 12A" becomes "Door " and then "Door".
std::string comparable(std::string comment, int cut) {
    if (cut > 0 && comment.size() > static_cast<std::size_t>(cut))
        comment.resize(static_cast<std::size_t>(cut));
    while (!comment.empty() && comment.back() == ' ')
        comment.pop_back();
    return comment;
}

// Comments are compared only when both lists store them; otherwise any two comments count as the
// same.
bool sameComment(const ComparedList& a, int na, const ComparedList& b, int nb) {
    if (!a.comments || !b.comments)
        return true;
    // With both lengths set the shorter one cuts, so 30 and 50 give 30; when one is 0 the other is
    // used, so 0 and 30 give 30, and 0 and 0 cut nothing.
    int cut = std::max(a.commentLength, b.commentLength);
    if (a.commentLength > 0 && b.commentLength > 0)
        cut = std::min(a.commentLength, b.commentLength);
    return comparable(a.keys.key(na).Komentar, cut) == comparable(b.keys.key(nb).Komentar, cut);
}

void compareMatched(const ComparedList& a, int na, const ComparedList& b, int nb,
                    std::vector<KeyDifference>& out) {
    // One pair of keys can give both an OtherFloors and an OtherComment entry.
    if (a.keys.key(na).Patra != b.keys.key(nb).Patra)
        out.push_back({DifferenceKind::OtherFloors, na, nb});
    if (!sameComment(a, na, b, nb))
        out.push_back({DifferenceKind::OtherComment, na, nb});
}

}  // namespace

std::vector<KeyDifference> DiffById(const ComparedList& a, const ComparedList& b) {
    // A multimap keeps every key of B, even several keys with the same ID; equal IDs stay in
    // insertion order, so the lowest-numbered key of B is matched first.
    std::multimap<KeyCode, int> unmatchedB;
    for (int n = 1; n <= b.keys.PocetKlicu; ++n)
        unmatchedB.emplace(b.keys.key(n).Kod, n);

    std::vector<KeyDifference> out;
    for (int n = 1; n <= a.keys.PocetKlicu; ++n) {
        const auto match = unmatchedB.find(a.keys.key(n).Kod);
        if (match == unmatchedB.end()) {
            out.push_back({DifferenceKind::OnlyInA, n, 0});
            continue;
        }
        compareMatched(a, n, b, match->second, out);
        // Removing the match lets a second key in A with the same ID pair with the next such key
        // in B, or be reported as only in A.
        unmatchedB.erase(match);
    }
    std::vector<int> onlyB;
    for (const auto& [keyCode, n] : unmatchedB)
        onlyB.push_back(n);
    // The multimap iterates by ID, so the keys only in B are sorted back into number order; all
    // entries for A come first, in A's order.
    std::sort(onlyB.begin(), onlyB.end());
    for (const int n : onlyB)
        out.push_back({DifferenceKind::OnlyInB, 0, n});
    return out;
}

std::vector<KeyDifference> DiffByNumber(const ComparedList& a, const ComparedList& b) {
    std::vector<KeyDifference> out;
    // Only the numbers that both lists hold are paired; the longer list's extra keys are reported
    // after them as only on its side.
    const int both = std::min(a.keys.PocetKlicu, b.keys.PocetKlicu);
    for (int n = 1; n <= both; ++n) {
        // Floors and comments are still compared when the IDs differ, so one position can give up
        // to three entries.
        if (a.keys.key(n).Kod != b.keys.key(n).Kod)
            out.push_back({DifferenceKind::OtherId, n, n});
        compareMatched(a, n, b, n, out);
    }
    for (int n = both + 1; n <= a.keys.PocetKlicu; ++n)
        out.push_back({DifferenceKind::OnlyInA, n, 0});
    for (int n = both + 1; n <= b.keys.PocetKlicu; ++n)
        out.push_back({DifferenceKind::OnlyInB, 0, n});
    return out;
}

// The separator goes only between numbers; a key without floors gives an empty string.
std::string FloorNumbers(const TKlic& key, const char* separator) {
    std::string text;
    for (const int floor : FloorNumbers(key))
        text += (text.empty() ? "" : separator) + std::to_string(floor);
    return text;
}

std::string FloorList(const TKlic& key) {
    const std::string text = FloorNumbers(key, " ");
    // Shows "none" instead of an empty string for a key without floors.
    return text.empty() ? "none" : text;
}

}  // namespace zak::ctl

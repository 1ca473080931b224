/*
 * Turns a list of key differences into text lines or a JSON array, and explains what a byte
 * address in the unit's memory holds, for mismatches found on read-back. Each KeyDifference
 * carries a key number for side A and/or side B, with 0 for a side that lacks the key, and the
 * helpers look that number up in the side's table. ByteDifferenceLine pairs an address with
 * AddressMeaning, which places it in a head field, in a fixed-length key record, or in the comment
 * area after the records.
 */
#include "DifferenceReport.h"

#include <cstdio>

#include "Output.h"

namespace zak::ctl {

namespace {

// For example, key 5 gives "key 5 " followed by its ID as Kod2ID spells it.
std::string keyLabel(const ComparedList& side, int n) {
    return "key " + std::to_string(n) + " " + Kod2ID(side.keys.key(n).Kod);
}

std::string quoted(const std::string& comment) {
    return "\"" + ShownText(comment) + "\"";
}

// The "?" after the switch is reached only for a value outside the five enumerators.
std::string kindName(DifferenceKind k) {
    switch (k) {
        case DifferenceKind::OnlyInA:
            return "only-in-a";
        case DifferenceKind::OnlyInB:
            return "only-in-b";
        case DifferenceKind::OtherId:
            return "other-id";
        case DifferenceKind::OtherFloors:
            return "other-floors";
        case DifferenceKind::OtherComment:
            return "other-comment";
    }
    return "?";
}

// Number 0 means the key is absent on that side and gives null. The comment is null when that side
// does not store comments, so a unit without comments does not show as having empty ones.
std::string keyJson(const ComparedList& side, int n) {
    if (n == 0)
        return "null";
    const TKlic& k = side.keys.key(n);
    return "{\"number\": " + std::to_string(n) + ", \"id\": " + JsonString(Kod2ID(k.Kod)) +
           ", \"floors\": [" + FloorNumbers(k, ", ") +
           "], \"comment\": " + (side.comments ? JsonString(ShownText(k.Komentar)) : "null") + "}";
}

}  // namespace

std::vector<std::string> DifferenceLines(const std::vector<KeyDifference>& differences,
                                         const ComparedList& a, const ComparedList& b,
                                         const SideNames& names) {
    std::vector<std::string> lines;
    for (const KeyDifference& d : differences) {
        switch (d.kind) {
            case DifferenceKind::OnlyInA:
                lines.push_back("only in " + names.a + ": " + keyLabel(a, d.numberA));
                break;
            case DifferenceKind::OnlyInB:
                lines.push_back("only in " + names.b + ": " + keyLabel(b, d.numberB));
                break;
            // Labelled with A's key number alone; the IDs are looked up by each side's own number.
            case DifferenceKind::OtherId:
                lines.push_back("key " + std::to_string(d.numberA) + ": ID " +
                                Kod2ID(a.keys.key(d.numberA).Kod) + " in " + names.a + ", " +
                                Kod2ID(b.keys.key(d.numberB).Kod) + " in " + names.b);
                break;
            case DifferenceKind::OtherFloors:
                lines.push_back("other floors: " + keyLabel(a, d.numberA) + " in " + names.a +
                                ": " + FloorList(a.keys.key(d.numberA)) + "; key " +
                                std::to_string(d.numberB) + " in " + names.b + ": " +
                                FloorList(b.keys.key(d.numberB)));
                break;
            case DifferenceKind::OtherComment:
                lines.push_back("other comment: " + keyLabel(a, d.numberA) + " in " + names.a +
                                ": " + quoted(a.keys.key(d.numberA).Komentar) + "; key " +
                                std::to_string(d.numberB) + " in " + names.b + ": " +
                                quoted(b.keys.key(d.numberB).Komentar));
                break;
        }
    }
    return lines;
}

std::string SideJson(const KeyTable& k) {
    return "{\"keys\": " + std::to_string(k.PocetKlicu) +
           ", \"comments\": " + (k.UkladatKomentare ? "true" : "false") +
           ", \"comment_length\": " + std::to_string(k.DelkaKomentare) + "}";
}

// The caller's kinds.a and kinds.b name the one-sided kinds, so each command can use its own words
// for them; the other kinds use kindName's fixed names.
std::string DifferencesJson(const std::vector<KeyDifference>& differences, const ComparedList& a,
                            const ComparedList& b, const SideNames& kinds) {
    std::string text = "[";
    for (std::size_t i = 0; i < differences.size(); ++i) {
        const KeyDifference& d = differences[i];
        const std::string kind = d.kind == DifferenceKind::OnlyInA   ? kinds.a
                                 : d.kind == DifferenceKind::OnlyInB ? kinds.b
                                                                     : kindName(d.kind);
        // A separator goes before every element except the first, so an empty list gives "[]".
        text += std::string(i ? ", " : "") + "{\"kind\": " + JsonString(kind) +
                ", \"a\": " + keyJson(a, d.numberA) + ", \"b\": " + keyJson(b, d.numberB) + "}";
    }
    return text + "]";
}

// The four head fields are matched by exact address first; any other address is then placed by
// arithmetic on the key count.
std::string AddressMeaning(int addr, const KeyTable& keys) {
    switch (addr) {
        case CommentMarkAddr:
            return "the comment marker";
        case CommentLengthAddr:
            return "the comment length";
        case KeyCountHiAddr:
        case KeyCountLoAddr:
            return "the key count";
        default:
            break;
    }
    const int count = keys.PocetKlicu;
    // `records` is the first address after the last key record.
    const int records = FirstKeyAddr + RecordLength * count;
    if (addr >= FirstKeyAddr && addr < records) {
        // The record number is 1-based and the offset is taken within the record: FirstKeyAddr +
        // RecordLength + 3 gives key 2 at offset 3, which is an ID byte.
        const int n = (addr - FirstKeyAddr) / RecordLength + 1;
        const int offset = (addr - FirstKeyAddr) % RecordLength;
        return (offset < 7 ? "the ID of key " : "the floors of key ") + std::to_string(n);
    }
    // The comment area exists only when comments are stored: records + 2 * DelkaKomentare falls in
    // key 3's comment.
    if (keys.UkladatKomentare && addr >= records && addr < records + keys.DelkaKomentare * count) {
        return "the comment of key " + std::to_string((addr - records) / keys.DelkaKomentare + 1);
    }
    // Also covers every head address except the four named above.
    return "past the end of the data";
}

std::string ByteDifferenceLine(const ByteDifference& d, const KeyTable& keys) {
    char buf[96];
    // The expected and found bytes print as two uppercase hex digits; snprintf cuts the line to
    // fit the 96-byte buffer.
    std::snprintf(buf, sizeof buf, "0x%04X (%s): wrote %02X, the unit holds %02X", d.addr,
                  AddressMeaning(d.addr, keys).c_str(), d.expected, d.found);
    return buf;
}

}  // namespace zak::ctl

/*
 * Manages the key table's records, its key count and settings. It also works out how many keys the
 * memory image can hold, and converts between the ID text and the seven ID bytes. PlaceReportedKey
 * matches a reported key by the text Kod2ID makes. When no key matches, it appends one through
 * PridejKlic, so the same full-table rule applies there.
 */
#include "KeyTable.h"

#include <algorithm>
#include <cstdio>

#include "HexDigit.h"

namespace zak {

void KeyTable::clearAll() {
    for (auto& k : SeznamKlicu)
        k.clear();
    PocetKlicu = 0;
    LimitNacitani = DefaultLoadLimit;
    DelkaKomentare = DefaultCommentLength;
    UkladatKomentare = false;
}

int Capacity(int commentLength) {
    // At comment length 30 this gives 32735 / 40 = 818 keys; at length 1 it gives 2975, which the
    // cap brings down to 2000.
    return std::min(MaxKeys, 32735 / (commentLength + 10));
}

int TableCapacity(const KeyTable& t) {
    return t.UkladatKomentare ? Capacity(t.DelkaKomentare) : MaxKeys;
}

std::vector<int> FloorNumbers(const TKlic& k) {
    std::vector<int> floors;
    for (int p = 1; p <= FloorCount; ++p) {
        if (k.Patra[static_cast<std::size_t>(p - 1)] != 0)
            floors.push_back(p);
    }
    return floors;
}

int PridejKlic(KeyTable& t) {
    // The count is tested before it grows, so a full table keeps its count unchanged and the
    // caller gets 0.
    if (t.PocetKlicu >= TableCapacity(t))
        return 0;
    const int n = ++t.PocetKlicu;
    TKlic& k = t.key(n);
    k.clear();
    k.Komentar = "Novy klic c." + std::to_string(n);
    return n;
}

ReportedKeyPlace PlaceReportedKey(KeyTable& t, const KeyCode& code) {
    const std::string id = Kod2ID(code);
    // The capped count keeps key() from being asked past record 2000, since PocetKlicu is a 16-bit
    // field.
    const int count = std::min<int>(t.PocetKlicu, MaxKeys);
    for (int n = 1; n <= count; ++n) {
        if (t.key(n).ID == id)
            return {n, false};
    }
    const int n = PridejKlic(t);
    if (n != 0) {
        t.key(n).ID = id;
        t.key(n).Kod = code;
    }
    return {n, n != 0};
}

IdAndCode ID2Kod(const std::string& text) {
    IdAndCode r;
    // The zeros complete a short text: "1A" gives bytes 1A 00 00 00 00 00 00. A text longer than
    // 14 characters keeps only its first 14.
    const std::string padded = text + "00000000000000";
    for (int i = 0; i < CodeLength; ++i) {
        const int hi = HexDigit(padded[2 * i]);
        const int lo = HexDigit(padded[2 * i + 1]);
        r.Kod[i] = (hi < 0 || lo < 0) ? 0 : static_cast<std::uint8_t>(hi * 16 + lo);
    }
    r.ID = padded.substr(0, 2 * CodeLength);
    return r;
}

std::string Kod2ID(const KeyCode& code) {
    char buf[2 * CodeLength + 1];
    for (int i = 0; i < CodeLength; ++i)
        std::snprintf(buf + 2 * i, 3, "%.2X", code[i]);
    return std::string(buf, 2 * CodeLength);
}

}  // namespace zak

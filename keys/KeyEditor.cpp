/*
 * Edits a KeyTable in place and parses numbers typed by the operator. Key edits return false and
 * change nothing when the key or floor number is out of range. The comment settings refuse a
 * change that would leave more keys than Capacity allows, and return that capacity either way.
 * ParseNumber accepts decimal and three hex spellings and serves both the comment length and the
 * load limit.
 */
#include "KeyEditor.h"

#include <cctype>
#include <limits>

#include "HexDigit.h"

namespace zak {

namespace {

std::optional<std::int64_t> parseHex(const std::string& s, std::size_t i) {
    // One to eight digits must follow the prefix, and an empty digit string is refused.
    if (i >= s.size() || s.size() - i > 8)
        return std::nullopt;
    std::int64_t v = 0;
    for (; i < s.size(); ++i) {
        const int h = HexDigit(s[i]);
        if (h < 0)
            return std::nullopt;
        v = v * 16 + h;
    }
    // Eight hex digits fill the 32 bits, so $FFFFFFFF is -1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}

std::optional<std::int64_t> parseDecimal(const std::string& s, std::size_t i) {
    if (i >= s.size())
        return std::nullopt;
    std::int64_t v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9')
            return std::nullopt;
        v = v * 10 + (s[i] - '0');
        // The limit is 2^31 rather than 2^31 - 1 so that "-2147483648" still parses. Each step
        // stays far below the int64 range.
        if (v > std::int64_t{1} << 31)
            return std::nullopt;  // stops before any overflow
    }
    return v;
}

}  // namespace

std::optional<std::int32_t> ParseNumber(const std::string& text) {
    std::size_t i = 0;
    // Only leading spaces are skipped; any other character, trailing spaces included, makes the
    // parse fail.
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::optional<std::int64_t> v;
    // "$1F", "x1F" and "0x1F" all give 31. A sign goes before the prefix, so "-$10" gives -16.
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        v = parseHex(text, i + 1);
    } else if (i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        v = parseHex(text, i + 2);
    } else {
        v = parseDecimal(text, i);
    }
    if (!v)
        return std::nullopt;
    // Hex results are already in int32 range, so negating them stays in range; for example
    // "-$FFFFFFFF" gives 1.
    const std::int64_t value = negative ? -*v : *v;
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

bool RemoveKey(KeyTable& t, int n) {
    if (!t.isKey(n))
        return false;
    // The later keys move down one place, and the freed last slot is cleared before the count
    // drops.
    for (int i = n; i < t.PocetKlicu; ++i)
        t.key(i) = t.key(i + 1);
    t.key(t.PocetKlicu).clear();
    --t.PocetKlicu;
    return true;
}

bool InvertKeyFloors(KeyTable& t, int n) {
    if (!t.isKey(n))
        return false;
    for (auto& p : t.key(n).Patra)
        p = p ? 0 : 1;
    return true;
}

bool ApplyId(KeyTable& t, int n, const std::string& text) {
    if (!t.isKey(n))
        return false;
    std::string upper = text;
    // The text is upper-cased before ID2Kod sees it.
    for (char& c : upper)
        c = UpperCase(c);
    IdAndCode r = ID2Kod(upper);
    TKlic& k = t.key(n);
    k.ID = std::move(r.ID);
    k.Kod = r.Kod;
    return true;
}

bool ApplyComment(KeyTable& t, int n, const std::string& text) {
    if (!t.isKey(n))
        return false;
    t.key(n).Komentar = text;
    return true;
}

bool ApplyFloor(KeyTable& t, int n, int floor, bool allowed) {
    // Floors count from 1 here but are stored from index 0. The key is checked against MaxKeys
    // rather than the table's count.
    if (n < 1 || n > MaxKeys || floor < 1 || floor > FloorCount)
        return false;
    t.key(n).Patra[static_cast<std::size_t>(floor - 1)] = allowed ? 1 : 0;
    return true;
}

SettingChange ApplyCommentLength(KeyTable& t, const std::string& text) {
    const auto number = ParseNumber(text);
    // Text that does not parse, or a value outside 1 to 50, falls back to DefaultCommentLength.
    const int length = (number && *number >= 1 && *number <= 50) ? *number : DefaultCommentLength;
    // The length is refused only while comments are stored; otherwise it changes freely.
    if (t.UkladatKomentare && t.PocetKlicu > Capacity(length))
        return {false, Capacity(length)};
    t.DelkaKomentare = static_cast<std::uint16_t>(length);
    return {true, Capacity(length)};
}

SettingChange ApplyStoreComments(KeyTable& t, bool store) {
    const int capacity = Capacity(t.DelkaKomentare);
    if (store && t.PocetKlicu > capacity)
        return {false, capacity};
    t.UkladatKomentare = store;
    return {true, capacity};
}

void ApplyLoadLimit(KeyTable& t, const std::string& text) {
    const auto number = ParseNumber(text);
    // Going through uint32 to uint16 keeps the low 16 bits, so 70000 becomes 4464. Text that does
    // not parse gives DefaultLoadLimit.
    t.LimitNacitani =
        number ? static_cast<std::uint16_t>(static_cast<std::uint32_t>(*number)) : DefaultLoadLimit;
}

}  // namespace zak

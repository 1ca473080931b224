/*
 * Parses an initialisation-format text once into an index of sections and key value spans, answers
 * reads from that index, and records writes as edits kept beside the untouched original. Name
 * lookups use lower-cased ASCII keys. setValue either records a replacement keyed by the old
 * value's start offset, or adds keys to a section (placed at its insertAt) or to a new section
 * that goes after the text. bytes() merges the original with these edits in offset order, so
 * unedited bytes come out unchanged. Offsets point into text_, which is not modified after
 * construction.
 */
#include "IniFile.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "HexDigit.h"

namespace zak {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowerAscii(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        c = lowerAscii(c);
    return r;
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    }
    return true;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool isQuoted(std::string_view s) {
    // For example, 'x' and "x" are quoted; "x' is not, and a single quotation mark alone is not,
    // because two characters are needed.
    return s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front();
}

// What a reader gets from the raw text after the '=' of a key line.
std::string decodeValue(std::string_view raw) {
    std::string_view v = trim(raw);
    if (isQuoted(v))
        v = v.substr(1, v.size() - 2);
    return std::string(v.substr(0, IniFile::MaxValueLength));
}

// What is written for a value so that decodeValue gives it back: one line, and between
// quotation marks when reading would otherwise take blanks off its ends or a pair of
// quotation marks off a quoted text.
std::string encodeValue(std::string_view value) {
    std::string raw(value);
    for (char& c : raw) {
        // A line break inside a value becomes a blank: "a\nb" is written as "a b".
        if (c == '\r' || c == '\n' || c == '\0')
            c = ' ';
    }
    // For example, " a" is written with double quotation marks around it, and 'a' is written as
    // "'a'", which decodeValue strips back to 'a'.
    if (trim(raw).size() != raw.size() || isQuoted(raw))
        return "\"" + raw + "\"";
    return raw;
}

enum class LineKind { Other, Section, Key };

struct Line {
    LineKind kind = LineKind::Other;
    std::size_t next = 0;  // start of the following line
    std::size_t nameBegin = 0, nameEnd = 0;
    std::size_t valueBegin = 0;  // key lines: the value, blanks included, after the '='
    std::size_t contentEnd = 0;  // where the line end starts
};

std::size_t skipBlanks(std::string_view t, std::size_t i, std::size_t end) {
    while (i < end && isBlank(t[i]))
        ++i;
    return i;
}

std::size_t backBlanks(std::string_view t, std::size_t begin, std::size_t i) {
    while (i > begin && isBlank(t[i - 1]))
        --i;
    return i;
}

// Classifies the line that starts at pos.
Line scanLine(std::string_view t, std::size_t pos) {
    Line line;
    std::size_t end = t.find_first_of("\r\n", pos);
    if (end == std::string_view::npos)
        end = t.size();
    line.next = end;
    line.contentEnd = end;
    if (line.next < t.size()) {
        // For "k=1\r\nx" starting at 0: end is 3, contentEnd is 3 and next is 5; a CR or an LF
        // alone advances by 1.
        line.next += (t[end] == '\r' && end + 1 < t.size() && t[end + 1] == '\n') ? 2 : 1;
    }

    const std::size_t first = skipBlanks(t, pos, end);
    // Blank lines and ';' lines stay Other.
    if (first == end || t[first] == ';')
        return line;
    if (t[first] == '[') {
        const std::size_t close = t.find(']', first + 1);
        // find may run into later lines, so a ']' is only accepted if it lies before this line's
        // end.
        if (close == std::string_view::npos || close >= end)
            return line;
        line.kind = LineKind::Section;
        line.nameBegin = skipBlanks(t, first + 1, close);
        line.nameEnd = backBlanks(t, line.nameBegin, close);
        return line;
    }
    const std::size_t eq = t.find('=', first);
    // As with ']', an '=' beyond this line does not make the line a key.
    if (eq == std::string_view::npos || eq >= end)
        return line;
    line.kind = LineKind::Key;
    line.nameBegin = first;
    line.nameEnd = backBlanks(t, first, eq);
    // The value span starts right after '=' with its blanks; decodeValue trims them when the value
    // is read.
    line.valueBegin = eq + 1;
    return line;
}

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// Text before start (a byte order mark) is not a line of its own.
bool endsWithLineBreak(const std::string& s, std::size_t start) {
    // With start 3 after a byte order mark, an out holding only those 3 bytes counts as ended, so
    // no empty line is put before the first new line.
    return s.size() <= start || s.back() == '\n' || s.back() == '\r';
}

void appendLine(std::string& out, std::size_t start, std::string_view text) {
    // A new line always starts on a line of its own, even when the original text lacks a final
    // line break.
    if (!endsWithLineBreak(out, start))
        out += "\r\n";
    out += text;
    out += "\r\n";
}

}  // namespace

IniFile::IniFile(std::string text) : text_(std::move(text)) {
    const std::string_view t = text_;
    // start_ lets parsing and line numbering begin after the mark, while bytes() still copies it.
    if (t.substr(0, ByteOrderMark.size()) == ByteOrderMark)
        start_ = ByteOrderMark.size();
    Section* current = nullptr;
    std::string currentName;
    // Every line is counted, blank and comment lines included, so numbers match an editor's.
    std::size_t number = 1;
    for (std::size_t pos = start_; pos < t.size(); ++number) {
        const Line line = scanLine(t, pos);
        if (line.kind == LineKind::Section) {
            // Cleared first, so the key lines under a repeated section header are not indexed.
            current = nullptr;
            currentName = std::string(t.substr(line.nameBegin, line.nameEnd - line.nameBegin));
            // Only the first section of a name is read or written; the others are kept
            // as text and nothing more.
            if (sectionIndex_.emplace(lowerAscii(currentName), sections_.size()).second) {
                Section s;
                // With no keys yet, new keys go right after the header line.
                s.insertAt = line.next;
                s.line = number;
                sections_.push_back(std::move(s));
                current = &sections_.back();
            } else {
                hidden_.push_back({currentName, {}, number});
            }
        } else if (line.kind == LineKind::Key && current) {
            // One pass indexes every key; the first of a name counts. The value runs to
            // the end of the line, so that a new one replaces its trailing blanks too.
            current->insertAt = line.next;
            const std::string_view name = t.substr(line.nameBegin, line.nameEnd - line.nameBegin);
            if (!current->keys
                     .emplace(lowerAscii(name), Span{line.valueBegin, line.contentEnd, number})
                     .second) {
                // A hidden key is recorded with the section name as written in its header.
                hidden_.push_back({currentName, std::string(name), number});
            }
        }
        pos = line.next;
    }
}

IniFile::Section* IniFile::findSection(std::string_view name) {
    const auto it = sectionIndex_.find(lowerAscii(name));
    // The pointer is into sections_ and is invalidated when setValue appends a new section.
    return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}

const IniFile::Section* IniFile::findSection(std::string_view name) const {
    const auto it = sectionIndex_.find(lowerAscii(name));
    return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}

std::optional<IniFile::Span> IniFile::findOriginalKey(const Section& s, std::string_view key) {
    const auto it = s.keys.find(lowerAscii(key));
    if (it == s.keys.end())
        return std::nullopt;
    return it->second;
}

std::optional<std::string> IniFile::rawValue(const Section& s, std::string_view key) const {
    // For an original section, a replacement wins over the original bytes, and a key missing from
    // the text falls through to addedKeys; an added section has only addedKeys.
    if (!s.added) {
        if (const auto span = findOriginalKey(s, key)) {
            const auto r = replaced_.find(span->begin);
            if (r != replaced_.end())
                return r->second.raw;
            return std::string(text_, span->begin, span->end - span->begin);
        }
    }
    for (const AddedKey& k : s.addedKeys) {
        if (sameName(k.name, key))
            return k.raw;
    }
    return std::nullopt;
}

std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const {
    const Section* s = findSection(section);
    if (!s)
        return std::nullopt;
    const auto raw = rawValue(*s, key);
    if (!raw)
        return std::nullopt;
    return decodeValue(*raw);
}

std::size_t IniFile::line(std::string_view section, std::string_view key) const {
    const Section* s = findSection(section);
    // Keys added by setValue also give 0, because only original spans are searched.
    if (!s || s->added)
        return 0;
    if (key.empty())
        return s->line;
    const auto span = findOriginalKey(*s, key);
    return span ? span->line : 0;
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                const std::string& fallback) const {
    auto v = value(section, key);
    return v ? std::move(*v) : fallback;
}

int IniFile::readInteger(std::string_view section, std::string_view key, int fallback) const {
    const auto v = value(section, key);
    if (!v)
        return fallback;
    // The value is already trimmed and unquoted, so " 12 " and "12" in quotation marks both read
    // as 12.
    return parseInteger(*v).value_or(fallback);
}

void IniFile::setValue(std::string_view section, std::string_view key, std::string_view value) {
    std::string raw = encodeValue(value);
    Section* s = findSection(section);
    if (!s) {
        // The index is emplaced before push_back, so it equals the new element's position.
        sectionIndex_.emplace(lowerAscii(section), sections_.size());
        Section added;
        added.name = std::string(section);
        added.added = true;
        sections_.push_back(std::move(added));
        s = &sections_.back();
    }
    if (!s->added) {
        if (const auto span = findOriginalKey(*s, key)) {
            // Setting the same key again overwrites this entry, because it is keyed by the
            // original value's start.
            replaced_[span->begin] = Replacement{span->end, std::move(raw)};
            return;
        }
    }
    for (AddedKey& k : s->addedKeys) {
        if (sameName(k.name, key)) {
            k.raw = std::move(raw);
            return;
        }
    }
    // The key keeps its name as given; it is written later as name=raw.
    s->addedKeys.push_back(AddedKey{std::string(key), std::move(raw)});
}

std::string IniFile::bytes() const {
    // Every change is either a new value over an old one or new lines at a point of
    // the text; they are applied in text order in one pass.
    struct Edit {
        std::size_t at = 0;
        std::size_t end = 0;
        const Replacement* replacement = nullptr;
        const Section* insertion = nullptr;
    };
    std::vector<Edit> edits;
    edits.reserve(replaced_.size() + sections_.size());
    for (const auto& [begin, r] : replaced_)
        edits.push_back({begin, r.valueEnd, &r, nullptr});
    for (const Section& s : sections_) {
        // Added sections are not edits within the text; they are appended after it below.
        if (!s.added && !s.addedKeys.empty())
            edits.push_back({s.insertAt, s.insertAt, nullptr, &s});
    }
    // At one point a new value (it ends the last line) comes before the lines after it.
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) {
        if (a.at != b.at)
            return a.at < b.at;
        // For example, in "[A]\r\nk=" a replacement of k starts at 7, the end of the text, which
        // is also where an insertion goes; writing the value first and then appendLine gives
        // "k=v\r\n" before the new key.
        return a.replacement && !b.replacement;
    });

    std::string out;
    out.reserve(text_.size() + text_.size() / 8 + 1024);
    std::size_t pos = 0;
    for (const Edit& e : edits) {
        // Edits are sorted and do not overlap, so at is never below pos; an insertion has end
        // equal to at, so it skips no original bytes.
        out.append(text_, pos, e.at - pos);
        pos = e.end;
        if (e.replacement) {
            out += e.replacement->raw;
        } else {
            for (const AddedKey& k : e.insertion->addedKeys)
                appendLine(out, start_, k.name + "=" + k.raw);
        }
    }
    out.append(text_, pos, std::string::npos);

    for (const Section& s : sections_) {
        if (!s.added)
            continue;
        // New sections follow everything else in the order they were added.
        appendLine(out, start_, "[" + s.name + "]");
        for (const AddedKey& k : s.addedKeys)
            appendLine(out, start_, k.name + "=" + k.raw);
    }
    return out;
}

std::optional<int> IniFile::parseInteger(std::string_view text) {
    std::string_view s = text;
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    if (!s.empty() && s.front() == '$') {
        base = 16;
        s.remove_prefix(1);
    } else if (text.size() > 2 && s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    // A sign, "$" or "0x" with no digits after it gives nothing.
    if (s.empty())
        return std::nullopt;

    // A negative value may reach 2147483648, so "-2147483648" parses; "2147483648" fails.
    const std::int64_t limit = negative ? -static_cast<std::int64_t>(INT_MIN) : INT_MAX;
    std::int64_t n = 0;
    for (const char c : s) {
        const int d = base == 16 ? HexDigit(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
        if (d < 0)
            return std::nullopt;
        n = n * base + d;
        // The check runs after every digit, so n never exceeds limit times 16 plus 15, which fits
        // in 64 bits.
        if (n > limit)
            return std::nullopt;
    }
    return static_cast<int>(negative ? -n : n);
}

}  // namespace zak

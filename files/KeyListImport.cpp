/*
 * Reads a CSV key list into the key table, all or nothing. CsvToKeys drops a UTF-8 byte order mark
 * or else tests the whole text for UTF-8, and takes the separator from the first line. CsvReader
 * then splits rows, each tagged with the line it starts on, and the header row is checked. Each
 * further non-empty row goes through one RowChecker, which appends to the same error list as the
 * reader and remembers numbers and IDs across rows to find repeats. Only when the list stays empty
 * are the keys sorted by number and written to the table as keys 1..N.
 */
#include "KeyListImport.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "Cp1250.h"
#include "HexDigit.h"
#include "IniFile.h"
#include "KeyListExport.h"

namespace zak {

namespace {

// The UTF-8 byte order mark; it is stripped before the separator is chosen and the rows are read.
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
// Compared with the header cells after trimming and without regard to ASCII letter case;
// HeaderText is the same names as messages show them.
constexpr const char* Header[] = {"number", "ID", "comment", "floors"};
constexpr const char* HeaderText = "number,ID,comment,floors";

// line is the 1-based line on which the row begins, which can be before its last line when a
// quoted field spans lines.
struct Row {
    int line = 0;
    std::vector<std::string> fields;
};

// Splits the text into rows of fields. Counts lines as it goes, line ends inside
// quoted fields included, so that each row knows the line it starts on.
class CsvReader {
  public:
    CsvReader(std::string_view text, char separator) : t_(text), separator_(separator) {}

    // The next row, or false at the end of the text or at a broken quotation (error set).
    bool next(Row& row, std::vector<KeyListError>& errors) {
        // Running out of text ends the reading without an error. A text ending in a line end gives
        // no extra row, while "a,b\n\n" gives a second row of one empty field.
        if (pos_ >= t_.size())
            return false;
        // Taken before any field is read, so a row with a multi-line quoted field reports the line
        // it starts on.
        row.line = line_;
        row.fields.clear();
        for (;;) {
            std::string field;
            // A quotation mark counts only as the first byte of a field; inside an unquoted field
            // it is kept as text.
            if (pos_ < t_.size() && t_[pos_] == '"') {
                if (!quoted(field, errors))
                    return false;
            } else {
                while (pos_ < t_.size() && !atFieldEnd())
                    field += t_[pos_++];
            }
            row.fields.push_back(std::move(field));
            // A separator always starts another field, so a trailing separator gives an empty last
            // field.
            if (pos_ < t_.size() && t_[pos_] == separator_) {
                ++pos_;
                continue;
            }
            // Anything else here is a line end or the end of the text.
            skipLineEnd();
            return true;
        }
    }

  private:
    // Caller makes sure pos_ is inside the text.
    bool atFieldEnd() const {
        return t_[pos_] == separator_ || t_[pos_] == '\r' || t_[pos_] == '\n';
    }

    // A line end of CR LF, LF or CR at pos_, if there is one.
    void skipLineEnd() {
        if (pos_ >= t_.size())
            return;
        // CR LF is stepped over as one line end, so it counts one line, not two.
        if (t_[pos_] == '\r' && pos_ + 1 < t_.size() && t_[pos_ + 1] == '\n')
            ++pos_;
        ++pos_;
        ++line_;
    }

    bool quoted(std::string& field, std::vector<KeyListError>& errors) {
        // The line where the quotation opened, so an unclosed field is reported there and not at
        // the end of the text.
        const int opened = line_;
        ++pos_;
        for (;;) {
            if (pos_ >= t_.size()) {
                errors.push_back({opened, "a quoted field is not closed"});
                return false;
            }
            const char c = t_[pos_++];
            if (c == '"') {
                // A doubled quotation mark stands for one mark in the field: "a""b" reads as a"b.
                if (pos_ < t_.size() && t_[pos_] == '"') {
                    field += '"';
                    ++pos_;
                    continue;
                }
                break;
            }
            field += c;
            // A CR counts a line only when no LF follows; for CR LF the LF counts it, so the pair
            // advances line_ once.
            if (c == '\n' || (c == '\r' && (pos_ >= t_.size() || t_[pos_] != '\n')))
                ++line_;
        }
        // After the closing mark only a separator, a line end or the end of the text may come;
        // "ab"c is refused.
        if (pos_ < t_.size() && !atFieldEnd()) {
            errors.push_back({line_, "text follows the closing quotation mark of a field"});
            return false;
        }
        return true;
    }

    std::string_view t_;
    char separator_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

// Only blanks and tabs are trimmed; other control bytes stay.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Case is folded for ASCII letters only, and the four-iterator std::equal makes different lengths
// unequal.
bool sameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return (x >= 'A' && x <= 'Z' ? x - 'A' + 'a' : x) ==
               (y >= 'A' && y <= 'Z' ? y - 'A' + 'a' : y);
    });
}

// A field as a message shows it: in quotation marks, control bytes as \xHH, cut short.
std::string shown(std::string_view s) {
    // The cut counts bytes of the field, not bytes of the output: a \xHH escape takes four output
    // characters but uses one of the 30.
    constexpr std::size_t Longest = 30;
    std::string out = "'";
    std::size_t i = 0;
    for (; i < s.size() && i < Longest; ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 || c == 0x7F) {
            static const char digits[] = "0123456789ABCDEF";
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    if (i < s.size()) {
        // A character cut in the middle goes whole.
        const auto byte = [&out] { return static_cast<unsigned char>(out.back()); };
        // If the next, unused byte is a UTF-8 continuation byte, the cut fell inside a character:
        // its continuation bytes already copied and then its lead byte (0xC0 or above) are
        // removed. With 29 ASCII bytes followed by a two-byte letter, the lead byte is the 30th
        // and goes, leaving 29 bytes and "...". out.size() > 1 keeps the opening apostrophe.
        if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) {
            while (out.size() > 1 && (byte() & 0xC0) == 0x80)
                out.pop_back();
            if (out.size() > 1 && byte() >= 0xC0)
                out.pop_back();
        }
        out += "...";
    }
    return out + "'";
}

// A whole decimal number from low to high, or 0.
int wholeNumber(std::string_view s, int low, int high) {
    // At most six digits, so n stays at most 999999 and cannot overflow. Leading zeros are
    // accepted ("007" is 7); signs and blanks are not. As 0 means refusal, callers pass low of 1
    // or more.
    if (s.empty() || s.size() > 6)
        return 0;
    int n = 0;
    for (const char c : s) {
        if (c < '0' || c > '9')
            return 0;
        n = n * 10 + (c - '0');
    }
    return n >= low && n <= high ? n : 0;
}

// True for an empty text, so callers check the length first.
bool allHex(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return HexDigit(c) >= 0; });
}

// A key read from a row, before it takes its place in the table.
struct ReadKey {
    int number = 0;
    TKlic key;
};

// A cell as it was before the export put an apostrophe in front of it.
std::string_view cellText(std::string_view cell) {
    // Only the first apostrophe goes, and the test is made on the cell with that apostrophe still
    // on it.
    if (!cell.empty() && cell.front() == '\'' && StartsLikeAFormula(cell))
        cell.remove_prefix(1);
    return cell;
}

class RowChecker {
  public:
    // errors_ is the same list the reader appends to, so messages stay in file order. The maps of
    // numbers and IDs live as long as the checker, which serves all rows of one file.
    RowChecker(std::vector<KeyListError>& errors, bool utf8) : errors_(errors), utf8_(utf8) {}

    // Reads one row into key; false when the row is refused.
    bool read(const Row& row, ReadKey& key) {
        line_ = row.line;
        // Success is judged by whether the list grew, so every field of the row is checked and one
        // row may give several messages.
        const std::size_t before = errors_.size();
        // A row with the wrong field count gets this one message, and none of its fields are
        // checked.
        if (row.fields.size() != 4) {
            fail("has " + std::to_string(row.fields.size()) + " fields, not 4 (" + HeaderText +
                 ")");
            return false;
        }
        number(cellText(row.fields[0]), key);
        id(cellText(row.fields[1]), key.key);
        comment(cellText(row.fields[2]), key.key);
        floors(cellText(row.fields[3]), key.key);
        return errors_.size() == before;
    }

  private:
    void fail(std::string message) { errors_.push_back({line_, std::move(message)}); }

    void number(std::string_view field, ReadKey& key) {
        const std::string_view s = trimmed(field);
        key.number = wholeNumber(s, 1, MaxKeys);
        if (key.number == 0) {
            fail("key number " + shown(s) + " is not a whole number from 1 to " +
                 std::to_string(MaxKeys));
            return;
        }
        // emplace keeps the first line for a number, and a repeat is reported against that line.
        const auto [first, added] = lines_.emplace(key.number, line_);
        if (!added) {
            fail("key number " + std::to_string(key.number) + " is used again (first on line " +
                 std::to_string(first->second) + ")");
        }
    }

    void id(std::string_view field, TKlic& key) {
        const std::string_view s = trimmed(field);
        // An empty ID leaves Kod and ID as TKlic starts them and is not entered into idLines_, so
        // any number of keys may lack an ID.
        if (s.empty())
            return;  // a key without an ID, as a newly added key is
        if (s.size() != 2 * CodeLength || !allHex(s)) {
            std::string message = "ID " + shown(s) + " is not 14 hex digits";
            // Too short and all hex points to a spreadsheet that read the ID as a number.
            if (s.size() < 2 * CodeLength && allHex(s))
                message += " (were leading zeros dropped?)";
            fail(message);
            return;
        }
        // The stored ID is built back from the code, and repeats are looked for by that ID, not by
        // the text as typed.
        key.Kod = ID2Kod(std::string(s)).Kod;
        key.ID = Kod2ID(key.Kod);
        const auto [first, added] = idLines_.emplace(key.ID, line_);
        if (!added) {
            fail("ID " + key.ID + " is used again (first on line " + std::to_string(first->second) +
                 ")");
        }
    }

    void comment(std::string_view field, TKlic& key) {
        // The length 3 makes the NUL part of the set; a plain "\r\n\0" literal would end at the
        // NUL.
        if (field.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
            fail("comment holds a line break or a zero byte, which a key list file cannot keep");
            return;
        }
        // A Windows-1250 text is taken as it stands, but only with bytes the code page defines.
        TextConversion c =
            utf8_ ? Utf8ToCp1250(field, Undefined::Refuse) : Cp1250ToUtf8(field, Undefined::Refuse);
        // For Windows-1250 input the conversion only checks the bytes; the original bytes are
        // kept, not the UTF-8 result.
        if (!utf8_ && c.ok())
            c.text = std::string(field);
        if (!c.ok()) {
            fail("comment " + c.error);
            return;
        }
        // The length is measured after conversion, in Windows-1250 bytes, so a UTF-8 comment of
        // two-byte letters may be longer in the CSV than this limit.
        if (c.text.size() > IniFile::MaxValueLength) {
            fail("comment is " + std::to_string(c.text.size()) +
                 " bytes long in Windows-1250; a key list file keeps at most " +
                 std::to_string(IniFile::MaxValueLength));
            return;
        }
        // Blanks are kept; the comment is not trimmed.
        key.Komentar = std::move(c.text);
    }

    void floors(std::string_view field, TKlic& key) {
        // Tokens are split on blanks, tabs and commas, and runs of these are skipped, so "3,24,"
        // and " 3 ,, 24" both give floors 3 and 24. A floor given twice is just set again, and
        // each bad token gets its own message.
        std::size_t pos = 0;
        for (;;) {
            pos = field.find_first_not_of(" \t,", pos);
            if (pos == std::string_view::npos)
                return;
            // find_first_of gives npos for the last token; min turns that into the end of the
            // field.
            const std::size_t end = std::min(field.find_first_of(" \t,", pos), field.size());
            const std::string_view token = field.substr(pos, end - pos);
            const int floor = wholeNumber(token, 1, FloorCount);
            if (floor == 0)
                fail("floor " + shown(token) + " is not a number from 1 to 24");
            else
                key.Patra[floor - 1] = 1;
            pos = end;
        }
    }

    std::vector<KeyListError>& errors_;
    bool utf8_;
    std::map<int, int> lines_;            // key number -> the line that gave it
    std::map<std::string, int> idLines_;  // ID -> the line that gave it
    int line_ = 0;
};

bool isHeader(const Row& row) {
    if (row.fields.size() != 4)
        return false;
    for (std::size_t i = 0; i < 4; ++i) {
        if (!sameName(trimmed(row.fields[i]), Header[i]))
            return false;
    }
    return true;
}

// An empty line reads as one empty field. A line of blanks or of bare commas is not empty and is
// checked as a row.
bool isEmptyLine(const Row& row) {
    return row.fields.size() == 1 && row.fields[0].empty();
}

// Semicolons when the header row is separated by them, else commas.
char separatorOf(std::string_view text) {
    // Only the first line decides: ';' only when it has a semicolon and no comma, so
    // "number;ID;comment;floors" picks ';' and a line with neither picks ','.
    const std::string_view firstLine = text.substr(0, text.find_first_of("\r\n"));
    return firstLine.find(';') != std::string_view::npos &&
                   firstLine.find(',') == std::string_view::npos
               ? ';'
               : ',';
}

// Is the text valid UTF-8? A Windows-1250 text with letters beyond ASCII hardly ever is.
bool isUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i++]);
        // Lead bytes give the count of continuation bytes: below 0x80 none, 0xC2..0xDF one,
        // 0xE0..0xEF two, 0xF0..0xF4 three. Any other lead byte, a continuation byte among them,
        // marks the text as not UTF-8. Plain ASCII passes, and its bytes are the same in
        // Windows-1250.
        const std::size_t follow = lead < 0x80                      ? 0
                                   : (lead >= 0xC2 && lead <= 0xDF) ? 1
                                   : (lead & 0xF0) == 0xE0          ? 2
                                   : (lead >= 0xF0 && lead <= 0xF4) ? 3
                                                                    : 4;
        // i is already past the lead byte, so this catches a sequence cut off by the end of the
        // text without underflow.
        if (follow == 4 || text.size() - i < follow)
            return false;
        for (std::size_t k = 0; k < follow; ++k) {
            if ((static_cast<unsigned char>(text[i++]) & 0xC0) != 0x80)
                return false;
        }
    }
    return true;
}

}  // namespace

std::vector<KeyListError> CsvToKeys(const std::string& csv, KeyTable& t) {
    std::string_view text = csv;
    // With the mark, the text is taken as UTF-8 without the scan; each comment is still checked
    // when it is converted.
    bool utf8 = true;
    if (text.substr(0, ByteOrderMark.size()) == ByteOrderMark)
        text.remove_prefix(ByteOrderMark.size());
    else
        utf8 = isUtf8(text);

    std::vector<KeyListError> errors;
    CsvReader reader(text, separatorOf(text));
    Row row;
    // false without an error means nothing follows the byte order mark; with an error, the header
    // row held a broken quotation.
    if (!reader.next(row, errors)) {
        if (errors.empty())
            errors.push_back(
                {1, std::string("the file is empty; it must start with the header ") + HeaderText});
        return errors;
    }
    if (!isHeader(row)) {
        errors.push_back({row.line, std::string("the first row must be the header ") + HeaderText});
        return errors;
    }

    std::vector<ReadKey> keys;
    RowChecker checker(errors, utf8);
    int rows = 0;
    while (reader.next(row, errors)) {
        // Empty lines are skipped before counting, so they do not count toward MaxKeys.
        if (isEmptyLine(row))
            continue;
        // The row above MaxKeys gives one message and stops the reading; later rows are not
        // checked.
        if (++rows > MaxKeys) {
            errors.push_back({row.line, "more than " + std::to_string(MaxKeys) + " keys"});
            break;
        }
        ReadKey key;
        if (checker.read(row, key))
            keys.push_back(std::move(key));
    }
    // Any message leaves the table as it was; the keys read so far are dropped.
    if (!errors.empty())
        return errors;

    // Numbers are unique by now, so the order is fixed: rows numbered 5, 2 and 9 become keys 1, 2
    // and 3 holding rows 2, 5 and 9.
    std::sort(keys.begin(), keys.end(),
              [](const ReadKey& a, const ReadKey& b) { return a.number < b.number; });
    t.clearAll();
    // keys.size() is at most MaxKeys here, which the loop above enforces.
    t.PocetKlicu = static_cast<std::uint16_t>(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        t.key(static_cast<int>(i) + 1) = std::move(keys[i].key);
    return errors;
}

}  // namespace zak

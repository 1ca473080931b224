/*
 * Turns a key table into CSV or JSON text. exportedKeys gathers keys 1 to the smaller of
 * PocetKlicu and MaxKeys, converting ID and comment from Windows-1250 to UTF-8 unless a
 * Windows-1250 CSV is asked for. A byte that will not convert throws KeyExportError before any
 * text is returned. Each CSV text first gets an apostrophe in front if it looks like a formula,
 * and is then quoted when needed.
 */
#include "KeyListExport.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "Cp1250.h"

namespace zak {

namespace {

// A key's texts in UTF-8 and its floors.
struct ExportedKey {
    int number = 0;
    std::string id;
    std::string comment;
    std::vector<int> floors;
};

std::string toUtf8(const std::string& text, int key, const char* what) {
    TextConversion c = Cp1250ToUtf8(text, Undefined::Refuse);
    if (!c.ok())
        throw KeyExportError("key " + std::to_string(key) + ": " + what + " " + c.error);
    return std::move(c.text);
}

std::vector<ExportedKey> exportedKeys(const KeyTable& t, bool utf8 = true) {
    std::vector<ExportedKey> keys;
    // A PocetKlicu above MaxKeys is capped, so key() is only asked for numbers 1 to MaxKeys.
    for (int k = 1; k <= std::min<int>(t.PocetKlicu, MaxKeys); ++k) {
        const TKlic& key = t.key(k);
        ExportedKey e;
        e.number = k;
        e.id = utf8 ? toUtf8(key.ID, k, "ID") : key.ID;
        e.comment = utf8 ? toUtf8(key.Komentar, k, "comment") : key.Komentar;
        e.floors = FloorNumbers(key);
        keys.push_back(std::move(e));
    }
    return keys;
}

std::string csvField(const std::string& text, char delimiter) {
    const std::string s = CsvCellText(text);
    // Leading or trailing blanks and tabs force quotes, so a reader that trims unquoted fields
    // keeps them.
    const bool blankEnd = !s.empty() && (s.front() == ' ' || s.back() == ' ' || s.front() == '\t' ||
                                         s.back() == '\t');
    // Both delimiters, whichever is used: a spreadsheet that guesses the other one must not
    // split the row either.
    if (!blankEnd && s.find_first_of(std::string("\"\r\n,;") + delimiter) == std::string::npos)
        return s;
    std::string quoted = "\"";
    for (const char c : s) {
        // Quotation marks are doubled: a"b becomes "a""b" with the outer quotes.
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string joined(const std::vector<int>& numbers, const char* separator) {
    std::string out;
    for (const int n : numbers) {
        // This test places separators correctly because every number's text is non-empty.
        if (!out.empty())
            out += separator;
        out += std::to_string(n);
    }
    return out;
}

}  // namespace

bool StartsLikeAFormula(std::string_view cell) {
    // Leading apostrophes are skipped: "'=x" counts, and CsvCellText makes it "''=x". An empty
    // text or one of only apostrophes does not count.
    std::size_t i = cell.find_first_not_of('\'');
    return i != std::string_view::npos &&
           std::string_view("=+-@\t\r").find(cell[i]) != std::string_view::npos;
}

std::string CsvCellText(const std::string& text) {
    return StartsLikeAFormula(text) ? "'" + text : text;
}

std::string KeysToCsv(const KeyTable& t, const CsvForm& form) {
    const std::string d(1, form.delimiter);
    std::string out = "number" + d + "ID" + d + "comment" + d + "floors\r\n";
    for (const ExportedKey& k : exportedKeys(t, !form.windows1250)) {
        out += std::to_string(k.number) + d + csvField(k.id, form.delimiter) + d +
               csvField(k.comment, form.delimiter) + d + joined(k.floors, " ") + "\r\n";
    }
    return out;
}

std::string JsonString(const std::string& s) {
    std::string out = "\"";
    for (const char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%.4X", static_cast<unsigned char>(c));
                    out += buf;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

std::string KeysToJson(const KeyTable& t) {
    const std::vector<ExportedKey> keys = exportedKeys(t);
    if (keys.empty())
        return "[]\n";
    std::string out = "[\n";
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const ExportedKey& k = keys[i];
        out += "  {\"number\": " + std::to_string(k.number) + ", \"id\": " + JsonString(k.id) +
               ", \"comment\": " + JsonString(k.comment) + ", \"floors\": [" +
               joined(k.floors, ", ") + "]}" + (i + 1 < keys.size() ? ",\n" : "\n");
    }
    return out + "]\n";
}

}  // namespace zak

/*
 * Reads and writes a key table as an initialisation-format file: section Obecne holds the key
 * count, and each key k has a section KlicNNNN with its ID, its comment and a 0 or 1 entry per
 * floor. Saving reads the existing file into an IniFile and only sets values, so other content
 * survives. Loading converts a UTF-8 file, recognised by its byte order mark, to Windows-1250
 * before parsing, and reads an unusable file as an empty table. A bad_alloc in either path becomes
 * an error or an empty table.
 */
#include "KeyListFile.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <vector>

#include "Cp1250.h"
#include "DiskFile.h"

namespace zak {

namespace {

constexpr const char* Obecne = "Obecne";
constexpr const char* CountKey = "PocetKlicu";
constexpr const char* IdKey = "ID";
constexpr const char* CommentKey = "Komentar";
constexpr const char* DefaultId = "00000000000000";

std::string floorKey(int floor) {
    char buf[16];
    // Floor 1 gives "Patro01"; at least two digits are written.
    std::snprintf(buf, sizeof buf, "Patro%.2d", floor);
    return buf;
}

std::string writeError(const std::string& path) {
    return "Unable to write to " + path;
}

}  // namespace

std::string KeySection(int k) {
    char buf[16];
    // KeySection(7) gives "Klic0007".
    std::snprintf(buf, sizeof buf, "Klic%.4d", k);
    return buf;
}

std::optional<std::string> WriteKeyListIni(const KeyTable& t, IniFile& ini) {
    const int n = std::min<int>(t.PocetKlicu, MaxKeys);
    struct Texts {
        std::string id, comment;
    };
    std::vector<Texts> texts(static_cast<std::size_t>(n));
    for (int k = 1; k <= n; ++k) {
        Texts& x = texts[static_cast<std::size_t>(k - 1)];
        x = {t.key(k).ID, t.key(k).Komentar};
        // Without a byte order mark, the texts are written as the table holds them, in
        // Windows-1250.
        if (!ini.hasByteOrderMark())
            continue;
        // Checked whole before anything is written, so that a refusal changes nothing.
        TextConversion id = Cp1250ToUtf8(x.id, Undefined::Refuse);
        if (!id.ok())
            return "key " + std::to_string(k) + ": ID " + id.error;
        TextConversion comment = Cp1250ToUtf8(x.comment, Undefined::Refuse);
        if (!comment.ok())
            return "key " + std::to_string(k) + ": comment " + comment.error;
        x = {std::move(id.text), std::move(comment.text)};
    }
    // Sections of keys above n in an existing file are left as they are; ReadKeyListIni never
    // reads past the count.
    ini.setValue(Obecne, CountKey, std::to_string(n));
    for (int k = 1; k <= n; ++k) {
        const TKlic& key = t.key(k);
        const std::string section = KeySection(k);
        ini.setValue(section, IdKey, texts[static_cast<std::size_t>(k - 1)].id);
        ini.setValue(section, CommentKey, texts[static_cast<std::size_t>(k - 1)].comment);
        for (int p = 1; p <= FloorCount; ++p) {
            // Each floor is written as "1" or "0", matching what ReadKeyListIni reads back.
            ini.setValue(section, floorKey(p), key.Patra[p - 1] ? "1" : "0");
        }
    }
    return std::nullopt;
}

std::string NewKeyListFile(const KeyTable& t) {
    IniFile ini;
    // The result can be ignored here: only a text with a byte order mark can be refused, and an
    // empty IniFile has none.
    WriteKeyListIni(t, ini);  // a text without a byte order mark takes every key
    return ini.bytes();
}

std::optional<KeyListError> TextOfKeyListFile(std::string& bytes) {
    constexpr std::string_view Bom = "\xEF\xBB\xBF";
    // Without the mark, the bytes are left as they are and parsed as Windows-1250.
    if (std::string_view(bytes).substr(0, Bom.size()) != Bom)
        return std::nullopt;
    const std::string_view text = std::string_view(bytes).substr(Bom.size());
    TextConversion whole = Utf8ToCp1250(text, Undefined::Refuse);
    if (whole.ok()) {
        // The mark is dropped along with the conversion, so the IniFile sees plain Windows-1250
        // text.
        bytes = std::move(whole.text);
        return std::nullopt;
    }
    // Line breaks are the same bytes in both, so the fault is found line by line.
    int line = 1;
    // The `<=` also checks a last line after a final line break, even an empty one; after the line
    // ending at the text's end, pos passes the size and the loop stops.
    for (std::size_t pos = 0; pos <= text.size(); ++line) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = text.size();
        const TextConversion c = Utf8ToCp1250(text.substr(pos, end - pos), Undefined::Refuse);
        if (!c.ok())
            return KeyListError{line, "the UTF-8 text " + c.error};
        // This line-end rule matches IniFile's (CR LF, CR or LF), so the reported numbers match
        // its line numbers.
        pos = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    // This is reached only when every line converts on its own; line is then one past the last
    // line.
    return KeyListError{line, "the UTF-8 text " + whole.error};
}

int ReadKeyListIni(const IniFile& ini, KeyTable& t) {
    t.clearAll();
    // For example, "PocetKlicu=$10" gives 16; a missing count, a non-number or a negative count
    // gives 0 keys.
    const int n = std::clamp(ini.readInteger(Obecne, CountKey, 0), 0, MaxKeys);
    t.PocetKlicu = static_cast<std::uint16_t>(n);
    for (int k = 1; k <= n; ++k) {
        TKlic& key = t.key(k);
        const std::string section = KeySection(k);
        // The ID text stays as written; only the bytes follow the pair rule.
        key.ID = ini.readString(section, IdKey, DefaultId);
        key.Kod = ID2Kod(key.ID).Kod;
        for (int p = 1; p <= FloorCount; ++p) {
            // Any non-zero integer sets the floor; a missing entry or a non-number clears it.
            key.Patra[p - 1] = ini.readInteger(section, floorKey(p), 0) != 0 ? 1 : 0;
        }
        key.Komentar = ini.readString(section, CommentKey, "");
    }
    return n;
}

std::optional<std::string> SaveKeyListFile(const std::string& path, const KeyTable& t) {
    try {
        // Statuses other than Unreadable go on with the bytes the read returned.
        FileContents previous = readWholeFile(path, MaxFileSize);
        // A file that is there but cannot be read cannot be updated without losing it.
        if (previous.status == FileContents::Status::Unreadable)
            return writeError(path);
        // No TextOfKeyListFile here: a UTF-8 file stays UTF-8, and WriteKeyListIni converts the
        // new texts to match.
        IniFile ini(std::move(previous.bytes));
        if (const auto error = WriteKeyListIni(t, ini))
            return writeError(path) + " (" + *error + ")";
        if (replaceFile(path, ini.bytes()) != 0)
            return writeError(path);
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        return writeError(path);
    }
}

int LoadKeyListFile(const std::string& path, KeyTable& t, std::string* error) {
    try {
        FileContents contents = readWholeFile(path, MaxFileSize);
        // Any status other than Read becomes an empty text, so the table loads with zero keys.
        if (contents.status != FileContents::Status::Read)
            contents.bytes.clear();
        if (const auto fault = TextOfKeyListFile(contents.bytes)) {
            if (error)
                *error = path + ":" + std::to_string(fault->line) + ": " + fault->message;
            // After an encoding fault the table loads empty rather than partly; the message is
            // stored only when error is given.
            contents.bytes.clear();
        }
        return ReadKeyListIni(IniFile(std::move(contents.bytes)), t);
    } catch (const std::bad_alloc&) {
        t.clearAll();
        return 0;
    }
}

}  // namespace zak

/*
 * Checks a key list file strictly before its keys are taken. ReadSoundKeyList first turns the
 * bytes into Windows-1250 text, stopping at a conversion fault, then parses them and runs a
 * Checker. The Checker validates the count, reports repeated entries that IniFile lists as hidden
 * in the sections that are read, checks each key section and counts sections above the count for
 * one note. Faults are sorted by line at the end. The table is filled by ReadKeyListIni only when
 * no fault was found.
 */
#include "SoundKeyList.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "HexDigit.h"
#include "IniFile.h"
#include "KeyListFile.h"

namespace zak {

namespace {

std::string floorName(int floor) {
    char buf[16];
    // The precision gives at least two digits: floor 1 is "Patro01", floor 24 "Patro24".
    std::snprintf(buf, sizeof buf, "Patro%.2d", floor);
    return buf;
}

bool isId(const std::string& s) {
    return s.size() == 2 * CodeLength &&
           std::all_of(s.begin(), s.end(), [](char c) { return HexDigit(c) >= 0; });
}

std::string upper(std::string s) {
    for (char& c : s)
        c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    return s;
}

class Checker {
  public:
    Checker(const IniFile& ini, SoundKeyList& result) : ini_(ini), r_(result) {}

    void run() {
        const auto count = ini_.value("Obecne", "PocetKlicu");
        if (!count) {
            fault(1, "no [Obecne] PocetKlicu: this is not a key list file");
            return;
        }
        const std::size_t countLine = ini_.line("Obecne", "PocetKlicu");
        const auto n = IniFile::parseInteger(*count);
        if (!n || *n < 0 || *n > MaxKeys) {
            fault(countLine, "PocetKlicu=" + *count + " is not a number of keys from 0 to " +
                                 std::to_string(MaxKeys));
            return;
        }
        n_ = *n;
        // Repeats count only in [Obecne] and in Klic0001..Klic<count>; a repeat in any other
        // section is passed over.
        for (const IniFile::Hidden& h : ini_.hidden())
            hidden(h);
        for (int k = 1; k <= n_; ++k)
            key(k, countLine);
        int above = 0;
        std::size_t firstAbove = 0;
        // Sections Klic<count+1> up to MaxKeys that exist are counted, and the note goes on the
        // first line among them. With PocetKlicu=3 and sections Klic0004 and Klic0005 left over,
        // it reads "2 key sections above PocetKlicu=3 not read".
        for (int k = n_ + 1; k <= MaxKeys; ++k) {
            if (const std::size_t line = ini_.line(KeySection(k))) {
                firstAbove = firstAbove ? std::min(firstAbove, line) : line;
                ++above;
            }
        }
        if (above > 0) {
            r_.notes.push_back({static_cast<int>(firstAbove),
                                std::to_string(above) + " key section" + (above > 1 ? "s" : "") +
                                    " above PocetKlicu=" + std::to_string(n_) +
                                    " not read (left by a save of a shorter list)"});
        }
        // stable_sort keeps faults of one line in the order they were found.
        std::stable_sort(
            r_.faults.begin(), r_.faults.end(),
            [](const KeyListError& a, const KeyListError& b) { return a.line < b.line; });
    }

  private:
    void fault(std::size_t line, std::string message) {
        r_.faults.push_back({static_cast<int>(line), std::move(message)});
    }

    // The number of a key section that is read, or 0.
    int readSection(const std::string& name) const {
        // A read section name is "Klic" and four digits, eight bytes; it is matched against each
        // read section without regard to letter case.
        if (name.size() != 8)
            return 0;
        for (int k = 1; k <= n_; ++k) {
            if (upper(name) == upper(KeySection(k)))
                return k;
        }
        return 0;
    }

    void hidden(const IniFile::Hidden& h) {
        const bool read = upper(h.section) == "OBECNE" || readSection(h.section) > 0;
        if (!read)
            return;
        // An empty key means the whole section header appears again.
        if (h.key.empty())
            fault(h.line, "[" + h.section + "] is there a second time; it would be ignored");
        else
            fault(h.line,
                  h.key + " is there a second time in [" + h.section + "]; it would be ignored");
    }

    void key(int k, std::size_t countLine) {
        const std::string section = KeySection(k);
        const std::size_t sectionLine = ini_.line(section);
        // A missing section is put on the count's line, and nothing else about that key is
        // checked.
        if (!sectionLine) {
            fault(countLine, "PocetKlicu=" + std::to_string(n_) + ", but there is no [" + section +
                                 "] (is the file cut off?)");
            return;
        }
        // Every missing entry of the section is gathered into one fault on its header line, such
        // as "has no Komentar, Patro24".
        std::string missingNames;
        const auto missing = [&](const std::string& name) {
            missingNames += (missingNames.empty() ? "" : ", ") + name;
        };
        if (const auto id = ini_.value(section, "ID")) {
            const std::size_t line = ini_.line(section, "ID");
            if (!isId(*id)) {
                fault(line,
                      "ID '" + *id + "' of key " + std::to_string(k) + " is not 14 hex digits");
            } else if (const auto [first, added] = ids_.emplace(upper(*id), line); !added) {
                fault(line, "ID " + *id + " of key " + std::to_string(k) +
                                " is there already (line " + std::to_string(first->second) + ")");
            }
        } else {
            missing("ID");
        }
        if (const auto comment = ini_.value(section, "Komentar")) {
            // A key list file keeps no NUL byte (it is written as a blank), so such a comment
            // would not be what the unit and a backup of it hold.
            if (comment->find('\0') != std::string::npos)
                fault(ini_.line(section, "Komentar"),
                      "the comment of key " + std::to_string(k) + " holds a NUL byte");
        } else {
            missing("Komentar");
        }
        for (int p = 1; p <= FloorCount; ++p) {
            const auto v = ini_.value(section, floorName(p));
            if (!v)
                missing(floorName(p));
            else if (*v != "0" && *v != "1")
                fault(ini_.line(section, floorName(p)), floorName(p) + "=" + *v + " is not 0 or 1");
        }
        if (!missingNames.empty())
            fault(sectionLine,
                  "[" + section + "] has no " + missingNames + " (is the file cut off?)");
    }

    const IniFile& ini_;
    SoundKeyList& r_;
    int n_ = 0;
    std::map<std::string, std::size_t> ids_;  // upper-case ID -> its line
};

}  // namespace

SoundKeyList ReadSoundKeyList(std::string bytes, KeyTable& t) {
    SoundKeyList r;
    if (const auto fault = TextOfKeyListFile(bytes)) {
        r.faults.push_back(*fault);
        return r;
    }
    const IniFile ini(std::move(bytes));
    Checker(ini, r).run();
    // A single fault keeps the table as it was.
    if (r.faults.empty())
        ReadKeyListIni(ini, t);
    return r;
}

}  // namespace zak

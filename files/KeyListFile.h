#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "IniFile.h"
#include "KeyListError.h"
#include "KeyTable.h"

namespace zak {

// The key list file (*.ZAK): section Obecne with PocetKlicu, then one section
// Klic0001, Klic0002, ... per key with ID, Komentar and Patro01..Patro24. The file
// carries no settings, and Kod is not written: loading computes it from the ID text.

// Key list files larger than this are not read (no list of 2000 keys comes near it).
constexpr std::size_t MaxFileSize = 16u << 20;

// Key list files are Windows-1250 text, unless they begin with a UTF-8 byte order mark
// (an editor saved them as UTF-8): those are read as UTF-8 and saved in place as UTF-8.

// Saves keys 1..PocetKlicu into the file. An existing file is updated, not emptied:
// its other sections and keys stay, so sections above the new count remain and are
// ignored by loading. A value written replaces the whole old one, so saving the same
// keys again gives the same bytes. The whole file is parsed once, updated in memory and written
// once, and replaces the old file only when complete (see replaceFile): a failed save
// leaves the old file whole. A file that exists but cannot be read is not replaced.
// The key table is not changed. Returns nothing on success, otherwise the message for
// the operator, "Unable to write to " and the file name (in the file name's bytes);
// into a UTF-8 file, a text with a byte Windows-1250 does not define cannot go, and the
// message then names the key after the file name.
std::optional<std::string> SaveKeyListFile(const std::string& path, const KeyTable& t);

// Replaces the key table by the keys of the file. The table is first blanked and its
// settings returned to their start values (as ResetAll does for the table; the memory
// image, the map and the grid are the window's), then filled from the file.
// A missing, unreadable or oversized file, or one without Obecne, loads no keys. A
// count above 2000 loads the first 2000 keys, a negative one none.
// A UTF-8 file with a character that Windows-1250 has no byte for, or that is not valid
// UTF-8, loads no keys either, and *error (when given) is set to "file:line: " and the
// fault; it is left alone otherwise.
// Returns the number of keys loaded, which is PocetKlicu: grid rows 1..that number
// hold the new keys.
int LoadKeyListFile(const std::string& path, KeyTable& t, std::string* error = nullptr);

// The two steps above without the disk, on a parsed file. WriteKeyListIni writes UTF-8
// values into a file with a byte order mark; it returns what keeps a key from going
// into such a file ("key 3: comment has byte 0x81, ..."), having written nothing.
std::optional<std::string> WriteKeyListIni(const KeyTable& t, IniFile& ini);
int ReadKeyListIni(const IniFile& ini, KeyTable& t);

// The text of a key list file in the key table's code page: a file with a UTF-8 byte
// order mark is converted to Windows-1250 (the mark dropped), any other one is so
// already. Refuses, with its line, UTF-8 that is not valid or holds a character that
// Windows-1250 has no byte for; bytes is then unchanged.
std::optional<KeyListError> TextOfKeyListFile(std::string& bytes);

// Keys 1..PocetKlicu as a whole new key list file, in Windows-1250.
std::string NewKeyListFile(const KeyTable& t);

// Section name of key k: "Klic" and k in four digits.
std::string KeySection(int k);

}  // namespace zak

#pragma once

#include <string>
#include <vector>

#include "KeyListError.h"
#include "KeyTable.h"

namespace zak {

// A key list file read strictly, for what goes into a unit: where the window's reader
// quietly takes a default (a zero ID, no floors, no key at all), this reader refuses the
// file. Sound means:
// - a UTF-8 file (byte order mark) converts to Windows-1250 (see TextOfKeyListFile);
// - [Obecne] PocetKlicu is a number of keys from 0 to 2000;
// - each of the sections Klic0001..Klic<PocetKlicu> is there, with ID, Komentar and
//   Patro01..Patro24 (a file cut off loses the last of them);
// - each ID is 14 hex digits in either case, and no two keys share one;
// - each floor is 0 or 1;
// - no section of those, and no key within them, is there twice (the second would be
//   ignored).
// Key sections above the count are what the window's save of a shorter list over a
// longer one leaves behind; they are not read, and give one note.
struct SoundKeyList {
    std::vector<KeyListError> faults;  // in the order of the file's lines; empty: sound
    std::vector<KeyListError> notes;
};

// Fills the table, as the window's reader does (settings at their start values), only
// when the file is sound; otherwise the table is not touched.
SoundKeyList ReadSoundKeyList(std::string bytes, KeyTable& t);

}  // namespace zak

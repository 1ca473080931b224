#pragma once

// Key list files and memory images on disk for zakctl: the window's reader and writer, but a
// file that the window would quietly load as an empty or padded list is refused here, since
// zakctl may write what it loads into a unit.

#include <string>

#include "KeyTable.h"
#include "MemoryImage.h"

namespace zak::ctl {

// The file name that stands for standard input (a file read) or standard output (a file
// written).
inline const std::string StandardStream = "-";

// Refuses (usage) standard output as a file's place when --json prints its object there: the
// two would run into one stream that no JSON reader takes.
void CheckJsonLeavesStandardOutput(bool json, const std::string& path);

// Loads a key list file with the window's reader and settings (no comments, length 30, load
// limit 2000). Throws CtlError (file) when the file is missing or unreadable, has no number
// of keys from 0 to 2000 in [Obecne] PocetKlicu, lacks a section of one of its keys, or is
// UTF-8 that Windows-1250 cannot hold ("file:line: ...").
void LoadKeyList(const std::string& path, KeyTable& keys);

// Loads a key list that goes into a unit: only a sound one (see ReadSoundKeyList). Each
// fault is a message "file:line: ..."; then throws CtlError (file) before any port is
// opened. Notes (sections above the count) are messages too.
void LoadSoundKeyList(const std::string& path, KeyTable& keys);

// Saves keys 1..PocetKlicu into a key list file with the window's writer, updating one that
// is there in place (its other sections stay), and replacing it only once the new one is
// complete. Throws CtlError (file) when it cannot.
void SaveKeyList(const std::string& path, const KeyTable& keys);

// Writes keys 1..PocetKlicu as a whole new key list file in Windows-1250, which replaces any
// file of that name (as SaveBytes). Throws CtlError (file) when it cannot.
void WriteKeyList(const std::string& path, const KeyTable& keys);

// Writes the image's bytes from address 0 up to (not including) `end` the same way: a raw
// memory image as zak-sim loads and dumps it. Bytes 0..27 are never transferred; they are 0.
// Throws CtlError (file) when it cannot.
void SaveImage(const std::string& path, const MemoryImage& image, int end = MemorySize);

// Loads a raw memory image to be written into a unit: its bytes from address 0 up to the
// file's length, which is where the last block of a transfer ends (42, 56, ... 32768). Returns
// that length. Throws CtlError (file) when the file cannot be read, has another length, or
// its head names more keys than it holds.
int LoadImage(const std::string& path, MemoryImage& image);

// The memory image kept beside the backup `backup`: its name with ".img" in place of ".ZAK",
// or ".img" added.
std::string ImageBeside(const std::string& backup);

// Replaces a file with `bytes` (UTF-8 text of an export, for instance) the same way: the
// new file takes the old one's place once complete, with its owner, group and mode.
// "-" is standard output.
void SaveBytes(const std::string& path, const std::string& bytes);

// Checks before a long transfer that `path` can be written: its folder exists and may be
// written, and a file already there is a regular file that may be written. Throws CtlError
// (file) otherwise. Standard output ("-") always can. The write itself may still fail (a full
// disk); it then changes nothing.
void CheckCanWrite(const std::string& path);

// Do the two paths name the same file (the same path, or links to one file)?
bool SameFile(const std::string& a, const std::string& b);

// Reads a whole file, "-" standard input; throws CtlError (file) when it is missing or
// cannot be read.
std::string ReadBytes(const std::string& path);

// A file name made of `prefix`, the local date and time, and `extension`:
// "zak-2026-12-10_14-05-33.ZAK", with "-2", "-3", ... before the extension when a file of
// that name is already there.
std::string TimestampedName(const std::string& prefix, const std::string& extension);

}  // namespace zak::ctl

/*
 * Reads and writes key list files, memory images and raw file bytes, with the operand "-" standing
 * for standard input when reading and standard output when writing. Loading checks the file's
 * text, its key count and its key sections, or an image's length and head, before the caller uses
 * any of it, and failures are thrown as CtlError with the file status. Around writing, it names
 * the backup image, checks ahead of time that a file can be written, tells whether two paths are
 * one file, and makes timestamped default names that never reuse an existing file.
 */
#include "KeyListIo.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

#include "CtlError.h"
#include "DiskFile.h"
#include "Frame.h"
#include "IniFile.h"
#include "KeyListFile.h"
#include "Output.h"
#include "SoundKeyList.h"
#include "TransferRange.h"
#include "WritePlan.h"

namespace zak::ctl {

namespace {

CtlError fileError(const std::string& text) {
    return CtlError(ExitStatus::FileFailed, text);
}

// EFBIG is shown as "too large"; any other error code goes through strerror.
std::string reason(int error) {
    return error == EFBIG ? "too large" : std::strerror(error);
}

// Standard input, read whole, for the file operand "-".
std::string readStandardInput() {
    // Reads 64 KiB at a time; the size is checked after each chunk, so input past MaxFileSize
    // fails without being read to its end.
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, stdin);
        bytes.append(buffer, n);
        if (bytes.size() > MaxFileSize)
            throw fileError("cannot read standard input: too large");
        // A short read means end of input or an error, and ferror tells which of the two.
        if (n < sizeof buffer) {
            if (std::ferror(stdin))
                throw fileError(std::string("cannot read standard input: ") + std::strerror(errno));
            return bytes;
        }
    }
}

// How a file is named in messages.
std::string shownName(const std::string& path) {
    return path == StandardStream ? "(standard input)" : path;
}

}  // namespace

std::string ReadBytes(const std::string& path) {
    if (path == StandardStream)
        return readStandardInput();
    FileContents contents = readWholeFile(path, MaxFileSize);
    if (contents.status == FileContents::Status::Missing)
        throw fileError("cannot read " + path + ": no such file");
    if (contents.status == FileContents::Status::Unreadable)
        throw fileError("cannot read " + path + ": " + reason(contents.error));
    return std::move(contents.bytes);
}

void CheckJsonLeavesStandardOutput(bool json, const std::string& path) {
    if (json && path == StandardStream) {
        throw CtlError(ExitStatus::Usage,
                       "--json prints its object on standard output, which cannot also take a "
                       "file (-); name a file, or leave out --json");
    }
}

void LoadKeyList(const std::string& path, KeyTable& keys) {
    std::string bytes = ReadBytes(path);
    // The text is checked first so that a fault in it is reported with the file's name and a line
    // number.
    if (const auto fault = TextOfKeyListFile(bytes))
        throw fileError(shownName(path) + ":" + std::to_string(fault->line) + ": " +
                        fault->message);
    const IniFile ini(std::move(bytes));
    const std::optional<std::string> count = ini.value("Obecne", "PocetKlicu");
    if (!count)
        throw fileError(path + " is not a key list file: it has no [Obecne] PocetKlicu");
    const std::optional<int> n = IniFile::parseInteger(*count);
    // The count must parse as an integer from 0 to MaxKeys; a missing, negative or larger count is
    // refused before any key is read.
    if (!n || *n < 0 || *n > MaxKeys) {
        throw fileError(path + ": PocetKlicu=" + *count + " is not a number of keys from 0 to " +
                        std::to_string(MaxKeys));
    }
    // Each numbered section has to hold at least one of ID, Komentar or Patro01; a section with
    // only other entries counts as missing.
    for (int k = 1; k <= *n; ++k) {
        const std::string section = KeySection(k);
        if (!ini.value(section, "ID") && !ini.value(section, "Komentar") &&
            !ini.value(section, "Patro01")) {
            throw fileError(path + " names " + std::to_string(*n) + " keys, but has no section [" +
                            KeySection(k) + "]");
        }
    }
    ReadKeyListIni(ini, keys);
}

void LoadSoundKeyList(const std::string& path, KeyTable& keys) {
    // Notes are printed whether or not the list has faults, and every fault is printed before the
    // throw, so the user sees all of them at once.
    const SoundKeyList read = ReadSoundKeyList(ReadBytes(path), keys);
    const std::string name = shownName(path);
    for (const KeyListError& note : read.notes)
        Message(name + ":" + std::to_string(note.line) + ": " + note.message);
    if (read.faults.empty())
        return;
    for (const KeyListError& fault : read.faults)
        Message(name + ":" + std::to_string(fault.line) + ": " + fault.message);
    const std::size_t n = read.faults.size();
    // One fault gives "(1 fault)", three give "(3 faults)".
    throw fileError(name + " is not a sound key list (" + std::to_string(n) + " fault" +
                    (n == 1 ? "" : "s") + "); nothing was sent");
}

void SaveKeyList(const std::string& path, const KeyTable& keys) {
    if (const auto error = SaveKeyListFile(path, keys))
        throw fileError(*error);
}

void WriteKeyList(const std::string& path, const KeyTable& keys) {
    // Builds the file text anew and goes through SaveBytes, so "-" sends it to standard output.
    SaveBytes(path, NewKeyListFile(keys));
}

void SaveBytes(const std::string& path, const std::string& bytes) {
    if (path == StandardStream) {
        if (!WriteStandardOutput(bytes, true))
            throw fileError("cannot write to standard output");
        return;
    }
    // replaceFile returns 0 on success, otherwise an error code for strerror.
    if (const int error = replaceFile(path, bytes))
        throw fileError("cannot write " + path + ": " + std::strerror(error));
}

// Only the first `end` bytes of the image are written, so the caller decides where the image ends.
void SaveImage(const std::string& path, const MemoryImage& image, int end) {
    SaveBytes(path, std::string(reinterpret_cast<const char*>(image.data()),
                                static_cast<std::size_t>(end)));
}

int LoadImage(const std::string& path, MemoryImage& image) {
    const std::string bytes = ReadBytes(path);
    // Capping at MemorySize + 1 keeps the cast to int in range while still letting a file longer
    // than the memory fail the check below.
    const int end = static_cast<int>(std::min<std::size_t>(bytes.size(), MemorySize + 1));
    // The image must hold at least the first block, no more than the memory, and end exactly where
    // ReadBlocksEnd says a block ends.
    if (end < FirstBlockAddr + BlockLength || end > MemorySize || ReadBlocksEnd(end) != end) {
        throw fileError(shownName(path) +
                        " is not a memory image: " + std::to_string(bytes.size()) +
                        " bytes, where an image ends with a block (42, 56, ... 32768 bytes)");
    }
    // Bytes below FirstBlockAddr are not copied; the image keeps what it held there.
    for (int a = FirstBlockAddr; a < end; ++a)
        image.write(a, static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(a)]));
    const auto head = std::make_unique<KeyTable>();
    TakeHead(image, *head);
    // The key count is stored as two bytes, high byte first: a high byte of 1 and a low byte of 44
    // give 300.
    const int named = image[KeyCountHiAddr] * 256 + image[KeyCountLoAddr];
    // Refused when the head names more keys than TakeHead took from it, or when the head's
    // transfer end lies past the file's end.
    if (named > head->PocetKlicu || ReadBlocksEnd(TransferEnd(*head)) > end) {
        throw fileError(shownName(path) + " is not a whole memory image: its head names " +
                        std::to_string(named) + " keys, which it does not hold");
    }
    return end;
}

std::string ImageBeside(const std::string& backup) {
    const std::size_t n = backup.size();
    // The suffix is compared without regard to case: "backup.ZAK" gives "backup.img", while
    // "backup" and "a.zak.txt" just get ".img" appended; n > 4 makes the name ".zak" alone become
    // ".zak.img".
    if (n > 4 && strcasecmp(backup.c_str() + n - 4, ".zak") == 0)
        return backup.substr(0, n - 4) + ".img";
    return backup + ".img";
}

void CheckCanWrite(const std::string& path) {
    if (path == StandardStream)
        return;
    // An existing file has to be a regular file that both access() and its mode bits allow
    // writing; the mode check refuses a read-only file even to a user that access() would let
    // write.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            throw fileError("cannot write " + path + ": not a regular file");
        if (::access(path.c_str(), W_OK) != 0 || (st.st_mode & 0222) == 0)
            throw fileError("cannot write " + path + ": " + std::strerror(EACCES));
        return;
    }
    // A new file needs write and search permission on its folder: "x" checks ".", and "/x" checks
    // "/".
    const auto slash = path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        throw fileError("cannot write " + path + ": " + std::strerror(errno));
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0)
        return a == b;
    // Device and inode match hard links and different spellings of one path; when either path
    // cannot be stat'ed, for example because it does not exist yet, the plain strings are compared
    // instead.
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string TimestampedName(const std::string& prefix, const std::string& extension) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
    // A default name never updates a file that is already there (an earlier backup).
    std::string name = prefix + stamp + extension;
    struct stat st {};
    // lstat also finds a dangling symbolic link, so that name is skipped too; with prefix
    // "zak-backup-" and extension ".ZAK" the tries go STAMP.ZAK, then STAMP-2.ZAK, STAMP-3.ZAK and
    // so on.
    for (int n = 2; ::lstat(name.c_str(), &st) == 0; ++n)
        name = prefix + stamp + "-" + std::to_string(n) + extension;
    return name;
}

}  // namespace zak::ctl

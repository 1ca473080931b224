#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace zak {

// The lock files by which the serial programs of a Debian system keep out of each other's way:
// <directory>/LCK..<name>, holding the owner's process id as ten right-aligned decimal digits
// and a line end, mode 0644. The name is the device path without its "/dev/", each further
// '/' made '_' (/dev/ttyUSB0 gives LCK..ttyUSB0, /dev/pts/5 LCK..pts_5), or the last part of
// a path outside /dev. Other programs name the lock after the path they were given, which
// may be a link: we take the lock of the real device and, when the path given is a link, the
// lock of that name too, so that a program opening the device by either name sees it. Before
// taking them we also honour LCK..<last part of the real device> (LCK..5 for /dev/pts/5),
// the name earlier versions of this component wrote.
class TPortLock {
  public:
    static constexpr const char* DefaultDirectory = "/run/lock";

    // Holds nothing.
    TPortLock() = default;

    // Window's thread. Takes the lock of the device at `devicePath` in `directory`. A lock
    // file of a process that has ended is removed and taken over. Throws ECommsError "Error
    // opening com port" when a live process (this one included) holds one of the locks, or a
    // lock file names no process or cannot be read; its Detail() names the file. When the lock
    // cannot be written (the directory is missing or not writable for this user), the port is used
    // without one: a comms log line says so and the returned object holds nothing. An empty
    // `directory` takes no lock.
    static TPortLock Take(const std::string& devicePath, const std::string& directory);

    TPortLock(TPortLock&& other) noexcept;
    TPortLock& operator=(TPortLock&& other) noexcept;
    TPortLock(const TPortLock&) = delete;
    TPortLock& operator=(const TPortLock&) = delete;
    // Releases the lock.
    ~TPortLock();

    bool Held() const { return !paths_.empty(); }

    // Who keeps Take from taking the lock of the device at `devicePath`: the lock file and
    // the process id it names (0 when it names none); nothing when the lock is free or only
    // a stale lock of an ended process is there.
    struct THolder {
        std::string file;
        pid_t pid = 0;
    };
    static std::optional<THolder> HeldBy(const std::string& devicePath,
                                         const std::string& directory);
    // The lock files Take writes for the device at `devicePath`, the real device's first,
    // whether or not they are held.
    static std::vector<std::string> FileNames(const std::string& devicePath,
                                              const std::string& directory);

  private:
    explicit TPortLock(std::vector<std::string> paths) : paths_(std::move(paths)) {}
    // Removes the lock files that still hold this process's id.
    void Release();

    std::vector<std::string> paths_;
};

}  // namespace zak

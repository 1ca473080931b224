#include "PortLock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "CommsLog.h"
#include "ECommsError.h"

namespace zak {

namespace {

// Lost races with another program taking the same lock before we give up.
constexpr int TakeAttempts = 3;

// What a lock file says: nothing (no file), a process id, no process (unreadable text), or
// that it cannot be read at all (`error` holds the errno).
struct TLockFile {
    bool exists = false;
    pid_t owner = 0;
    int error = 0;
};

// Other programs write the process id in decimal, padded with blanks; leading blanks are
// skipped. Opened without following a link and without waiting, so a link or a fifo put in
// the lock's place neither leads elsewhere nor hangs the open.
TLockFile ReadLockFile(const std::string& path) {
    TLockFile lock;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        lock.error = errno;
        struct stat st {};
        lock.exists = lock.error != ENOENT && ::lstat(path.c_str(), &st) == 0;
        return lock;
    }
    lock.exists = true;
    struct stat st {};
    char text[32] = {};
    ssize_t count = -1;
    if (::fstat(fd, &st) != 0)
        lock.error = errno;
    else if (!S_ISREG(st.st_mode))
        lock.error = EINVAL;
    else if ((count = ::read(fd, text, sizeof text - 1)) < 0)
        lock.error = errno;
    ::close(fd);
    if (count <= 0)
        return lock;
    char* end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    if (end != text && pid > 0 && pid == static_cast<pid_t>(pid))
        lock.owner = static_cast<pid_t>(pid);
    return lock;
}

bool ProcessHasEnded(pid_t pid) {
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// A lock file that names no process, or a live one (this one included), keeps the port.
bool KeepsThePort(pid_t owner) {
    return owner == 0 || owner == ::getpid() || !ProcessHasEnded(owner);
}

// Writes this process's lock text into a new file of its own in `directory` and returns its
// name, or an empty name with errno set.
std::string WriteOwnLockFile(const std::string& directory) {
    std::string temp = directory + "/LTMP.XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return {};
    char text[16];
    const int length = std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(::getpid()));
    int error = 0;
    errno = 0;
    if (::fchmod(fd, 0644) != 0 || ::write(fd, text, length) != length)
        error = errno != 0 ? errno : EIO;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        errno = error;
        return {};
    }
    return temp;
}

std::string LastPart(const std::string& path) {
    return path.substr(path.find_last_of('/') + 1);
}

std::string LockName(const std::string& path) {
    if (path.rfind("/dev/", 0) != 0)
        return LastPart(path);
    std::string name = path.substr(5);
    for (char& c : name)
        if (c == '/')
            c = '_';
    return name;
}

std::string RealPath(const std::string& path) {
    std::string real = path;
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
        real = resolved;
        std::free(resolved);
    }
    return real;
}

// The lock files we write (the real device's first) and, after them, the ones we only honour.
struct TLockNames {
    std::vector<std::string> written;
    std::vector<std::string> honoured;
};

TLockNames LockNames(const std::string& devicePath, const std::string& directory) {
    const std::string real = RealPath(devicePath);
    TLockNames names;
    auto add = [&](std::vector<std::string>& to, const std::string& name) {
        const std::string file = directory + "/LCK.." + name;
        for (const auto* list : {&names.written, &names.honoured})
            for (const std::string& known : *list)
                if (known == file)
                    return;
        to.push_back(file);
    };
    add(names.written, LockName(real));
    add(names.written, LockName(devicePath));
    add(names.honoured, LastPart(real));
    return names;
}

// The lock file among `files` that keeps the port, and why; nothing when none does. Stale
// lock files of ended processes are removed on the way when `removeStale` is set;
// `cannotLock` tells that one could not be.
std::optional<TPortLock::THolder> FindHolder(const std::vector<std::string>& files,
                                             bool removeStale, std::string& why, bool& cannotLock) {
    for (const std::string& file : files) {
        const TLockFile lock = ReadLockFile(file);
        if (!lock.exists)
            continue;
        if (lock.error != 0) {
            const auto text = FormatLastError(lock.error);
            why = "Lock file cannot be read: " + file + ": " + text.value_or("");
            return TPortLock::THolder{file, 0};
        }
        if (KeepsThePort(lock.owner)) {
            why = lock.owner == 0
                      ? "Lock file names no process: " + file
                      : "Port locked by process " + std::to_string(lock.owner) + ": " + file;
            return TPortLock::THolder{file, lock.owner};
        }
        if (removeStale && ::unlink(file.c_str()) != 0 && errno != ENOENT) {
            // A directory we may not change: the port is used without a lock, as when the
            // lock cannot be written.
            LogLastError(errno, "Unable to remove stale lock file: ");
            cannotLock = true;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

[[noreturn]] void RefuseThePort(const std::string& why) {
    WriteCommsLog(why);
    throw ECommsError("Error opening com port", why);
}

}  // namespace

std::vector<std::string> TPortLock::FileNames(const std::string& devicePath,
                                              const std::string& directory) {
    return LockNames(devicePath, directory).written;
}

TPortLock TPortLock::Take(const std::string& devicePath, const std::string& directory) {
    if (directory.empty())
        return {};
    const TLockNames names = LockNames(devicePath, directory);
    std::vector<std::string> all = names.written;
    all.insert(all.end(), names.honoured.begin(), names.honoured.end());
    for (int attempt = 0; attempt < TakeAttempts; ++attempt) {
        std::string why;
        bool cannotLock = false;
        if (FindHolder(all, true, why, cannotLock))
            RefuseThePort(why);
        if (cannotLock)
            return {};
        // Written whole under a name of its own, then linked: nobody sees a half-written lock,
        // and of two programs that link at once only one succeeds.
        const std::string temp = WriteOwnLockFile(directory);
        if (temp.empty()) {
            LogLastError(errno, "Unable to create lock file: ");
            return {};
        }
        TPortLock taken;
        int error = 0;
        for (const std::string& file : names.written) {
            if (::link(temp.c_str(), file.c_str()) != 0) {
                error = errno;
                break;
            }
            taken.paths_.push_back(file);
        }
        ::unlink(temp.c_str());
        if (error == 0)
            return taken;
        if (error != EEXIST) {
            LogLastError(error, "Unable to create lock file: ");
            return {};
        }
        // Another program came first with one of the names: let go of ours and look again.
    }
    RefuseThePort("Port locked by " + names.written.front());
}

std::optional<TPortLock::THolder> TPortLock::HeldBy(const std::string& devicePath,
                                                    const std::string& directory) {
    const TLockNames names = LockNames(devicePath, directory);
    std::vector<std::string> all = names.written;
    all.insert(all.end(), names.honoured.begin(), names.honoured.end());
    std::string why;
    bool cannotLock = false;
    return FindHolder(all, false, why, cannotLock);
}

TPortLock::TPortLock(TPortLock&& other) noexcept : paths_(std::exchange(other.paths_, {})) {}

TPortLock& TPortLock::operator=(TPortLock&& other) noexcept {
    if (this != &other) {
        Release();
        paths_ = std::exchange(other.paths_, {});
    }
    return *this;
}

TPortLock::~TPortLock() {
    Release();
}

void TPortLock::Release() {
    // Another program may have removed ours as stale and taken the lock: leave its file alone.
    for (const std::string& file : paths_)
        if (ReadLockFile(file).owner == ::getpid())
            ::unlink(file.c_str());
    paths_.clear();
}

}  // namespace zak

#include "PortFailureCause.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "PortLock.h"

namespace zak::ctl {

namespace {

// The program of a process, as the kernel names it; empty when it cannot be told.
std::string ProgramOf(pid_t pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

std::string LockHolderText(const TPortLock::THolder& holder) {
    if (holder.pid == 0)
        return "locked by the lock file " + holder.file + ", which names no process";
    const std::string program = ProgramOf(holder.pid);
    return "locked by PID " + std::to_string(holder.pid) +
           (program.empty() ? "" : " (" + program + ")") + ", lock file " + holder.file;
}

}  // namespace

std::string PortFailureCause(const std::string& device, const std::string& lockDirectory) {
    // Opened without waiting and without becoming its controlling terminal, and closed again
    // at once: this only looks.
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        switch (errno) {
            case ENOENT:
            case ENXIO:
            case ENODEV:
                return "no such device";
            case EACCES:
            case EPERM:
                return "permission denied (add the user to the dialout group, then log in "
                       "again)";
            case EBUSY:  // another program's exclusive mark
                return "in use by another program";
            default:
                return std::strerror(errno);
        }
    }
    termios settings{};
    const bool serial = ::tcgetattr(fd, &settings) == 0;
    const int error = errno;
    ::close(fd);
    if (!serial && error == ENOTTY)
        return "not a serial device";
    if (!lockDirectory.empty())
        if (const auto holder = TPortLock::HeldBy(device, lockDirectory))
            return LockHolderText(*holder);
    // A serial device that opens: another program holds it (its flock or exclusive mark).
    return serial ? "in use by another program" : "";
}

}  // namespace zak::ctl

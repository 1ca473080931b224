#include "StopSignals.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

#include "CtlError.h"

namespace zak::ctl {

namespace {

volatile sig_atomic_t stopSignal = 0;
// When the first signal came, on the monotonic clock, in milliseconds.
volatile long firstSignalAt = 0;
// A second signal sooner than this is the first one delivered again.
constexpr long SameRequestMs = 250;
volatile sig_atomic_t portHandle = -1;

// Read by the handler, so fixed buffers and no std::string; a signal is blocked while they
// change. A port takes at most two lock files (its device's and the link's it was named by).
constexpr std::size_t MaxLockFiles = 4;
char lockFiles[MaxLockFiles][4096];

long monotonicMs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

void onStopSignal(int signal) {
    if (stopSignal != 0) {
        if (monotonicMs() - firstSignalAt < SameRequestMs)
            return;
        // A pty keeps the mark after the last close; a later run would find the port taken.
        if (portHandle >= 0)
            ::ioctl(portHandle, TIOCNXCL);
        for (const char* file : lockFiles)
            if (file[0] != '\0')
                ::unlink(file);
        ::_exit(128 + signal);
    }
    firstSignalAt = monotonicMs();
    stopSignal = signal;
    static const char note[] = "zakctl: stopping after the block in flight\n";
    [[maybe_unused]] const ssize_t n = ::write(2, note, sizeof note - 1);
}

const int StopSignals[] = {SIGINT, SIGTERM, SIGHUP};

}  // namespace

void CatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    for (const int s : StopSignals)
        sigaddset(&action.sa_mask, s);
    for (const int s : StopSignals)
        ::sigaction(s, &action, nullptr);
}

int StopSignal() {
    return stopSignal;
}

void StopIfAsked() {
    if (stopSignal != 0)
        throw CtlError(ExitStatus::Interrupted, "interrupted");
}

void SetPortToRelease(int handle, const std::vector<std::string>& paths) {
    sigset_t stops, before;
    sigemptyset(&stops);
    for (const int s : StopSignals)
        sigaddset(&stops, s);
    ::pthread_sigmask(SIG_BLOCK, &stops, &before);
    portHandle = handle;
    for (std::size_t i = 0; i < MaxLockFiles; ++i) {
        // A name cut short would be another file's: such a lock is left in place.
        const bool kept = i < paths.size() && paths[i].size() < sizeof lockFiles[i];
        const std::size_t n = kept ? paths[i].size() : 0;
        if (kept)
            std::memcpy(lockFiles[i], paths[i].data(), n);
        lockFiles[i][n] = '\0';
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace zak::ctl

#include "StopSignals.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

#include "CtlError.h"

namespace zak::ctl {

namespace {

volatile sig_atomic_t stopSignal = 0;

// Read by the handler, so a fixed buffer and no std::string; a signal is blocked while it
// changes.
char lockFile[4096];

void onStopSignal(int signal) {
    if (stopSignal != 0) {
        if (lockFile[0] != '\0')
            ::unlink(lockFile);
        ::_exit(128 + signal);
    }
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

void SetLockFileToRemove(const std::string& path) {
    sigset_t stops, before;
    sigemptyset(&stops);
    for (const int s : StopSignals)
        sigaddset(&stops, s);
    ::pthread_sigmask(SIG_BLOCK, &stops, &before);
    const std::size_t n = std::min(path.size(), sizeof lockFile - 1);
    std::memcpy(lockFile, path.data(), n);
    lockFile[n] = '\0';
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace zak::ctl

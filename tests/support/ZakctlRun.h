#pragma once

// zakctl run as a child process, as a shell runs it: its exit status, standard output and
// standard error (neither of them a terminal).

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace zak::test {

// In the child after fork: becomes the program args[0] with `args`, or ends with 127.
[[noreturn]] inline void ExecProgram(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

// Waits for the child `pid`; its exit status, or -1 when a signal ended it.
inline int ExitStatus(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Outcome {
    int status = -1;  // -1: ended by a signal, or given up
    std::string out;
    std::string err;
};

// `terminalColumns`: standard error is a pseudo-terminal that wide instead of a pipe.
// `inChild`: runs in the child before the program starts (a resource limit, say).
// `limit`: a program still running then is sent SIGTERM, and its status is -1.
inline Outcome RunProgram(const std::vector<std::string>& args,
                          const std::vector<std::string>& environment = {},
                          unsigned short terminalColumns = 0,
                          const std::function<void()>& inChild = {},
                          std::optional<std::chrono::milliseconds> limit = std::nullopt) {
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    if (terminalColumns > 0) {
        // err[0] is the side the test reads, err[1] the terminal the program writes to.
        winsize size{};
        size.ws_row = 24;
        size.ws_col = terminalColumns;
        if (::openpty(&err[0], &err[1], nullptr, nullptr, &size) != 0)
            throw std::runtime_error("openpty");
        ::fcntl(err[0], F_SETFD, FD_CLOEXEC);
        ::fcntl(err[1], F_SETFD, FD_CLOEXEC);
    } else if (::pipe2(err, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe");
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        for (const std::string& setting : environment)
            ::putenv(const_cast<char*>(setting.c_str()));
        if (inChild)
            inChild();
        ExecProgram(args);
    }
    ::close(out[1]);
    ::close(err[1]);
    if (pid < 0) {
        // No child: waiting for one would wait for any other child of the caller.
        ::close(out[0]);
        ::close(err[0]);
        throw std::runtime_error("fork");
    }
    Outcome r;
    const auto started = std::chrono::steady_clock::now();
    bool givenUp = false;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    for (int open = 2; open > 0;) {
        if (limit && !givenUp && std::chrono::steady_clock::now() - started >= *limit) {
            givenUp = true;
            ::kill(pid, SIGTERM);
        }
        // With a limit, looks at the clock at least every 100 ms.
        if (::poll(fds, 2, limit ? 100 : -1) <= 0)
            continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                (i == 0 ? r.out : r.err).append(buffer, static_cast<std::size_t>(n));
            } else {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    const int status = ExitStatus(pid);
    r.status = givenUp ? -1 : status;
    return r;
}

// zakctl with its standard output a pipe whose reader has already gone, as `| head -0`
// leaves it; `out` stays empty.
inline Outcome RunWithStdoutReaderGone(const std::vector<std::string>& args) {
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    ::close(out[0]);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        ExecProgram(args);
    }
    ::close(out[1]);
    ::close(err[1]);
    Outcome r;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(err[0], buffer, sizeof buffer)) > 0)
        r.err.append(buffer, static_cast<std::size_t>(n));
    ::close(err[0]);
    r.status = ExitStatus(pid);
    return r;
}

// Waits until `done` holds; false when it has not within a generous limit (a program that
// ended early, for instance), so that a test fails instead of waiting for ever.
template <typename Condition>
bool WaitUntil(Condition done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// zakctl started in the background, its output into files, so that a test can signal it.
class Background {
  public:
    Background(const std::vector<std::string>& args, const std::string& out,
               const std::string& err) {
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
            ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
            ExecProgram(args);
        }
    }
    // A test that ends before waiting for it (a failed assertion) leaves nothing running.
    ~Background() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;
    void Signal(int s) const { ::kill(pid_, s); }
    int Wait() {
        const int status = ExitStatus(pid_);
        pid_ = -1;
        return status;
    }

  private:
    pid_t pid_;
};

}  // namespace zak::test

#include "ProgressBar.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace zak::ctl {

namespace {

constexpr int BarWidth = 24;
// A bar narrower than this says too little to be worth its place.
constexpr int NarrowestBar = 5;

std::string minutes(long seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%ld:%02ld", seconds / 60, seconds % 60);
    return buf;
}

}  // namespace

bool ProgressBar::StderrIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

int TerminalWidth() {
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

std::string ProgressLine(const std::string& what, int done, int total, long bytes,
                         std::chrono::milliseconds elapsed, int width) {
    const long ms = elapsed.count();
    const long rate = ms > 0 ? bytes * 1000 / ms : 0;
    std::string figures = std::to_string(done) + "/" + std::to_string(total) + " blocks  " +
                          std::to_string(rate) + " B/s";
    if (done > 0 && total > done)
        figures += "  " + minutes(ms * (total - done) / done / 1000) + " left";
    // "what [bar] figures": the bar takes what the words leave, up to its full width.
    const int room = width - static_cast<int>(what.size() + figures.size()) - 4;
    const int barWidth = std::min(BarWidth, room);
    std::string line = what + " ";
    if (barWidth >= NarrowestBar) {
        const int filled = total > 0 ? barWidth * done / total : 0;
        std::string bar(static_cast<std::size_t>(filled), '#');
        bar.resize(static_cast<std::size_t>(barWidth), '.');
        line += "[" + bar + "] ";
    }
    line += figures;
    if (static_cast<int>(line.size()) > width)
        line.resize(static_cast<std::size_t>(std::max(width, 0)));
    return line;
}

void ProgressBar::Start(const std::string& what) {
    what_ = what;
    start_ = Clock::now();
    lastDraw_ = {};
}

void ProgressBar::Update(int done, int total, long bytes) {
    if (!shown_)
        return;
    const auto now = Clock::now();
    // A few redraws a second are enough, but the last block always shows.
    if (done < total && now - lastDraw_ < std::chrono::milliseconds{100})
        return;
    lastDraw_ = now;
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - start_);
    // One column short of the terminal's width, so that the cursor never wraps the line.
    const int width = std::max(TerminalWidth() - 1, 1);
    std::fprintf(stderr, "\r%-*s", width,
                 ProgressLine(what_, done, total, bytes, elapsed, width).c_str());
    std::fflush(stderr);
    drawn_ = true;
    width_ = width;
}

void ProgressBar::Finish() {
    if (!drawn_)
        return;
    std::fprintf(stderr, "\r%*s\r", width_, "");
    std::fflush(stderr);
    drawn_ = false;
}

}  // namespace zak::ctl

/*
 * Runs the reader of a serial port: Prepare takes a first snapshot of the line error counts and
 * logs that it waits, then Execute polls the stop event and the port together. Bytes gather in a
 * burst collector and go to the notifier once the burst is due, while changed line error counts go
 * out first as an event report block. A stop ends the loop, and a read failure, a lost device or a
 * failed post ends it with a hang-up request.
 */
#include "ReadThread.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "CommsLog.h"

namespace zak {

namespace {

constexpr const char* WaitingLine = "Waiting for data from comm connection.";

}  // namespace

TReadThread::TReadThread(TCommThreadParams params, TReadSettings settings)
    : TCommThread(TCommThreadKind::Reader, std::move(params)), settings_(std::move(settings)) {}

TReadThread::~TReadThread() {
    // Waits for the thread before `settings_` and `counts_` go away, since Execute still uses
    // them.
    Join();
}

bool TReadThread::Prepare() {
    // Left empty when there is no callback or it returns nothing, and an empty `counts_` turns
    // line error reporting off for the whole run.
    if (settings_.LineErrorCounts)
        counts_ = settings_.LineErrorCounts(Port());
    WriteCommsLog(WaitingLine);
    return true;
}

void TReadThread::Execute() {
    TBurstCollector burst(settings_.BurstGap, BlockSize);
    // The stop event takes index 0, so it is checked before any port data.
    pollfd waits[2] = {{StopEvent(), POLLIN, 0}, {Port(), POLLIN, 0}};
    for (;;) {
        // The timeout comes from the burst, so poll also returns when a pending burst may have
        // become due, even if no bytes arrive.
        const int result = ::poll(waits, 2, burst.PollTimeout(TBurstCollector::Clock::now()));
        if (result < 0) {
            if (errno == EINTR)
                continue;
            // Any poll failure other than EINTR ends the thread with a hang-up request.
            LogLastError(errno, "Read WAIT_FAILED: ");
            PostHangupRequest();
            return;
        }
        // The stop event ranks first: an unfinished burst is dropped.
        if (waits[0].revents != 0) {
            WriteCommsLog("Time to Exit");
            return;
        }
        // A line error ranks above the data that came with it.
        ReportLineErrors();
        if (waits[1].revents != 0 && ReadInto(burst, waits[1].revents) == TReadResult::Ended) {
            PostHangupRequest();
            return;
        }
        if (burst.Due(TBurstCollector::Clock::now())) {
            if (!HandleReadData(burst.Take())) {
                PostHangupRequest();
                return;
            }
            WriteCommsLog(WaitingLine);
        }
    }
}

TReadThread::TReadResult TReadThread::ReadInto(TBurstCollector& burst, short events) {
    // A count of 0 means end of file, which is handled below as a lost line.
    const ssize_t count = ::read(Port(), burst.Space(), burst.Room());
    if (count > 0) {
        burst.Added(static_cast<std::size_t>(count), TBurstCollector::Clock::now());
        // When the settings' predicate judges the bytes so far to be a whole burst, it is made due
        // at once instead of waiting for the gap.
        if (settings_.BurstComplete && settings_.BurstComplete(burst.Bytes(), burst.Size()))
            burst.EndNow();
        return TReadResult::Continue;
    }
    const int error = count == 0 ? 0 : errno;
    if (error == EINTR)
        return TReadResult::Continue;
    const bool hungUp = (events & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    // A nonblocking read with nothing to give and no hang-up flag is only a spurious wake.
    if (error == EAGAIN && !hungUp)
        return TReadResult::Continue;

    // The line has ended. The bytes received before the end still go out, ahead of the hang-up.
    if (!burst.Empty() && !HandleReadData(burst.Take()))
        return TReadResult::Ended;
    // End of file, EAGAIN together with a hang-up flag, or a device-gone errno all count as the
    // device gone, and any other errno is logged with its text.
    if (count == 0 || error == EAGAIN || IsDeviceGone(error)) {
        WriteCommsLog(DeviceGoneLine);
    } else {
        LogLastError(error, "Unexpected ReadFile error: ");
    }
    return TReadResult::Ended;
}

bool TReadThread::HandleReadData(TCommBlock block) {
    // Callers post a hang-up request when this returns false, either for an empty block or when
    // the post fails.
    if (block.Count() == 0)
        return false;
    WriteCommsLog("Got something from Comm port!!!");
    return Notifier().PostData(std::move(block));
}

void TReadThread::ReportLineErrors() {
    if (!counts_)
        return;
    const std::optional<TLineErrorCounts> now = settings_.LineErrorCounts(Port());
    if (!now)
        return;
    // Flags come from comparing the previous and the current counts, and storing `now` makes each
    // error count only once.
    const std::uint32_t flags = LineErrorFlags(*counts_, *now);
    counts_ = now;
    if ((flags & LineErrorEventFlags) == 0)
        return;
    Notifier().PostData(TCommBlock(CommEventReport(flags)));
}

// Throws away input that was received but never read, then logs the shutdown.
void TReadThread::Shutdown() {
    ::tcflush(Port(), TCIFLUSH);
    WriteCommsLog("Read thread shutting down");
}

}  // namespace zak

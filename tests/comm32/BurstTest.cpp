// The burst rule with injected time, and the reader's line-error report order on a real
// pseudo-terminal with scripted error counters.

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "BurstCollector.h"
#include "CommDevice.h"
#include "CommTestSupport.h"
#include "ReadThread.h"
#include "StopSignal.h"

namespace zak {
namespace {

using namespace std::chrono_literals;
using Clock = TBurstCollector::Clock;

// Copies the bytes straight into the collector's free space, then reports how many arrived and
// when. Room is not checked here, so callers keep within it.
void Put(TBurstCollector& burst, const std::string& bytes, Clock::time_point at) {
    std::copy(bytes.begin(), bytes.end(), burst.Space());
    burst.Added(bytes.size(), at);
}

// The length comes from Count(), so the zero byte after the data stays out of the string.
std::string Text(const TCommBlock& block) {
    return std::string(reinterpret_cast<const char*>(block.Data()), block.Count());
}

// Each arrival moves the deadline to 250 ms after it, so the burst falls due only after 250 ms
// with no new bytes.
TEST(BurstCollector, EveryArrivalRenewsTheGap) {
    const Clock::time_point t0{};
    TBurstCollector burst(250ms, 2048);
    EXPECT_FALSE(burst.Due(t0));
    EXPECT_EQ(burst.PollTimeout(t0), -1);  // nothing received: wait without limit

    Put(burst, "\x11", t0);
    // The only arrival was at t0, so the deadline is t0 + 250 ms; at t0 + 100 ms that leaves 150
    // ms.
    EXPECT_EQ(burst.PollTimeout(t0 + 100ms), 150);
    // This arrival moves the deadline to 249 + 250 = 499 ms, so 498 ms is not yet due and 499 ms
    // is.
    Put(burst, "\x22\x33", t0 + 249ms);
    EXPECT_FALSE(burst.Due(t0 + 498ms));
    EXPECT_TRUE(burst.Due(t0 + 499ms));
    EXPECT_EQ(burst.PollTimeout(t0 + 499ms), 0);

    const TCommBlock block = burst.Take();
    EXPECT_EQ(Text(block), "\x11\x22\x33");
    EXPECT_EQ(block.Data()[block.Count()], 0);  // one zero byte follows the bytes
    EXPECT_TRUE(burst.Empty());
    EXPECT_FALSE(burst.Due(t0 + 10s));
}

TEST(BurstCollector, AFullBurstIsDueAtOnce) {
    const Clock::time_point t0{};
    // The capacity is 4. After "abc" one byte of room is left and nothing is due; "d" fills it,
    // making the burst due at the same instant.
    TBurstCollector burst(250ms, 4);
    Put(burst, "abc", t0);
    EXPECT_FALSE(burst.Due(t0));
    Put(burst, "d", t0);
    EXPECT_EQ(burst.Room(), 0u);
    EXPECT_TRUE(burst.Due(t0));
    EXPECT_EQ(Text(burst.Take()), "abcd");
    EXPECT_EQ(burst.Room(), 4u);
}

// Records what a worker thread posts, as text, for the test's thread to wait on.
class RecordingNotifier final : public TCommNotifier {
  public:
    bool PostData(TCommBlock block) override { return Add("data:" + Text(block)); }
    bool PostHangup() override { return Add("hangup"); }
    bool PostReady(TCommThreadKind) override { return Add("ready"); }
    bool PostStartFailed(TCommThreadKind) override { return Add("start failed"); }

    std::vector<std::string> WaitFor(std::size_t count) {
        std::unique_lock<std::mutex> lock(mutex_);
        // After 5 s this returns whatever has arrived, even if it is short, so the caller's
        // comparison fails instead of hanging.
        posted_.wait_for(lock, 5s, [&] { return events_.size() >= count; });
        return events_;
    }

  private:
    bool Add(std::string event) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            events_.push_back(std::move(event));
        }
        // Notifying after the lock is released lets a woken waiter take the mutex at once.
        posted_.notify_all();
        return true;
    }

    std::mutex mutex_;
    std::condition_variable posted_;
    std::vector<std::string> events_;
};

TEST(ReadThread, ALineErrorIsReportedAheadOfTheDataThatCameWithIt) {
    test::PtyPair pty;
    TCommDevice device = TCommDevice::Open(pty.Path(), TLineSettings{}, "");
    TStopSignal stop;
    auto notifier = std::make_shared<RecordingNotifier>();
    std::atomic<bool> framingError{false};
    TReadSettings settings;
    settings.BurstGap = 50ms;
    // Counters that show one framing error once the test says so, as a UART's would.
    settings.LineErrorCounts = [&framingError](int) {
        TLineErrorCounts counts;
        counts.Frame = framingError ? 1 : 0;
        return std::optional<TLineErrorCounts>(counts);
    };
    TReadThread reader({device.Handle(), stop.Handle(), notifier}, settings);
    reader.Resume();
    ASSERT_EQ(notifier->WaitFor(1), std::vector<std::string>{"ready"});

    // The flag is set before the bytes are sent, so the reader sees the error for this arrival.
    // The expected list puts the error report ahead of the data.
    framingError = true;
    pty.Send("\x11\xAB");
    EXPECT_EQ(notifier->WaitFor(3),
              (std::vector<std::string>{"ready", "data:Comm Event: CE_FRAME, EvtMask = 8",
                                        "data:\x11\xAB"}));

    // Ends the reader before the pseudo-terminal, device and notifier it uses are destroyed at the
    // end of the scope.
    stop.Signal();
    EXPECT_TRUE(reader.WaitFor(5s));
}

TEST(ReadThread, APseudoTerminalKeepsNoErrorCounters) {
    test::PtyPair pty;
    // No counters come from a pseudo-terminal, which is why the read test supplies its own through
    // LineErrorCounts.
    EXPECT_EQ(ReadLineErrorCounts(pty.Terminal()), std::nullopt);
}

}  // namespace
}  // namespace zak

#include "UnitSession.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "CtlError.h"
#include "PortArgument.h"
#include "PortFailureCause.h"
#include "PortName.h"
#include "StopSignals.h"
#include "TransferRange.h"

namespace zak::ctl {

namespace {

std::string verdictText(BurstVerdict v) {
    switch (v) {
        case BurstVerdict::Reply:
            return "the reply";
        case BurstVerdict::ChecksumError:
            return "a damaged reply";
        case BurstVerdict::OtherCode:
            return "a reply of another code";
        case BurstVerdict::WrongLength:
            return "a reply of the wrong length";
    }
    return "?";
}

std::string blockName(const char* what, std::uint16_t addr) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "the %s of block %u (0x%04X)", what, addr, addr);
    return buf;
}

}  // namespace

// The request awaited, as the reader thread's burst test needs it.
class UnitSession::AwaitedNow {
  public:
    // Reader thread: is the burst so far a whole reply to the request awaited?
    bool Complete(const std::uint8_t* bytes, std::size_t n) const {
        return JudgeBurst(static_cast<AwaitedReply>(awaited_.load()), bytes, n) ==
               BurstVerdict::Reply;
    }
    // Main thread, before a request goes out.
    void Set(AwaitedReply awaited) { awaited_.store(static_cast<int>(awaited)); }

  private:
    std::atomic<int> awaited_{static_cast<int>(AwaitedReply::ReadBlock)};
};

UnitSession::UnitSession(LineOptions options, TrafficLog& log)
    : options_(std::move(options)), log_(log), comm_(queue_) {
    timing_.baud = static_cast<int>(UnitBaudRate);
    timing_.burstGap = options_.burstGap;
    comm_.SetCommPort(options_.port);
    comm_.SetBaudRate(UnitBaudRate);
    comm_.SetBurstGap(options_.burstGap);
    comm_.SetOnReceiveData([this](const std::uint8_t* data, std::uint16_t n) {
        bursts_.push_back({Bytes(data, data + n), Clock::now()});
    });
    comm_.SetOnRequestHangup([this](TComm32*) { lost_ = true; });
    if (options_.fast) {
        awaited_ = std::make_shared<AwaitedNow>();
        comm_.SetBurstCompleteTest([awaited = awaited_](const std::uint8_t* bytes, std::size_t n) {
            return awaited->Complete(bytes, n);
        });
    }
}

UnitSession::~UnitSession() {
    // The descriptor closes now: from here on a second signal only removes the lock files.
    if (comm_.IsOpen())
        SetPortToRelease(-1, LockFiles());
    try {
        comm_.StopComm();
    } catch (...) {
        // Only the comms log can fail here, and zakctl keeps none.
    }
    SetPortToRelease(-1, {});
}

void UnitSession::Open() {
    bool open = false;
    try {
        open = comm_.StartComm();
    } catch (const ECommsError& e) {
        const std::string cause =
            PortFailureCause(ResolveCommPort(options_.port), comm_.LockDirectory());
        throw CtlError(ExitStatus::PortFailed, "cannot open the port " +
                                                   DescribePort(options_.port) + ": " +
                                                   (cause.empty() ? e.what() : cause));
    }
    if (!open) {
        throw CtlError(ExitStatus::PortFailed,
                       "cannot open the port " + DescribePort(options_.port));
    }
    SetPortToRelease(comm_.Handle(), LockFiles());
}

std::vector<std::string> UnitSession::LockFiles() const {
    return TPortLock::FileNames(ResolveCommPort(options_.port), comm_.LockDirectory());
}

void UnitSession::PortLost() const {
    throw CtlError(ExitStatus::PortFailed, "the port " + DescribePort(options_.port) +
                                               " stopped working during the transfer "
                                               "(unplugged or closed)");
}

std::chrono::milliseconds UnitSession::ReplyWait(FrameCode request) const {
    return LongestReplyTime(timing_, request, options_.turnaround);
}

void UnitSession::Send(const Bytes& request) {
    if (lost_ || !comm_.WriteCommData(request.data(), static_cast<std::uint16_t>(request.size())))
        PortLost();
    log_.Line(SentLogLine(request.data(), request.size()));
}

std::optional<UnitSession::Burst> UnitSession::NextBurst(Clock::time_point limit) {
    while (bursts_.empty()) {
        if (lost_)
            PortLost();
        if (!queue_.DispatchUntil(limit))
            return std::nullopt;
    }
    Burst b = std::move(bursts_.front());
    bursts_.pop_front();
    return b;
}

std::optional<Bytes> UnitSession::AwaitReply(FrameCode request, Clock::time_point sentAt,
                                             std::string& failure, bool& inDoubt) {
    const auto replyWait = ReplyWait(request);
    const auto quiet = QuietTime(timing_);
    const std::uint8_t replyCode =
        static_cast<std::uint8_t>(request == FrameCode::CmdReadBlock    ? FrameCode::RplBlockData
                                  : request == FrameCode::CmdWriteBlock ? FrameCode::RplWriteAck
                                                                        : FrameCode::RplNoNewKey);
    // The request's bytes and the shortest reply to it must have crossed the line first (less
    // two bytes' time for the clocks of both ends).
    const auto soonest =
        sentAt + LineTime(timing_, RequestLength(static_cast<std::uint8_t>(request)) +
                                       ReplyLength(replyCode) - 2);
    // A line that never goes quiet cannot be asked again safely.
    const auto giveUp = sentAt + 10 * replyWait;
    auto lastBurst = sentAt - quiet;
    for (;;) {
        const auto now = Clock::now();
        if (now >= std::max(sentAt + replyWait, lastBurst + quiet))
            return std::nullopt;  // the reply wait has passed and the line is quiet
        if (now >= giveUp) {
            throw CtlError(ExitStatus::NoAnswer,
                           "the line to " + DescribePort(options_.port) + " does not go quiet");
        }
        std::optional<Burst> burst = NextBurst(std::max(sentAt + replyWait, lastBurst + quiet));
        if (!burst)
            continue;
        lastBurst = burst->at;
        const Bytes& b = burst->bytes;
        log_.Line(ReceivedLogLine(b.data(), b.size(), ChecksumOk(b.data(), b.size())));
        const BurstVerdict verdict = JudgeBurst(AwaitedFor(request), b.data(), b.size());
        bool repeat = false;
        if (verdict == BurstVerdict::Reply && request == FrameCode::CmdReadBlock) {
            repeat = b == lastLineReply_;
            lastLineReply_ = b;
        }
        const bool early = burst->at < soonest;
        const bool late = burst->at >= sentAt + replyWait;
        // Whatever is not taken may be a reply pushed out of its place, whole or in pieces.
        if (verdict != BurstVerdict::Reply || early || late)
            ++events_.strays;
        if (verdict != BurstVerdict::Reply)
            failure = verdictText(verdict);
        else if (late)
            failure = "a reply that came too late";
        else if (early)
            failure = "a reply that came sooner than the line can bring one";
        else if (repeat) {
            // Its answer may still be on its way: no use waiting, a separator settles it.
            failure = "a reply equal to the one before it";
            log_.Line("# not acted upon: " + failure);
            inDoubt = true;
            return std::nullopt;
        } else {
            return b;
        }
        log_.Line("# not acted upon: " + failure);
    }
}

Bytes UnitSession::Exchange(const Bytes& request, const std::string& what) {
    const auto code = static_cast<FrameCode>(request[0]);
    std::string failure = "no reply";
    const int tries = options_.retries + 1;
    // Blocks equal to the one read before are common (empty comments): asking again behind a
    // separator is no fault and uses no try, but a line that keeps bringing equal replies
    // must not hold the command for ever.
    int doubts = 0;
    lastTries_ = 1;
    for (bool separate = false;; separate = true) {
        if (separate && code == FrameCode::CmdReadBlock)
            Separate();
        failure = "no reply";
        if (awaited_)
            awaited_->Set(AwaitedFor(code));
        const auto sentAt = Clock::now();
        Send(request);
        bool inDoubt = false;
        if (std::optional<Bytes> reply = AwaitReply(code, sentAt, failure, inDoubt)) {
            if (lastTries_ > 1)
                LetEarlierRepliesPass(code, sentAt);
            return *reply;
        }
        if (inDoubt && ++doubts <= MaxDoubtsPerBlock) {
            log_.Line("# " + what + ": " + failure + "; asked again behind a separator");
            continue;
        }
        if (++lastTries_ > tries)
            break;
        ++repeated_;
        log_.Line("# " + what + ": " + failure + "; asked again (try " +
                  std::to_string(lastTries_) + " of " + std::to_string(tries) + ")");
    }
    lastTries_ = tries;
    throw CtlError(ExitStatus::NoAnswer, "the unit did not answer " + what + " (" + failure +
                                             " at each of " + std::to_string(tries) + " tries)");
}

UnitSession::Separation UnitSession::ReadsAsKnown(std::uint16_t addr, const BlockData& known) {
    if (awaited_)
        awaited_->Set(AwaitedReply::ReadBlock);
    std::string failure = "no reply";
    const auto sentAt = Clock::now();
    Send(ReadBlockRequest(addr));
    bool inDoubt = false;
    const std::optional<Bytes> reply =
        AwaitReply(FrameCode::CmdReadBlock, sentAt, failure, inDoubt);
    if (reply && std::equal(known.begin(), known.end(), reply->begin() + 1)) {
        ++events_.proofs;
        return Separation::Known;
    }
    if (reply)
        ++events_.slips;
    log_.Line("# separator block " + std::to_string(addr) + ": " +
              (reply ? std::string("not the bytes read before") : failure) +
              "; waiting for a quiet line");
    return reply ? Separation::OtherBytes : Separation::NoReply;
}

bool UnitSession::SeparatorInStep(std::uint16_t addr, bool& quietBefore) {
    const Separation s = ReadsAsKnown(addr, known_.at(addr));
    if (s == Separation::Known)
        return true;
    if (s == Separation::OtherBytes && quietBefore)
        throw StreamSlipped();
    WaitForQuietLine();
    quietBefore = true;
    return false;
}

std::optional<std::uint16_t> UnitSession::KnownBlockUnlikeTheLast(std::uint16_t preferred) const {
    const auto unlike = [this](const BlockData& known) {
        return lastLineReply_.size() != ReplyLength(0x11) ||
               !std::equal(known.begin(), known.end(), lastLineReply_.begin() + 1);
    };
    const auto first = known_.find(preferred);
    if (first != known_.end() && unlike(first->second))
        return preferred;
    for (const auto& [addr, known] : known_) {
        if (unlike(known))
            return addr;
    }
    return std::nullopt;
}

void UnitSession::Separate() {
    // A separator's reply differs from the reply before it, so the reply asked for next is
    // taken even when it equals that one; and it proves the line has not slipped.
    bool quietBefore = false;
    for (int tries = 0; tries <= options_.retries; ++tries) {
        const std::optional<std::uint16_t> separator = KnownBlockUnlikeTheLast(FirstBlockAddr);
        if (!separator) {
            // No block read differs: only a quiet line rules a repeat out.
            WaitForQuietLine();
            return;
        }
        if (SeparatorInStep(*separator, quietBefore))
            return;
    }
    throw CtlError(ExitStatus::NoAnswer, "the unit does not answer the blocks read before");
}

bool UnitSession::InStep() {
    const std::optional<std::uint16_t> check = KnownBlockUnlikeTheLast(FirstBlockAddr);
    if (!check) {
        // Nothing read differs from the last reply: only a quiet line shows that no reply
        // is still on its way (a burst meanwhile counts as a stray).
        WaitForQuietLine();
        return true;
    }
    bool quietBefore = false;  // so it never throws: the caller reads again
    return SeparatorInStep(*check, quietBefore);
}

void UnitSession::WaitForQuietLine() {
    const auto quiet = ReplyWait(FrameCode::CmdReadBlock);
    auto lastBurst = Clock::now();
    for (;;) {
        if (Clock::now() >= lastBurst + quiet) {
            // Nothing asked before is on its way: the next reply can repeat none.
            lastLineReply_.clear();
            return;
        }
        std::optional<Burst> burst = NextBurst(lastBurst + quiet);
        if (!burst)
            continue;
        lastBurst = burst->at;
        const Bytes& b = burst->bytes;
        log_.Line(ReceivedLogLine(b.data(), b.size(), ChecksumOk(b.data(), b.size())));
        log_.Line("# not acted upon: while waiting for a quiet line");
        ++events_.strays;
        if (JudgeBurst(AwaitedReply::ReadBlock, b.data(), b.size()) == BurstVerdict::Reply)
            lastLineReply_ = b;
    }
}

void UnitSession::LetEarlierRepliesPass(FrameCode request, Clock::time_point lastSent) {
    // Every try was sent by `lastSent`, so every reply to one of them has come by the reply
    // wait after it; whatever comes until then, and until the line is quiet, is a reply to an
    // earlier try (the unit answers in order) or noise.
    const auto until = lastSent + ReplyWait(request);
    const auto quiet = QuietTime(timing_);
    auto lastBurst = Clock::now() - quiet;
    for (;;) {
        const auto limit = std::max(until, lastBurst + quiet);
        if (Clock::now() >= limit)
            return;
        std::optional<Burst> burst = NextBurst(limit);
        if (!burst)
            continue;
        lastBurst = burst->at;
        const Bytes& b = burst->bytes;
        log_.Line(ReceivedLogLine(b.data(), b.size(), ChecksumOk(b.data(), b.size())));
        log_.Line("# not acted upon: after the answer to a request asked again");
        // An earlier try's answer brings the same bytes; anything else is a stray.
        if (request == FrameCode::CmdReadBlock && b != lastLineReply_)
            ++events_.strays;
        if (JudgeBurst(AwaitedReply::ReadBlock, b.data(), b.size()) == BurstVerdict::Reply)
            lastLineReply_ = b;
    }
}

BlockData UnitSession::ReadBlock(std::uint16_t addr) {
    const Bytes reply = Exchange(ReadBlockRequest(addr), blockName("read", addr));
    BlockData data{};
    std::copy(reply.begin() + 1, reply.begin() + 1 + BlockLength, data.begin());
    known_[addr] = data;
    return data;
}

void UnitSession::WriteBlock(std::uint16_t addr, const BlockData& data) {
    // Blocks read before that this write reaches no longer serve as separators: an
    // acknowledgement does not prove what the unit stored.
    for (auto known = known_.begin(); known != known_.end();) {
        const bool overlaps =
            known->first < addr + BlockLength && addr < known->first + BlockLength;
        known = overlaps ? known_.erase(known) : std::next(known);
    }
    Exchange(WriteBlockRequest(addr, data), blockName("write", addr));
}

std::optional<KeyCode> UnitSession::AskLastKey() {
    const Bytes reply = Exchange(LastKeyRequest(), "the last-key request");
    if (reply[0] == static_cast<std::uint8_t>(FrameCode::RplLastKey))
        return KodFromLastKeyReply(reply.data());
    if (lastTries_ > 1) {
        throw CtlError(ExitStatus::NoAnswer,
                       "the unit's first answer to the last-key request was lost, and it now "
                       "reports no new key; if a key was presented, present it again and repeat");
    }
    return std::nullopt;
}

}  // namespace zak::ctl

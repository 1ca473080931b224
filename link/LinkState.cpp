#include "LinkState.h"

#include <algorithm>
#include <utility>

namespace zak {

using Action = LinkState::Step::Action;

void LinkState::SetLine(const LineTiming& line, std::chrono::milliseconds unitTurnaround) {
    line_ = line;
    turnaround_ = unitTurnaround;
}

std::chrono::milliseconds LinkState::ReplyWait(FrameCode request) const {
    return LongestReplyTime(line_, request, turnaround_);
}

LinkState::Phase LinkState::phase() const {
    switch (base_) {
        case Base::Idle:
            return Phase::Idle;
        case Base::Opening:
            return Phase::Opening;
        case Base::Awaiting:
            break;
    }
    if (resync_)
        return Phase::Resync;
    if (settling_)
        return Phase::Settling;
    return restart_ == Transfer::None ? Phase::Awaiting : Phase::RestartPending;
}

LinkState::Step LinkState::TransferGiven(Transfer t, TimePoint now) {
    if (base_ == Base::Idle)
        return {Action::StartTransfer, request_, {}, t};
    restart_ = t;
    return Due(now);
}

LinkState::Step LinkState::LastKeyGiven(TimePoint now) {
    if (base_ == Base::Idle)
        return {Action::SendLastKey, FrameCode::CmdLastKey, {}, Transfer::None};
    lastKeyWaiting_ = true;
    return Due(now);
}

LinkState::Step LinkState::Burst(const std::uint8_t* burst, std::size_t n, TimePoint now) {
    const bool late = base_ == Base::Awaiting && ReplyLost(now);
    lastBurstAt_ = now;
    // The reply before this one on the line, taken or not, and the block it was taken for.
    const Bytes before = std::move(lastLineReply_);
    const std::optional<std::uint16_t> beforeTakenFor = std::exchange(lastLineTakenFor_, {});
    if (JudgeBurst(AwaitedReply::ReadBlock, burst, n) == BurstVerdict::Reply)
        lastLineReply_.assign(burst, burst + n);
    strayAfterEnd_ = strayAfterEnd_ || settling_;
    if (base_ != Base::Awaiting || resync_ || settling_)
        return {};
    if (late)
        return Stall();
    if (JudgeBurst(AwaitedFor(request_), burst, n) != BurstVerdict::Reply) {
        // It may be a block's reply pushed aside, whole or in pieces, by a frame taken in
        // its place.
        stray_ = stray_ || request_ == FrameCode::CmdReadBlock;
        // Whatever came after a held reply leaves it in doubt: better a stall than a shift.
        held_.reset();
        return {};
    }
    Bytes reply(burst, burst + n);
    if (request_ == FrameCode::CmdReadBlock && reply == before && beforeTakenFor != addr_) {
        // It may be the unit sending its reply before twice, the answer still on its way.
        if (restart_ != Transfer::None) {
            held_ = std::move(reply);  // the restart waits for the line to go quiet
            return {};
        }
        base_ = Base::Idle;
        return {Action::ReplyInDoubt, request_, std::move(reply), Transfer::None};
    }
    if (!held_ && MayBeRepeat(reply)) {
        held_ = std::move(reply);
        return {};
    }
    held_.reset();
    return ReplyCame(std::move(reply));
}

bool LinkState::MayBeRepeat(const Bytes& reply) const {
    // Block replies are judged against the line above; a repeated acknowledgement does no
    // harm, since each write carries its own address. A repeat may come however late: the
    // real answer, queued behind it, then follows it.
    return request_ == FrameCode::CmdLastKey && reply == lastReply_;
}

LinkState::Step LinkState::ReplyCame(Bytes reply) {
    base_ = Base::Idle;
    if (request_ == FrameCode::CmdReadBlock)
        lastLineTakenFor_ = addr_;
    if (request_ == FrameCode::CmdLastKey) {
        lastReply_ = reply;
        lastReplyAt_ = lastBurstAt_.value_or(sentAt_);
    }
    // A download or upload given again abandons the one this reply would carry on.
    if (restart_ != Transfer::None && request_ != FrameCode::CmdLastKey)
        return {};
    return {Action::ActOnReply, request_, std::move(reply), Transfer::None};
}

LinkState::Step LinkState::Stall() {
    if (held_) {
        Bytes reply = std::move(*held_);
        held_.reset();
        if (request_ != FrameCode::CmdReadBlock) {
            // The same key presented again, or no new key again. A key is taken only once no
            // repeat of the reply before can still be on its way, since a lost answer behind
            // such a repeat looks the same; a repeated "no new key" costs no key.
            const bool key = reply[0] == static_cast<std::uint8_t>(FrameCode::RplLastKey);
            if (!key || sentAt_ >= lastReplyAt_ + LongestRepeatLag())
                return ReplyCame(std::move(reply));
            base_ = Base::Idle;
            return {};
        }
        // Nothing proves it the answer: a repeat followed by a lost reply looks the same.
        base_ = Base::Idle;
        if (restart_ != Transfer::None)
            return {};
        return {Action::ReplyInDoubt, request_, std::move(reply), Transfer::None};
    }
    base_ = Base::Idle;
    return {};
}

LinkState::Step LinkState::Due(TimePoint now) {
    if (base_ == Base::Awaiting && resync_ && ReplyLost(now)) {
        // Nothing asked before is still on its way: the next reply answers the next request.
        resync_ = false;
        base_ = Base::Idle;
        lastLineReply_.clear();
        if (restart_ == Transfer::None)
            return {Action::AskAgain, request_, {}, Transfer::None};
    }
    if (base_ == Base::Awaiting && settling_ && ReplyLost(now)) {
        settling_ = false;
        base_ = Base::Idle;
        const bool stray = std::exchange(strayAfterEnd_, false);
        if (stray)
            lastLineReply_.clear();
        if (restart_ == Transfer::None)
            return {stray ? Action::StrayAfterEnd : Action::Settled, request_, {}, Transfer::None};
    }
    if (base_ == Base::Awaiting && ReplyLost(now)) {
        Step s = Stall();
        if (s.action != Action::Nothing)
            return s;
    }
    if (base_ != Base::Idle)
        return {};
    if (restart_ != Transfer::None)
        return {Action::StartTransfer, request_, {}, std::exchange(restart_, Transfer::None)};
    if (lastKeyWaiting_) {
        lastKeyWaiting_ = false;
        return {Action::SendLastKey, FrameCode::CmdLastKey, {}, Transfer::None};
    }
    return {};
}

void LinkState::Opening(FrameCode request) {
    base_ = Base::Opening;
    request_ = request;
    restart_ = Transfer::None;
    held_.reset();
    resync_ = false;
    settling_ = false;
}

void LinkState::Sent(FrameCode request, std::uint16_t addr, TimePoint at) {
    base_ = Base::Awaiting;
    request_ = request;
    addr_ = addr;
    sentAt_ = at;
}

void LinkState::Slipped(TimePoint now) {
    base_ = Base::Awaiting;
    request_ = FrameCode::CmdReadBlock;
    sentAt_ = now;
    resync_ = true;
    settling_ = false;
    held_.reset();
}

bool LinkState::TakeStray() {
    return std::exchange(stray_, false);
}

void LinkState::Settle() {
    base_ = Base::Awaiting;
    settling_ = true;
    strayAfterEnd_ = false;
}

void LinkState::NotSent() {
    base_ = Base::Idle;
    restart_ = Transfer::None;
    lastKeyWaiting_ = false;
}

std::optional<LinkState::TimePoint> LinkState::NextDue() const {
    if (base_ != Base::Awaiting)
        return std::nullopt;
    if (restart_ == Transfer::None && !lastKeyWaiting_ && !held_ && !resync_ && !settling_)
        return std::nullopt;
    return LostAt();
}

bool LinkState::DownloadWaiting(TimePoint now) const {
    if (request_ != FrameCode::CmdReadBlock || restart_ != Transfer::None)
        return false;
    return base_ == Base::Opening || (base_ == Base::Awaiting && !ReplyLost(now));
}

std::chrono::milliseconds LinkState::LongestRepeatLag() const {
    return 2 * ReplyWait(FrameCode::CmdLastKey);
}

LinkState::TimePoint LinkState::LostAt() const {
    const TimePoint waited = sentAt_ + ReplyWait(request_);
    if (!lastBurstAt_)
        return waited;
    return std::max(waited, *lastBurstAt_ + QuietTime(line_));
}

bool LinkState::ReplyLost(TimePoint now) const {
    return now >= LostAt();
}

}  // namespace zak

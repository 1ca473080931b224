#include "LinkState.h"

#include <algorithm>
#include <utility>

#include "ReplyRule.h"
#include "TransferRange.h"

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
    switch (stage_) {
        case Stage::Idle:
            return Phase::Idle;
        case Stage::Opening:
            return Phase::Opening;
        case Stage::Resync:
            return Phase::Resync;
        case Stage::Settling:
            return Phase::Settling;
        case Stage::Awaiting:
            break;
    }
    if (restart_ != Operation::None)
        return Phase::RestartPending;
    return separator_ ? Phase::Separating : Phase::Awaiting;
}

FrameCode LinkState::Request() const {
    switch (operation_) {
        case Operation::Download:
            return FrameCode::CmdReadBlock;
        case Operation::Upload:
            return FrameCode::CmdWriteBlock;
        default:
            return FrameCode::CmdLastKey;
    }
}

LinkState::Step LinkState::TransferGiven(Operation transfer, TimePoint now) {
    blockAddr_ = FirstBlockAddr;
    stopRequest_ = false;
    if (stage_ == Stage::Idle)
        return StartTransfer(transfer);
    restart_ = transfer;
    return NextStep(now);
}

LinkState::Step LinkState::StartTransfer(Operation transfer) {
    blockAddr_ = FirstBlockAddr;
    stray_ = false;
    return {Action::StartTransfer, transfer, {}, {}};
}

LinkState::Step LinkState::LastKeyGiven(TimePoint now) {
    if (stage_ == Stage::Idle)
        return {Action::SendLastKey, Operation::LastKey, {}, {}};
    lastKeyWaiting_ = true;
    return NextStep(now);
}

LinkState::Step LinkState::BurstCame(const std::uint8_t* burst, std::size_t n, TimePoint now) {
    const bool late = stage_ == Stage::Awaiting && WaitOver(now);
    lastBurstAt_ = now;
    // The reply before this one on the line, taken or not, and the block it was taken for.
    const Bytes before = std::move(lastLineReply_);
    const std::optional<std::uint16_t> beforeTakenFor = std::exchange(lastLineTakenFor_, {});
    if (JudgeBurst(AwaitedReply::ReadBlock, burst, n) == BurstVerdict::Reply)
        lastLineReply_.assign(burst, burst + n);
    strayAfterEnd_ = strayAfterEnd_ || stage_ == Stage::Settling;
    if (stage_ != Stage::Awaiting)
        return {};
    if (late)
        return Stall();
    if (JudgeBurst(AwaitedFor(Request()), burst, n) != BurstVerdict::Reply) {
        // It may be a block's reply pushed aside, whole or in pieces, by a frame taken in
        // its place.
        stray_ = stray_ || operation_ == Operation::Download;
        // Whatever came after a held reply leaves it in doubt: better a stall than a shift.
        held_.reset();
        return {};
    }
    Bytes reply(burst, burst + n);
    if (operation_ == Operation::Download && reply == before && beforeTakenFor != addr_) {
        // It may be the unit sending its reply before twice, the answer still on its way.
        if (restart_ != Operation::None) {
            held_ = std::move(reply);  // the restart waits for the line to go quiet
            return {};
        }
        stage_ = Stage::Idle;
        return {Action::ReplyInDoubt, operation_, std::move(reply), {}};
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
    return operation_ == Operation::LastKey && reply == lastReply_;
}

LinkState::Step LinkState::ReplyCame(Bytes reply) {
    stage_ = Stage::Idle;
    if (operation_ == Operation::Download)
        lastLineTakenFor_ = addr_;
    if (operation_ == Operation::LastKey) {
        lastReply_ = reply;
        lastReplyAt_ = lastBurstAt_.value_or(sentAt_);
    }
    // A download or upload given again abandons the one this reply would carry on.
    if (restart_ != Operation::None && operation_ != Operation::LastKey)
        return {};
    return {Action::ActOnReply, operation_, std::move(reply), std::exchange(separator_, {})};
}

LinkState::Step LinkState::Stall() {
    if (held_) {
        Bytes reply = std::move(*held_);
        held_.reset();
        if (operation_ != Operation::Download) {
            // The same key presented again, or no new key again. A key is taken only once no
            // repeat of the reply before can still be on its way, since a lost answer behind
            // such a repeat looks the same; a repeated "no new key" costs no key.
            const bool key = reply[0] == static_cast<std::uint8_t>(FrameCode::RplLastKey);
            if (!key || sentAt_ >= lastReplyAt_ + LongestRepeatLag())
                return ReplyCame(std::move(reply));
            stage_ = Stage::Idle;
            return {};
        }
        // Nothing proves it the answer: a repeat followed by a lost reply looks the same.
        stage_ = Stage::Idle;
        if (restart_ != Operation::None)
            return {};
        return {Action::ReplyInDoubt, operation_, std::move(reply), {}};
    }
    stage_ = Stage::Idle;
    return {};
}

LinkState::Step LinkState::NextStep(TimePoint now) {
    if (stage_ == Stage::Resync && WaitOver(now)) {
        // Nothing asked before is still on its way: the next reply answers the next request.
        stage_ = Stage::Idle;
        lastLineReply_.clear();
        if (restart_ == Operation::None)
            return {Action::AskAgain, operation_, {}, {}};
    }
    if (stage_ == Stage::Settling && WaitOver(now)) {
        stage_ = Stage::Idle;
        const bool stray = std::exchange(strayAfterEnd_, false);
        if (stray)
            lastLineReply_.clear();
        if (restart_ == Operation::None)
            return {stray ? Action::StrayAfterEnd : Action::Settled, operation_, {}, {}};
    }
    if (stage_ == Stage::Awaiting && WaitOver(now)) {
        Step s = Stall();
        if (s.action != Action::Nothing)
            return s;
    }
    if (stage_ != Stage::Idle)
        return {};
    if (restart_ != Operation::None)
        return StartTransfer(std::exchange(restart_, Operation::None));
    if (lastKeyWaiting_) {
        lastKeyWaiting_ = false;
        return {Action::SendLastKey, Operation::LastKey, {}, {}};
    }
    return {};
}

void LinkState::Opening(Operation operation, std::optional<std::uint16_t> separator) {
    stage_ = Stage::Opening;
    operation_ = operation;
    separator_ = separator;
    restart_ = Operation::None;
    held_.reset();
}

void LinkState::Sent(std::uint16_t addr, TimePoint at) {
    stage_ = Stage::Awaiting;
    addr_ = addr;
    sentAt_ = at;
}

void LinkState::Slipped(TimePoint now) {
    stage_ = Stage::Resync;
    operation_ = Operation::Download;
    separator_.reset();
    sentAt_ = now;
    held_.reset();
}

bool LinkState::TakeStray() {
    return std::exchange(stray_, false);
}

void LinkState::Settle() {
    stage_ = Stage::Settling;
    strayAfterEnd_ = false;
}

void LinkState::NotSent() {
    stage_ = Stage::Idle;
    restart_ = Operation::None;
    lastKeyWaiting_ = false;
}

bool LinkState::AdvanceBlock(int end) {
    const std::optional<std::uint16_t> next =
        stopRequest_ ? std::nullopt : NextBlock(blockAddr_, end);
    if (next) {
        blockAddr_ = *next;
        return true;
    }
    blockAddr_ = static_cast<std::uint16_t>(blockAddr_ + BlockLength);
    stopRequest_ = false;
    return false;
}

std::optional<LinkState::TimePoint> LinkState::NextStepAt() const {
    if (stage_ == Stage::Idle || stage_ == Stage::Opening)
        return std::nullopt;
    if (stage_ == Stage::Awaiting && restart_ == Operation::None && !lastKeyWaiting_ && !held_)
        return std::nullopt;
    return WaitEndsAt();
}

bool LinkState::DownloadWaiting(TimePoint now) const {
    if (operation_ != Operation::Download || restart_ != Operation::None)
        return false;
    if (stage_ == Stage::Opening)
        return true;
    // Resync and Settling wait for the reply wait of a block read too.
    return stage_ != Stage::Idle && !WaitOver(now);
}

std::chrono::milliseconds LinkState::LongestRepeatLag() const {
    return 2 * ReplyWait(FrameCode::CmdLastKey);
}

LinkState::TimePoint LinkState::WaitEndsAt() const {
    const TimePoint waited = sentAt_ + ReplyWait(Request());
    if (!lastBurstAt_)
        return waited;
    return std::max(waited, *lastBurstAt_ + QuietTime(line_));
}

bool LinkState::WaitOver(TimePoint now) const {
    return now >= WaitEndsAt();
}

}  // namespace zak

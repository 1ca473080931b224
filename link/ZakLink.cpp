// The frame layer of ZakLink: sending, receiving, and doing what the link's state says.
#include "ZakLink.h"

#include <algorithm>

#include "ReplyRule.h"
#include "TransferRange.h"

namespace zak {

using Action = LinkState::Step::Action;

ZakLink::ZakLink(KeyTable& keys, MemoryImage& image, LinkPort& port, LinkWindow& window,
                 LinkClock& clock)
    : keys_(keys), image_(image), port_(port), window_(window), clock_(clock) {
    // Starts from the default line timing and UnitTurnaround, so the reply wait is set before the
    // first command.
    SetLineTiming(LineTiming{});
}

void ZakLink::SetLineTiming(const LineTiming& line, std::chrono::milliseconds unitTurnaround) {
    state_.SetLine(line, unitTurnaround);
}

bool ZakLink::SendFrame(Operation operation, const Bytes& frame, std::uint16_t addr,
                        std::optional<std::uint16_t> separator) {
    // TxBuffer keeps the request as built, without the checksum.
    std::copy(frame.begin(), frame.end() - 1, txBuffer_.begin());
    state_.Opening(operation, separator);
    {
        // NotSent runs whether EnsureOpen returns false or throws, so the state opened above never
        // waits for a reply to a frame that was not sent.
        struct NotSentGuard {
            LinkState& state;
            bool sent = false;
            ~NotSentGuard() {
                if (!sent)
                    state.NotSent();
            }
        } guard{state_};
        if (!port_.EnsureOpen())
            return false;
        guard.sent = true;
    }
    // Cleared only once the frame really goes out, so ReplyValid speaks only of replies to this
    // frame.
    replyValid_ = false;
    for (const std::uint8_t byte : frame)
        port_.QueueByte(byte);
    window_.AppendLog(SentLogLine(frame.data(), frame.size()));
    state_.Sent(addr, clock_.Now());
    return true;
}

void ZakLink::OnBurst(const std::uint8_t* burst, std::size_t n) {
    // A burst longer than the buffer is kept only as far as it fits; it is acted upon never.
    std::copy_n(burst, std::min(n, rxBuffer_.size()), rxBuffer_.begin());
    // The checksum is tested on the whole burst, including any bytes past what rxBuffer_ kept.
    const bool ok = ChecksumOk(burst, n);
    if (ok)
        replyValid_ = true;
    window_.AppendLog(ReceivedLogLine(burst, n, ok));
    DoSteps(state_.BurstCame(burst, n, clock_.Now()));
}

void ZakLink::Tick() {
    // Cleared first so that ScheduleTick, at the end of DoSteps, asks for a new tick.
    tickDue_.reset();
    DoSteps(state_.NextStep(clock_.Now()));
}

void ZakLink::DoSteps(LinkState::Step step) {
    std::optional<std::string> message;
    // Runs until the state has nothing more to do, because one reply may lead to several steps,
    // such as acting on it and then sending the next request.
    for (;;) {
        switch (step.action) {
            case Action::ActOnReply:
                // Only the last message a reply left is kept.
                if (auto m = ActOn(step))
                    message = std::move(m);
                break;
            case Action::StartTransfer:
                StartTransfer(step.operation);
                break;
            case Action::SendLastKey:
                SendLastKeyRequest();
                break;
            case Action::ReplyInDoubt:
                SeparateFrom(step.reply);
                break;
            case Action::AskAgain:
                ReadCurrentBlock();
                break;
            case Action::Settled:
                window_.DownloadFinished();
                window_.ShowProgress(TransferEnd(keys_), 0);
                break;
            case Action::StrayAfterEnd:
                verifyingBack_ = false;
                state_.MoveTo(provenFrom_);
                ReadCurrentBlock();
                break;
            case Action::Nothing:
                break;
        }
        step = state_.NextStep(clock_.Now());
        if (step.action == Action::Nothing)
            break;
    }
    ScheduleTick();
    // Shown last, because Inform may run the event loop and with it OnBurst; by then the state and
    // the tick are complete.
    if (message)
        window_.Inform(*message);
}

std::optional<std::string> ZakLink::ActOn(const LinkState::Step& step) {
    const Bytes& reply = step.reply;
    switch (step.operation) {
        case Operation::Download:
            if (step.separator)
                RplSeparator(*step.separator, reply);
            else
                RplBlockData(reply);
            return std::nullopt;
        case Operation::Upload:
            RplWriteAck();
            return std::nullopt;
        default:
            // This is the last-key query: the reply's code tells a reported key from no new key.
            return reply[0] == static_cast<std::uint8_t>(FrameCode::RplLastKey) ? RplLastKey(reply)
                                                                                : RplNoNewKey();
    }
}

void ZakLink::ScheduleTick() {
    const std::optional<LinkClock::TimePoint> due = state_.NextStepAt();
    if (!due)
        return;
    const LinkClock::TimePoint now = clock_.Now();
    // Example: a tick due in 5 ms still stands for a step due in 8 ms, while a step due in 3 ms
    // gets its own tick.
    if (tickDue_ && *tickDue_ <= *due && *tickDue_ > now)
        return;  // an earlier tick is on its way and will look again
    tickDue_ = *due;
    // Rounded up and at least 1 ms, so the tick never comes before the step is due: 2.3 ms becomes
    // 3 ms.
    const auto delay = std::chrono::ceil<std::chrono::milliseconds>(*due - now);
    clock_.CallTickAfter(std::max(delay, std::chrono::milliseconds{1}));
}

}  // namespace zak

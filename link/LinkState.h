#pragma once

// What the device link waits for, and what waits for the line: the one piece of state that
// decides which burst is acted upon and when a request may go out. No I/O and no clock of its
// own; ZakLink feeds it the events with their times and does what each step says.
//
// The unit answers each request with one reply that carries no address. So at most one
// request is out at a time, only its reply is acted upon, and a request whose reply could be
// confused with one still on its way never goes out.
//
// clang-format off
// | state          | download/upload  | last-key query | the awaited reply (1) | reply wait over, |
// |                | given            | given          |                       | line quiet (2)   |
// |----------------|------------------|----------------|-----------------------|------------------|
// | Idle           | send -> Awaiting | send ->        | -                     | -                |
// |                |                  | Awaiting       |                       |                  |
// | Opening (3)    | waits (4)        | waits (5)      | -                     | -                |
// | Awaiting       | -> Restart-      | waits (5)      | act on it -> Idle;    | -> Idle: stalled |
// |                | Pending          |                | a block reply in      |                  |
// |                |                  |                | doubt (6) -> Idle     |                  |
// | RestartPending | replaces the one | waits (5)      | act on it only if it  | -> Idle, the     |
// |                | waiting          |                | is a last-key reply;  | restart goes out |
// |                |                  |                | -> Idle, the restart  |                  |
// |                |                  |                | goes out (7)          |                  |
// | Resync (8)     | replaces the one | waits (5)      | not acted upon        | -> Idle: the     |
// |                | waiting          |                |                       | restart, else    |
// |                |                  |                |                       | AskAgain         |
// | Settling (9)   | replaces the one | waits (5)      | not acted upon; a     | -> Idle: the     |
// |                | waiting          |                | block reply is a      | restart, else    |
// |                |                  |                | stray                 | Settled, or      |
// |                |                  |                |                       | StrayAfterEnd    |
// clang-format on
//
// Any other burst, in every state, is logged by the caller and changes nothing but (10); "-"
// likewise.
// (1) A burst that JudgeBurst calls a Reply to the request out.
// (2) The reply wait is LongestReplyTime of the request out, counted from its sending; the line
//     is quiet when no burst has come for QuietTime. A burst that comes once both hold is too
//     late to be a reply: from Awaiting it is not acted upon, the request stalls.
// (3) A frame is going out and the port is being opened for it, which runs the window's event
//     loop: bursts now answer nothing sent, commands wait. Opening ends in Awaiting (or
//     RestartPending when a download or upload was given meanwhile), or in Idle when the port
//     does not open; commands given meanwhile are then dropped.
// (4) After the frame has gone out it waits as in Awaiting, so it never meets the reply to the
//     frame being sent.
// (5) A last-key query waits until the state is Idle: it follows the transfer running, never
//     interrupts it.
// (6) A block reply equal to the well-formed block reply just before it on the line (taken or
//     not, unless that one was taken for this same block) may be the unit sending its reply
//     before twice, with the answer still on its way. It is never stored: ReplyInDoubt, and the
//     link reads at once a separator, a block of this download whose bytes differ from it. When
//     the separator brings exactly those bytes the line is in step and the block is asked
//     again; its reply now follows the separator's, so it is taken even when equal to the
//     one in doubt. When the separator brings other bytes, or no block differs, the link
//     calls Slipped: Resync. A last-key reply equal to the last-key reply before, however long
//     ago, is held instead, and any other burst that comes first replaces it. Once the wait is
//     over and the line quiet, it is the answer: no new key again, or the same key presented
//     again when the query went out LongestRepeatLag after that reply. A key sooner than that
//     may be a repeat with the answer behind it lost: the query stalls rather than report a
//     key not presented.
// (7) A block reply in doubt while a restart is pending is held like a last-key reply, so that
//     the restart waits for the line to go quiet.
// (8) Nothing asked before may still be on its way only after a quiet reply wait. Then the
//     line can bring no repeat and no late reply, and the block in doubt is asked again
//     without a separator.
// (9) A download's last reply has been taken; it ends when the reply wait of its last request
//     is over and the line quiet. A burst meanwhile may be one reply more than the requests
//     sent: some reply was taken one place early (a forged frame, a reply sent twice long
//     apart), and the link reads again from the last block a separator proved.
// (10) A burst that is not the reply while a block read is awaited (a stray) may be the
//     reply of a block before, pushed aside, whole or in pieces, by a forged frame taken in
//     its place, with the replies one place behind since: once the block awaited has come,
//     the link reads the blocks before it again, the last first, until three in a row bring
//     the bytes they hold (TakeStray).
//
// The window's thread only.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "Frame.h"
#include "LinkClock.h"
#include "ReplyRule.h"

namespace zak {

enum class Transfer { None, Download, Upload };

class LinkState {
  public:
    using TimePoint = LinkClock::TimePoint;
    enum class Phase { Idle, Opening, Awaiting, RestartPending, Resync, Settling };

    // What the link does next.
    struct Step {
        enum class Action {
            Nothing,
            ActOnReply,     // act on `reply`, the answer to `request`
            StartTransfer,  // send the first request of `transfer`
            SendLastKey,    // send the last-key request
            ReplyInDoubt,   // `reply` may be the answer to the read out, or a repeat of the
                            // reply before: ask again behind a separator, store nothing
            AskAgain,       // the line has gone quiet after a slip: ask for the block in
                            // doubt again, straight away
            Settled,        // a download's last reply wait is over with no reply more on the
                            // line: the download has ended
            StrayAfterEnd,  // a block reply came after a download's last one: the replies
                            // were one place behind somewhere; the line is quiet again
        };
        Action action = Action::Nothing;
        FrameCode request = FrameCode::CmdLastKey;
        Bytes reply;
        Transfer transfer = Transfer::None;
    };

    // The line's timing and how soon the unit answers, from which the reply wait follows.
    void SetLine(const LineTiming& line, std::chrono::milliseconds unitTurnaround);
    std::chrono::milliseconds ReplyWait(FrameCode request) const;

    // Events. Each returns the first step; after doing it, the link asks Due for more until
    // it answers Nothing.
    Step TransferGiven(Transfer t, TimePoint now);
    Step LastKeyGiven(TimePoint now);
    Step Burst(const std::uint8_t* burst, std::size_t n, TimePoint now);
    Step Due(TimePoint now);

    // A frame is about to go out (from Idle); the port may be opened for it.
    void Opening(FrameCode request);
    // It went out at `at` (`addr`: the block address of a block request); or it did not,
    // since the port did not open.
    void Sent(FrameCode request, std::uint16_t addr, TimePoint at);
    void NotSent();
    // The replies have slipped out of step (a separator did not bring its known bytes), or no
    // separator can be read: nothing is acted upon until the line has been quiet for a whole
    // reply wait from `now`; then AskAgain.
    void Slipped(TimePoint now);
    // Whether a burst that was not the reply came while a block read was awaited since the
    // last call (a stray).
    bool TakeStray();
    // A download has taken its last reply. It has ended only once no reply more can come:
    // another block reply within the last request's reply wait would show that a reply was
    // taken one place too early. Then Settled or StrayAfterEnd.
    void Settle();

    // When Due may have work without any other event; nothing when only an event can bring
    // some.
    std::optional<TimePoint> NextDue() const;

    Phase phase() const;
    // A download waits for the reply to a block read: the image is the download's until the
    // reply has come or the request has stalled.
    bool DownloadWaiting(TimePoint now) const;

  private:
    enum class Base { Idle, Opening, Awaiting };

    bool ReplyLost(TimePoint now) const;
    bool MayBeRepeat(const Bytes& reply) const;
    TimePoint LostAt() const;
    // A reply the line delivers twice comes the second time within this after the first.
    std::chrono::milliseconds LongestRepeatLag() const;
    Step ReplyCame(Bytes reply);
    Step Stall();

    Base base_ = Base::Idle;
    // The request out (Opening: the one going out) and when it was sent.
    FrameCode request_ = FrameCode::CmdLastKey;
    std::uint16_t addr_ = 0;
    TimePoint sentAt_{};
    // A download or upload given while a request was out: RestartPending when Awaiting.
    Transfer restart_ = Transfer::None;
    bool lastKeyWaiting_ = false;
    std::optional<TimePoint> lastBurstAt_;
    // The last well-formed block reply on the line, acted upon or not, and the block it was
    // taken for when it was.
    Bytes lastLineReply_;
    std::optional<std::uint16_t> lastLineTakenFor_;
    // The last reply to a last-key request, and when it came.
    Bytes lastReply_;
    TimePoint lastReplyAt_{};
    // Slipped: waiting for a quiet line before the block in doubt is asked again.
    bool resync_ = false;
    // A download's last reply taken: waiting out its reply wait; and whether another block
    // reply came meanwhile.
    bool settling_ = false;
    bool strayAfterEnd_ = false;
    bool stray_ = false;
    // A reply held back as a possible repeat.
    std::optional<Bytes> held_;

    LineTiming line_{};
    std::chrono::milliseconds turnaround_ = UnitTurnaround;
};

}  // namespace zak

#pragma once

// The device link's whole state: what the link waits for, what waits for the line, which
// operation runs and where its transfer stands. It decides which burst is acted upon and when
// a request may go out. No I/O and no clock of its own; ZakLink feeds it the events with their
// times and does what each step says.
//
// The unit answers each request with one reply that carries no address. So at most one
// request is out at a time, only its reply is acted upon, and a request whose reply could be
// confused with one still on its way never goes out.
//
// clang-format off
// | phase          | download or | last-key  | the awaited reply | reply wait     | reply held    |
// |                | upload      | query     | (1)               | over, line     | (at most one) |
// |                | given       | given     |                   | quiet (2)      |               |
// |----------------|-------------|-----------|-------------------|----------------|---------------|
// | Idle           | send ->     | send ->   | -                 | -              | none          |
// |                | Awaiting    | Awaiting  |                   |                |               |
// | Opening (3)    | waits (4)   | waits (5) | -                 | -              | none          |
// | Awaiting       | -> Restart- | waits (5) | act on it ->      | -> Idle:       | a last-key    |
// |                | Pending     |           | Idle; a block     | stalled        | reply (6): at |
// |                |             |           | reply in doubt    |                | the wait's    |
// |                |             |           | (6) -> Idle, a    |                | end taken, or |
// |                |             |           | separator goes    |                | it stalls     |
// |                |             |           | out               |                |               |
// | Separating (7) | -> Restart- | waits (5) | its known bytes:  | -> Idle:       | none          |
// |                | Pending     |           | ask the block in  | stalled        |               |
// |                |             |           | doubt again;      |                |               |
// |                |             |           | other bytes: ->   |                |               |
// |                |             |           | Resync            |                |               |
// | Restart-       | replaces    | waits (5) | act on it only if | -> Idle, the   | as in         |
// | Pending        | the one     |           | it is a last-key  | restart goes   | Awaiting, or  |
// |                | waiting     |           | reply; -> Idle,   | out            | a block reply |
// |                |             |           | the restart goes  |                | in doubt (8), |
// |                |             |           | out               |                | never acted   |
// |                |             |           |                   |                | upon          |
// | Resync (9)     | replaces    | waits (5) | not acted upon    | -> Idle: the   | none          |
// |                | the one     |           |                   | restart, else  |               |
// |                | waiting     |           |                   | AskAgain       |               |
// | Settling (10)  | replaces    | waits (5) | not acted upon; a | -> Idle: the   | none          |
// |                | the one     |           | block reply is a  | restart, else  |               |
// |                | waiting     |           | stray             | Settled, or    |               |
// |                |             |           |                   | StrayAfterEnd  |               |
// clang-format on
//
// Beside the phase, the state holds:
// clang-format off
// | column             | set                                  | used and cleared               |
// |--------------------|--------------------------------------|--------------------------------|
// | operation          | download, upload or last-key query,  | decides the reply's handler    |
// |                    | when its request goes out (Opening)  | and the rules above            |
// | block address      | 28 when a download or upload is      | moved on or back by the link   |
// |                    | given                                | (AdvanceBlock, MoveTo)         |
// | stop request       | RequestStop                          | AdvanceBlock ends the transfer |
// |                    |                                      | and clears it; cleared when a  |
// |                    |                                      | transfer is given              |
// | separator          | the block a separator's read names   | handed out with its reply      |
// | restart, last-key  | a command given while a request is   | NextStep sends it once the     |
// | query waiting      | out                                  | phase is Idle                  |
// | reply held         | as in the column above               | taken or dropped at the wait's |
// |                    |                                      | end; dropped by any burst      |
// | the line's last    | every burst: its time, the last      | the rules (2) and (6)          |
// | replies            | block and last-key replies           |                                |
// clang-format on
//
// Any other burst, in every phase, is logged by the caller and changes nothing but (11) and
// a held reply, which it drops; "-" likewise.
// (1) A burst that JudgeBurst calls a Reply to the request out.
// (2) The reply wait is LongestReplyTime of the request out, counted from its sending; the line
//     is quiet when no burst has come for QuietTime. A burst that comes once both hold is too
//     late to be a reply: from Awaiting it is not acted upon, the request stalls.
// (3) A frame is going out and the port is being opened for it, which runs the window's event
//     loop: bursts now answer nothing sent, commands wait. Opening ends in Awaiting or
//     Separating (or RestartPending when a download or upload was given meanwhile), or in
//     Idle when the port does not open; commands given meanwhile are then dropped.
// (4) After the frame has gone out it waits as in Awaiting, so it never meets the reply to the
//     frame being sent.
// (5) A last-key query waits until the phase is Idle: it follows the transfer running, never
//     interrupts it.
// (6) A block reply equal to the well-formed block reply just before it on the line (taken or
//     not, unless that one was taken for this same block) may be the unit sending its reply
//     before twice, with the answer still on its way. It is never stored: ReplyInDoubt, and the
//     link reads at once a separator, a block of this download whose bytes differ from it.
//     When no block differs, the link calls Slipped: Resync. A last-key reply equal to the
//     last-key reply before, however long ago, is held instead, and any other burst that
//     comes first replaces it. Once the wait is over and the line quiet, it is the answer: no
//     new key again, or the same key presented again when the query went out
//     LongestRepeatLag after that reply. A key sooner than that may be a repeat with the
//     answer behind it lost: the query stalls rather than report a key not presented.
// (7) A separator's read is out. When it brings exactly its known bytes the line is in step
//     and the block in doubt is asked again; its reply now follows the separator's, so it is
//     taken even when equal to the one in doubt. When it brings other bytes, the link calls
//     Slipped and reads again from the last block a separator proved. Its reply in doubt is
//     judged as in Awaiting.
// (8) A block reply in doubt while a restart is pending is held, so that the restart waits for
//     the line to go quiet.
// (9) Nothing asked before may still be on its way only after a quiet reply wait. Then the
//     line can bring no repeat and no late reply, and the block in doubt is asked again
//     without a separator.
// (10) A download's last reply has been taken; it ends when the reply wait of its last request
//     is over and the line quiet. A burst meanwhile may be one reply more than the requests
//     sent: some reply was taken one place early (a forged frame, a reply sent twice long
//     apart), and the link reads again from the last block a separator proved.
// (11) A burst that is not the reply while a block read is awaited (a stray) may be the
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
#include "LineTiming.h"
#include "LinkClock.h"

namespace zak {

// What a request belongs to.
enum class Operation { None, Download, Upload, LastKey };

class LinkState {
  public:
    using TimePoint = LinkClock::TimePoint;
    enum class Phase { Idle, Opening, Awaiting, Separating, RestartPending, Resync, Settling };

    // What the link does next.
    struct Step {
        enum class Action {
            Nothing,
            ActOnReply,     // act on `reply`, the answer to a request of `operation` (to the
                            // read of `separator` when it is set)
            StartTransfer,  // send the first request of `operation`, at BlockAddr 28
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
        Operation operation = Operation::None;
        Bytes reply;
        std::optional<std::uint16_t> separator;
    };

    // The line's timing and how soon the unit answers, from which the reply wait follows.
    void SetLine(const LineTiming& line, std::chrono::milliseconds unitTurnaround);
    std::chrono::milliseconds ReplyWait(FrameCode request) const;

    // Events. Each returns the first step; after doing it, the link asks NextStep for more
    // until it answers Nothing.
    // A download or upload given: BlockAddr 28 and the stop request cleared at once.
    Step TransferGiven(Operation transfer, TimePoint now);
    Step LastKeyGiven(TimePoint now);
    Step BurstCame(const std::uint8_t* burst, std::size_t n, TimePoint now);
    Step NextStep(TimePoint now);

    // A request of `operation` is about to go out (from Idle); the port may be opened for it.
    // `separator`: the block address of a separator's read.
    void Opening(Operation operation, std::optional<std::uint16_t> separator = std::nullopt);
    // It went out at `at` (`addr`: the block address of a block request); or it did not,
    // since the port did not open.
    void Sent(std::uint16_t addr, TimePoint at);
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

    // The transfer's block: the one asked for or written next, past the end once it ended.
    std::uint16_t BlockAddr() const { return blockAddr_; }
    void MoveTo(std::uint16_t addr) { blockAddr_ = addr; }
    // After a block's reply: moves BlockAddr on to the next block and answers true when the
    // transfer goes on; past the block and false when it has ended (its block reached `end`,
    // or the stop request was found set, which is then cleared).
    bool AdvanceBlock(int end);
    bool StopRequest() const { return stopRequest_; }
    void RequestStop() { stopRequest_ = true; }
    void ClearStopRequest() { stopRequest_ = false; }

    // When NextStep may have work without any other event; nothing when only an event can
    // bring some.
    std::optional<TimePoint> NextStepAt() const;

    Phase phase() const;
    // A download waits for the reply to a block read: the image is the download's until the
    // reply has come or the request has stalled.
    bool DownloadWaiting(TimePoint now) const;

  private:
    // The phase without what is given meanwhile: RestartPending and Separating are Awaiting.
    enum class Stage { Idle, Opening, Awaiting, Resync, Settling };

    FrameCode Request() const;
    // The reply wait of the request out is over and the line quiet.
    bool WaitOver(TimePoint now) const;
    TimePoint WaitEndsAt() const;
    bool MayBeRepeat(const Bytes& reply) const;
    // A reply the line delivers twice comes the second time within this after the first.
    std::chrono::milliseconds LongestRepeatLag() const;
    Step ReplyCame(Bytes reply);
    Step Stall();
    Step StartTransfer(Operation transfer);

    Stage stage_ = Stage::Idle;
    // The operation running: what the request out (Opening: the one going out) belongs to.
    Operation operation_ = Operation::LastKey;
    // The request out: the block it names, the separator it reads, when it was sent.
    std::uint16_t addr_ = 0;
    std::optional<std::uint16_t> separator_;
    TimePoint sentAt_{};
    // The transfer's place and its stop request.
    std::uint16_t blockAddr_ = 0;
    bool stopRequest_ = false;
    // A download or upload given while a request was out: RestartPending when Awaiting.
    Operation restart_ = Operation::None;
    bool lastKeyWaiting_ = false;
    // A reply held back as a possible repeat.
    std::optional<Bytes> held_;
    std::optional<TimePoint> lastBurstAt_;
    // The last well-formed block reply on the line, acted upon or not, and the block it was
    // taken for when it was.
    Bytes lastLineReply_;
    std::optional<std::uint16_t> lastLineTakenFor_;
    // The last reply to a last-key request, and when it came.
    Bytes lastReply_;
    TimePoint lastReplyAt_{};
    // Settling: whether another block reply came meanwhile; any stray since TakeStray.
    bool strayAfterEnd_ = false;
    bool stray_ = false;

    LineTiming line_{};
    std::chrono::milliseconds turnaround_ = UnitTurnaround;
};

}  // namespace zak

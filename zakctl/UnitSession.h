#pragma once

// One conversation with a ZAK unit over a serial port: a request goes out, and the program
// waits for its reply with a deadline; a reply that does not come, or comes damaged, is asked
// for again at the same address.
//
// Which burst is the reply to a block read. A reply carries no address, so the rule never takes
// one it cannot tell apart from a reply to another request:
//
// clang-format off
// | what comes while a read is awaited          | taken?  | then                                  |
// |---------------------------------------------|---------|---------------------------------------|
// | a well-formed reply, within the reply wait, | yes     | the block is read                     |
// | no sooner than the line can bring it, and   |         |                                       |
// | unlike the reply before it on the line      |         |                                       |
// | a reply equal to the one before it          | no      | in doubt (it may be a repeat, its     |
// |                                             |         | answer still to come): asked again at |
// |                                             |         | once behind a separator; uses no try  |
// | a reply sooner than the line allows         | no      | the wait goes on                      |
// | anything else (noise, damaged, another code,| no      | the wait goes on                      |
// | wrong length, after the wait)               |         |                                       |
// | nothing taken by the end of the reply wait, | -       | asked again behind a separator (a     |
// | the line quiet                              |         | try)                                  |
// | the separator's reply is not its known bytes| -       | the stream has slipped: wait until    |
// |                                             |         | the line has been quiet for a whole   |
// |                                             |         | reply wait, then a separator again    |
// | ... and again on the quiet line             | -       | the known bytes themselves are in     |
// |                                             |         | doubt (a forged reply taken): the     |
// |                                             |         | read starts again from the head       |
// clang-format on
//
// A separator is a block read before whose known bytes differ from the reply before it on the
// line (the head's block when it does); with none, a quiet reply wait takes its place. A reply
// that follows a separator's is thus taken even when it equals the one in doubt, and a repeat
// or a late reply meets the separator, whose bytes it does not bring. Every burst not taken is
// a stray, and the blocks before it are in doubt (LineEvents, ReadInStep). A read ends with
// InStep, a separator read once more (or a quiet line when none differs), and reads again
// when the line has slipped.
// A write's acknowledgement is the same for every block: the read-back proves the writes.
// Last-key requests are not repeated blindly (the unit forgets the key once reported), see
// AskLastKey.
//
// --fast. The serial component delivers a burst as soon as it is a well-formed reply to the
// request awaited (its code's length has arrived and its checksum passes), instead of after
// the burst gap; everything else still ends by the silence rule. A reply sent twice in a row
// then comes as two bursts, of which the second repeats the reply before (and comes sooner
// than the line can bring the next block's) and is not taken, by the table above.
//
// Threads: everything runs on the main thread; the serial component's threads reach it only
// through the notification queue, which this class runs while it waits.

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "Comm32.h"
#include "CtlError.h"
#include "EventQueue.h"
#include "Frame.h"
#include "LineTiming.h"
#include "ReplyRule.h"
#include "TrafficLog.h"

namespace zak::ctl {

// The line speed of every ZAK unit.
constexpr std::uint32_t UnitBaudRate = 2400;

struct LineOptions {
    std::string port;   // COM1..COM8 or a device path
    int retries = 3;    // times a block is asked again before the command gives up
    bool fast = false;  // a reply ends when it is whole, not after the burst gap
    std::chrono::milliseconds burstGap{TComm32::DefaultBurstGap};
    // How soon the unit starts its reply, from which the reply wait follows.
    std::chrono::milliseconds turnaround{UnitTurnaround};
};

// A separator read on a quiet line brought well-formed bytes other than those read before:
// the block read before may itself have been a forged reply (noise with a good checksum), so
// nothing read so far is proven. The read starts again from the head.
class StreamSlipped : public CtlError {
  public:
    StreamSlipped()
        : CtlError(ExitStatus::NoAnswer, "the unit's replies do not match the blocks read before") {
    }
};

class UnitSession {
  public:
    // Times one block may be asked again behind a separator because its reply equalled the
    // reply before it; these use no try.
    static constexpr int MaxDoubtsPerBlock = 4;

    UnitSession(LineOptions options, TrafficLog& log);
    ~UnitSession();
    UnitSession(const UnitSession&) = delete;
    UnitSession& operator=(const UnitSession&) = delete;

    // Opens the port. Throws CtlError (port) when it cannot be opened.
    void Open();

    // The 14 bytes of unit memory from `addr`. Throws CtlError: no answer after the retries
    // (naming the block), or the port lost.
    BlockData ReadBlock(std::uint16_t addr);

    // Stores 14 bytes at `addr` in the unit; returns when the unit has acknowledged them.
    void WriteBlock(std::uint16_t addr, const BlockData& data);

    // The key presented to the unit since it was last asked, or nothing when none was.
    // When a reply was lost and the request asked again, an answer of "no new key" cannot be
    // trusted (the lost reply may have carried the key, which the unit then forgot): that is
    // reported as no answer, with advice to present the key again.
    std::optional<KeyCode> AskLastKey();

    // Requests asked again so far.
    int RequestsRepeated() const { return repeated_; }

    // Reads again a block read before (the head's when it can) whose bytes differ from the
    // reply before it on the line; true when it still gives the bytes read then: the line has
    // not slipped. Waits for a quiet line when it does not.
    bool InStep();
    // Reads a block read before whose bytes differ from the last reply on the line, so that
    // the next reply is taken even when it equals that one (see the table above).
    void Separate();
    // Waits until no burst has come for a whole reply wait: nothing asked before is still on
    // its way.
    void WaitForQuietLine();
    // Forgets the blocks read so far (they no longer serve as separators).
    void ForgetKnownBlocks() { known_.clear(); }
    // Forgets one block read before: its bytes are in doubt.
    void ForgetKnownBlock(std::uint16_t addr) { known_.erase(addr); }
    // What the line showed since the last call, for a reader to judge the blocks it took.
    struct LineEvents {
        // Bursts not taken while a block read was awaited (damaged, cut short, another code,
        // sooner than the line can bring a reply, after the reply wait, while waiting for a
        // quiet line), but for a reply equal to the one before: each may be a reply pushed
        // out of its place, whole or in pieces, so a block taken shortly before may hold what
        // was not its reply.
        int strays = 0;
        // Separators that brought other bytes than read before: replies were out of place
        // somewhere since the last separator in step.
        int slips = 0;
        // Separators that brought their known bytes: every reply sent before them has come.
        int proofs = 0;
    };
    LineEvents TakeLineEvents() { return std::exchange(events_, {}); }

  private:
    using Clock = std::chrono::steady_clock;
    struct Burst {
        Bytes bytes;
        Clock::time_point at;
    };
    class AwaitedNow;

    // Sends `request` and returns its reply, asking again as described above.
    Bytes Exchange(const Bytes& request, const std::string& what);
    // A block read before whose bytes differ from the last reply on the line: `preferred`
    // when it does.
    std::optional<std::uint16_t> KnownBlockUnlikeTheLast(std::uint16_t preferred) const;
    // One read of a block whose bytes are known.
    enum class Separation { Known, OtherBytes, NoReply };
    Separation ReadsAsKnown(std::uint16_t addr, const BlockData& known);
    // Reads the separator `addr`; true when it brought its known bytes. Waits for a quiet
    // line when it did not; throws StreamSlipped when the line was quiet before it already
    // and it brought other well-formed bytes.
    bool SeparatorInStep(std::uint16_t addr, bool& quietBefore);
    // Waits for the reply to the request just sent; nothing when it has not come by
    // `deadline` and the line has gone quiet, or when it is in doubt. `failure` says what
    // went wrong.
    // `inDoubt`: a reply came equal to the one before it on the line, which may be a repeat.
    std::optional<Bytes> AwaitReply(FrameCode request, Clock::time_point sentAt,
                                    std::string& failure, bool& inDoubt);
    // After a request asked again has been answered: waits out the replies that the earlier
    // tries may still bring, so that none of them meets the next request.
    void LetEarlierRepliesPass(FrameCode request, Clock::time_point lastSent);
    // The longest the reply to `request` may take (LongestReplyTime).
    std::chrono::milliseconds ReplyWait(FrameCode request) const;
    void Send(const Bytes& request);
    std::optional<Burst> NextBurst(Clock::time_point limit);
    [[noreturn]] void PortLost() const;
    // The lock files the open port holds.
    std::vector<std::string> LockFiles() const;

    LineOptions options_;
    TrafficLog& log_;
    LineTiming timing_;
    TEventQueue queue_;
    std::shared_ptr<AwaitedNow> awaited_;  // --fast only
    TComm32 comm_;
    std::deque<Burst> bursts_;
    bool lost_ = false;
    int repeated_ = 0;
    int lastTries_ = 0;
    LineEvents events_;
    // The last well-formed block reply the line brought, taken or not.
    Bytes lastLineReply_;
    // The blocks taken so far: separators.
    std::map<std::uint16_t, BlockData> known_;
};

}  // namespace zak::ctl

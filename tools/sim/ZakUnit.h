#pragma once

// The simulated ZAK unit's behaviour, without I/O: its 32768 bytes of key memory, the key
// presented at its reader, the answer to each request, and the faults a test asks for.

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "Frame.h"

namespace zak::sim {

constexpr int UnitMemorySize = 32768;

// Bytes the unit writes to the line together, after a pause.
struct LineChunk {
    std::chrono::milliseconds pauseBefore{0};
    Bytes bytes;
};

// A fault applied to one reply.
enum class FaultKind {
    Drop,     // no reply
    Corrupt,  // the checksum byte is wrong
    Split,    // a pause of `value` ms after the first half of the reply
    Code,     // the code byte is `value`, checksum made good again
    Double,   // the reply twice, in one go
    Delay,    // a pause of `value` ms before the reply
    Noise,    // a few bytes that fail the checksum, a pause of `value` ms, then the reply
    Twice,    // the reply, a pause of `value` ms, the reply again
    // Combined faults, which a unit whose line misbehaves for a while may show:
    Forge,       // a well-formed block reply with other data (any other reply as it is), in
                 // a burst of its own, then the real reply `value` ms later
    TwiceDrop,   // as Twice, and the next reply does not come
    TwiceDelay,  // as Twice, and the next reply comes `then` ms late
};

// The kinds a random fault is drawn from, and the pauses it uses.
struct RandomFaults {
    int percent = 0;  // the chance of a fault for each reply
    // Noise, split and twice pause this long: a separate burst for the tool.
    std::chrono::milliseconds pause{500};
    // A delayed reply comes this late: past the tool's reply wait.
    std::chrono::milliseconds delay{3000};
    // The tool's reply wait: a late repeat pauses from half of it to one and a half times it,
    // so that the copy comes just before, at and after the moment the tool stops waiting.
    std::chrono::milliseconds replyWait{2000};
    // Whether the real reply behind a forged one may come past the tool's reply wait.
    bool lateForgery = true;
};

struct Fault {
    FaultKind kind;
    int value = 0;
    int then = 0;  // TwiceDelay: how late the next reply comes
};

// The fault as a command on zak-sim's standard input spells it, e.g. "twice-delay 40 3000".
std::string FaultText(const Fault& f);

class ZakUnit {
  public:
    using Memory = std::array<std::uint8_t, UnitMemorySize>;

    Memory& memory() { return memory_; }
    const Memory& memory() const { return memory_; }

    // A key is presented at the unit's reader: the next last-key request reports it.
    void present(const KeyCode& kod);
    // Nothing counts as newly presented any more.
    void forgetPresented() { newlyPresented_ = false; }

    // The next reply that has no fault of its own gets this one; faults queue up, one per reply.
    void addFault(Fault f) { nextFaults_.push_back(f); }
    // The reply to request number `request` (counting every request from 1) gets this fault.
    void addFaultAt(int request, Fault f) { faultsAt_[request] = f; }
    // From now on each reply without a fault of its own gets a random one with the given
    // chance, drawn from every kind; `seed` makes the run repeatable.
    void setRandomFaults(const RandomFaults& r, std::uint32_t seed);
    const RandomFaults& randomFaults() const { return random_; }
    // The next write that reaches `addr` (or, without an address, the next write) is
    // acknowledged as usual but stores one byte wrong: the one at `addr` (the block's first).
    void storeWrongByte(std::optional<int> addr) { wrongByte_ = WrongByte{addr}; }

    // Answers one request as the unit does: a read with 0x11 and the 14 bytes from its
    // address, a write by storing its 14 bytes and 0x10, a last-key request with 0x13 and
    // the key presented since the last such request (ID byte 0, then bytes 6 down to 1), or
    // 0x23 when none was. A block that would reach past 0x7FFF is not answered.
    // Returns what goes on the line, faults applied; nothing when the reply is dropped.
    std::vector<LineChunk> answer(const Request& r);

    // Requests answered or refused so far, and faults applied to their replies (the second
    // half of a combined fault counts as a fault of the reply it changes).
    int requestCount() const { return requests_; }
    int faultCount() const { return faults_; }
    // The fault applied to the last reply, if any.
    const std::optional<Fault>& lastFault() const { return lastFault_; }

  private:
    struct WrongByte {
        std::optional<int> addr;
    };

    std::optional<Bytes> reply(const Request& r);
    std::optional<Fault> takeFault();
    std::optional<Fault> randomFault();
    void store(const Request& r);

    Memory memory_{};
    KeyCode presented_{};
    bool newlyPresented_ = false;
    int requests_ = 0;
    int faults_ = 0;
    std::deque<Fault> nextFaults_;
    std::map<int, Fault> faultsAt_;
    // The second half of a combined fault: it goes to the next reply before any other.
    std::optional<Fault> followUp_;
    // Random faults draw no lost reply this soon after a forged one (see randomFault).
    static constexpr int RepliesBetweenForgeryAndLoss = 2000;
    int repliesSinceForgery_ = RepliesBetweenForgeryAndLoss;
    std::optional<Fault> lastFault_;
    RandomFaults random_;
    std::mt19937 rng_;
    std::optional<WrongByte> wrongByte_;
};

// The chunks that carry `reply` with fault `f` applied; `random` makes a forged reply's data.
std::vector<LineChunk> ApplyFault(Bytes reply, const std::optional<Fault>& f, std::mt19937& random);

}  // namespace zak::sim

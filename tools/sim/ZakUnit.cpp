/*
 * Implements the unit's answers and its fault machinery. answer counts each request and builds the
 * plain reply through reply. It then picks at most one fault through takeFault, which prefers a
 * pending follow-up, then a fault booked for this request number, then the queue, then a random
 * draw. ApplyFault turns the reply and the fault into timed chunks. Combined faults leave their
 * second half in followUp_ for the next answered request. Random draws and forged data share rng_,
 * so one seed and one request sequence repeat the same line traffic.
 */
#include "ZakUnit.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace zak::sim {

void ZakUnit::present(const KeyCode& kod) {
    presented_ = kod;
    newlyPresented_ = true;
}

void ZakUnit::setRandomFaults(const RandomFaults& r, std::uint32_t seed) {
    random_ = r;
    // Reseeding restarts the draws, so two calls with the same seed replay the same faults.
    rng_.seed(seed);
}

std::vector<LineChunk> ZakUnit::answer(const Request& r) {
    // Counted before the reply is built, so refused requests get numbers too and faultsAt_ keys
    // follow the order requests arrive in; the forgery distance advances for them as well.
    ++requests_;
    ++repliesSinceForgery_;
    const std::optional<Bytes> bytes = reply(r);
    // A refused request takes no fault: a queued or follow-up fault waits for the next request
    // that gets a reply.
    if (!bytes)
        return {};
    const std::optional<Fault> f = takeFault();
    lastFault_ = f;
    // With no fault ApplyFault gives the whole reply as one chunk without a pause.
    if (!f)
        return ApplyFault(*bytes, f, rng_);
    ++faults_;
    // The Twice part is applied now; the Drop or Delay part waits in followUp_ and counts as the
    // next reply's fault when it comes.
    if (f->kind == FaultKind::TwiceDrop)
        followUp_ = Fault{FaultKind::Drop};
    else if (f->kind == FaultKind::TwiceDelay)
        followUp_ = Fault{FaultKind::Delay, f->then};
    return ApplyFault(*bytes, f, rng_);
}

void ZakUnit::store(const Request& r) {
    for (int i = 0; i < BlockLength; ++i)
        memory_[r.addr + static_cast<std::size_t>(i)] = r.data[static_cast<std::size_t>(i)];
    if (!wrongByte_)
        return;
    // Without an address the block's first byte is the target. Example: wrong-byte 0x105 and a
    // 14-byte write to 0x100 covering 0x100..0x10D invert 0x105; a write to 0x200 leaves the
    // request pending.
    const int at = wrongByte_->addr.value_or(r.addr);
    if (at < r.addr || at >= r.addr + BlockLength)
        return;
    memory_[static_cast<std::size_t>(at)] ^= 0xFF;
    // Used up after one hit, so only one write stores a wrong byte.
    wrongByte_.reset();
}

std::optional<Bytes> ZakUnit::reply(const Request& r) {
    switch (r.code) {
        case FrameCode::CmdReadBlock: {
            // A block must fit inside memory: with 14-byte blocks, as the header states, addr
            // 0x7FF2 ends at 0x7FFF and is answered, while 0x7FF3 is refused with no reply.
            if (r.addr + BlockLength > UnitMemorySize)
                return std::nullopt;
            BlockData data{};
            for (int i = 0; i < BlockLength; ++i)
                data[static_cast<std::size_t>(i)] = memory_[r.addr + static_cast<std::size_t>(i)];
            return BlockDataReply(data);
        }
        case FrameCode::CmdWriteBlock:
            // A refused write stores nothing.
            if (r.addr + BlockLength > UnitMemorySize)
                return std::nullopt;
            store(r);
            return WriteAckReply();
        case FrameCode::CmdLastKey:
            // A key is reported once: after this reply each last-key request gets the no-new-key
            // reply until present is called again.
            if (!newlyPresented_)
                return NoNewKeyReply();
            newlyPresented_ = false;
            return LastKeyReply(presented_);
        default:
            // Any other code gets no reply, and answer then returns no chunks.
            return std::nullopt;
    }
}

std::optional<Fault> ZakUnit::takeFault() {
    // The second half of a combined fault goes first, ahead of faults booked by number or queued.
    if (followUp_) {
        const Fault f = *followUp_;
        followUp_.reset();
        return f;
    }
    // requests_ already includes this request, so it is the request's number counted from 1.
    const auto at = faultsAt_.find(requests_);
    if (at != faultsAt_.end()) {
        const Fault f = at->second;
        faultsAt_.erase(at);
        return f;
    }
    // A random draw happens only when nothing is booked or queued.
    if (nextFaults_.empty())
        return randomFault();
    const Fault f = nextFaults_.front();
    nextFaults_.pop_front();
    return f;
}

std::optional<Fault> ZakUnit::randomFault() {
    // A draw of 0..99 below percent gives a fault: at 25 %, draws 0..24 do. With percent 0 nothing
    // is drawn, so the generator's sequence stays untouched.
    if (random_.percent <= 0 || std::uniform_int_distribution<int>(0, 99)(rng_) >= random_.percent)
        return std::nullopt;
    const int pause = static_cast<int>(random_.pause.count());
    const int delay = static_cast<int>(random_.delay.count());
    const int wait = static_cast<int>(random_.replyWait.count());
    // With a reply wait of 2000 ms the repeat pauses 1000 to 3000 ms; it is drawn for every fault
    // whichever kind is picked, which keeps the sequence fixed for a seed.
    const int late = std::uniform_int_distribution<int>(wait / 2, wait + wait / 2)(rng_);
    const Fault kinds[] = {
        {FaultKind::Noise, pause},
        {FaultKind::Delay, delay},
        {FaultKind::Split, pause},
        {FaultKind::Twice, pause},
        {FaultKind::Double},
        {FaultKind::Drop},
        {FaultKind::Corrupt},
        // A code the tool never awaits for any request.
        {FaultKind::Code, 0x12},
        // A late repeat, around the moment the tool stops waiting for the reply.
        {FaultKind::Twice, late},
        // A forged reply, the real one behind it in the same wait or past it.
        {FaultKind::Forge, pause},
        {FaultKind::Forge, random_.lateForgery ? delay : pause},
        {FaultKind::TwiceDrop, pause},
        {FaultKind::TwiceDelay, pause, delay},
    };
    // All 13 entries are equally likely, so Twice and Forge, listed twice each, come up twice as
    // often as the others.
    const auto pick = std::uniform_int_distribution<std::size_t>(0, std::size(kinds) - 1)(rng_);
    const Fault f = kinds[pick];
    // A forged reply and a lost one after it cancel out: the replies between are one place
    // behind, then in step again, and nothing on the line shows it. No client sees that
    // without reading every block twice, so random faults keep the two apart.
    if (f.kind == FaultKind::Forge)
        repliesSinceForgery_ = 0;
    else if ((f.kind == FaultKind::Drop || f.kind == FaultKind::TwiceDrop) &&
             repliesSinceForgery_ < RepliesBetweenForgeryAndLoss)
        return std::nullopt;
    // A loss refused above is not redrawn: that reply simply gets no fault, so fewer faults occur
    // in the 2000 replies after a forgery.
    return f;
}

// Spells each fault as parseFault reads it, so the text can be typed back as a command; the code
// prints as two hex digits, e.g. 0x12 as "12".
std::string FaultText(const Fault& f) {
    const std::string value = std::to_string(f.value);
    switch (f.kind) {
        case FaultKind::Drop:
            return "drop";
        case FaultKind::Corrupt:
            return "corrupt";
        case FaultKind::Split:
            return "split " + value;
        case FaultKind::Code: {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%.2X", f.value & 0xFF);
            return std::string("code ") + hex;
        }
        case FaultKind::Double:
            return "double";
        case FaultKind::Delay:
            return "delay " + value;
        case FaultKind::Noise:
            return "noise-before " + value;
        case FaultKind::Twice:
            return "twice " + value;
        case FaultKind::Forge:
            return "forge " + value;
        case FaultKind::TwiceDrop:
            return "twice-drop " + value;
        case FaultKind::TwiceDelay:
            return "twice-delay " + value + " " + std::to_string(f.then);
    }
    return "?";
}

namespace {

// A block reply of the same length whose data differs, with a good checksum. Other replies
// come as they are: an acknowledgement carries no data, and a forged last-key reply could not
// be told from the real one by any rule (the unit forgets a key once reported).
Bytes Forged(const Bytes& reply, std::mt19937& random) {
    // Only a block-data reply is forged; `reply` must hold at least one byte.
    if (reply.front() != static_cast<std::uint8_t>(FrameCode::RplBlockData))
        return reply;
    Bytes forged = reply;
    // Drops the checksum so WithChecksum can compute a new one over the changed bytes.
    forged.pop_back();
    {
        std::uniform_int_distribution<int> byte(0, 255);
        // Every byte after the code is redrawn until the result differs from the real reply's
        // bytes, so the forgery never matches the real one by chance.
        do {
            for (std::size_t i = 1; i < forged.size(); ++i)
                forged[i] = static_cast<std::uint8_t>(byte(random));
        } while (std::equal(forged.begin(), forged.end(), reply.begin()));
    }
    return WithChecksum(std::move(forged));
}

}  // namespace

std::vector<LineChunk> ApplyFault(Bytes reply, const std::optional<Fault>& f,
                                  std::mt19937& random) {
    using std::chrono::milliseconds;
    if (!f)
        return {{milliseconds{0}, std::move(reply)}};
    switch (f->kind) {
        case FaultKind::Drop:
            return {};
        case FaultKind::Corrupt:
            // XOR with 0x55 always changes the byte, so the checksum never stays right.
            reply.back() ^= 0x55;
            return {{milliseconds{0}, std::move(reply)}};
        case FaultKind::Split: {
            // The first half takes the extra byte: a 16-byte reply splits 8 + 8, a 17-byte one 9 +
            // 8.
            const auto half = static_cast<std::ptrdiff_t>((reply.size() + 1) / 2);
            Bytes rest(reply.begin() + half, reply.end());
            reply.resize(static_cast<std::size_t>(half));
            return {{milliseconds{0}, std::move(reply)}, {milliseconds{f->value}, std::move(rest)}};
        }
        case FaultKind::Code:
            reply.front() = static_cast<std::uint8_t>(f->value);
            // The old checksum is dropped and WithChecksum appends one for the new code, so only
            // the code is wrong.
            reply.pop_back();
            return {{milliseconds{0}, WithChecksum(std::move(reply))}};
        case FaultKind::Double: {
            Bytes twice = reply;
            // Both copies go in one chunk with no pause between them.
            twice.insert(twice.end(), reply.begin(), reply.end());
            return {{milliseconds{0}, std::move(twice)}};
        }
        case FaultKind::Delay:
            return {{milliseconds{f->value}, std::move(reply)}};
        case FaultKind::Noise:
            // Line noise that fails the checksum test, as a burst of its own.
            return {{milliseconds{0}, {0x5A, 0xA5, 0x3C}},
                    {milliseconds{f->value}, std::move(reply)}};
        // TwiceDrop and TwiceDelay look like Twice on the line; answer puts their second part on
        // the next reply.
        case FaultKind::Twice:
        case FaultKind::TwiceDrop:
        case FaultKind::TwiceDelay: {
            Bytes again = reply;
            return {{milliseconds{0}, std::move(reply)},
                    {milliseconds{f->value}, std::move(again)}};
        }
        case FaultKind::Forge: {
            Bytes forged = Forged(reply, random);
            return {{milliseconds{0}, std::move(forged)},
                    {milliseconds{f->value}, std::move(reply)}};
        }
    }
    // Reached only for a value outside the listed kinds, and then nothing is sent.
    return {};
}

}  // namespace zak::sim

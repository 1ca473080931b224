#pragma once
// Which burst answers a request (how long the answer may take: LineTiming.h).
//
// The unit answers each request with exactly one reply, and a reply carries no address: once
// taken for the answer to a request, nothing can tell it apart afterwards. So a burst ends the
// wait for a reply only when it is a well-formed reply to the request awaited: it passes the
// checksum, its code answers that request and it has exactly that code's length. Every other
// burst (noise, a part of a split reply, two replies in one burst, a line-error report, a
// reply of another code) changes nothing and the wait goes on.
//
// | awaited     | acted upon          | everything else                               |
// |-------------|---------------------|-----------------------------------------------|
// | read block  | 11 + 14 bytes + sum | logged with its verdict, the wait goes on     |
// | write block | 10 + sum            | logged with its verdict, the wait goes on     |
// | last key    | 13 + 7 bytes + sum, | logged with its verdict, the wait goes on     |
// |             | or 23 + sum         |                                               |
//
// Plain functions without state; any thread.
#include <cstddef>
#include <cstdint>

#include "Frame.h"
#include "LineTiming.h"

namespace zak {

enum class AwaitedReply { ReadBlock, WriteBlock, LastKey };

enum class BurstVerdict {
    Reply,          // the awaited reply, whole: act on it
    ChecksumError,  // fails the checksum test
    OtherCode,      // passes the checksum, but its code does not answer the request awaited
    WrongLength,    // the right code, but not that code's length (cut short, or run on)
};

// The awaited reply for a request code (CmdReadBlock, CmdWriteBlock, CmdLastKey).
AwaitedReply AwaitedFor(FrameCode request);

// Judges one received burst of n bytes against the request awaited.
BurstVerdict JudgeBurst(AwaitedReply awaited, const std::uint8_t* burst, std::size_t n);

// After a stray (a burst not taken while a block read was awaited), the blocks taken before
// it are in doubt: a block's own reply may have been pushed aside by a frame taken in its
// place, with the replies one place behind since. They are read again, the last first,
// until this many in a row bring the bytes taken for them.
constexpr int BlocksInDoubtAfterAStray = 3;

}  // namespace zak

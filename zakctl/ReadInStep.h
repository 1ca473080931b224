#pragma once

// Reads a set of blocks from a unit so that no reply lands at a block it does not belong to,
// and in an order that keeps blocks of equal bytes apart.
//
// Order. A reply equal to the reply before it is never taken as it stands (UnitSession): it
// costs a separator and the block asked again. Empty comments make long runs of equal blocks,
// so the key records and the comments are read as two queues, comments first; after a block
// whose bytes another block already had (most likely one of a run) the next comes from the
// other queue, or, when that one is empty, after a separator.
//
// Proof. A separator that brings its known bytes proves the blocks taken before it: every
// reply sent before it has come. A well-formed reply that comes where none can be the answer (a
// stray: sooner than the line can bring one, after the reply wait, while waiting for a quiet
// line) belongs to some other request and may have pushed its own block's reply aside, a
// forged frame taken in its place: the blocks taken just before it are read again. A separator
// that brings other bytes shows replies out of place since the last proof: every block taken
// since is read again. The set ends with a separator read once more (UnitSession::InStep),
// and reads again in the same way until that proves the line in step.
//
// Every read, separator and stop check happens on the calling thread.

#include <cstdint>
#include <functional>
#include <vector>

#include "MemoryImage.h"
#include "UnitSession.h"

namespace zak::ctl {

// How many of the blocks taken last are read again after a stray reply: the displaced reply
// shows itself as a stray within two blocks (the unit answers in order, and the next reply
// queued behind a late one comes sooner than the line allows).
constexpr int BlocksInDoubtAfterAStray = 3;

// Reads `blocks` into `image`. `commentsStart`: the first address of the comments (the end
// when none are stored). `takenBefore`: blocks already read in this run that may be read
// again, in the order read. `progress` is called with the number of blocks of `blocks` read.
void ReadInStep(UnitSession& unit, const std::vector<std::uint16_t>& blocks, int commentsStart,
                MemoryImage& image, const std::function<void(int)>& progress,
                const std::vector<std::uint16_t>& takenBefore = {});

}  // namespace zak::ctl

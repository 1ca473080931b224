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
// reply sent before it has come. A burst not taken (a stray: damaged, cut short, another
// code, sooner than the line can bring a reply, after the reply wait) may be a block's own
// reply pushed aside, whole or in pieces, by a forged frame taken in its place, with the
// replies one place behind since: the blocks taken before it are read again, the last first,
// until three in a row bring the bytes taken for them, and those that differ are mended. A
// separator that brings other bytes shows replies out of place since the last proof: every
// block taken since is read again. The set ends with a separator read once more
// (UnitSession::InStep), and reads again in the same way until that proves the line in step.
//
// Every read, separator and stop check happens on the calling thread.

#include <cstdint>
#include <functional>
#include <vector>

#include "MemoryImage.h"
#include "UnitSession.h"

namespace zak::ctl {

// Reads `blocks` into `image`. `commentsStart`: the first address of the comments (the end
// when none are stored). `takenBefore`: blocks already read in this run that may be read
// again, in the order read. `progress` is called with the number of blocks of `blocks` read.
void ReadInStep(UnitSession& unit, const std::vector<std::uint16_t>& blocks, int commentsStart,
                MemoryImage& image, const std::function<void(int)>& progress,
                const std::vector<std::uint16_t>& takenBefore = {});

}  // namespace zak::ctl

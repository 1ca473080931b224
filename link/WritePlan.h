#pragma once

// Which blocks a write sends. Plain functions; no I/O.

#include <cstdint>
#include <optional>
#include <vector>

#include "MemoryImage.h"

namespace zak {

// What a read of the unit showed before the write: its image, valid from the head's block
// up to (not including) `knownEnd`.
struct HeldImage {
    const MemoryImage& image;
    int knownEnd;
};

// The start addresses of the blocks that write `wanted` up to the transfer end `end`
// (TransferBlocks(end)). With `held`, only the blocks whose bytes differ from it, and those
// that reach past what it shows; without it, every block. The head's block (28..41), which
// holds the key count, always comes last: a write cut short never claims keys it has not yet
// written. Empty when the unit already holds every byte.
std::vector<std::uint16_t> PlanWrite(const MemoryImage& wanted, int end,
                                     const std::optional<HeldImage>& held);

// The address just past the last byte a read of TransferBlocks(end) shows.
int ReadBlocksEnd(int end);

}  // namespace zak

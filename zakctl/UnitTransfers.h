#pragma once

// Downloads, uploads and read-backs block by block over a UnitSession, with the window's
// rules: every transfer starts with the head block (28..41) and walks the blocks as the
// window's link does (NextBlock) up to the first block that reaches the transfer end.
// ReadUnit (Commands.h), the whole read a command starts with, lives here too.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "KeyTable.h"
#include "MemoryImage.h"
#include "ProgressBar.h"
#include "UnitSession.h"

namespace zak::ctl {

// Reads the head block (28..41) into `image` and sets the key table's count and comment
// settings from it, as the window's download does. Returns the key count the head gave before
// it was cut to the table's LimitNacitani and to what fits.
int ReadHead(UnitSession& unit, KeyTable& keys, MemoryImage& image);

// Reads the unit into `image` and sets the key table's count and comment settings from its
// head (cut to the table's LimitNacitani), as the window's download does; the caller converts
// with Mem2Keys. Returns the key count the head gave before it was cut.
int Download(UnitSession& unit, KeyTable& keys, MemoryImage& image, ProgressBar& progress);

// Writes the blocks of the image at the addresses of `plan` (PlanWrite), in its order;
// `sent` counts those the unit has acknowledged. Stops between two blocks at a stop signal.
void Upload(UnitSession& unit, const std::vector<std::uint16_t>& plan, const MemoryImage& image,
            ProgressBar& progress, std::size_t& sent);

struct ByteDifference {
    int addr;
    std::uint8_t expected;
    std::uint8_t found;
};

// Reads back the blocks of `plan` and compares them byte for byte with the image; each
// differing address once, in address order.
std::vector<ByteDifference> ReadBack(UnitSession& unit, const std::vector<std::uint16_t>& plan,
                                     const MemoryImage& image, ProgressBar& progress);

}  // namespace zak::ctl

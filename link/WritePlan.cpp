/*
 * Chooses the blocks a write sends by comparing the wanted image with what a read showed, and
 * holds the head's block back to the end of the plan.
 */
#include "WritePlan.h"

#include "Frame.h"
#include "TransferRange.h"

namespace zak {

namespace {

bool blockDiffers(const MemoryImage& wanted, const HeldImage& held, std::uint16_t addr) {
    // Bytes past knownEnd are unknown, so a block that reaches them is sent.
    if (addr + BlockLength > held.knownEnd)
        return true;
    for (int i = addr; i < addr + BlockLength; ++i) {
        if (wanted[i] != held.image[i])
            return true;
    }
    return false;
}

}  // namespace

std::vector<std::uint16_t> PlanWrite(const MemoryImage& wanted, int end,
                                     const std::optional<HeldImage>& held) {
    std::vector<std::uint16_t> plan;
    bool headDiffers = false;
    for (const std::uint16_t addr : TransferBlocks(end)) {
        const bool differs = !held || blockDiffers(wanted, *held, addr);
        if (addr == FirstBlockAddr)
            headDiffers = differs;
        else if (differs)
            plan.push_back(addr);
    }
    if (headDiffers)
        plan.push_back(FirstBlockAddr);
    return plan;
}

int ReadBlocksEnd(int end) {
    // For end 60 the last block is 56, so a read shows the bytes up to 70.
    return TransferBlocks(end).back() + BlockLength;
}

}  // namespace zak

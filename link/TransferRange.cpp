/*
 * Maps a key count and comment settings to the memory span a transfer covers, and walks that span
 * in 14-byte blocks from 28, with the last block pulled back to end at 0x7FFF. TakeHead reads
 * those settings back from a downloaded head.
 */
#include "TransferRange.h"

#include <algorithm>

#include "Frame.h"

namespace zak {

int TransferEnd(const KeyTable& t) {
    const int comment = t.UkladatKomentare ? t.DelkaKomentare : 0;
    // Example: 100 keys with 30-byte comments end at 32 + 100 * (10 + 30) = 4032.
    const long end = FirstKeyAddr + static_cast<long>(t.PocetKlicu) * (RecordLength + comment);
    return static_cast<int>(std::min<long>(end, LastAddress));
}

std::uint16_t BlockStart(int addr) {
    return static_cast<std::uint16_t>(std::min(addr, int{LastBlockAddr}));
}

void TakeHead(const MemoryImage& image, KeyTable& t) {
    t.UkladatKomentare = image[CommentMarkAddr] == CommentMark;
    const int length = image[CommentLengthAddr];
    t.DelkaKomentare =
        (length == 0 || length > 50) ? DefaultCommentLength : static_cast<std::uint16_t>(length);
    // Big-endian: bytes 0x01 and 0x2C give a count of 300.
    int count = image[KeyCountHiAddr] * 256 + image[KeyCountLoAddr];
    count = std::min(count, int{t.LimitNacitani});
    count = std::min(count, TableCapacity(t));
    t.PocetKlicu = static_cast<std::uint16_t>(count);
}

std::optional<std::uint16_t> NextBlock(std::uint16_t addr, int end) {
    const int next = addr + BlockLength;
    // From 28 with end 60 the walk is 28, 42, 56; then 56 + 14 = 70 reaches 60, so it stops.
    if (next >= end)
        return std::nullopt;
    return BlockStart(next);
}

std::uint16_t BlockBefore(std::uint16_t addr) {
    // Blocks lie 14 bytes apart from 28 on; the last one is moved back to end at 0x7FFF.
    const int previous = addr == LastBlockAddr ? FirstBlockAddr + (LastBlockAddr - FirstBlockAddr) /
                                                                      BlockLength * BlockLength
                                               : addr - BlockLength;
    // For 32754 the block before is 32746, the one the moved block would have followed; for 28 the
    // max keeps the result at 28.
    return static_cast<std::uint16_t>(std::max(previous, int{FirstBlockAddr}));
}

std::vector<std::uint16_t> TransferBlocks(int end) {
    std::vector<std::uint16_t> blocks{FirstBlockAddr};
    while (const std::optional<std::uint16_t> next = NextBlock(blocks.back(), end))
        blocks.push_back(*next);
    return blocks;
}

}  // namespace zak

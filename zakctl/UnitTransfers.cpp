#include "UnitTransfers.h"

#include <map>

#include "CtlError.h"
#include "StopSignals.h"
#include "TransferRange.h"

namespace zak::ctl {

namespace {

BlockData blockOf(const MemoryImage& image, std::uint16_t addr) {
    BlockData data{};
    for (int i = 0; i < BlockLength; ++i)
        data[static_cast<std::size_t>(i)] = image[addr + i];
    return data;
}

void store(MemoryImage& image, std::uint16_t addr, const BlockData& data) {
    for (int i = 0; i < BlockLength; ++i)
        image.zapis(addr + i, data[static_cast<std::size_t>(i)]);
}

}  // namespace

int ReadHead(UnitSession& unit, KeyTable& keys, MemoryImage& image) {
    store(image, FirstBlockAddr, unit.ReadBlock(FirstBlockAddr));
    TakeHead(image, keys);
    return image[AdrPocetHi] * 256 + image[AdrPocetLo];
}

int DownloadUnit(UnitSession& unit, KeyTable& keys, MemoryImage& image, ProgressBar& progress) {
    progress.Start("read ");
    // A pass that met anything irregular on the line ends with the head read again: a stream
    // that has slipped gives another block's bytes there, and the pass is read again.
    for (int pass = 0;; ++pass) {
        unit.ClearIrregular();
        const int headCount = ReadHead(unit, keys, image);
        const std::vector<std::uint16_t> blocks = TransferBlocks(TransferEnd(keys));
        const int total = static_cast<int>(blocks.size());
        progress.Update(1, total, BlockLength);
        for (int i = 1; i < total; ++i) {
            StopIfAsked();
            store(image, blocks[static_cast<std::size_t>(i)],
                  unit.ReadBlock(blocks[static_cast<std::size_t>(i)]));
            progress.Update(i + 1, total, long{BlockLength} * (i + 1));
        }
        if (!unit.Irregular() || unit.Confirms(FirstBlockAddr)) {
            progress.Finish();
            return headCount;
        }
        if (pass >= 3) {
            throw CtlError(ExitStatus::NoAnswer,
                           "the unit's replies slipped out of step at every read of it");
        }
        unit.ForgetKnownBlocks();
    }
}

void UploadImage(UnitSession& unit, const std::vector<std::uint16_t>& plan,
                 const MemoryImage& image, ProgressBar& progress, std::size_t& sent) {
    progress.Start("write");
    const int total = static_cast<int>(plan.size());
    for (sent = 0; sent < plan.size(); ++sent) {
        StopIfAsked();
        unit.WriteBlock(plan[sent], blockOf(image, plan[sent]));
        progress.Update(static_cast<int>(sent) + 1, total, long{BlockLength} * (sent + 1));
    }
    progress.Finish();
}

std::vector<ByteDifference> ReadBack(UnitSession& unit, const std::vector<std::uint16_t>& plan,
                                     const MemoryImage& image, ProgressBar& progress) {
    progress.Start("check");
    // The block at 32754 repeats bytes of the one before it; each address is reported once.
    std::map<int, ByteDifference> differences;
    const int total = static_cast<int>(plan.size());
    for (int i = 0; i < total; ++i) {
        StopIfAsked();
        const std::uint16_t addr = plan[static_cast<std::size_t>(i)];
        const BlockData found = unit.ReadBlock(addr);
        for (int j = 0; j < BlockLength; ++j) {
            const auto expected = image[addr + j];
            const auto got = found[static_cast<std::size_t>(j)];
            if (expected != got)
                differences.emplace(addr + j, ByteDifference{addr + j, expected, got});
        }
        progress.Update(i + 1, total, long{BlockLength} * (i + 1));
    }
    progress.Finish();
    std::vector<ByteDifference> list;
    for (const auto& d : differences)
        list.push_back(d.second);
    return list;
}

}  // namespace zak::ctl

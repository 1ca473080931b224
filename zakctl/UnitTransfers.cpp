/*
 * Moves unit memory through a UnitSession one block at a time. Download reads the head first and
 * derives from it which blocks follow, then reads those through ReadInStep. Upload writes the
 * blocks of a plan in order. ReadBack reads the plan's blocks into a fresh image and compares them
 * with the expected one. Both reads run inside ReadAgainWhenSlipped, which repeats the whole read
 * when the line slips, waiting for a quiet line and forgetting every separator before each new
 * run.
 */
#include "UnitTransfers.h"

#include <map>

#include "Commands.h"
#include "CtlError.h"
#include "KeyConversion.h"
#include "Output.h"
#include "ReadInStep.h"
#include "StopSignals.h"
#include "TransferRange.h"

namespace zak::ctl {

namespace {

// Copies BlockLength bytes starting at addr out of the image; store below writes them back through
// image.write.
BlockData blockOf(const MemoryImage& image, std::uint16_t addr) {
    BlockData data{};
    for (int i = 0; i < BlockLength; ++i)
        data[static_cast<std::size_t>(i)] = image[addr + i];
    return data;
}

void store(MemoryImage& image, std::uint16_t addr, const BlockData& data) {
    for (int i = 0; i < BlockLength; ++i)
        image.write(addr + i, data[static_cast<std::size_t>(i)]);
}

}  // namespace

int ReadHead(UnitSession& unit, KeyTable& keys, MemoryImage& image) {
    store(image, FirstBlockAddr, unit.ReadBlock(FirstBlockAddr));
    TakeHead(image, keys);
    // The count is taken from the raw head bytes as a big-endian pair, not from the table, so any
    // cut TakeHead makes does not show here; for example hi 1 and lo 44 give 300.
    return image[KeyCountHiAddr] * 256 + image[KeyCountLoAddr];
}

namespace {

// Where the comments begin in a unit whose head `keys` holds (the end when none are stored).
int CommentsStart(const KeyTable& keys) {
    return keys.UkladatKomentare ? FirstKeyAddr + RecordLength * KeysInImage(keys)
                                 : TransferEnd(keys);
}

// Runs `read` until it ends without the line slipping so far that the blocks read before
// are in doubt themselves (StreamSlipped); each new run starts from nothing known.
template <typename Read>
void ReadAgainWhenSlipped(UnitSession& unit, Read read) {
    // The third StreamSlipped is rethrown, so there are at most three runs. Known blocks are
    // dropped between runs because a forged reply may have made them wrong.
    for (int runs = 1;; ++runs) {
        try {
            read();
            return;
        } catch (const StreamSlipped&) {
            if (runs == 3)
                throw;
            unit.WaitForQuietLine();
            unit.ForgetKnownBlocks();
        }
    }
}

}  // namespace

int Download(UnitSession& unit, KeyTable& keys, MemoryImage& image, ProgressBar& progress) {
    progress.Start("read ");
    int headCount = 0;
    ReadAgainWhenSlipped(unit, [&] {
        headCount = ReadHead(unit, keys, image);
        const BlockData head = blockOf(image, FirstBlockAddr);
        std::vector<std::uint16_t> blocks = TransferBlocks(TransferEnd(keys));
        const int total = static_cast<int>(blocks.size());
        // The head is already read by ReadHead, so it leaves the list. It still counts in total,
        // so progress starts at 1 of total and each later read reports read + 1.
        blocks.erase(blocks.begin());
        progress.Update(1, total, BlockLength);
        ReadInStep(
            unit, blocks, CommentsStart(keys), image,
            [&](int read) { progress.Update(read + 1, total, long{BlockLength} * (read + 1)); },
            {FirstBlockAddr});
        // The head, read again in doubt, decides which blocks there are.
        if (blockOf(image, FirstBlockAddr) != head)
            throw StreamSlipped();
    });
    progress.Finish();
    return headCount;
}

void Upload(UnitSession& unit, const std::vector<std::uint16_t>& plan, const MemoryImage& image,
            ProgressBar& progress, std::size_t& sent) {
    progress.Start("write");
    const int total = static_cast<int>(plan.size());
    // sent belongs to the caller and is updated in place. If StopIfAsked or WriteBlock throws, it
    // holds the number of blocks acknowledged; a failure on the third block leaves it at 2.
    for (sent = 0; sent < plan.size(); ++sent) {
        StopIfAsked();
        unit.WriteBlock(plan[sent], blockOf(image, plan[sent]));
        progress.Update(static_cast<int>(sent) + 1, total, long{BlockLength} * (sent + 1));
    }
    progress.Finish();
}

std::unique_ptr<UnitContents> ReadUnit(const Context& c, const std::string& port,
                                       std::uint16_t limit) {
    auto contents = std::make_unique<UnitContents>();
    UnitSession unit(c.Line(port), c.log);
    unit.Open();
    contents->keys->LimitNacitani = limit;
    contents->headCount = Download(unit, *contents->keys, contents->image, c.progress);
    Mem2Keys(contents->image, *contents->keys);
    // The note appears only when at least one request had to be asked again.
    if (unit.RequestsRepeated() > 0)
        c.Note(CountOf(unit.RequestsRepeated(), "request was", "requests were") + " asked again");
    return contents;
}

std::vector<ByteDifference> ReadBack(UnitSession& unit, const std::vector<std::uint16_t>& plan,
                                     const MemoryImage& image, ProgressBar& progress) {
    progress.Start("check");
    KeyTable head;
    TakeHead(image, head);
    // Only plan addresses are filled and compared; the rest of found is never read.
    MemoryImage found;
    const int total = static_cast<int>(plan.size());
    ReadAgainWhenSlipped(unit, [&] {
        ReadInStep(unit, plan, CommentsStart(head), found,
                   [&](int read) { progress.Update(read, total, long{BlockLength} * read); });
    });
    progress.Finish();
    // The block at 32754 repeats bytes of the one before it; each address is reported once.
    std::map<int, ByteDifference> differences;
    // Keyed by address, so emplace keeps the first difference when overlapping blocks cover the
    // same byte, and iteration yields ascending addresses.
    for (const std::uint16_t addr : plan) {
        for (int j = 0; j < BlockLength; ++j) {
            if (image[addr + j] != found[addr + j])
                differences.emplace(addr + j,
                                    ByteDifference{addr + j, image[addr + j], found[addr + j]});
        }
    }
    std::vector<ByteDifference> list;
    for (const auto& d : differences)
        list.push_back(d.second);
    return list;
}

}  // namespace zak::ctl

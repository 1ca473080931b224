// Downloads: which blocks are read, where their bytes land, and what the head sets.
#include <gtest/gtest.h>

#include "LinkHarness.h"
#include "TransferRange.h"

namespace zak::test {
namespace {

// One download scenario: the head written into the unit (comment marker, comment length, key
// count), the load limit, and what must follow. Worked example TwoKeys: without comments each key
// takes 10 bytes, so the end is 32 + 2 × 10 = 52; blocks start at 28, 14 bytes apart, and those
// starting below 52 are 28 and 42, so 2 blocks are read and the last one is 42.
struct DownloadCase {
    const char* name;
    bool comments;
    int length;
    int headCount;
    // Copied into LimitNacitani. A head count above it is cut down to it, as LoadLimitCuts150To100
    // shows.
    int limit;
    int count;      // PocetKlicu afterwards
    int end;        // TransferEnd
    int blocks;     // blocks read
    int lastBlock;  // address of the last block read
};

// Lets gtest print the case's name in test names and failure output instead of the struct's bytes.
void PrintTo(const DownloadCase& c, std::ostream* os) {
    *os << c.name;
}

class Download : public ::testing::TestWithParam<DownloadCase> {};

TEST_P(Download, ReadsTheBlocksUpToTheEndAndStoresEachAtItsAddress) {
    const DownloadCase& c = GetParam();
    LinkRig rig;
    FillPattern(rig.unit.memory());
    SetHead(rig.unit.memory(), c.comments, c.length, c.headCount);
    rig.keyTable.LimitNacitani = static_cast<std::uint16_t>(c.limit);

    rig.link.DownloadButtClick();
    // run answers every request and then waits out the last reply wait, so the download has ended
    // by the time it returns.
    const std::vector<Request> served = rig.run();

    ASSERT_EQ(static_cast<int>(served.size()), c.blocks);
    // The first block read is 28, where the head starts; the head gives the count, and the count
    // gives the end.
    EXPECT_EQ(served.front().addr, 28);
    EXPECT_EQ(served.back().addr, c.lastBlock);
    for (const Request& r : served)
        ASSERT_LE(r.addr, LastBlockAddr);

    EXPECT_EQ(rig.keyTable.PocetKlicu, c.count);
    EXPECT_EQ(rig.keyTable.UkladatKomentare, c.comments);
    EXPECT_EQ(TransferEnd(rig.keyTable), c.end);
    EXPECT_TRUE(rig.window.downloadFinished);
    // When the download is done, the bar's maximum is the transfer end and its position is back at
    // 0.
    EXPECT_EQ(rig.window.progressMax, c.end);
    EXPECT_EQ(rig.window.progressPos, 0);

    // Every byte read is the unit's byte of the same address; nothing else was written.
    const int readEnd = c.lastBlock + BlockLength;
    // Outside 28..readEnd nothing may be marked shown. Inside, each byte must equal the unit's
    // byte; FillPattern makes neighbouring blocks differ, so a block stored at the wrong address
    // fails here.
    for (int a = 0; a < MemorySize; ++a) {
        const bool read = a >= 28 && a < readEnd;
        ASSERT_EQ(rig.memoryImage.shown(a), read) << "address " << a;
        if (read) {
            ASSERT_EQ(rig.memoryImage[a], rig.unit.memory()[static_cast<std::size_t>(a)])
                << "address " << a;
        }
    }
}

// With comments a key takes 10 + length bytes: 818 keys of 40 bytes end at 32 + 32720 = 32752,
// which is why a head of 1000 keys is cut to 818.
INSTANTIATE_TEST_SUITE_P(
    Heads, Download,
    ::testing::Values(
        DownloadCase{"NoKeys", false, 0, 0, 2000, 0, 32, 1, 28},
        DownloadCase{"OneKey", false, 0, 1, 2000, 1, 42, 1, 28},
        DownloadCase{"TwoKeys", false, 0, 2, 2000, 2, 52, 2, 42},
        DownloadCase{"FullTable", false, 0, 2000, 2000, 2000, 20032, 1429, 20020},
        DownloadCase{"LoadLimitCuts150To100", false, 0, 150, 100, 100, 1032, 72, 1022},
        DownloadCase{"CommentCapacity818", true, 30, 818, 2000, 818, 32752, 2338, 32746},
        // The head length 0 means 30, as does anything above 50.
        DownloadCase{"LengthZeroIs30", true, 0, 1, 2000, 1, 72, 4, 70},
        DownloadCase{"HeadAbove2000", false, 0, 2500, 65535, 2000, 20032, 1429, 20020},
        DownloadCase{"HeadAboveCapacity", true, 30, 1000, 65535, 818, 32752, 2338, 32746},
        // 1091 keys with comments of 20 bytes end at 32762: the last block starts at 32754.
        DownloadCase{"EndInTheLastSixBytes", true, 20, 1091, 2000, 1091, 32762, 2339, 32754}),
    [](const auto& info) { return std::string(info.param.name); });

// A table turned into an image and read back through the unit must give the same keys. Comments
// come back padded with spaces to DelkaKomentare, here 12.
TEST(DownloadKeys, TheTableHoldsTheUnitsKeysAfterTheDownload) {
    KeyTable source;
    FillKeys(source, 7);
    source.UkladatKomentare = true;
    source.DelkaKomentare = 12;
    MemoryImage image;
    Keys2Mem(source, image);

    LinkRig rig;
    // Only the unit's bytes from 28 on are replaced, since the head and the key records start
    // there.
    for (int a = 28; a < MemorySize; ++a)
        rig.unit.memory()[static_cast<std::size_t>(a)] = image[a];
    rig.link.DownloadButtClick();
    rig.run();

    ASSERT_EQ(rig.keyTable.PocetKlicu, 7);
    EXPECT_EQ(rig.keyTable.DelkaKomentare, 12);
    for (int k = 1; k <= 7; ++k) {
        EXPECT_EQ(rig.keyTable.key(k).ID, source.key(k).ID);
        EXPECT_EQ(rig.keyTable.key(k).Kod, source.key(k).Kod);
        EXPECT_EQ(rig.keyTable.key(k).Patra, source.key(k).Patra);
        EXPECT_EQ(rig.keyTable.key(k).Komentar, (source.key(k).Komentar + "      ").substr(0, 12));
    }
}

// The head says 100 keys, so the end is 1032 and a whole download would be 72 blocks. Three
// answers read 28, 42 and 56, and the request for 70 is already queued when the stop comes.
TEST(DownloadStop, AStopEndsTheDownloadAtTheNextReplyWithWhatWasRead) {
    LinkRig rig;
    FillPattern(rig.unit.memory());
    SetHead(rig.unit.memory(), false, 0, 100);
    rig.memoryImage.write(500, 0xEE);  // an earlier byte the download will not reach

    rig.link.DownloadButtClick();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(rig.answer());
    rig.link.StopCommButtClick();
    const auto last = rig.answer();  // the reply that finds the stop
    ASSERT_TRUE(last);
    EXPECT_EQ(last->addr, 70);
    EXPECT_TRUE(rig.port.queued.empty());
    // It ends once no reply more can come for the last request.
    EXPECT_FALSE(rig.window.downloadFinished);
    EXPECT_TRUE(rig.run().empty());

    EXPECT_TRUE(rig.window.downloadFinished);
    EXPECT_FALSE(rig.link.StopRequest());
    // The count comes from the head in block 28, which was read before the stop, so it is 100 even
    // though only four blocks arrived.
    EXPECT_EQ(rig.keyTable.PocetKlicu, 100);
    EXPECT_EQ(rig.memoryImage[500], 0xEE);
    EXPECT_FALSE(rig.memoryImage.shown(84));
    EXPECT_EQ(rig.window.progressPos, 0);
}

// A stop given while no transfer runs stays pending, yet the download that follows still reads all
// 8 blocks of a 10-key head.
TEST(DownloadStop, AStopWhileIdleDoesNotShortenTheNextDownload) {
    LinkRig rig;
    FillPattern(rig.unit.memory());
    SetHead(rig.unit.memory(), false, 0, 10);
    rig.link.StopCommButtClick();
    EXPECT_TRUE(rig.link.StopRequest());

    rig.link.DownloadButtClick();
    EXPECT_EQ(rig.run().size(), 8u);  // 28 .. 126: TransferEnd 132
    EXPECT_EQ(rig.keyTable.PocetKlicu, 10);
}

}  // namespace
}  // namespace zak::test

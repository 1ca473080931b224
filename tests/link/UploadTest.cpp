// Uploads: which blocks are written and what the unit's memory holds afterwards.
#include <gtest/gtest.h>

#include "LinkHarness.h"
#include "TransferRange.h"

namespace zak::test {
namespace {

// One table to upload: `blocks` is how many write requests the unit must serve and `lastBlock` the
// address of the last one.
struct UploadCase {
    const char* name;
    int keys;
    bool comments;
    int length;
    int blocks;
    int lastBlock;
};

// Lets the test output show a case by its name alone.
void PrintTo(const UploadCase& c, std::ostream* os) {
    *os << c.name;
}

class Upload : public ::testing::TestWithParam<UploadCase> {};

TEST_P(Upload, WritesTheImageBlockByBlockUpToTheEnd) {
    const UploadCase& c = GetParam();
    LinkRig rig;
    FillPattern(rig.unit.memory());
    // A copy of the unit's memory taken before the upload, so bytes the upload must not touch can
    // be checked against it.
    const sim::ZakUnit::Memory before = rig.unit.memory();
    FillKeys(rig.keyTable, c.keys);
    rig.keyTable.UkladatKomentare = c.comments;
    rig.keyTable.DelkaKomentare = static_cast<std::uint16_t>(c.length);
    Keys2Mem(rig.keyTable, rig.memoryImage);

    rig.link.UploadButtClick();
    const std::vector<Request> served = rig.run();

    // ASSERT stops the test here, so `served.back()` below is only read when the count is right.
    ASSERT_EQ(static_cast<int>(served.size()), c.blocks);
    EXPECT_EQ(served.back().addr, c.lastBlock);
    EXPECT_EQ(rig.window.progressPos, 0);
    EXPECT_EQ(rig.window.progressMax, TransferEnd(rig.keyTable));
    EXPECT_EQ(rig.window.uploadFinished, std::make_optional(std::make_pair(c.lastBlock, true)));
    // The upload writes from 28 up to the end of the last block; every address from writtenEnd on
    // keeps its old byte.
    const int writtenEnd = c.lastBlock + BlockLength;
    for (int a = 0; a < MemorySize; ++a) {
        const auto i = static_cast<std::size_t>(a);
        const std::uint8_t expected = (a >= 28 && a < writtenEnd) ? rig.memoryImage[a] : before[i];
        ASSERT_EQ(rig.unit.memory()[i], expected) << "address " << a;
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, Upload,
                         ::testing::Values(
                             // An empty table still writes the head with key count 0.
                             UploadCase{"EmptyTable", 0, false, 30, 1, 28},
                             UploadCase{"ThreeKeysWithComments", 3, true, 10, 5, 84},
                             UploadCase{"EndInTheLastSixBytes", 1091, true, 20, 2339, 32754}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UploadStop, AStopEndsTheUploadAtTheNextAcknowledgement) {
    LinkRig rig;
    FillPattern(rig.unit.memory());
    const sim::ZakUnit::Memory before = rig.unit.memory();
    FillKeys(rig.keyTable, 20);
    Keys2Mem(rig.keyTable, rig.memoryImage);

    rig.link.UploadButtClick();
    ASSERT_TRUE(rig.answer());
    // The stop is given after block 28 is acknowledged, while block 42's write is already on the
    // line.
    rig.link.StopCommButtClick();
    ASSERT_TRUE(rig.answer());  // block 42, whose acknowledgement finds the stop

    EXPECT_TRUE(rig.port.queued.empty());
    // The stop request is cleared once the upload has ended on it.
    EXPECT_FALSE(rig.link.StopRequest());
    // Byte 55 is in block 42, which was written; 56 begins the next block, which never went out.
    EXPECT_EQ(rig.unit.memory()[55], rig.memoryImage[55]);
    EXPECT_EQ(rig.unit.memory()[56], before[56]);
    // The window records it as written up to block 42, not whole.
    EXPECT_EQ(rig.window.uploadFinished, std::make_optional(std::make_pair(42, false)));
}

}  // namespace
}  // namespace zak::test

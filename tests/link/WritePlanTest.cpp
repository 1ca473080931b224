// The blocks a write sends: only those that differ, the head's block last.
#include <gtest/gtest.h>

#include "TransferRange.h"
#include "WritePlan.h"

namespace zak {
namespace {

using Plan = std::vector<std::uint16_t>;

TEST(WritePlan, WithoutAReadEveryBlockGoesOutAndTheHeadLast) {
    MemoryImage wanted;
    // Blocks are 14 bytes long from address 28; with nothing held, 42 and 56 (the one that reaches
    // past end 60) go out in order, and the head's block at 28 follows them.
    EXPECT_EQ(PlanWrite(wanted, 60, std::nullopt), (Plan{42, 56, 28}));
}

TEST(WritePlan, OnlyChangedBlocksAndThoseThePreviousReadDidNotShowGoOut) {
    MemoryImage held, wanted;
    // Held and wanted agree on every byte from 28 to 199, so only the flipped bytes and the two
    // ends decide each plan.
    for (int a = 28; a < 200; ++a) {
        held.write(a, static_cast<std::uint8_t>(a));
        wanted.write(a, static_cast<std::uint8_t>(a));
    }
    struct Case {
        const char* what;
        std::vector<int> changed;  // addresses whose wanted byte differs
        int end, knownEnd;
        Plan plan;
    };
    const Case cases[] = {
        {"the unit holds it all", {}, 100, 112, {}},
        {"one floor byte", {60}, 100, 112, {56}},
        {"a block's first and last byte", {70, 97}, 100, 112, {70, 84}},
        {"the key count", {30}, 100, 112, {28}},
        {"a key and the key count", {30, 99}, 100, 112, {98, 28}},
        {"a longer list than the unit showed", {}, 130, 112, {112, 126}},
        {"a block half past what the read showed", {}, 100, 105, {98}},
    };
    for (const Case& c : cases) {
        // A fresh copy per case, so flipped bytes do not carry into the next case.
        MemoryImage w = wanted;
        for (const int a : c.changed)
            w.write(a, static_cast<std::uint8_t>(~w[a]));
        EXPECT_EQ(PlanWrite(w, c.end, HeldImage{held, c.knownEnd}), c.plan) << c.what;
    }
}

TEST(WritePlan, TheLastBlockOverlapsTheOneBeforeAndIsComparedWhole) {
    MemoryImage held, wanted;
    wanted.write(32759, 1);  // in both the block at 32746 and the one at 32754
    const Plan plan = PlanWrite(wanted, 32767, HeldImage{held, ReadBlocksEnd(32767)});
    // The last block starts at 32754 so that it ends at 32768 instead of running past it from the
    // grid's 32760; the byte at 32759 lies in both blocks, so both go out.
    EXPECT_EQ(plan, (Plan{32746, 32754}));
    EXPECT_EQ(ReadBlocksEnd(32767), 32768);
    EXPECT_EQ(ReadBlocksEnd(33), 42);
}

}  // namespace
}  // namespace zak

/*
 * Tests the key table's basic rules. ID2Kod and Kod2ID move between a 14-character ID text and a
 * 7-byte code. Capacity gives how many keys fit the 32 KiB image at a comment length, and
 * PridejKlic adds keys only up to that limit. clearAll restores the start values.
 */
#include <gtest/gtest.h>

#include "KeyTable.h"

namespace zak {
namespace {

struct Id2KodCase {
    std::string text;
    std::string id;
    KeyCode kod;
};

// The text is padded with '0' or cut to 14 characters and kept as typed. Each pair of characters
// gives one byte, and a pair holding any non-hex character gives 0: "ab cd-1" splits into "ab", "
// c", "d-", "10" and gives AB 00 00 10.
TEST(ID2Kod, CompletesCutsAndZeroesNonHexPairs) {
    const Id2KodCase cases[] = {
        {"12AB", "12AB0000000000", {0x12, 0xAB, 0, 0, 0, 0, 0}},
        {"", "00000000000000", {0, 0, 0, 0, 0, 0, 0}},
        {"0A1B2C3D4E5F6077889900", "0A1B2C3D4E5F60", {0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F, 0x60}},
        {"1G2233", "1G223300000000", {0x00, 0x22, 0x33, 0, 0, 0, 0}},
        {"ab cd-1", "ab cd-10000000", {0xAB, 0, 0, 0x10, 0, 0, 0}},  // lower case still hex
        {"FFFFFFFFFFFFFF", "FFFFFFFFFFFFFF", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"\xC8\xE1",
         "\xC8\xE1"
         "000000000000",
         {0, 0, 0, 0, 0, 0, 0}},  // Czech letters kept
    };
    for (const auto& c : cases) {
        const IdAndCode r = ID2Kod(c.text);
        EXPECT_EQ(r.ID, c.id) << c.text;
        EXPECT_EQ(r.Kod, c.kod) << c.text;
    }
}

TEST(Kod2ID, FormatsUpperCaseWithLeadingZeros) {
    EXPECT_EQ(Kod2ID({0x01, 0x00, 0x00, 0x0A, 0x0B, 0x0C, 0xFF}), "0100000A0B0CFF");
    // Every ID the tool formats reads back to the same bytes.
    const KeyCode kod{0xDE, 0xAD, 0xBE, 0xEF, 0x00, 0x7F, 0x80};
    EXPECT_EQ(ID2Kod(Kod2ID(kod)).Kod, kod);
}

// Beyond length 6, the values match (32768 - 32) / (10 + length) rounded down: 30 gives 32736 / 40
// = 818. Shorter lengths stop at 2000.
TEST(Capacity, FollowsTheMemorySize) {
    const std::pair<int, int> cases[] = {{1, 2000},  {6, 2000}, {7, 1925}, {10, 1636},
                                         {20, 1091}, {30, 818}, {40, 654}, {50, 545}};
    for (auto [delka, kapacita] : cases)
        EXPECT_EQ(Capacity(delka), kapacita) << delka;
    // The largest count always ends at or below the last address of the image.
    for (int delka = 1; delka <= 50; ++delka)
        EXPECT_LE(32 + Capacity(delka) * (10 + delka) - 1, 0x7FFF) << delka;
}

// The added key reuses the record above the count, clears its old ID, code and floors, and gets
// the comment "Novy klic c.3".
TEST(PridejKlic, AppendsABlankKeyWithItsDefaultComment) {
    KeyTable t;
    t.PocetKlicu = 2;
    t.key(3).ID = "old";
    t.key(3).Kod[0] = 9;
    t.key(3).Patra[4] = 1;
    EXPECT_EQ(PridejKlic(t), 3);
    EXPECT_EQ(t.PocetKlicu, 3);
    TKlic ocekavany;
    ocekavany.Komentar = "Novy klic c.3";
    EXPECT_EQ(t.key(3), ocekavany);
}

// With comments stored at the start length of 30 the capacity is 818, so 818 keys is full. Without
// stored comments the limit is MaxKeys, so key 819 is given.
TEST(PridejKlic, RefusesAFullTable) {
    KeyTable t;
    t.PocetKlicu = MaxKeys;
    EXPECT_EQ(PridejKlic(t), 0);
    EXPECT_EQ(t.PocetKlicu, MaxKeys);

    // With stored comments, the capacity for the comment length is the limit.
    t.PocetKlicu = 818;
    t.UkladatKomentare = true;
    EXPECT_EQ(PridejKlic(t), 0);
    EXPECT_EQ(t.PocetKlicu, 818);
    t.UkladatKomentare = false;
    EXPECT_EQ(PridejKlic(t), 819);
}

// clearAll sets the count to 0, the load limit to 2000, the comment length to 30 and storage off,
// and blanks every record up to 2000.
TEST(KeyTable, ClearingRestoresStartValues) {
    KeyTable t;
    t.PocetKlicu = 5;
    t.LimitNacitani = 7;
    t.DelkaKomentare = 12;
    t.UkladatKomentare = true;
    t.key(2000).Komentar = "x";
    t.clearAll();
    EXPECT_EQ(t.PocetKlicu, 0);
    EXPECT_EQ(t.LimitNacitani, 2000);
    EXPECT_EQ(t.DelkaKomentare, 30);
    EXPECT_FALSE(t.UkladatKomentare);
    EXPECT_EQ(t.key(2000), TKlic{});
}

}  // namespace
}  // namespace zak

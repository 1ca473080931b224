/*
 * Tests the editor functions that read panel text and apply it to a KeyTable. ParseNumber decides
 * what a number field holds. The single-key edits take a 1-based key number and report whether
 * they changed anything. The settings for comment length, comment storage and load limit either
 * fall back to a start value or refuse with the capacity that blocked them.
 */
#include <gtest/gtest.h>

#include "KeyEditor.h"

namespace zak {
namespace {

// Leading spaces are allowed but trailing ones are not, and a sign is optional. Hex takes a $, x,
// X, 0x or 0X prefix with up to eight digits read as a 32-bit pattern, so $FFFFFFFF is -1.
// Decimals must fit in int32.
TEST(ParseNumber, NumberRuleOfThePanelFields) {
    struct Case {
        const char* text;
        std::optional<std::int32_t> cislo;
    };
    const Case cases[] = {
        {"100", 100},
        {"   42", 42},
        {"+7", 7},
        {"-5", -5},
        {"$1F", 31},
        {"x10", 16},
        {"X10", 16},
        {"0x10", 16},
        {"0Xff", 255},
        {"-$10", -16},
        {"$FFFFFFFF", -1},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"007", 7},
        {"0", 0},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"5 ", std::nullopt},  // the field as "%3d " shows it
        {"  0 ", std::nullopt},
        {"12a", std::nullopt},
        {"abc", std::nullopt},
        {"-", std::nullopt},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"$123456789", std::nullopt},  // more than eight hex digits
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"1.5", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseNumber(c.text), c.cislo) << '"' << c.text << '"';
}

// `pocet` keys added through PridejKlic with IDs "ID1".."IDn", so moves show up in the IDs.
KeyTable tabulka(int pocet) {
    KeyTable t;
    for (int n = 1; n <= pocet; ++n) {
        PridejKlic(t);
        t.key(n).ID = "ID" + std::to_string(n);
    }
    return t;
}

// Removing key 3 of 5 moves keys 4 and 5 down to 3 and 4 and blanks record 5.
TEST(RemoveKey, MovesTheFollowingKeysDownAndBlanksTheLastRecord) {
    KeyTable t = tabulka(5);
    ASSERT_TRUE(RemoveKey(t, 3));
    EXPECT_EQ(t.PocetKlicu, 4);
    EXPECT_EQ(t.key(3).ID, "ID4");
    EXPECT_EQ(t.key(4).ID, "ID5");
    EXPECT_EQ(t.key(5), TKlic{});

    // Deleting the last key, then adding, gives that number again with a blank key.
    ASSERT_TRUE(RemoveKey(t, 4));
    EXPECT_EQ(PridejKlic(t), 4);
    EXPECT_EQ(t.key(4).ID, "");
    EXPECT_EQ(t.key(4).Komentar, "Novy klic c.4");
}

// Numbers 0 and count + 1 fall outside 1..count for both an empty and a three-key table, so every
// edit returns false and nothing changes.
TEST(EditsOfAKey, IgnoredWhenNoKeyIsCurrent) {
    for (int pocet : {0, 3}) {
        KeyTable t = tabulka(pocet);
        const KeyTable pred = t;
        for (int n : {0, pocet + 1}) {
            EXPECT_FALSE(RemoveKey(t, n));
            EXPECT_FALSE(InvertKeyFloors(t, n));
            EXPECT_FALSE(ApplyId(t, n, "12"));
            EXPECT_FALSE(ApplyComment(t, n, "x"));
        }
        EXPECT_EQ(t.SeznamKlicu, pred.SeznamKlicu);
        EXPECT_EQ(t.PocetKlicu, pred.PocetKlicu);
    }
}

TEST(EditsOfAKey, IdCommentAndFloors) {
    KeyTable t = tabulka(2);
    // The ID is stored upper-case and completed with zeros to 14 characters, and its code follows
    // from it.
    ASSERT_TRUE(ApplyId(t, 2, "12ab"));
    EXPECT_EQ(t.key(2).ID, "12AB0000000000");
    EXPECT_EQ(t.key(2).Kod, (KeyCode{0x12, 0xAB, 0, 0, 0, 0, 0}));

    const std::string cesky = "P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD k\xF9\xF2  ";  // kept as bytes
    ASSERT_TRUE(ApplyComment(t, 2, cesky));
    EXPECT_EQ(t.key(2).Komentar, cesky);

    t.key(1).Patra[0] = 1;
    t.key(1).Patra[23] = 1;
    // Only floors 1 and 24 were set, so after inverting, floors 2..23 are set.
    ASSERT_TRUE(InvertKeyFloors(t, 1));
    for (int p = 1; p <= 24; ++p)
        EXPECT_EQ(t.key(1).Patra[p - 1], (p >= 2 && p <= 23) ? 1 : 0) << p;

    // A floor box writes into the current record even above the count, never into none.
    EXPECT_TRUE(ApplyFloor(t, 7, 5, true));
    EXPECT_EQ(t.key(7).Patra[4], 1);
    EXPECT_FALSE(ApplyFloor(t, 0, 5, true));
    EXPECT_FALSE(ApplyFloor(t, 1, 25, true));
}

// Lengths 1..50 are taken and anything else gives 30. "$A" parses as hex, so it gives 10.
TEST(ApplyCommentLength, OutOfRangeOrNotANumberGives30) {
    const std::pair<const char*, int> cases[] = {{"7", 7},   {"50", 50},    {"1", 1},   {"0", 30},
                                                 {"51", 30}, {"slovo", 30}, {"-3", 30}, {"$A", 10}};
    for (auto [text, delka] : cases) {
        KeyTable t;
        t.DelkaKomentare = 12;
        EXPECT_TRUE(ApplyCommentLength(t, text).accepted);
        EXPECT_EQ(t.DelkaKomentare, delka) << text;
    }
}

// 1000 keys fit Capacity(20) = 1091 but not Capacity(30) = 818 or Capacity(50) = 545. A refusal
// leaves the setting as it was and reports the capacity that blocked it, and switching storage off
// is always accepted.
TEST(CapacityRefusals, TheKeysAlwaysFitWhileCommentsAreStored) {
    KeyTable t = tabulka(1000);  // fits length 20 (1091) but not 30 (818)
    // Without stored comments every length is taken.
    EXPECT_TRUE(ApplyCommentLength(t, "50").accepted);
    EXPECT_EQ(t.DelkaKomentare, 50);

    const SettingChange zapnuti = ApplyStoreComments(t, true);
    EXPECT_FALSE(zapnuti.accepted);
    EXPECT_EQ(zapnuti.capacity, 545);
    EXPECT_FALSE(t.UkladatKomentare);

    ASSERT_TRUE(ApplyCommentLength(t, "20").accepted);
    ASSERT_TRUE(ApplyStoreComments(t, true).accepted);
    const SettingChange delsi = ApplyCommentLength(t, "30");
    EXPECT_FALSE(delsi.accepted);
    EXPECT_EQ(delsi.capacity, 818);
    EXPECT_EQ(t.DelkaKomentare, 20);
    // Text that is not a number means 30, and 818 keys at length 30 cannot hold 1000, so this is
    // refused too.
    EXPECT_FALSE(ApplyCommentLength(t, "nonsense").accepted);  // 30 would not fit either
    EXPECT_TRUE(ApplyStoreComments(t, false).accepted);
}

// The limit is kept modulo 65536, so 70000 gives 70000 - 65536 = 4464 and -1 gives 65535. Text
// ParseNumber refuses gives 2000.
TEST(ApplyLoadLimit, NotANumberGives2000AndValuesWrapAt65536) {
    const std::pair<const char*, int> cases[] = {{"100", 100}, {"0", 0},        {"65535", 65535},
                                                 {"65536", 0}, {"70000", 4464}, {"-1", 65535},
                                                 {"5 ", 2000}, {"", 2000},      {"abc", 2000}};
    for (auto [text, limit] : cases) {
        KeyTable t;
        t.LimitNacitani = 7;
        ApplyLoadLimit(t, text);
        EXPECT_EQ(t.LimitNacitani, limit) << text;
    }
}

}  // namespace
}  // namespace zak

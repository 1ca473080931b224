/*
 * Tests how Keys2Mem lays a KeyTable out in the 32 KiB MemoryImage and how Mem2Keys reads it back.
 * The header sits at 28..31: byte 28 is 0xAA when comments are stored, byte 29 is the comment
 * length and bytes 30..31 are the key count, high byte first. Ten-byte key records follow from
 * address 32, and then one fixed-length comment field per key when comments are stored. Each write
 * also marks its address in the image's map, which `shown` reads, and neither conversion goes past
 * the end of the data or past Capacity.
 */
#include <gtest/gtest.h>

#include <vector>

#include "KeyConversion.h"

namespace zak {
namespace {

// Copies `pocet` bytes from `od` as ints, so a failing EXPECT_EQ prints numbers instead of
// characters.
std::vector<int> bajty(const MemoryImage& m, int od, int pocet) {
    std::vector<int> v;
    for (int a = od; a < od + pocet; ++a)
        v.push_back(m[a]);
    return v;
}

// Builds a key from an ID text through ID2Kod, turning each 1-based floor in `patra` into a set
// entry of Patra.
TKlic klic(const std::string& id, std::initializer_list<int> patra, std::string komentar = {}) {
    TKlic k;
    const IdAndCode r = ID2Kod(id);
    k.ID = r.ID;
    k.Kod = r.Kod;
    for (int p : patra)
        k.Patra[static_cast<std::size_t>(p - 1)] = 1;
    k.Komentar = std::move(komentar);
    return k;
}

// With no keys, the header is all zero without comments, and with comments it is 0xAA, then 0x1E
// (the start length of 30), then a count of 0.
TEST(Keys2Mem, HeaderOfAnEmptyTable) {
    struct Case {
        bool komentare;
        std::vector<int> hlavicka;
    };
    for (const Case& c :
         {Case{false, {0x00, 0x00, 0x00, 0x00}}, Case{true, {0xAA, 0x1E, 0x00, 0x00}}}) {
        KeyTable t;
        t.UkladatKomentare = c.komentare;
        MemoryImage m;
        Keys2Mem(t, m);
        EXPECT_EQ(bajty(m, 28, 4), c.hlavicka);
        // Only the four header bytes are written and shown.
        for (int a = 0; a < MemorySize; ++a)
            EXPECT_EQ(m.shown(a), a >= 28 && a < 32) << a;
    }
}

// ID byte 0 (0x0A) comes first, then bytes 6 down to 1 (60 5F 4E 3D 2C 1B). The floors are packed
// lowest bit first, eight per byte: floor 1 is bit 0 of the first byte, floor 9 bit 0 of the
// second, and floor 24 bit 7 of the third (0x80).
TEST(Keys2Mem, RecordKeepsIdByteZeroFirstAndTheRestReversed) {
    KeyTable t;
    t.PocetKlicu = 1;
    t.key(1) = klic("0A1B2C3D4E5F60", {1, 9, 24});
    MemoryImage m;
    Keys2Mem(t, m);
    EXPECT_EQ(bajty(m, 32, 10),
              (std::vector<int>{0x0A, 0x60, 0x5F, 0x4E, 0x3D, 0x2C, 0x1B, 0x01, 0x01, 0x80}));
}

// Five records end at 32 + 5*10 = 82, where the comments begin at ten bytes each: key 3 at 82 +
// 2*10 = 102 and key 4 at 112. Short comments are padded with spaces, long ones cut to ten, and
// the data ends at 82 + 50 = 132.
TEST(Keys2Mem, CommentsFollowTheRecordsPaddedOrCut) {
    KeyTable t;
    t.PocetKlicu = 5;
    t.UkladatKomentare = true;
    t.DelkaKomentare = 10;
    for (int n = 1; n <= 5; ++n)
        t.key(n) = klic("", {}, "k" + std::to_string(n));
    t.key(3).Komentar = "0123456789abc";
    t.key(4).Komentar = std::string("\xE8\xE1\0z", 4);  // Windows-1250 bytes and a zero byte
    MemoryImage m;
    Keys2Mem(t, m);
    EXPECT_EQ(bajty(m, 30, 2), (std::vector<int>{0, 5}));
    EXPECT_EQ(bajty(m, 82, 10),
              (std::vector<int>{'k', '1', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '}));
    EXPECT_EQ(bajty(m, 102, 10),
              (std::vector<int>{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'}));
    EXPECT_EQ(bajty(m, 112, 4), (std::vector<int>{0xE8, 0xE1, 0x00, 'z'}));
    EXPECT_TRUE(m.shown(131));
    EXPECT_FALSE(m.shown(132));  // the data ends before 132
}

// With one key and no comments, only the header and the record at 32..41 are written, so earlier
// bytes and their map cells stay as they were.
TEST(Keys2Mem, LeavesBytesPastTheDataEnd) {
    MemoryImage m;
    m.write(5, 0x55);
    m.write(200, 0x77);
    KeyTable t;
    t.PocetKlicu = 1;
    Keys2Mem(t, m);
    EXPECT_EQ(m[5], 0x55);
    EXPECT_EQ(m[200], 0x77);
    EXPECT_TRUE(m.shown(200));
}

// At each length the table is filled to Capacity. The IDs are built from n's low and high bytes,
// so every key differs, and Mem2Keys with the same settings must rebuild each key exactly, comment
// included.
TEST(Conversion, RoundTripOfAFullTableWithCommentsAtEveryLength) {
    for (int delka : {1, 7, 30, 50}) {
        KeyTable t;
        t.UkladatKomentare = true;
        t.DelkaKomentare = static_cast<std::uint16_t>(delka);
        t.PocetKlicu = static_cast<std::uint16_t>(Capacity(delka));
        for (int n = 1; n <= t.PocetKlicu; ++n) {
            const std::string id = Kod2ID({static_cast<std::uint8_t>(n),
                                           static_cast<std::uint8_t>(n >> 8), 1, 2, 3, 4, 0xFF});
            t.key(n) =
                klic(id, {n % 24 + 1, 24},
                     std::string(static_cast<std::size_t>(delka), static_cast<char>('A' + n % 26)));
        }
        MemoryImage m;
        Keys2Mem(t, m);
        KeyTable zpet;
        zpet.UkladatKomentare = true;
        zpet.DelkaKomentare = t.DelkaKomentare;
        zpet.PocetKlicu = t.PocetKlicu;
        Mem2Keys(m, zpet);
        for (int n = 1; n <= t.PocetKlicu; ++n)
            ASSERT_EQ(zpet.key(n), t.key(n)) << delka << " " << n;
    }
}

// 2000 keys of 60 bytes each would overrun the image, so only Capacity(50) = 545 are written. The
// 60-character comments are cut to 50, the last data byte is at 32 + 545*60 - 1 = 32731, and key
// 546 is never read.
TEST(Conversion, ACountAboveTheCapacityStopsAtTheCapacity) {
    // No conversion may reach past 0x7FFF, whatever the count says.
    KeyTable t;
    t.UkladatKomentare = true;
    t.DelkaKomentare = 50;
    t.PocetKlicu = MaxKeys;
    for (int n = 1; n <= MaxKeys; ++n)
        t.key(n).Komentar = std::string(60, 'x');
    MemoryImage m;
    Keys2Mem(t, m);
    EXPECT_EQ(m[30] * 256 + m[31], 545);
    EXPECT_EQ(m[32 + 545 * 60 - 1], 'x');
    EXPECT_FALSE(m.shown(32 + 545 * 60));

    KeyTable zpet = t;
    zpet.key(546).Komentar = "untouched";
    Mem2Keys(m, zpet);
    EXPECT_EQ(zpet.key(545).Komentar, std::string(50, 'x'));
    EXPECT_EQ(zpet.key(546).Komentar, "untouched");
}

// Mem2Keys takes the count from the table, not from the image's header, which is zero here.
// Without comments it names each key "Klic c. N", erased 0xFF bytes give an all-F ID with every
// floor set, and keys above the count stay untouched.
TEST(Mem2Keys, WithoutCommentsNamesTheKeysAndReadsTheFloorBits) {
    MemoryImage m;
    const int zaznam[] = {0x0A, 0x60, 0x5F, 0x4E, 0x3D, 0x2C, 0x1B, 0x01, 0x01, 0x80};
    for (int i = 0; i < 10; ++i)
        m.write(32 + i, static_cast<std::uint8_t>(zaznam[i]));
    for (int i = 0; i < 10; ++i)
        m.write(42 + i, 0xFF);  // erased memory
    KeyTable t;
    t.PocetKlicu = 2;
    t.key(3).Komentar = "above the count";
    Mem2Keys(m, t);
    EXPECT_EQ(t.key(1), klic("0A1B2C3D4E5F60", {1, 9, 24}, "Klic c. 1"));
    EXPECT_EQ(t.key(2).ID, "FFFFFFFFFFFFFF");
    for (auto p : t.key(2).Patra)
        EXPECT_EQ(p, 1);
    EXPECT_EQ(t.key(3).Komentar, "above the count");
}

// Comment fields are read with their trailing spaces kept.
TEST(Mem2Keys, CommentKeepsTrailingBlanks) {
    MemoryImage m;
    const char pole[] = {'A', 'B', ' ', ' ', ' '};
    for (int i = 0; i < 5; ++i)
        m.write(42 + i, static_cast<std::uint8_t>(pole[i]));
    KeyTable t;
    t.PocetKlicu = 1;
    t.UkladatKomentare = true;
    t.DelkaKomentare = 5;
    Mem2Keys(m, t);
    EXPECT_EQ(t.key(1).Komentar, "AB   ");
}

// takeChanges reports the lowest and highest written address, and addresses outside
// 0..MemorySize-1 are dropped. zero() clears the bytes but keeps the map, which only clearMap
// empties.
TEST(MemoryImage, MapCellsFollowWritesAndInitialisation) {
    MemoryImage m;
    EXPECT_TRUE(m.takeChanges().empty());
    m.write(0x1C, 0xAA);
    m.write(0x40, 0);
    m.write(MemorySize, 1);  // outside: ignored
    m.write(-1, 1);
    const auto r = m.takeChanges();
    EXPECT_EQ(r.first, 0x1C);
    EXPECT_EQ(r.last, 0x40);
    m.zero();  // clearing the bytes leaves the cells
    EXPECT_EQ(m[0x1C], 0);
    EXPECT_TRUE(m.shown(0x1C));
    m.clearMap();
    EXPECT_FALSE(m.shown(0x1C));
}

}  // namespace
}  // namespace zak

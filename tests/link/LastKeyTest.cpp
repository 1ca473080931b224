// The last-key query: a key found, a key appended, no key, and a full table.
#include <gtest/gtest.h>

#include "LinkHarness.h"
#include "LinkMessages.h"

namespace zak::test {
namespace {

// The key code that ID2Kod makes from an ID, leaving out the ID it also returns.
KeyCode KodOf(const std::string& id) {
    return ID2Kod(id).Kod;
}

// With 300 keys in both table and image, the presented code matches key 300. The answer selects
// and shows that key with the found message and leaves the list as it was.
TEST(LastKey, AKeyOfTheTableBecomesTheCurrentKeyAndNothingChanges) {
    LinkRig rig;
    FillKeys(rig.keyTable, 300);
    Keys2Mem(rig.keyTable, rig.memoryImage);
    // Copied before the query so that the whole list can be compared afterwards.
    const KeyTable before = rig.keyTable;
    // The lookup covers every key, also those past 255.
    rig.unit.present(rig.keyTable.key(300).Kod);

    rig.link.btnSendCRClick();
    rig.run();

    EXPECT_EQ(rig.keyTable.AktKlic, 300);
    EXPECT_EQ(rig.window.shownKey, 300);
    EXPECT_EQ(rig.window.messages, std::vector<std::string>{"Klíč nalezen v databázi."});
    EXPECT_EQ(rig.keyTable.PocetKlicu, 300);
    EXPECT_TRUE(rig.keyTable.SeznamKlicu == before.SeznamKlicu);
    EXPECT_EQ(rig.link.LastPresentedId(), before.key(300).ID);
    EXPECT_EQ(rig.window.presentedId, before.key(300).ID);
}

TEST(LastKey, AnUnknownKeyIsAppendedAndItsSlotHoldsTheBytesInTheUnitsOrder) {
    LinkRig rig;
    FillKeys(rig.keyTable, 2);
    // Key 2 has every floor set, so the zero floors expected for key 3 cannot have come from the
    // key before it.
    rig.keyTable.key(2).Patra.fill(1);
    Keys2Mem(rig.keyTable, rig.memoryImage);
    rig.unit.present(KodOf("0A1B2C3D4E5F60"));

    rig.link.btnSendCRClick();
    rig.run();

    // An unknown code is appended as key 3 with a numbered comment and no floors; it is selected
    // and shown in row 3, with no message.
    ASSERT_EQ(rig.keyTable.PocetKlicu, 3);
    const TKlic& k = rig.keyTable.key(3);
    EXPECT_EQ(k.ID, "0A1B2C3D4E5F60");
    EXPECT_EQ(k.Kod, KodOf("0A1B2C3D4E5F60"));
    EXPECT_EQ(k.Komentar, "Novy klic c.3");
    EXPECT_EQ(k.Patra, (std::array<std::uint8_t, FloorCount>{}));
    EXPECT_EQ(rig.keyTable.AktKlic, 3);
    EXPECT_EQ(rig.window.rowShown, 3);
    EXPECT_EQ(rig.window.shownKey, 3);
    EXPECT_TRUE(rig.window.messages.empty());
    EXPECT_EQ(rig.link.LastPresentedId(), "0A1B2C3D4E5F60");

    // The reply carried 13 0A 60 5F 4E 3D 2C 1B: its bytes 1..7 are the key's slot.
    const Bytes slot = {0x0A, 0x60, 0x5F, 0x4E, 0x3D, 0x2C, 0x1B, 0x00, 0x00, 0x00};
    // Without comments each record takes 10 bytes after the 4-byte head at 28, so key 3's slot
    // starts at 32 + 2 × 10 = 52.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(rig.memoryImage[52 + i], slot[static_cast<std::size_t>(i)]) << i;
    // The head's key count in the image is updated to 3 as well.
    EXPECT_EQ(rig.memoryImage[KeyCountLoAddr], 3);
}

// With no key presented the unit answers no-new-key. Only the message appears, and no presented ID
// is recorded.
TEST(LastKey, NoNewKeyOnlyTellsTheOperator) {
    LinkRig rig;
    FillKeys(rig.keyTable, 2);
    const KeyTable before = rig.keyTable;

    rig.link.btnSendCRClick();
    rig.run();

    EXPECT_EQ(rig.window.messages, std::vector<std::string>{"Nebyl nově přiložen žádný klíč."});
    EXPECT_TRUE(rig.keyTable.SeznamKlicu == before.SeznamKlicu);
    EXPECT_EQ(rig.keyTable.PocetKlicu, 2);
    EXPECT_TRUE(rig.link.LastPresentedId().empty());
}

// The table is full in two ways: at 2000 keys, or at 818 keys when comments of 30 are stored. The
// message must equal TableFullMessage and the image must stay byte for byte as it was, while the
// presented ID is still recorded.
TEST(LastKey, AFullTableAppendsNothingAndSaysSoAsTheAddCommandDoes) {
    const struct {
        const char* name;
        int keys;
        bool comments;
        std::string message;
    } cases[] = {
        {"2000 keys", 2000, false, "Seznam klíčů je plný, další klíč nelze přidat."},
        {"capacity for comments of 30", 818, true,
         "Seznam klíčů je plný, další klíč nelze přidat. S uloženými komentáři délky 30 se do "
         "paměti ZAK vejde nejvýše 818 klíčů."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LinkRig rig;
        FillKeys(rig.keyTable, c.keys);
        rig.keyTable.UkladatKomentare = c.comments;
        Keys2Mem(rig.keyTable, rig.memoryImage);
        const MemoryImage image = rig.memoryImage;
        rig.unit.present(KodOf("0A1B2C3D4E5F60"));

        rig.link.btnSendCRClick();
        rig.run();

        EXPECT_EQ(rig.keyTable.PocetKlicu, c.keys);
        EXPECT_EQ(rig.window.messages, std::vector<std::string>{c.message});
        EXPECT_EQ(TableFullMessage(rig.keyTable), c.message);
        EXPECT_TRUE(std::equal(image.data(), image.data() + MemorySize, rig.memoryImage.data()));
        EXPECT_EQ(rig.link.LastPresentedId(), "0A1B2C3D4E5F60");
    }
}

}  // namespace
}  // namespace zak::test

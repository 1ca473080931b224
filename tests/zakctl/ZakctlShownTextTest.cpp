// Key texts as zakctl shows them: Windows-1250 comments in UTF-8, every letter as itself,
// and only a byte the code page does not define as \xNN.
#include "ZakctlFixture.h"

namespace zak::test {
namespace {

// A key list file of one key with this comment, written as the window writes it.
std::string ListWithComment(TempFolder& dir, const std::string& name, const std::string& comment) {
    KeyTable keys;
    keys.PocetKlicu = 1;
    keys.key(1).ID = "0A1B2C3D4E5F60";
    keys.key(1).Kod = ID2Kod(keys.key(1).ID).Kod;
    keys.key(1).Komentar = comment;
    keys.key(1).Patra[0] = 1;
    const std::string path = dir.file(name);
    EXPECT_EQ(SaveKeyListFile(path, keys), std::nullopt);
    return path;
}

TEST_F(ZakctlTest, DiffShowsCzechLettersAsThemselvesAndOnlyAnUndefinedByteEscaped) {
    const std::string a = ListWithComment(dir, "a.ZAK", "Kancel\xE1\xF8");
    const std::string b = ListWithComment(dir, "b.ZAK", "Kancel\xE1\xF8\x81");

    const Outcome text = Plain({"diff", a, b});
    EXPECT_EQ(text.status, 1) << text.err;
    EXPECT_EQ(text.out, "other comment: key 1 0A1B2C3D4E5F60 in " + a +
                            ": \"Kancelář\"; key 1 in " + b + ": \"Kancelář\\x81\"\n");

    const Outcome json = Plain({"diff", a, b, "--json"});
    EXPECT_EQ(json.status, 1) << json.err;
    EXPECT_TRUE(Contains(json.out, "\"comment\": \"Kancelář\"}")) << json.out;
    EXPECT_TRUE(Contains(json.out, "\"comment\": \"Kancelář\\\\x81\"}")) << json.out;
}

}  // namespace
}  // namespace zak::test

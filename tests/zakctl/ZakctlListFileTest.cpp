// zakctl's key list files through the real binary: outputs that replace a file whole,
// comments that survive a file and a unit byte for byte, strict reading before a write,
// CSV that a spreadsheet cannot run, UTF-8 files, and "-" for the standard streams.
#include <sys/stat.h>

#include "ZakctlFixture.h"

namespace zak::test {
namespace {

// Turns a key table into the unit's memory layout with Keys2Mem and returns all MemorySize bytes
// as a string. Tests write it as a simulator image or compare it with the unit's memory.
std::string ImageOf(const KeyTable& keys) {
    MemoryImage image;
    Keys2Mem(keys, image);
    return std::string(reinterpret_cast<const char*>(image.data()), MemorySize);
}

// A list whose comments lose their ends or their meaning where a writer is careless.
std::unique_ptr<KeyTable> AwkwardComments() {
    // Each comment tests one quirk: leading blanks, a leading tab, both delimiters and quotes, an
    // apostrophe of its own, trailing blanks, and starts a spreadsheet would treat as a formula.
    // Entry i becomes key i + 1.
    const char* comments[] = {"  odsazený", "\ttabulátor", "a;b \"c\"", "'v uvozovkách'",
                              "konec  ",    "=1+2",        "'=A1",      "-2+3"};
    auto keys = std::make_unique<KeyTable>();
    for (const char* comment : comments) {
        // Setting byte 6 of the code to the key's number gives every key its own ID. Without it
        // the list would carry duplicate IDs, which the reader refuses.
        const int k = PridejKlic(*keys);
        keys->key(k).Komentar = comment;  // Windows-1250 letters below are written raw
        keys->key(k).Kod[6] = static_cast<std::uint8_t>(k);
        keys->key(k).ID = Kod2ID(keys->key(k).Kod);
        keys->key(k).Patra[k % FloorCount] = 1;
    }
    // "odsazený", "tabulátor", "v uvozovkách" in Windows-1250
    keys->key(1).Komentar = "  odsazen\xFD";
    keys->key(2).Komentar = "\ttabul\xE1tor";
    // The literal is split because a 'c' right after \xE1 would be read as part of the hex escape.
    keys->key(4).Komentar =
        "'v uvozovk\xE1"
        "ch'";
    return keys;
}

// The output already holds a stale list with a section Klic0009, a "; notes" line and mode 0640.
// Three reads must give identical bytes, drop both leftovers and keep the mode.
TEST_F(ZakctlTest, OutputsReplaceTheFileWholeAndGiveTheSameBytesEveryTime) {
    StartUnit({"--keys", Sample, "--comments", "--comment-length", "20"});
    const std::string out = dir.file("same.ZAK");
    writeBytes(out, "; notes\r\n[Obecne]\r\nPocetKlicu=9\r\n[Klic0009]\r\nID=11111111111111\r\n");
    ASSERT_EQ(::chmod(out.c_str(), 0640), 0);

    std::string first;
    for (int run = 0; run < 3; ++run) {
        const Outcome r = Ctl({"read", "--port", port, "-o", out});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string bytes = readBytes(out);
        if (run == 0)
            first = bytes;
        EXPECT_EQ(bytes, first) << "run " << run;
    }
    // A leftover section would show the old file was patched or overwritten in place rather than
    // replaced whole.
    EXPECT_FALSE(Contains(first, "Klic0009")) << first;
    EXPECT_FALSE(Contains(first, "notes")) << first;
    struct stat st {};
    ASSERT_EQ(::stat(out.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // import -o and export -o replace a file the same way.
    ASSERT_EQ(Plain({"export", out, "-o", dir.file("same.csv")}).status, 0);
    const Outcome imported = Plain({"import", dir.file("same.csv"), "-o", out});
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_FALSE(Contains(readBytes(out), "Klic0009"));
    // Sample holds 5 keys, so the import replaced the stale file with exactly the exported list.
    EXPECT_EQ(Load(out)->PocetKlicu, 5);
}

TEST_F(ZakctlTest, CommentsComeBackFromAFileIntoTheUnitByteForByte) {
    auto stored = AwkwardComments();
    stored->UkladatKomentare = true;
    // The write and verify below pass the same settings (comments, 16 bytes), so the written image
    // can match the original memory byte for byte.
    stored->DelkaKomentare = 16;
    writeBytes(dir.file("unit.bin"), ImageOf(*stored));
    StartUnit({"--image", dir.file("unit.bin")});
    const std::string before = UnitMemory();

    const std::string list = dir.file("unit.ZAK");
    ASSERT_EQ(Ctl({"read", "--port", port, "-o", list}).status, 0);
    const Outcome verify =
        Ctl({"verify", "--port", port, list, "--comments", "--comment-length", "16"});
    EXPECT_EQ(verify.status, 0) << verify.out << verify.err;
    const Outcome write =
        Ctl({"write", "--port", port, list, "--comments", "--comment-length", "16", "--no-backup"});
    ASSERT_EQ(write.status, 0) << write.err;
    // Reading the unit to a file and writing that file back must leave every byte of the unit's
    // memory as it was.
    EXPECT_EQ(UnitMemory(), before);

    // Through CSV too, in each form export offers.
    const auto read = Load(list);
    // Three export forms are tried: default commas, semicolons, and Windows-1250 text. Each is
    // imported without options and must give every key back equal as a whole.
    for (const std::vector<std::string>& form :
         {std::vector<std::string>{}, {"--delimiter", ";"}, {"--encoding", "windows-1250"}}) {
        std::vector<std::string> args = {"export", list, "-o", dir.file("c.csv")};
        args.insert(args.end(), form.begin(), form.end());
        ASSERT_EQ(Plain(args).status, 0);
        const Outcome back = Plain({"import", dir.file("c.csv"), "-o", dir.file("c.ZAK")});
        ASSERT_EQ(back.status, 0) << back.err;
        const auto again = Load(dir.file("c.ZAK"));
        ASSERT_EQ(again->PocetKlicu, read->PocetKlicu);
        for (int k = 1; k <= read->PocetKlicu; ++k)
            EXPECT_EQ(again->key(k), read->key(k)) << "key " << k << " " << args.back();
    }
}

// Keys 6 to 8 become formula starts ('=', '@', '+'), and two keys are added: one whose comment
// holds a semicolon, one a comma.
TEST_F(ZakctlTest, CsvCellsASpreadsheetWouldRunAreGuardedAndDelimitersQuoted) {
    auto keys = AwkwardComments();
    keys->key(6).Komentar = "=HYPERLINK(\"http://x/?\"&A1,\"klik\")";
    keys->key(7).Komentar = "@SUM(A1:A2)";
    keys->key(8).Komentar = "+1+2";
    const int semicolon = PridejKlic(*keys), comma = PridejKlic(*keys);
    // Split for the same reason as above: 'e' is a hex digit and would extend \xF8.
    keys->key(semicolon).Komentar =
        "byt 5; dve\xF8"
        "e 2";  // "dveře" in Windows-1250
    keys->key(comma).Komentar = "byt 6, patro 3";
    // SaveKeyListFile returns an empty optional on success, so false here means no error.
    ASSERT_FALSE(SaveKeyListFile(dir.file("k.ZAK"), *keys));

    // A field holding either delimiter is quoted, so a reader that guesses the other one
    // never splits the row.
    const Outcome commas = Plain({"export", dir.file("k.ZAK")});
    // The default export is UTF-8: byte F8 appears as C5 99. The semicolon field is quoted even
    // though the delimiter is a comma.
    EXPECT_TRUE(Contains(commas.out,
                         ",\"byt 5; dve\xC5\x99"
                         "e 2\","))
        << commas.out;
    EXPECT_TRUE(Contains(commas.out, ",\"byt 6, patro 3\",")) << commas.out;

    const Outcome semicolons = Plain({"export", dir.file("k.ZAK"), "--delimiter", ";"});
    ASSERT_EQ(semicolons.status, 0) << semicolons.err;
    const std::string& csv = semicolons.out;
    EXPECT_TRUE(Contains(csv, "number;ID;comment;floors\r\n")) << csv;
    // The guard apostrophe goes inside the quotes, and the formula's own quotes are doubled.
    EXPECT_TRUE(Contains(csv, ";\"'=HYPERLINK(\"\"http://x/?\"\"&A1,\"\"klik\"\")\";")) << csv;
    // Without a delimiter or quote in the field, the guarded cell stays unquoted.
    EXPECT_TRUE(Contains(csv, ";'@SUM(A1:A2);")) << csv;
    EXPECT_TRUE(Contains(csv, ";'+1+2;")) << csv;
    EXPECT_TRUE(Contains(csv, ";\"a;b \"\"c\"\"\";")) << csv;
    // A leading tab also gets the apostrophe.
    EXPECT_TRUE(Contains(csv, ";'\ttabul\xC3\xA1tor;")) << csv;
    EXPECT_TRUE(Contains(csv, ";\"  odsazen\xC3\xBD\";")) << csv;  // blanks kept by quotes
    EXPECT_TRUE(Contains(csv, ";\"byt 6, patro 3\";")) << csv;

    const Outcome cp1250 = Plain({"export", dir.file("k.ZAK"), "--encoding", "windows-1250"});
    // With windows-1250 the comment keeps its raw FD byte instead of UTF-8.
    EXPECT_TRUE(Contains(cp1250.out, "  odsazen\xFD")) << cp1250.out;

    // Import takes exactly the apostrophe off again, whatever the form.
    for (const std::string& text : {csv, cp1250.out, commas.out}) {
        writeBytes(dir.file("in.csv"), text);
        const Outcome back = Plain({"import", dir.file("in.csv"), "-o", dir.file("back.ZAK")});
        ASSERT_EQ(back.status, 0) << back.err;
        const auto again = Load(dir.file("back.ZAK"));
        ASSERT_EQ(again->PocetKlicu, keys->PocetKlicu);
        for (int k = 1; k <= keys->PocetKlicu; ++k)
            EXPECT_EQ(again->key(k).Komentar, keys->key(k).Komentar) << "key " << k;
    }
}

// A sound list of `n` keys, as text with CR LF line ends.
std::string ListText(int n) {
    std::string text = "[Obecne]\r\nPocetKlicu=" + std::to_string(n) + "\r\n";
    for (int k = 1; k <= n; ++k) {
        // The ID is 13 characters plus the key number, so it has 14 hex digits only while n stays
        // below 10.
        text += "[" + KeySection(k) + "]\r\nID=0A1B2C3D4E5F6" + std::to_string(k) +
                "\r\nKomentar=Dveře\r\n";
        // Floor names are two digits wide: Patro01 up to Patro24.
        for (int p = 1; p <= FloorCount; ++p)
            text += std::string("Patro") + (p < 10 ? "0" : "") + std::to_string(p) + "=0\r\n";
    }
    return text;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    // Only the first occurrence is replaced; a missing `from` fails the calling test.
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    return text;
}

// The port does not exist, so status 5 (a file fault) shows the list was checked before any open.
// A failed open ends with status 3 instead.
TEST_F(ZakctlTest, WriteAndVerifyRefuseAListThatIsNotSoundBeforeOpeningThePort) {
    struct Case {
        const char* what;
        std::string text;
        const char* fault;  // after "FILE:"
    };
    const std::string two = ListText(2);
    const Case cases[] = {
        {"an ID with a blank", Replaced(two, "0A1B2C3D4E5F61", "0A1B 2C3D4E5F6"),
         "4: ID '0A1B 2C3D4E5F6' of key 1 is not 14 hex digits"},
        {"an ID that is no hex", Replaced(two, "0A1B2C3D4E5F62", "XYZ"),
         "31: ID 'XYZ' of key 2 is not 14 hex digits"},
        {"a file cut off inside an ID", two.substr(0, two.find("0A1B2C3D4E5F62") + 6),
         "31: ID '0A1B2C' of key 2 is not 14 hex digits"},
        {"a count above the sections", Replaced(two, "PocetKlicu=2", "PocetKlicu=3"),
         "2: PocetKlicu=3, but there is no [Klic0003]"},
        {"two keys with one ID", Replaced(two, "0A1B2C3D4E5F62", "0a1b2c3d4e5f61"),
         "31: ID 0a1b2c3d4e5f61 of key 2 is there already (line 4)"},
        {"a floor that is neither 0 nor 1", Replaced(two, "Patro07=0", "Patro07=l"),
         "12: Patro07=l is not 0 or 1"},
        {"a UTF-8 letter without a Windows-1250 byte",
         "\xEF\xBB\xBF" + Replaced(two, "Dveře", "Señor"),
         "5: the UTF-8 text has a character that Windows-1250 cannot hold: 'ñ'"},
        {"a NUL byte in a comment", Replaced(two, "Dveře", std::string("Dve\0e", 5)),
         "5: the comment of key 1 holds a NUL byte"},
        {"a NUL byte in a comment of a UTF-8 file",
         "\xEF\xBB\xBF" + Replaced(two, "Dveře", std::string("Dve\0e", 5)),
         "5: the comment of key 1 holds a NUL byte"},
    };
    const std::string file = dir.file("bad.ZAK");
    for (const Case& c : cases) {
        writeBytes(file, c.text);
        for (const char* command : {"write", "verify"}) {
            std::vector<std::string> args = {command, "--port", dir.file("no-such-port"), file};
            if (std::string(command) == "write")
                args.push_back("--no-backup");
            const Outcome r = Plain(args);
            EXPECT_EQ(r.status, 5) << c.what << ", " << command << ": " << r.err;
            EXPECT_TRUE(Contains(r.err, file + ":" + c.fault)) << c.what << ": " << r.err;
        }
    }
    // A save of a shorter list over a longer one leaves sections above the count: noted only.
    writeBytes(file, Replaced(ListText(3), "PocetKlicu=3", "PocetKlicu=2"));
    const Outcome r = Plain({"verify", "--port", dir.file("no-such-port"), file});
    EXPECT_NE(r.status, 5) << r.err;
    EXPECT_TRUE(Contains(r.err, file + ":57: 1 key section above PocetKlicu=2 not read")) << r.err;
}

TEST_F(ZakctlTest, AUtf8FileIsReadAsUtf8AndKeepsItsEncodingWhenUpdated) {
    StartUnit({"--keys", Sample});
    const std::string file = dir.file("utf8.ZAK");
    writeBytes(file, "\xEF\xBB\xBF" + Replaced(ListText(1), "Dveře", "Kancelář ředitele"));
    const Outcome csv = Plain({"export", file});
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_TRUE(Contains(csv.out, ",Kancelář ředitele,")) << csv.out;

    // The simulator is told a key was presented, which last-key then fetches.
    EXPECT_EQ(unit->command("present 99887766554433"), "ok");
    const Outcome added = Ctl({"last-key", "--port", port, "--add-to", file});
    ASSERT_EQ(added.status, 0) << added.err;
    const std::string saved = readBytes(file);
    // rfind with position 0 tests that the saved file starts with the byte order mark and the new
    // count.
    EXPECT_EQ(saved.rfind("\xEF\xBB\xBF[Obecne]\r\nPocetKlicu=2\r\n", 0), 0u) << saved;
    EXPECT_TRUE(Contains(saved, "Komentar=Kancelář ředitele\r\n")) << saved;
    EXPECT_TRUE(Contains(saved, "ID=99887766554433\r\n")) << saved;
}

TEST_F(ZakctlTest, ADashIsTheStandardStreamAndAnEmptyImportIsReported) {
    // The shell feeds Sample to standard input, which "-" stands for.
    const Outcome csv = RunProgram({"/bin/sh", "-c", Zakctl + " export - < " + Sample});
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_TRUE(Contains(csv.out, "1,0A1B2C3D4E5F60,Vrátný,1\r\n")) << csv.out;

    writeBytes(dir.file("keys.csv"), csv.out);
    const Outcome list = Plain({"import", dir.file("keys.csv"), "-o", "-"});
    ASSERT_EQ(list.status, 0) << list.err;
    // Importing the exported CSV to standard output must reproduce Sample byte for byte.
    EXPECT_EQ(list.out, readBytes(Sample));
    EXPECT_TRUE(Contains(list.err, "imported 5 keys")) << list.err;

    // A header-only CSV warns that it holds no keys but still succeeds, writing an empty list.
    writeBytes(dir.file("empty.csv"), "number,ID,comment,floors\r\n");
    const Outcome empty = Plain({"import", dir.file("empty.csv"), "-o", dir.file("empty.ZAK")});
    EXPECT_EQ(empty.status, 0) << empty.err;
    EXPECT_TRUE(Contains(empty.err, "holds no keys")) << empty.err;
    EXPECT_TRUE(Contains(empty.out, "imported 0 keys")) << empty.out;

    writeBytes(dir.file("twice.csv"),
               "number,ID,comment,floors\r\n1,0A1B2C3D4E5F60,a,\r\n2,0a1b2c3d4e5f60,b,\r\n");
    const Outcome twice = Plain({"import", dir.file("twice.csv"), "-o", dir.file("t.ZAK")});
    EXPECT_EQ(twice.status, 5);
    EXPECT_TRUE(Contains(twice.err, "line 3: ID 0A1B2C3D4E5F60 is used again (first on line 2)"))
        << twice.err;
}

}  // namespace
}  // namespace zak::test

namespace zak::test {
namespace {

TEST_F(ZakctlTest, FilesFromOtherToolsReachTheUnitOnlyAsTheUnitKeepsThem) {
    StartUnit({"--keys", Sample, "--comments", "--comment-length", "20"});

    // A list an editor saved as UTF-8 with a byte order mark: the unit gets Windows-1250.
    std::string text =
        "\xEF\xBB\xBF[Obecne]\r\nPocetKlicu=1\r\n[Klic0001]\r\nID=0A1B2C3D4E5F60\r\n"
        "Komentar=Kancel\xC3\xA1\xC5\x99 5\r\n";
    // Only floor 1 is set; names below 10 take a leading zero.
    for (int floor = 1; floor <= FloorCount; ++floor)
        text += (floor < 10 ? "Patro0" : "Patro") + std::to_string(floor) + "=" +
                (floor == 1 ? "1" : "0") + "\r\n";
    writeBytes(dir.file("utf8.ZAK"), text);
    const Outcome w = Ctl({"write", "--port", port, dir.file("utf8.ZAK"), "--comments",
                           "--comment-length", "20", "--no-backup"});
    ASSERT_EQ(w.status, 0) << w.err;
    const std::string memory = UnitMemory();
    // The unit must receive á and ř as E1 and F8, the Windows-1250 bytes, not the file's UTF-8
    // pairs.
    EXPECT_TRUE(Contains(memory, "Kancel\xE1\xF8 5")) << "the comment in Windows-1250";
    EXPECT_FALSE(Contains(memory, "\xC3\xA1")) << "no UTF-8 bytes in the unit";

    // A header-only CSV imports an empty list, which a write refuses without --allow-empty.
    writeBytes(dir.file("empty.csv"), "number,ID,comment,floors\r\n");
    const Outcome import = Plain({"import", dir.file("empty.csv"), "-o", dir.file("empty.ZAK")});
    EXPECT_EQ(import.status, 0) << import.err;
    // Writing the empty list without --allow-empty ends with status 2 and leaves the memory
    // captured above untouched.
    const Outcome refused = Ctl({"write", "--port", port, dir.file("empty.ZAK")});
    EXPECT_EQ(refused.status, 2) << refused.err;
    EXPECT_TRUE(Contains(refused.err, "--allow-empty")) << refused.err;
    EXPECT_EQ(UnitMemory(), memory) << "the unit is not touched";
}

}  // namespace
}  // namespace zak::test

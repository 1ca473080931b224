// Key lists as CSV and JSON for spreadsheets and scripts: UTF-8 outside, the key
// table's Windows-1250 bytes inside, byte for byte.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KeyListExport.h"
#include "KeyListImport.h"

namespace zak {
namespace {

using namespace std::string_literals;

// The same Czech text in Windows-1250 and in UTF-8, each written out byte by byte.
const std::string CzechCp1250 = "\xEC\x9A\xE8\xF8\x9E\xFD\xE1\xED\xE9\xF9\xFA \xCC\x8A\xC8\xD8\x8E";
const std::string CzechUtf8 =
    "\xC4\x9B\xC5\xA1\xC4\x8D\xC5\x99\xC5\xBE\xC3\xBD\xC3\xA1\xC3\xAD\xC3\xA9\xC5\xAF\xC3\xBA "
    "\xC4\x9A\xC5\xA0\xC4\x8C\xC5\x98\xC5\xBD";

// Sets Kod from ID2Kod of the same ID, so built keys compare equal to imported ones. Floors are
// 1-based numbers stored at Patra[f - 1].
TKlic key(const std::string& id, const std::string& comment, std::vector<int> floors) {
    TKlic k;
    k.ID = id;
    k.Kod = ID2Kod(id).Kod;
    k.Komentar = comment;
    for (int f : floors)
        k.Patra[f - 1] = 1;
    return k;
}

// Key numbers are 1-based, so vector element i goes to key(i + 1). PocetKlicu is the vector's
// size, and an empty vector gives 0.
std::unique_ptr<KeyTable> table(std::vector<TKlic> keys) {
    auto t = std::make_unique<KeyTable>();
    t->PocetKlicu = static_cast<std::uint16_t>(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        t->key(static_cast<int>(i) + 1) = keys[i];
    return t;
}

// Comparing texts shows whole messages when a test fails; an empty vector means no errors.
std::vector<std::string> errorTexts(const std::vector<KeyListError>& errors) {
    std::vector<std::string> texts;
    for (const KeyListError& e : errors)
        texts.push_back(e.text());
    return texts;
}

TEST(KeyListCsv, WritesTheHeaderQuotedFieldsAndFloors) {
    const auto t = table({
        key("0A1B2C3D4E5F60", "Kancel\xE1\xF8 5", {1, 5, 24}),
        key("", "\"VIP\", hall", {}),
        key("0102030405060A", "two\r\nlines", {12}),
    });
    // Comments come out in UTF-8 and floors as blank-separated numbers. A field holding a
    // quotation mark or a line break is quoted, with inner quotation marks doubled. An empty ID or
    // floor set leaves its field empty, and each row ends in CRLF.
    EXPECT_EQ(KeysToCsv(*t),
              "number,ID,comment,floors\r\n"
              "1,0A1B2C3D4E5F60,Kancel\xC3\xA1\xC5\x99 5,1 5 24\r\n"
              "2,,\"\"\"VIP\"\", hall\",\r\n"
              "3,0102030405060A,\"two\r\nlines\",12\r\n");
    // An empty table still gets its header.
    EXPECT_EQ(KeysToCsv(*table({})), "number,ID,comment,floors\r\n");
}

TEST(KeyListCsv, AFieldHoldingEitherDelimiterIsQuotedWhicheverIsUsed) {
    // A spreadsheet may guess the other delimiter: no row may split on it.
    const auto t = table({key("0A1B2C3D4E5F60", "flat 5; door 2", {1}),
                          key("0A1B2C3D4E5F61", "flat 6, door 3", {2})});
    EXPECT_EQ(KeysToCsv(*t),
              "number,ID,comment,floors\r\n"
              "1,0A1B2C3D4E5F60,\"flat 5; door 2\",1\r\n"
              "2,0A1B2C3D4E5F61,\"flat 6, door 3\",2\r\n");
    // With ';' as the delimiter, the comment holding a comma is quoted as well.
    EXPECT_EQ(KeysToCsv(*t, {';', false}),
              "number;ID;comment;floors\r\n"
              "1;0A1B2C3D4E5F60;\"flat 5; door 2\";1\r\n"
              "2;0A1B2C3D4E5F61;\"flat 6, door 3\";2\r\n");
}

TEST(KeyListCsv, RoundTripKeepsEveryByte) {
    std::vector<TKlic> keys = {
        key("0A1B2C3D4E5F60", CzechCp1250, {1, 24}),
        key("", "", {}),
        key("FFFFFFFFFFFFFF", "  blanks, \"quotes\"; semicolon  ", {}),
        key("00000000000001", "Kancel\xE1\xF8 \x80 5",
            {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
             13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}),
    };
    // Fills the table up to MaxKeys. Each ID is n * 7919 as 14 upper-case hex digits, and the one
    // floor is n % 24 + 1. For n = 5 that is 39595, so the ID is 00000000009AAB and the floor is
    // 6.
    while (keys.size() < MaxKeys) {
        const int n = static_cast<int>(keys.size()) + 1;
        char id[16];
        std::snprintf(id, sizeof id, "%014X", n * 7919);
        keys.push_back(key(id, "Kl\xED\xE8 " + std::to_string(n), {n % 24 + 1}));
    }
    const auto t = table(keys);
    const std::string csv = KeysToCsv(*t);
    // The Czech comment must appear in its UTF-8 form, showing that the export converts the bytes.
    EXPECT_NE(csv.find(CzechUtf8), std::string::npos);

    auto loaded = std::make_unique<KeyTable>();
    // DelkaKomentare starts at 12 to show that the import resets it.
    loaded->DelkaKomentare = 12;
    // ASSERT stops the test before 2000 comparisons when the import already failed.
    ASSERT_EQ(errorTexts(CsvToKeys(csv, *loaded)), std::vector<std::string>{});
    EXPECT_EQ(loaded->PocetKlicu, MaxKeys);
    EXPECT_EQ(loaded->DelkaKomentare, 30);  // as after loading a key list file
    // TKlic equality covers ID, Kod, Komentar and every Patra flag.
    for (int k = 1; k <= MaxKeys; ++k)
        ASSERT_EQ(loaded->key(k), t->key(k)) << "key " << k;
}

// The header names match in any case after the byte order mark. Rows are ordered by their number
// column and renumbered from 1, so number 2 becomes key 1 and number 5 key 2. Fields are trimmed,
// IDs are upper-cased, and floors may be split by commas and blanks.
TEST(KeyListCsv, ReadsWhatSpreadsheetsSave) {
    // A byte order mark, semicolons, LF and CR line ends, rows sorted by comment with a
    // row deleted, a lower-case ID, blanks around fields, an empty line.
    const std::string csv =
        "\xEF\xBB\xBFNumber;id;Comment;FLOORS\n"
        "5;0a1b2c3d4e5f60;a, first;\"1,5, 24\"\r"
        "\n"
        " 2 ; 00000000000002 ;b;3\n";
    auto t = std::make_unique<KeyTable>();
    ASSERT_EQ(errorTexts(CsvToKeys(csv, *t)), std::vector<std::string>{});
    ASSERT_EQ(t->PocetKlicu, 2);
    EXPECT_EQ(t->key(1), key("00000000000002", "b", {3}));
    EXPECT_EQ(t->key(2), key("0A1B2C3D4E5F60", "a, first", {1, 5, 24}));
}

TEST(KeyListCsv, ATextThatIsNotUtf8IsWindows1250UnlessItHasAByteOrderMark) {
    const std::string rows = "number;ID;comment;floors\r\n1;;Kancel\xE1\xF8;\r\n";
    auto t = std::make_unique<KeyTable>();
    // Without a byte order mark, text that is not valid UTF-8 is stored as the same bytes.
    ASSERT_EQ(errorTexts(CsvToKeys(rows, *t)), std::vector<std::string>{});
    EXPECT_EQ(t->key(1).Komentar, "Kancel\xE1\xF8");
    // With a byte order mark the same bytes are refused. The position counts from 1 within the
    // comment: six letters come before the byte.
    EXPECT_EQ(
        errorTexts(CsvToKeys("\xEF\xBB\xBF" + rows, *t)),
        std::vector<std::string>{"line 2: comment is not valid UTF-8 (byte 0xE1 at position 7)"});
}

// A comment starting with =, +, -, @, a tab, a CR or an apostrophe gets one apostrophe added on
// export, and the import takes one away. So "''+1" is written as "'''+1" and comes back unchanged.
// "x=1" is left as it is.
TEST(KeyListCsv, ACellThatLooksLikeAFormulaGetsOneApostropheAndLosesItAgain) {
    auto t = std::make_unique<KeyTable>();
    const char* comments[] = {"=1",  "+1",   "-1", "@A", "\tx", "\rx",
                              "'=1", "''+1", "'x", "'",  "x=1"};
    // The number PridejKlic returns is used as the key's slot, so the keys are numbered 1 to 11 in
    // array order.
    for (const char* c : comments)
        t->key(PridejKlic(*t)).Komentar = c;
    const std::string csv = KeysToCsv(*t);
    EXPECT_NE(csv.find("\r\n1,,'=1,\r\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\r\n8,,'''+1,\r\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\r\n9,,'x,\r\n"), std::string::npos) << csv;
    auto back = std::make_unique<KeyTable>();
    // A CR cannot go into a key list file, so that row is refused; the others come back.
    EXPECT_EQ(errorTexts(CsvToKeys(csv, *back)),
              std::vector<std::string>{"line 7: comment holds a line break or a zero byte, which "
                                       "a key list file cannot keep"});
    // With the CR replaced, every comment imports and comes back with its added apostrophe
    // removed.
    t->key(6).Komentar = "\x01x";
    ASSERT_EQ(errorTexts(CsvToKeys(KeysToCsv(*t), *back)), std::vector<std::string>{});
    for (int k = 1; k <= t->PocetKlicu; ++k)
        EXPECT_EQ(back->key(k).Komentar, t->key(k).Komentar) << k;
}

// One refused input: the rows that follow the header and the messages expected, in order.
struct BadCsv {
    const char* what;
    std::string rows;  // after the header line
    std::vector<std::string> errors;
};

TEST(KeyListCsv, RefusesBadRowsNamingTheirLines) {
    const std::string id = "0A1B2C3D4E5F60";
    std::string c20, c14;  // the letter c with caron, twenty and fourteen times
    for (int i = 0; i < 20; ++i)
        (i < 14 ? c14 : c20) += "\xC4\x8D";
    c20 = c14 + c20;
    const BadCsv cases[] = {
        {"ID not hex",
         "1,01234G6789ABCD,,\n",
         {"line 2: ID '01234G6789ABCD' is not 14 hex digits"}},
        {"ID too short",
         "1,12AB,,\n",
         {"line 2: ID '12AB' is not 14 hex digits (were leading zeros dropped?)"}},
        {"ID too long",
         "1,0A1B2C3D4E5F6070,,\n",
         {"line 2: ID '0A1B2C3D4E5F6070' is not 14 hex digits"}},
        {"ID as a spreadsheet number",
         "1,1.23E+13,,\n",
         {"line 2: ID '1.23E+13' is not 14 hex digits"}},
        {"a long field shown cut at a whole character",
         "1,x" + c20 + ",,\n",
         {"line 2: ID 'x" + c14 + "...' is not 14 hex digits"}},
        {"floors 0, 25 and x",
         "1," + id + ",,0 25 x 3\n",
         {"line 2: floor '0' is not a number from 1 to 24",
          "line 2: floor '25' is not a number from 1 to 24",
          "line 2: floor 'x' is not a number from 1 to 24"}},
        {"a character outside the code page",
         "1," + id +
             ",Pe\xC3\xB1"
             "a,\n",
         {"line 2: comment has a character that Windows-1250 cannot hold: '\xC3\xB1' (U+00F1)"}},
        {"a character beyond the basic plane",
         "1," + id + ",\xF0\x9F\x94\x91,\n",
         {"line 2: comment has a character that Windows-1250 cannot hold: '\xF0\x9F\x94\x91' "
          "(U+1F511)"}},
        {"a line break in a comment, and the next row's line",
         "1," + id +
             ",\"two\nlines\",\n"
             "2,x,,\n",
         {"line 2: comment holds a line break or a zero byte, which a key list file cannot keep",
          "line 4: ID 'x' is not 14 hex digits"}},
        {"a comment longer than a key list file keeps",
         "1," + id + "," + std::string(2048, 'c') + ",\n",
         {"line 2: comment is 2048 bytes long in Windows-1250; a key list file keeps at most "
          "2047"}},
        {"key numbers",
         "0,,,\nx,,,\n2001,,,\n7,,,\n\n7,,,\n",
         {"line 2: key number '0' is not a whole number from 1 to 2000",
          "line 3: key number 'x' is not a whole number from 1 to 2000",
          "line 4: key number '2001' is not a whole number from 1 to 2000",
          "line 7: key number 7 is used again (first on line 5)"}},
        {"too few fields",
         "1," + id + ",a\n",
         {"line 2: has 3 fields, not 4 (number,ID,comment,floors)"}},
        {"an unclosed quotation",
         "1," + id + ",ok,\n2," + id + ",\"open\n3,,,\n",
         {"line 3: a quoted field is not closed"}},
        {"text after a closing quotation",
         "1," + id + ",\"a\"b,\n",
         {"line 2: text follows the closing quotation mark of a field"}},
    };
    // Each case starts from a table with one key, and after the errors that key must be unchanged:
    // a refused file changes nothing.
    for (const BadCsv& c : cases) {
        auto t = table({key(id, "kept", {2})});
        EXPECT_EQ(errorTexts(CsvToKeys("number,ID,comment,floors\n" + c.rows, *t)), c.errors)
            << c.what;
        EXPECT_EQ(t->PocetKlicu, 1) << c.what;
        EXPECT_EQ(t->key(1).Komentar, "kept") << c.what;
    }
}

TEST(KeyListCsv, RefusesAFileWithoutHeaderOrWithTooManyKeys) {
    auto t = std::make_unique<KeyTable>();
    EXPECT_EQ(errorTexts(CsvToKeys("", *t)),
              std::vector<std::string>{"line 1: the file is empty; it must start with the header "
                                       "number,ID,comment,floors"});
    EXPECT_EQ(errorTexts(CsvToKeys("1,0A1B2C3D4E5F60,a,1\r\n", *t)),
              std::vector<std::string>{
                  "line 1: the first row must be the header number,ID,comment,floors"});

    std::string csv = "number,ID,comment,floors\n";
    for (int k = 1; k <= MaxKeys + 1; ++k)
        csv += std::to_string(k) + ",,,\n";
    EXPECT_EQ(errorTexts(CsvToKeys(csv, *t)),
              std::vector<std::string>{"line 2002: more than 2000 keys"});
    EXPECT_EQ(t->PocetKlicu, 0);
}

TEST(KeyListCsv, ExportRefusesAByteTheCodePageDoesNotDefine) {
    const auto t = table({key("01", "ok", {}), key("02", "a\x81z", {})});
    try {
        KeysToCsv(*t);
        FAIL() << "exported";
    } catch (const KeyExportError& e) {
        // 0x81 has no character in Windows-1250, so the export throws with the key number and the
        // byte.
        EXPECT_STREQ(e.what(), "key 2: comment has byte 0x81, which Windows-1250 does not define");
    }
    // The JSON export refuses the same table.
    EXPECT_THROW(KeysToJson(*t), KeyExportError);
}

TEST(KeyListJson, EscapesQuotesBackslashesAndControlCharacters) {
    const auto t = table({
        key("0A1B2C3D4E5F60", "say \"hi\" \\ " + CzechCp1250, {1, 5, 24}),
        key("", "tab\there\nnew\x01\x1F\x7F", {}),
    });
    EXPECT_EQ(KeysToJson(*t),
              "[\n"
              "  {\"number\": 1, \"id\": \"0A1B2C3D4E5F60\", \"comment\": \"say \\\"hi\\\" \\\\ " +
                  CzechUtf8 +
                  "\", \"floors\": [1, 5, 24]},\n"
                  "  {\"number\": 2, \"id\": \"\", \"comment\": "
                  "\"tab\\there\\nnew\\u0001\\u001F\x7F\", \"floors\": []}\n"
                  "]\n");
    // An empty table gives an empty array.
    EXPECT_EQ(KeysToJson(*table({})), "[]\n");
}

}  // namespace
}  // namespace zak

// The key table's Windows-1250 texts to and from UTF-8, and what each handling makes of a
// byte or character the other side has no place for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

#include "Cp1250.h"

namespace zak {
namespace {

// The three ways a conversion can treat a byte or character with no counterpart on the other side.
const Undefined AllHandlings[] = {Undefined::Refuse, Undefined::KeepEveryByte, Undefined::Escape};
// The five byte values Windows-1250 gives no character. EveryDefinedByteComesBack checks that
// these, and only these, fail under Refuse.
const int UndefinedBytes[] = {0x81, 0x83, 0x88, 0x90, 0x98};

// The same Czech text in Windows-1250 and in UTF-8, each written out byte by byte.
const std::string CzechCp1250 = "\xEC\x9A\xE8\xF8\x9E\xFD\xE1\xED\xE9\xF9\xFA \xCC\x8A\xC8\xD8\x8E";
const std::string CzechUtf8 =
    "\xC4\x9B\xC5\xA1\xC4\x8D\xC5\x99\xC5\xBE\xC3\xBD\xC3\xA1\xC3\xAD\xC3\xA9\xC5\xAF\xC3\xBA "
    "\xC4\x9A\xC5\xA0\xC4\x8C\xC5\x98\xC5\xBD";

// Two upper-case hex digits, as the error texts and escapes spell a byte, so 0x81 gives "81".
std::string hex2(int b) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%.2X", b);
    return buf;
}

// Texts made only of defined characters must convert the same way in both directions under every
// handling. Byte 0x80 becomes three UTF-8 bytes, and control byte 0x1A passes unchanged.
TEST(Cp1250, DefinedTextsConvertAlikeUnderEveryHandling) {
    for (const Undefined how : AllHandlings) {
        SCOPED_TRACE(static_cast<int>(how));
        for (const auto& [cp1250, utf8] :
             {std::pair<std::string, std::string>{"", ""},
              {CzechCp1250, CzechUtf8},
              {"Kancel\xE1\xF8 \x80 a\x1A", "Kancel\xC3\xA1\xC5\x99 \xE2\x82\xAC a\x1A"},
              {std::string("a\0b", 3), std::string("a\0b", 3)}}) {
            const TextConversion there = Cp1250ToUtf8(cp1250, how);
            EXPECT_TRUE(there.ok()) << there.error;
            EXPECT_EQ(there.text, utf8);
            const TextConversion back = Utf8ToCp1250(utf8, how);
            EXPECT_TRUE(back.ok()) << back.error;
            EXPECT_EQ(back.text, cp1250);
        }
    }
}

// All 256 byte values: under Refuse exactly the undefined five fail and every other byte comes
// back unchanged, while under KeepEveryByte all 256 come back.
TEST(Cp1250, EveryDefinedByteComesBack) {
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        const TextConversion utf8 = Cp1250ToUtf8(byte, Undefined::Refuse);
        const bool undefined = std::find(std::begin(UndefinedBytes), std::end(UndefinedBytes), b) !=
                               std::end(UndefinedBytes);
        EXPECT_EQ(utf8.ok(), !undefined) << b;
        if (utf8.ok()) {
            EXPECT_EQ(Utf8ToCp1250(utf8.text, Undefined::Refuse).text, byte) << b;
        }
        // Kept, every byte there is comes back, the undefined ones too.
        const std::string kept = Cp1250ToUtf8(byte, Undefined::KeepEveryByte).text;
        EXPECT_EQ(Utf8ToCp1250(kept, Undefined::KeepEveryByte).text, byte) << b;
    }
}

TEST(Cp1250, AnUndefinedByteIsRefusedKeptOrEscapedAsTheCallerAsks) {
    for (const int b : UndefinedBytes) {
        SCOPED_TRACE(b);
        // The undefined byte sits between a defined letter and 'z', so each result also shows its
        // neighbours still converted.
        const std::string bytes = "\xE1" + std::string(1, static_cast<char>(b)) + "z";
        const TextConversion refused = Cp1250ToUtf8(bytes, Undefined::Refuse);
        // Refuse gives an empty text and an error naming the byte, so 0x81 gives "has byte 0x81,
        // which Windows-1250 does not define".
        EXPECT_EQ(refused.error, "has byte 0x" + hex2(b) + ", which Windows-1250 does not define");
        EXPECT_EQ(refused.text, "");
        // The C1 control character of the byte's number, as two UTF-8 bytes.
        EXPECT_EQ(Cp1250ToUtf8(bytes, Undefined::KeepEveryByte).text,
                  "\xC3\xA1\xC2" + std::string(1, static_cast<char>(b)) + "z");
        // Escape writes a backslash, 'x' and the two hex digits in place of the byte.
        EXPECT_EQ(Cp1250ToUtf8(bytes, Undefined::Escape).text, "\xC3\xA1\\x" + hex2(b) + "z");
    }
}

// Going from UTF-8 to Windows-1250, Escape refuses just as Refuse does. KeepEveryByte writes one
// '?' per character with no byte and per invalid UTF-8 byte, except a C1 control for an undefined
// byte, which gives that byte back.
TEST(Cp1250, TextsWindows1250CannotHold) {
    struct Case {
        const char* what;
        std::string utf8;
        std::string refused;  // the error under Refuse and Escape
        std::string kept;     // the bytes under KeepEveryByte
    };
    // Positions in the UTF-8 errors count from 1: in "ab\xFF" "c" the 0xFF is at index 2 and is
    // reported as position 3.
    const Case cases[] = {
        {"a character outside the code page", "a\xC3\xB1z",
         "has a character that Windows-1250 cannot hold: '\xC3\xB1' (U+00F1)", "a?z"},
        {"one beyond the 16-bit plane, one '?' for it", "\xF0\x9F\x98\x80z",
         "has a character that Windows-1250 cannot hold: '\xF0\x9F\x98\x80' (U+1F600)", "?z"},
        {"a C1 control that stands for an undefined byte", "a\xC2\x81",
         "has a character that Windows-1250 cannot hold: '\xC2\x81' (U+0081)", "a\x81"},
        {"a C1 control that stands for no byte", "\xC2\x82",
         "has a character that Windows-1250 cannot hold: '\xC2\x82' (U+0082)", "?"},
        {"a byte that starts no UTF-8 character",
         "ab\xFF"
         "c",
         "is not valid UTF-8 (byte 0xFF at position 3)", "ab?c"},
        {"a character cut short at the end", "\xC5\x99\xC5",
         "is not valid UTF-8 (byte 0xC5 at position 3)", "\xF8?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const Undefined how : {Undefined::Refuse, Undefined::Escape}) {
            const TextConversion r = Utf8ToCp1250(c.utf8, how);
            EXPECT_EQ(r.error, c.refused);
            EXPECT_EQ(r.text, "");
        }
        const TextConversion kept = Utf8ToCp1250(c.utf8, Undefined::KeepEveryByte);
        EXPECT_TRUE(kept.ok());
        EXPECT_EQ(kept.text, c.kept);
    }
}

}  // namespace
}  // namespace zak

#pragma once

#include <string>
#include <string_view>

namespace zak {

// Conversion between the key table's Windows-1250 texts and UTF-8, through glibc's iconv.
// Windows-1250 does not define the bytes 0x81, 0x83, 0x88, 0x90 and 0x98, and has no byte
// for most characters; each caller says what becomes of them.
enum class Undefined {
    // The conversion fails, and its error names the first byte or character at fault.
    Refuse,
    // No byte is lost on the way to UTF-8 and back: an undefined byte becomes the C1 control
    // character of its number (0x81 is U+0081), which converts back to the byte. Any other
    // character without a byte, and each byte of invalid UTF-8, becomes '?'.
    KeepEveryByte,
    // For a reader: an undefined byte becomes the four characters \xNN (hex digits in upper
    // case). The other way this refuses, as a \ in a text is a \ and nothing more.
    Escape,
};

struct TextConversion {
    std::string text;   // the converted text; empty when the conversion failed
    std::string error;  // empty on success; otherwise English words that follow the name
                        // of what was converted, e.g. "comment " + error
    bool ok() const { return error.empty(); }
};

// Each byte becomes its character. Error: "has byte 0x81, which Windows-1250 does not define".
TextConversion Cp1250ToUtf8(std::string_view cp1250, Undefined undefined);

// Each character becomes its byte. Errors: "has a character that Windows-1250 cannot hold:
// 'ñ' (U+00F1)" and "is not valid UTF-8 (byte 0xFF at position 3)", positions in bytes
// counted from 1.
TextConversion Utf8ToCp1250(std::string_view utf8, Undefined undefined);

}  // namespace zak

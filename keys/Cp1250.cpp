#include "Cp1250.h"

#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

namespace zak {

namespace {

constexpr const char* CodePage = "WINDOWS-1250";

// One iconv conversion, closed on every way out.
class Converter {
  public:
    Converter(const char* to, const char* from) : cd_(::iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " +
                                     to);
    }
    ~Converter() { ::iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts the input into out until it meets a byte sequence it cannot convert or
    // out is full; out keeps what was written. Returns how many input bytes were used.
    std::size_t run(std::string_view in, std::string& out) {
        char* inPtr = const_cast<char*>(in.data());  // iconv does not write the input
        std::size_t inLeft = in.size();
        char* outPtr = out.data();
        std::size_t outLeft = out.size();
        ::iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
        out.resize(out.size() - outLeft);
        return in.size() - inLeft;
    }

  private:
    iconv_t cd_;
};

std::string hexByte(unsigned char b) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%.2X", b);
    return buf;
}

// The code point of the UTF-8 character at the start of the text and its length in
// bytes, or a length of 0 when the text does not start with a valid character.
struct Utf8Char {
    std::uint32_t codePoint = 0;
    std::size_t length = 0;
};

Utf8Char firstChar(std::string_view utf8) {
    // Room for one character: the conversion stops after it, or before a bad one.
    std::string out(4, '\0');
    const std::size_t length = Converter("UTF-32LE", "UTF-8").run(utf8, out);
    Utf8Char c;
    if (out.size() == 4) {
        for (int i = 3; i >= 0; --i)
            c.codePoint = (c.codePoint << 8) | static_cast<unsigned char>(out[i]);
        c.length = length;
    }
    return c;
}

bool isUndefinedByte(std::uint32_t b) {
    return b == 0x81 || b == 0x83 || b == 0x88 || b == 0x90 || b == 0x98;
}

}  // namespace

TextConversion Cp1250ToUtf8(std::string_view cp1250, Undefined undefined) {
    TextConversion r;
    Converter converter("UTF-8", CodePage);
    for (std::string_view rest = cp1250;;) {
        std::string out(rest.size() * 3, '\0');  // no character of the code page takes more
        const std::size_t done = converter.run(rest, out);
        r.text += out;
        if (done == rest.size())
            return r;
        const auto b = static_cast<unsigned char>(rest[done]);
        switch (undefined) {
            case Undefined::Refuse:
                return {"", "has byte " + hexByte(b) + ", which Windows-1250 does not define"};
            case Undefined::KeepEveryByte:
                r.text +=
                    {static_cast<char>(0xC0 | (b >> 6)), static_cast<char>(0x80 | (b & 0x3F))};
                break;
            case Undefined::Escape:
                r.text += "\\x" + hexByte(b).substr(2);
                break;
        }
        rest = rest.substr(done + 1);
    }
}

TextConversion Utf8ToCp1250(std::string_view utf8, Undefined undefined) {
    TextConversion r;
    Converter converter(CodePage, "UTF-8");
    for (std::string_view rest = utf8;;) {
        std::string out(rest.size(), '\0');  // one byte per character, and every character has one
        const std::size_t done = converter.run(rest, out);
        r.text += out;
        if (done == rest.size())
            return r;
        rest = rest.substr(done);
        const Utf8Char c = firstChar(rest);
        if (undefined == Undefined::KeepEveryByte) {
            r.text += isUndefinedByte(c.codePoint) ? static_cast<char>(c.codePoint) : '?';
            rest = rest.substr(std::max<std::size_t>(c.length, 1));
            continue;
        }
        if (c.length == 0) {
            const std::size_t position = utf8.size() - rest.size() + 1;
            return {"", "is not valid UTF-8 (byte " + hexByte(static_cast<unsigned char>(rest[0])) +
                            " at position " + std::to_string(position) + ")"};
        }
        char codePoint[16];
        std::snprintf(codePoint, sizeof codePoint, "U+%.4X", c.codePoint);
        return {"", "has a character that Windows-1250 cannot hold: '" +
                        std::string(rest.substr(0, c.length)) + "' (" + codePoint + ")"};
    }
}

}  // namespace zak

// Feeds arbitrary bytes to the INI reader and writer and to the strict key list reader.
// Besides not crashing, every input must come back unchanged when nothing is set, values
// set into it must read back from the written text as they were set (byte for byte when
// they hold no line end), with no key planted, and setting them again changes nothing.
// A list the strict reader takes must come back the same from a new file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <memory>

#include "IniFile.h"
#include "KeyListFile.h"
#include "SoundKeyList.h"

namespace {

void check(bool ok) {
    if (!ok)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    zak::IniFile ini(text);
    check(ini.bytes() == text);

    (void)ini.readInteger("Obecne", "PocetKlicu", 0);
    (void)ini.value("Klic0001", "ID");

    // The input's first bytes, whatever they hold, become a value.
    const std::string value = text.substr(0, 64);
    ini.setValue("Klic0001", "Komentar", value);
    ini.setValue("Obecne", "PocetKlicu", "1");
    ini.setValue("Nova", "Klic", value);

    const zak::IniFile reread(ini.bytes());
    check(reread.value("Klic0001", "Komentar") == ini.value("Klic0001", "Komentar"));
    if (value.find_first_of(std::string("\r\n\0", 3)) == std::string::npos)
        check(reread.value("Klic0001", "Komentar") == value);
    zak::IniFile again(ini.bytes());
    again.setValue("Klic0001", "Komentar", value);
    again.setValue("Obecne", "PocetKlicu", "1");
    again.setValue("Nova", "Klic", value);
    check(again.bytes() == ini.bytes());
    check(reread.value("Nova", "Klic") == ini.value("Nova", "Klic"));
    check(reread.readInteger("Obecne", "PocetKlicu", 0) == 1);
    // A value is one line: the written text holds no key that memory does not.
    for (const char* section : {"Obecne", "Klic0001", "Nova", "Klic0002"}) {
        for (const char* key : {"ID", "Patro01", "Klic", "PocetKlicu", "Komentar"}) {
            check(reread.value(section, key) == ini.value(section, key));
        }
    }

    auto keys = std::make_unique<zak::KeyTable>();
    if (zak::ReadSoundKeyList(text, *keys).faults.empty()) {
        auto back = std::make_unique<zak::KeyTable>();
        check(zak::ReadSoundKeyList(zak::NewKeyListFile(*keys), *back).faults.empty());
        check(back->PocetKlicu == keys->PocetKlicu);
        for (int k = 1; k <= keys->PocetKlicu; ++k)
            check(back->key(k) == keys->key(k));
    }
    return 0;
}

#include "KeyListFile.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <vector>

#include "Cp1250.h"
#include "DiskFile.h"

namespace zak {

namespace {

constexpr const char* Obecne = "Obecne";
constexpr const char* KlicPocet = "PocetKlicu";
constexpr const char* KlicID = "ID";
constexpr const char* KlicKomentar = "Komentar";
constexpr const char* VychoziID = "00000000000000";

std::string nazevPatra(int patro) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "Patro%.2d", patro);
    return buf;
}

std::string chybaZapisu(const std::string& soubor) {
    return "Unable to write to " + soubor;
}

}  // namespace

std::string SekceKlice(int k) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "Klic%.4d", k);
    return buf;
}

std::optional<std::string> ZapisSeznam(const KeyTable& t, IniFile& ini) {
    const int n = std::min<int>(t.PocetKlicu, MaxKeys);
    struct Texty {
        std::string id, komentar;
    };
    std::vector<Texty> texty(static_cast<std::size_t>(n));
    for (int k = 1; k <= n; ++k) {
        Texty& x = texty[static_cast<std::size_t>(k - 1)];
        x = {t.key(k).ID, t.key(k).Komentar};
        if (!ini.hasByteOrderMark())
            continue;
        // Checked whole before anything is written, so that a refusal changes nothing.
        TextConversion id = Cp1250ToUtf8(x.id, Undefined::Refuse);
        if (!id.ok())
            return "key " + std::to_string(k) + ": ID " + id.error;
        TextConversion komentar = Cp1250ToUtf8(x.komentar, Undefined::Refuse);
        if (!komentar.ok())
            return "key " + std::to_string(k) + ": comment " + komentar.error;
        x = {std::move(id.text), std::move(komentar.text)};
    }
    ini.setValue(Obecne, KlicPocet, std::to_string(n));
    for (int k = 1; k <= n; ++k) {
        const TKlic& klic = t.key(k);
        const std::string sekce = SekceKlice(k);
        ini.setValue(sekce, KlicID, texty[static_cast<std::size_t>(k - 1)].id);
        ini.setValue(sekce, KlicKomentar, texty[static_cast<std::size_t>(k - 1)].komentar);
        for (int p = 1; p <= FloorCount; ++p) {
            ini.setValue(sekce, nazevPatra(p), klic.Patra[p - 1] ? "1" : "0");
        }
    }
    return std::nullopt;
}

std::string NewKeyListFile(const KeyTable& t) {
    IniFile ini;
    ZapisSeznam(t, ini);  // a text without a byte order mark takes every key
    return ini.bytes();
}

std::optional<KeyListError> TextOfKeyListFile(std::string& bytes) {
    constexpr std::string_view Bom = "\xEF\xBB\xBF";
    if (std::string_view(bytes).substr(0, Bom.size()) != Bom)
        return std::nullopt;
    const std::string_view text = std::string_view(bytes).substr(Bom.size());
    TextConversion whole = Utf8ToCp1250(text, Undefined::Refuse);
    if (whole.ok()) {
        bytes = std::move(whole.text);
        return std::nullopt;
    }
    // Line breaks are the same bytes in both, so the fault is found line by line.
    int line = 1;
    for (std::size_t pos = 0; pos <= text.size(); ++line) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = text.size();
        const TextConversion c = Utf8ToCp1250(text.substr(pos, end - pos), Undefined::Refuse);
        if (!c.ok())
            return KeyListError{line, "the UTF-8 text " + c.error};
        pos = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return KeyListError{line, "the UTF-8 text " + whole.error};
}

int NactiSeznam(const IniFile& ini, KeyTable& t) {
    t.clearAll();
    const int n = std::clamp(ini.readInteger(Obecne, KlicPocet, 0), 0, MaxKeys);
    t.PocetKlicu = static_cast<std::uint16_t>(n);
    for (int k = 1; k <= n; ++k) {
        TKlic& klic = t.key(k);
        const std::string sekce = SekceKlice(k);
        // The ID text stays as written; only the bytes follow the pair rule.
        klic.ID = ini.readString(sekce, KlicID, VychoziID);
        klic.Kod = ID2Kod(klic.ID).Kod;
        for (int p = 1; p <= FloorCount; ++p) {
            klic.Patra[p - 1] = ini.readInteger(sekce, nazevPatra(p), 0) != 0 ? 1 : 0;
        }
        klic.Komentar = ini.readString(sekce, KlicKomentar, "");
    }
    return n;
}

std::optional<std::string> UlozSeznamKlicu(const std::string& soubor, const KeyTable& t) {
    try {
        FileContents stary = readWholeFile(soubor, MaxVelikostSouboru);
        // A file that is there but cannot be read cannot be updated without losing it.
        if (stary.status == FileContents::Status::Unreadable)
            return chybaZapisu(soubor);
        IniFile ini(std::move(stary.bytes));
        if (const auto chyba = ZapisSeznam(t, ini))
            return chybaZapisu(soubor) + " (" + *chyba + ")";
        if (replaceFile(soubor, ini.bytes()) != 0)
            return chybaZapisu(soubor);
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        return chybaZapisu(soubor);
    }
}

int NactiSeznamKlicu(const std::string& soubor, KeyTable& t, std::string* chyba) {
    try {
        FileContents obsah = readWholeFile(soubor, MaxVelikostSouboru);
        if (obsah.status != FileContents::Status::Read)
            obsah.bytes.clear();
        if (const auto vada = TextOfKeyListFile(obsah.bytes)) {
            if (chyba)
                *chyba = soubor + ":" + std::to_string(vada->line) + ": " + vada->message;
            obsah.bytes.clear();
        }
        return NactiSeznam(IniFile(std::move(obsah.bytes)), t);
    } catch (const std::bad_alloc&) {
        t.clearAll();
        return 0;
    }
}

}  // namespace zak

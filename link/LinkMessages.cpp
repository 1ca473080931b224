/*
 * Gives the Czech status texts the link shows after a last-key query.
 */
#include "LinkMessages.h"

namespace zak {

std::string KeyFoundMessage() {
    return "Klíč nalezen v databázi.";
}

std::string NoNewKeyMessage() {
    return "Nebyl nově přiložen žádný klíč.";
}

std::string TableFullMessage(const KeyTable& t) {
    std::string text = "Seznam klíčů je plný, další klíč nelze přidat.";
    // Under 2000 keys, PridejKlic refuses only when stored comments lower the capacity, so the
    // text names their length and that capacity.
    if (t.PocetKlicu < MaxKeys) {
        text += " S uloženými komentáři délky " + std::to_string(t.DelkaKomentare) +
                " se do paměti ZAK vejde nejvýše " + std::to_string(TableCapacity(t)) + " klíčů.";
    }
    return text;
}

}  // namespace zak

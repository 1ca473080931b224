/*
 * Turns down any edit whose text has a character without a Windows-1250 byte, and reports the
 * first such character.
 */
#include "Cp1250Validator.h"

#include "QtCp1250.h"

namespace zak {

QValidator::State Cp1250Validator::validate(QString& text, int&) const {
    if (fitsCp1250(text))
        return Acceptable;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is tested as one character, so the report gets the whole character.
        const qsizetype length = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QString character = text.mid(i, length);
        if (!fitsCp1250(character)) {
            Refused(character);
            break;
        }
        i += length - 1;
    }
    return Invalid;
}

}  // namespace zak

#include "Kodovani.h"

#include <algorithm>

#include "Cp1250.h"

namespace zak {

QString zCp1250(const std::string& bajty) {
    return QString::fromStdString(Cp1250ToUtf8(bajty, Undefined::KeepEveryByte).text);
}

std::string doCp1250(const QString& text) {
    return Utf8ToCp1250(text.toStdString(), Undefined::KeepEveryByte).text;
}

bool fitsCp1250(const QString& text) {
    // Each character gives one byte, '?' for one without a byte: only the text's own '?'
    // may be there.
    const std::string bajty = doCp1250(text);
    return std::count(bajty.begin(), bajty.end(), '?') == text.count(QLatin1Char('?'));
}

}  // namespace zak

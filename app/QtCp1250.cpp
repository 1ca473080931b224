#include "QtCp1250.h"

#include <algorithm>

#include "Cp1250.h"

namespace zak {

QString fromCp1250(const std::string& bytes) {
    return QString::fromStdString(Cp1250ToUtf8(bytes, Undefined::KeepEveryByte).text);
}

std::string toCp1250(const QString& text) {
    return Utf8ToCp1250(text.toStdString(), Undefined::KeepEveryByte).text;
}

bool fitsCp1250(const QString& text) {
    // Each character gives one byte, '?' for one without a byte: only the text's own '?'
    // may be there.
    const std::string bytes = toCp1250(text);
    return std::count(bytes.begin(), bytes.end(), '?') == text.count(QLatin1Char('?'));
}

}  // namespace zak

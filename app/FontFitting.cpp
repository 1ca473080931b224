/*
 * Shrinks a font one pixel at a time until a sample text fits a width.
 */
#include "FontFitting.h"

#include <QFontInfo>
#include <QFontMetrics>

namespace zak {

QFont fontFittingWidth(const QFont& base, const QStringList& families, const QString& sample,
                       int width) {
    QFont f = base;
    if (!families.isEmpty())
        f.setFamilies(families + base.families());
    // QFontInfo gives the pixel size the base really resolves to, so a base set in points works
    // too.
    int size = QFontInfo(base).pixelSize();
    f.setPixelSize(size);
    // The loop stops at 6 px even if the sample is still too wide.
    while (size > 6 && QFontMetrics(f).horizontalAdvance(sample) > width)
        f.setPixelSize(--size);
    return f;
}

QStringList narrowFontFamilies() {
    return {QStringLiteral("Liberation Sans Narrow"), QStringLiteral("Nimbus Sans Narrow"),
            QStringLiteral("Arial Narrow"), QStringLiteral("DejaVu Sans Condensed")};
}

}  // namespace zak

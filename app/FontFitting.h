#pragma once

#include <QFont>
#include <QStringList>

namespace zak {

// The largest font, no larger than `base`, of the first of `families` that is
// installed, in which `sample` is at most `width` pixels wide.
QFont fontFittingWidth(const QFont& base, const QStringList& families, const QString& sample,
                       int width);

// Narrow faces for numbers in small fields and cells.
QStringList narrowFontFamilies();

}  // namespace zak

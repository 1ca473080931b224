/*
 * Loads Qt's qtbase translation for the system locale from Qt's translations directory and
 * installs it on the application, which owns the translator as its parent.
 */
#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace zak {

bool installQtTranslations(QCoreApplication& app) {
    auto* preklad = new QTranslator(&app);
    if (!preklad->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // A translator that found no file is freed here instead of lingering under the
        // application.
        delete preklad;
        return false;
    }
    return QCoreApplication::installTranslator(preklad);
}

}  // namespace zak

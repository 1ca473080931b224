/*
 * Starts the Qt application: translations, desktop name and window icon are set before the main
 * window is built and shown and the event loop runs.
 */
#include <QApplication>
#include <QIcon>

#include "QtTranslations.h"
#include "TForm1.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    zak::installQtTranslations(app);
    app.setDesktopFileName(QStringLiteral("cz.zak.ZakManager"));
    app.setWindowIcon(QIcon(QStringLiteral(":/icons/cz.zak.ZakManager.svg")));
    zak::TForm1 okno;
    okno.show();
    return app.exec();
}

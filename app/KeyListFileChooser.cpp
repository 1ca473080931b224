#include "KeyListFileChooser.h"

#include <QApplication>
#include <QPointer>

#include "KeyListFileDialog.h"
#include "OperatorDialogs.h"

namespace zak {

QString chooseKeyListFile(QWidget* window, OperatorDialogs& dialogs, KeyListFileUse use) {
    // Each use gets a dialog of its own, gone with its completion list when it closes;
    // then the window takes the keyboard back where the operator left it.
    QPointer<QWidget> focus = QApplication::focusWidget();
    QString file;
    {
        KeyListFileDialog d(window);
        if (use == KeyListFileUse::Save) {
            d.setObjectName(QStringLiteral("SaveDialog"));
            d.setDirectory(QStringLiteral("."));
            d.setAcceptMode(QFileDialog::AcceptSave);
            d.setFileMode(QFileDialog::AnyFile);
            d.setDefaultSuffix(QStringLiteral("ZAK"));
            d.setSizeGripEnabled(true);
        } else {
            d.setObjectName(QStringLiteral("OpenDialog"));
            d.setAcceptMode(QFileDialog::AcceptOpen);
            // Loading empties the table first, so a mistyped name must not get that far.
            d.setFileMode(QFileDialog::ExistingFile);
        }
        d.setNameFilter(QStringLiteral("ZAK data (*.ZAK)"));
        file = dialogs.chooseFile(d);
    }
    window->activateWindow();
    if (focus && focus->window() == window)
        focus->setFocus(Qt::ActiveWindowFocusReason);
    return file;
}

}  // namespace zak

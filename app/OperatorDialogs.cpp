/*
 * Runs the operator's modal dialogs over Parent: questions, messages, file and printer choice.
 * Each call blocks until the dialog closes and returns only whether it was accepted or what was
 * chosen.
 */
#include "OperatorDialogs.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

namespace zak {

bool QtOperatorDialogs::confirm(const QString& question) {
    // Starting with no buttons lets the box carry its own Yes and No labels.
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), question,
                    QMessageBox::NoButton, Parent);
    QPushButton* ano = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
    box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
    // Yes as the default means Enter confirms.
    box.setDefaultButton(ano);
    box.exec();
    // Only a click on Yes counts; any other way of closing returns false.
    return box.clickedButton() == ano;
}

void QtOperatorDialogs::inform(const QString& message) {
    QMessageBox::information(Parent, QCoreApplication::applicationName(), message);
}

void QtOperatorDialogs::reportError(const QString& message) {
    QMessageBox::critical(Parent, QCoreApplication::applicationName(), message);
}

QString QtOperatorDialogs::chooseFile(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // value(0) gives an empty string when nothing was selected.
    return dialog.selectedFiles().value(0);
}

bool QtOperatorDialogs::choosePrinter(QPrinter& printer) {
    QPrintDialog dialog(&printer, Parent);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace zak

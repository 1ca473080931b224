#pragma once

// Shared set-up of the window tests: the real window, offscreen, with its message
// boxes answered by a script instead of the operator.
#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPrinter>
#include <QTableView>
#include <QtTest>
#include <deque>
#include <memory>

#include "OperatorDialogs.h"
#include "TForm1.h"

namespace zak {

class ScriptedDialogs : public OperatorDialogs {
  public:
    std::deque<bool> Answers;  // answers to the next questions; a missing one is No
    QStringList Questions, Informed, Errors;
    std::function<void()> DuringQuestion;  // runs while the question is "open"

    bool confirm(const QString& question) override {
        Questions << question;
        if (DuringQuestion)
            DuringQuestion();
        if (Answers.empty())
            return false;
        const bool a = Answers.front();
        Answers.pop_front();
        return a;
    }
    void inform(const QString& message) override { Informed << message; }
    void reportError(const QString& message) override { Errors << message; }

    std::deque<QString> Files;  // files "chosen" in the next file dialogs; none = cancel
    // How the file dialogs that were shown were set up.
    struct FileDialog {
        QFileDialog::AcceptMode acceptMode;
        QFileDialog::FileMode fileMode;
        QStringList nameFilters;
        QString defaultSuffix;
        bool confirmsOverwrite;
    };
    QList<FileDialog> FileDialogs;
    QString chooseFile(QFileDialog& dialog) override {
        FileDialogs << FileDialog{dialog.acceptMode(), dialog.fileMode(), dialog.nameFilters(),
                                  dialog.defaultSuffix(),
                                  !dialog.testOption(QFileDialog::DontConfirmOverwrite)};
        if (Files.empty())
            return {};
        const QString s = Files.front();
        Files.pop_front();
        return s;
    }

    QString Pdf;  // where the print dialog "prints" to; empty = cancel
    bool choosePrinter(QPrinter& printer) override {
        if (Pdf.isEmpty())
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(Pdf);
        return true;
    }
};

// Shows a window and waits until it is active, so that focus behaves as for the operator.
inline bool showActive(QWidget& window) {
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    // Without a window manager (plain Xvfb) nobody else gives the window the focus.
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

struct WindowFixture {
    TForm1 Form;
    ScriptedDialogs* Dialogs;

    WindowFixture() {
        auto d = std::make_unique<ScriptedDialogs>();
        Dialogs = d.get();
        Form.setDialogs(std::move(d));
    }

    // Shows the window and waits until it is active, so that focus behaves as for the operator.
    bool show() { return showActive(Form); }

    void clickRow(int n) {
        QTableView* t = Form.TabulkaKlicu;
        t->scrollTo(t->model()->index(n - 1, 1));
        const QRect r = t->visualRect(t->model()->index(n - 1, 1));
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, r.center());
    }
};

// Types text one key event at a time, also letters outside ASCII.
inline void typeText(QWidget* w, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }
}

inline void selectAllIn(QLineEdit* e) {
    e->setFocus(Qt::OtherFocusReason);
    e->selectAll();
}

}  // namespace zak

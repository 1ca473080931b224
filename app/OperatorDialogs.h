#pragma once

#include <QString>

class QFileDialog;
class QPrinter;
class QWidget;

namespace zak {

// The message boxes the window shows to the operator. The window asks through this
// interface so that tests can answer without a modal box.
class OperatorDialogs {
  public:
    virtual ~OperatorDialogs() = default;
    // A Yes/No question; true only for Yes.
    virtual bool confirm(const QString& question) = 0;
    // An information box with OK.
    virtual void inform(const QString& message) = 0;
    // An error that escaped a command.
    virtual void reportError(const QString& message) = 0;
    // Runs a file dialog of the window; the chosen file, or empty when cancelled.
    virtual QString chooseFile(QFileDialog& dialog) = 0;
    // Runs the print dialog for the printer; false when cancelled.
    virtual bool choosePrinter(QPrinter& printer) = 0;
};

// The real boxes, owned by the window they belong to.
class QtOperatorDialogs : public OperatorDialogs {
  public:
    explicit QtOperatorDialogs(QWidget* parent) : Parent(parent) {}
    bool confirm(const QString& question) override;
    void inform(const QString& message) override;
    void reportError(const QString& message) override;
    QString chooseFile(QFileDialog& dialog) override;
    bool choosePrinter(QPrinter& printer) override;

  private:
    QWidget* Parent;
};

}  // namespace zak

#pragma once

#include <QFileDialog>

namespace zak {

// The open and save dialog of key list files. Open takes a typed NAME for NAME.ZAK when
// only that exists, as Save adds the extension; both widen their columns to what the
// entries of the folder need.
class KeyListFileDialog : public QFileDialog {
    Q_OBJECT
  public:
    explicit KeyListFileDialog(QWidget* parent);

  public slots:
    void accept() override;

  protected:
    void showEvent(QShowEvent* e) override;

  private:
    void fitColumns();
};

}  // namespace zak

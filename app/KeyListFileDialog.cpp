#include "KeyListFileDialog.h"

#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>
#include <QTreeView>
#include <algorithm>

namespace zak {

KeyListFileDialog::KeyListFileDialog(QWidget* parent) : QFileDialog(parent) {
    if (auto* model = findChild<QFileSystemModel*>())
        connect(model, &QFileSystemModel::directoryLoaded, this, [this] { fitColumns(); });
}

void KeyListFileDialog::accept() {
    if (acceptMode() == AcceptOpen) {
        const QStringList files = selectedFiles();
        if (files.size() == 1 && !QFileInfo::exists(files.front()) &&
            QFileInfo(files.front()).suffix().isEmpty() &&
            QFileInfo::exists(files.front() + QStringLiteral(".ZAK"))) {
            // selectFile() leaves the name field alone while it has the focus.
            const QString name = files.front() + QStringLiteral(".ZAK");
            if (auto* field = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                field->setText(name);
            else
                selectFile(name);
        }
    }
    QFileDialog::accept();
}

void KeyListFileDialog::showEvent(QShowEvent* e) {
    QFileDialog::showEvent(e);
    // The dialog takes its own size as it is shown; the columns are fitted after that.
    QMetaObject::invokeMethod(this, &KeyListFileDialog::fitColumns, Qt::QueuedConnection);
}

void KeyListFileDialog::fitColumns() {
    auto* tree = findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!tree)
        return;
    // The name column keeps its width; the dialog grows by what the others need more, as far
    // as the screen allows.
    QHeaderView* header = tree->header();
    for (int i = 1; i < header->count(); ++i) {
        const int needed = std::max(static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(i),
                                    header->sectionSizeHint(i));
        if (needed > header->sectionSize(i))
            header->resizeSection(i, needed);
    }
    const QRect area = screen() ? screen()->availableGeometry() : QRect();
    if (!isVisible() || area.isEmpty())
        return;
    const QSize frame = frameGeometry().size() - size();
    const int widest = area.width() - frame.width();
    const int wider = std::min(header->length() - tree->viewport()->width(), widest - width());
    const int view = tree->viewport()->width() + std::max(0, wider);
    // Where the screen is too narrow, the names give way to the other columns.
    if (header->length() > view)
        header->resizeSection(0, std::max(header->sectionSize(0) - (header->length() - view),
                                          header->sectionSizeHint(0)));
    resize(std::min(width() + std::max(0, wider), widest),
           std::min(height(), area.height() - frame.height()));
    const QSize whole = size() + frame;
    move(std::clamp(pos().x(), area.left(), area.right() + 1 - whole.width()),
         std::clamp(pos().y(), area.top(), area.bottom() + 1 - whole.height()));
}

}  // namespace zak

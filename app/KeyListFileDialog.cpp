#include "KeyListFileDialog.h"

#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeView>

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

void KeyListFileDialog::fitColumns() {
    auto* tree = findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!tree)
        return;
    // The name column keeps its width; the dialog grows by what the others need more.
    QHeaderView* header = tree->header();
    int gained = 0;
    for (int i = 1; i < header->count(); ++i) {
        const int needed = std::max(static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(i), header->sectionSizeHint(i));
        if (needed > header->sectionSize(i)) {
            gained += needed - header->sectionSize(i);
            header->resizeSection(i, needed);
        }
    }
    const int spare = tree->viewport()->width() - header->length();
    if (gained > spare)
        resize(width() + gained - std::max(0, spare), height());
}

}  // namespace zak

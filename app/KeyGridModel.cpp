/*
 * Presents the key table as a three-column grid and routes every edit of the table through one
 * object. Shown records which rows display their record, independently of how many keys the table
 * holds. Each edit calls a table function, updates the rows, then emits signals ending with
 * keysEdited.
 */
#include "KeyGridModel.h"

#include <QApplication>
#include <QPalette>

#include "KeyConversion.h"
#include "QtCp1250.h"

namespace zak {

KeyGridModel::KeyGridModel(KeyTable& tabulka, QObject* parent)
    : QAbstractTableModel(parent), Tabulka(tabulka), Shown(MaxKeys, false) {}

int KeyGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : MaxKeys;
}

int KeyGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 3;
}

QVariant KeyGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    // Row r shows key number r+1.
    const int n = index.row() + 1;
    // Checked before visibility, so the fixed column keeps its button colour on hidden rows too.
    if (role == Qt::BackgroundRole && index.column() == 0)
        return QApplication::palette().button();  // the fixed column
    if (role != Qt::DisplayRole || !isShown(n))
        return {};
    const TKlic& k = Tabulka.key(n);
    switch (index.column()) {
        case 0:
            return QString::number(n) + QLatin1Char('.');
        case 1:
            return fromCp1250(k.ID);
        case 2:
            return fromCp1250(k.Komentar);
        default:
            return {};
    }
}

QVariant KeyGridModel::headerData(int section, Qt::Orientation o, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (o == Qt::Vertical)
        return section + 1;
    static const char* const nadpisy[] = {"č.", "ID", "Komentář"};
    return (section >= 0 && section < 3) ? QString::fromUtf8(nadpisy[section]) : QVariant();
}

Qt::ItemFlags KeyGridModel::flags(const QModelIndex& index) const {
    // Rows are selected whole; keys are edited in the panel, never in place.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void KeyGridModel::showRows(int first, int last) {
    // Out-of-range ends are clamped: showRows(0, 2500) shows 1..MaxKeys, and an empty span such as
    // showRows(5, 3) does nothing.
    first = std::max(first, 1);
    last = std::min(last, MaxKeys);
    if (first > last)
        return;
    for (int n = first; n <= last; ++n)
        Shown[static_cast<std::size_t>(n - 1)] = true;
    // One dataChanged covers the whole span, so the view repaints it in a single pass.
    emit dataChanged(index(first - 1, 0), index(last - 1, 2), {Qt::DisplayRole});
}

void KeyGridModel::hideRow(int n) {
    if (n < 1 || n > MaxKeys)
        return;
    Shown[static_cast<std::size_t>(n - 1)] = false;
    emit dataChanged(index(n - 1, 0), index(n - 1, 2), {Qt::DisplayRole});
}

void KeyGridModel::hideAllRows() {
    std::fill(Shown.begin(), Shown.end(), false);
    emit dataChanged(index(0, 0), index(MaxKeys - 1, 2), {Qt::DisplayRole});
}

bool KeyGridModel::isShown(int n) const {
    return n >= 1 && n <= MaxKeys && Shown[static_cast<std::size_t>(n - 1)];
}

void KeyGridModel::setId(int n, const std::string& text) {
    ApplyId(Tabulka, n, text);
    // Editing a text shows its row even if it was hidden.
    showRows(n, n);
    emit keysEdited();
}

void KeyGridModel::setComment(int n, const std::string& text) {
    ApplyComment(Tabulka, n, text);
    showRows(n, n);
    emit keysEdited();
}

bool KeyGridModel::setFloor(int n, int floor, bool allowed) {
    if (!ApplyFloor(Tabulka, n, floor, allowed))
        return false;
    // The box shows the floor already; the image takes it at once, so that an upload
    // sends the floors the panel shows.
    emit keysEdited();
    return true;
}

bool KeyGridModel::invertFloors(int n) {
    if (!InvertKeyFloors(Tabulka, n))
        return false;
    emit currentKeyChanged(n);
    emit keysEdited();
    return true;
}

int KeyGridModel::addKey() {
    const int n = PridejKlic(Tabulka);
    if (n == 0)
        return 0;
    // The new key becomes the current key before any signal, so the receivers already see it as
    // current.
    Tabulka.AktKlic = static_cast<std::uint16_t>(n);
    emit keyAdded(n);
    showRows(n, n);
    emit currentKeyChanged(n);
    emit keysEdited();
    return n;
}

bool KeyGridModel::deleteKey(int n) {
    // This is the count before removal. With 5 keys, deleting key 2 redisplays rows 2..4 with the
    // keys that moved down and empties row 5.
    const int last = Tabulka.PocetKlicu;
    if (!RemoveKey(Tabulka, n))
        return false;
    showRows(n, last - 1);
    hideRow(last);
    emit currentKeyChanged(n);
    emit keysRemoved();
    emit keysEdited();
    return true;
}

SettingChange KeyGridModel::setCommentLength(const std::string& text) {
    const SettingChange z = ApplyCommentLength(Tabulka, text);
    if (!z.accepted)
        emit changeRefused(z);
    // Emitted even when the change is accepted, so the panel shows the value the table really
    // holds.
    emit currentKeyChanged(Tabulka.AktKlic);
    emit keysEdited();
    return z;
}

SettingChange KeyGridModel::setStoreComments(bool store) {
    const SettingChange z = ApplyStoreComments(Tabulka, store);
    if (!z.accepted)
        emit changeRefused(z);
    // Taken or not, the image is written afresh, as after every settings change.
    emit keysEdited();
    return z;
}

void KeyGridModel::setLoadLimit(const std::string& text) {
    // Only a download reads the limit: neither the grid nor the image changes.
    ApplyLoadLimit(Tabulka, text);
}

void KeyGridModel::clearAll() {
    // The table is emptied before the rows are hidden, so no repaint reads an old record.
    Tabulka.clearAll();
    hideAllRows();
}

void KeyGridModel::showLoadedKeys(int count) {
    // Rows above count are left as they were.
    showRows(1, count);
    emit keysEdited();
}

void KeyGridModel::readFromImage(const MemoryImage& image) {
    Mem2Keys(image, Tabulka);
    // Only rows 1..KeysInImage are shown; rows above keep whatever they showed before.
    showRows(1, KeysInImage(Tabulka));
}

}  // namespace zak

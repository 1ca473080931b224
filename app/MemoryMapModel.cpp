/*
 * Shows the memory image as a table of 16 bytes per row. A cell's address is row*16+column, and
 * bytes the image has not marked as shown stay blank. The image methods edit the image, then
 * publishChanges repaints only the rows the image reports as changed.
 */
#include "MemoryMapModel.h"

#include "KeyConversion.h"
#include "QtCp1250.h"

namespace zak {

namespace {
constexpr int kSloupcu = 16;
constexpr int kRadku = MemorySize / kSloupcu;
}  // namespace

MemoryMapModel::MemoryMapModel(MemoryImage& pamet, QObject* parent)
    : QAbstractTableModel(parent), Pamet(pamet) {}

int MemoryMapModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kRadku;
}

int MemoryMapModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kSloupcu;
}

QString MemoryMapModel::cellText(std::uint8_t b) {
    // For example, byte 0x4A gives "4A " followed by the byte decoded as a Windows-1250 character.
    QString text = QStringLiteral("%1 ").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    // A zero byte ends the text after the blank.
    if (b != 0)
        text += fromCp1250(std::string(1, static_cast<char>(b)));
    return text;
}

QVariant MemoryMapModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    // For example, row 3, column 5 is address 53 (0x35).
    const int adresa = index.row() * kSloupcu + index.column();
    if (!Pamet.shown(adresa))
        return {};
    return cellText(Pamet[adresa]);
}

QVariant MemoryMapModel::headerData(int section, Qt::Orientation o, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (o == Qt::Horizontal)
        return QStringLiteral("%1 ").arg(section, 2, 16, QLatin1Char('0')).toUpper();
    // Each row heading is that row's first address: row 2 shows "0020 ".
    return QStringLiteral("%1 ").arg(section * kSloupcu, 4, 16, QLatin1Char('0')).toUpper();
}

Qt::ItemFlags MemoryMapModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void MemoryMapModel::writeKeys(const KeyTable& keys) {
    Keys2Mem(keys, Pamet);
    publishChanges();
}

void MemoryMapModel::clearMap() {
    Pamet.clearMap();
    publishChanges();
}

void MemoryMapModel::zeroImage() {
    Pamet.zero();
    publishChanges();
}

void MemoryMapModel::publishChanges() {
    const auto zmeny = Pamet.takeChanges();
    if (zmeny.empty())
        return;
    // The repaint spans whole rows: changes from 0x15 to 0x42 repaint rows 1 to 4.
    emit dataChanged(index(zmeny.first / kSloupcu, 0), index(zmeny.last / kSloupcu, kSloupcu - 1),
                     {Qt::DisplayRole});
}

}  // namespace zak

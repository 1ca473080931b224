#pragma once

#include <QAbstractTableModel>

#include "KeyTable.h"
#include "MemoryImage.h"

namespace zak {

// The memory map `MapaPameti`: 2048 rows of 16 bytes over the memory image. A cell
// shows "%.2X %s" of its byte (hex, a blank, the byte as a character) once the byte
// has been written, and stays empty until then. Headings: "00 ".."0F " across,
// "0000 ".."7FF0 " down. An edit of the image through this model emits dataChanged
// for the rows it touched, so that the map repaints just them.
class MemoryMapModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit MemoryMapModel(MemoryImage& pamet, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Edits of the image; each repaints the cells it changed.
    void writeKeys(const KeyTable& keys);
    void clearMap();
    void zeroImage();
    // Repaints the cells the image reports as changed since the last call: for writes
    // made to the image directly, as a transfer makes them.
    void publishChanges();

    static QString cellText(std::uint8_t b);

  private:
    MemoryImage& Pamet;
};

}  // namespace zak

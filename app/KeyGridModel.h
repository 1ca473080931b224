#pragma once

#include <QAbstractTableModel>
#include <string>
#include <vector>

#include "KeyEditor.h"
#include "KeyTable.h"

namespace zak {

class MemoryImage;

// The key grid `TabulkaKlicu`: one row per record of the key table (2000 rows),
// columns "č.", "ID", "Komentář". A row shows its record only from the moment a
// command puts the key into the grid until a command empties the row again, as the
// grid of the unit's list has always behaved (a download of fewer keys leaves the
// rows above the new count showing the old keys).
//
// The window edits the key table through this model; each edit reports what it changed
// with the signals below, in this order: the grid's rows, the key panel, the map, and
// last the table itself, so that the memory image is rewritten after everything else.
class KeyGridModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit KeyGridModel(KeyTable& tabulka, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Shows keys first..last (numbers from 1) with their current record texts.
    void showRows(int first, int last);
    void hideRow(int n);
    void hideAllRows();
    bool isShown(int n) const;

    // Edits of the key table. Key n must be a key for the texts.
    void setId(int n, const std::string& text);
    void setComment(int n, const std::string& text);
    // False when nothing changed.
    bool setFloor(int n, int floor, bool allowed);
    bool invertFloors(int n);
    // The new key's number, 0 when the table is full.
    int addKey();
    bool deleteKey(int n);
    SettingChange setCommentLength(const std::string& text);
    SettingChange setStoreComments(bool store);
    void setLoadLimit(const std::string& text);
    // Empties the table and every row.
    void clearAll();
    // Shows keys 1..count, just read into the table from a file.
    void showLoadedKeys(int count);
    // Takes the keys from the memory image and shows those it holds.
    void readFromImage(const MemoryImage& image);

  signals:
    // Key n was added and is now the current key.
    void keyAdded(int n);
    // The current key n or the settings changed in a way the panel did not type itself.
    void currentKeyChanged(int n);
    // A settings change was refused; the setting kept its value.
    void changeRefused(const SettingChange& change);
    // Keys moved down: the image gets shorter, so what the map showed of it is void.
    void keysRemoved();
    // The key table changed.
    void keysEdited();

  private:
    KeyTable& Tabulka;
    std::vector<bool> Shown;  // index n-1
};

}  // namespace zak

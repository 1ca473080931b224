// The key panel, the memory map and the conversions between table and image.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

#include "KeyGridModel.h"
#include "MemoryMapModel.h"
#include "QtCp1250.h"
#include "TForm1.h"

namespace zak {

void TForm1::ObnovPatra(int n) {
    if (n == 0)
        n = TabulkaKlicu->currentIndex().isValid() ? TabulkaKlicu->currentIndex().row() + 1 : 0;
    showLoadLimit();
    LimitKlicu->setText(QStringLiteral("komentare je %1)").arg(Capacity(Klice.DelkaKomentare)));
    LimitKlicu->adjustSize();
    EditPocetKlicu->setText(QString::number(Klice.PocetKlicu));
    EditDelkaKomentare->setText(QString::number(Klice.DelkaKomentare));
    CheckUkladatKomentare->setChecked(Klice.UkladatKomentare);
    // The current key is set before the boxes: they write into record AktKlic.
    Klice.AktKlic = static_cast<std::uint16_t>(n);
    EditAktKlic->setText(QStringLiteral("#%1").arg(n));
    const TKlic& k = Klice.key(n);
    // setText leaves the cursor at the end; a long text is read from its start.
    EditAktID->setText(fromCp1250(k.ID));
    EditAktID->setCursorPosition(0);
    EditAktKomentar->setText(fromCp1250(k.Komentar));
    EditAktKomentar->setCursorPosition(0);
    for (int p = 0; p < FloorCount; ++p)
        Patro[static_cast<std::size_t>(p)]->setChecked(k.Patra[static_cast<std::size_t>(p)] == 1);
}

void TForm1::showLoadLimit() {
    LabelPocet->setText(
        Klice.LimitNacitani == DefaultLoadLimit
            ? QString::fromUtf8("Počet klíčů:")
            : QString::fromUtf8("Počet klíčů (limit %1):").arg(Klice.LimitNacitani));
    LabelPocet->adjustSize();
}

void TForm1::showKeyCount() {
    EditPocetKlicu->setText(QString::asprintf("%3d ", Klice.PocetKlicu));
}

void TForm1::selectKey(int n) {
    TabulkaKlicu->setCurrentIndex(KeyModel->index(n - 1, 0));
    ObnovPatra(n);
}

void TForm1::InicializujMapu() {
    // The headings of the map and of the key grid are fixed texts of their models.
    MapModel->clearMap();
    showKeyCount();
}

void TForm1::Keys2Mem() {
    // A download's blocks are not overwritten; it ends with Mem2Keys, or its stall lets the
    // next edit write the image.
    if (Link.DownloadHoldsImage())
        return;
    MapModel->writeKeys(Klice);
}

void TForm1::Mem2Keys() {
    showKeyCount();
    KeyModel->readFromImage(Pamet);
    selectKey(1);
}

void TForm1::ResetAll() {
    KeyModel->clearAll();
    Link.ClearStopRequest();
    MapModel->zeroImage();
    selectKey(1);
    TabulkaKlicu->scrollToTop();
    InicializujMapu();
}

}  // namespace zak

// Handlers of the key page and of the New, add and delete commands.
#include <QCheckBox>
#include <QLineEdit>
#include <QTableView>

#include "KeyEditor.h"
#include "KeyGridModel.h"
#include "LinkMessages.h"
#include "OperatorDialogs.h"
#include "QtCp1250.h"
#include "TForm1.h"

namespace zak {

void TForm1::reportRefusal(const SettingChange& z) {
    Dialogs->inform(QString::fromUtf8("S uloženými komentáři této délky se do paměti ZAK vejde "
                                      "nejvýše %1 klíčů, seznam jich má %2.")
                        .arg(z.capacity)
                        .arg(Klice.PocetKlicu));
}

void TForm1::TabulkaKlicuSelectCell(int radek) {
    ObnovPatra(radek);
}

void TForm1::TabulkaKlicuExit() {
    Keys2Mem();
}

void TForm1::EditAktIDExit() {
    const int n = Klice.AktKlic;
    if (!Klice.isKey(n))
        return;
    // Untouched text is taken from the record itself, so its bytes stay exact.
    const std::string text =
        EditAktID->isModified() ? toCp1250(EditAktID->text()) : Klice.key(n).ID;
    KeyModel->setId(n, text);
    // The field shows the ID as the key keeps it.
    EditAktID->setText(fromCp1250(Klice.key(n).ID));
    EditAktID->setCursorPosition(0);
}

void TForm1::EditAktKomentarExit() {
    const int n = Klice.AktKlic;
    if (!Klice.isKey(n))
        return;
    // Untouched text is taken from the record itself, so its bytes stay exact.
    const std::string text =
        EditAktKomentar->isModified() ? toCp1250(EditAktKomentar->text()) : Klice.key(n).Komentar;
    EditAktKomentar->setModified(false);
    KeyModel->setComment(n, text);
}

void TForm1::EditDelkaKomentareExit() {
    KeyModel->setCommentLength(toCp1250(EditDelkaKomentare->text()));
}

void TForm1::EditPocetKlicuExit() {
    // Only a limit the operator typed counts; the key count shown in the field is not one.
    if (EditPocetKlicu->isModified())
        KeyModel->setLoadLimit(toCp1250(EditPocetKlicu->text()));
    showLoadLimit();
    EditPocetKlicu->setText(QString::number(Klice.PocetKlicu));
}

void TForm1::changeFloor(int floor) {
    KeyModel->setFloor(Klice.AktKlic, floor,
                       Patro[static_cast<std::size_t>(floor - 1)]->isChecked());
}

void TForm1::Patro1Click() {
    changeFloor(1);
}
void TForm1::Patro2Click() {
    changeFloor(2);
}
void TForm1::Patro3Click() {
    changeFloor(3);
}
void TForm1::Patro4Click() {
    changeFloor(4);
}
void TForm1::Patro5Click() {
    changeFloor(5);
}
void TForm1::Patro6Click() {
    changeFloor(6);
}
void TForm1::Patro7Click() {
    changeFloor(7);
}
void TForm1::Patro8Click() {
    changeFloor(8);
}
void TForm1::Patro9Click() {
    changeFloor(9);
}
void TForm1::Patro10Click() {
    changeFloor(10);
}
void TForm1::Patro11Click() {
    changeFloor(11);
}
void TForm1::Patro12Click() {
    changeFloor(12);
}
void TForm1::Patro13Click() {
    changeFloor(13);
}
void TForm1::Patro14Click() {
    changeFloor(14);
}
void TForm1::Patro15Click() {
    changeFloor(15);
}
void TForm1::Patro16Click() {
    changeFloor(16);
}
void TForm1::Patro17Click() {
    changeFloor(17);
}
void TForm1::Patro18Click() {
    changeFloor(18);
}
void TForm1::Patro19Click() {
    changeFloor(19);
}
void TForm1::Patro20Click() {
    changeFloor(20);
}
void TForm1::Patro21Click() {
    changeFloor(21);
}
void TForm1::Patro22Click() {
    changeFloor(22);
}
void TForm1::Patro23Click() {
    changeFloor(23);
}
void TForm1::Patro24Click() {
    changeFloor(24);
}

void TForm1::UkladatKomentareClick() {
    KeyModel->setStoreComments(CheckUkladatKomentare->isChecked());
}

void TForm1::SpeedButton10Click() {
    KeyModel->invertFloors(Klice.AktKlic);
}

void TForm1::AddKeyButt() {
    if (KeyModel->addKey() == 0)
        Dialogs->inform(QString::fromStdString(TableFullMessage(Klice)));
}

void TForm1::DelKeyButt() {
    if (!Klice.isKey(Klice.AktKlic))
        return;
    if (!Dialogs->confirm(QString::fromUtf8("Opravdu smazat data klíče?")))
        return;
    // The box let received data and other handlers run: act on the state of now.
    KeyModel->deleteKey(Klice.AktKlic);
}

void TForm1::ResetAllButt() {
    if (Dialogs->confirm(QString::fromUtf8("Opravdu smazat veškerá data?")))
        ResetAll();
}

}  // namespace zak

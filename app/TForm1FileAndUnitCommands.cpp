// Commands of the file, unit and port menus, and the end of the application.
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QTableView>

#include "KeyGridModel.h"
#include "KeyListFile.h"
#include "KeyListFileChooser.h"
#include "KeyListPrinting.h"
#include "OperatorDialogs.h"
#include "TForm1.h"

namespace zak {

void TForm1::LoadButtonClick() {
    const QString soubor = chooseKeyListFile(this, *Dialogs, KeyListFileUse::Open);
    if (soubor.isEmpty())
        return;
    // The current keys are discarded before the file is read, whatever it holds.
    ResetAll();
    std::string chyba;
    const int pocet = LoadKeyListFile(QFile::encodeName(soubor).toStdString(), Klice, &chyba);
    showKeyCount();
    KeyModel->showLoadedKeys(pocet);
    selectKey(1);
    // Only a UTF-8 file with a letter that Windows-1250 cannot hold is refused.
    if (!chyba.empty())
        Dialogs->reportError(QString::fromLocal8Bit(chyba.c_str()));
}

void TForm1::SaveButtClick() {
    const QString soubor = chooseKeyListFile(this, *Dialogs, KeyListFileUse::Save);
    if (soubor.isEmpty())
        return;
    if (const auto chyba = SaveKeyListFile(QFile::encodeName(soubor).toStdString(), Klice))
        Dialogs->reportError(QString::fromLocal8Bit(chyba->c_str()));
}

void TForm1::PrintButtClick() {
    QPrinter tiskarna(QPrinter::HighResolution);
    if (!Dialogs->choosePrinter(tiskarna))
        return;
    const QString chyba = PrintKeyList(&tiskarna, Klice, ListingDate());
    if (!chyba.isEmpty())
        Dialogs->reportError(chyba);
}

void TForm1::DownloadButtClick() {
    Link.DownloadButtClick();
}

void TForm1::UploadButtClick() {
    Link.UploadButtClick();
}

void TForm1::btnSendCRClick() {
    Link.btnSendCRClick();
}

void TForm1::StopCommButtClick() {
    Link.StopCommButtClick();
}

void TForm1::ComboPortChange() {
    Comm321.StopComm();
    Comm321.SetCommPort(ComboPort->currentText().toStdString());
    PortOpen = false;
    // An error of the port leaves PortOpen clear and reaches the operator as a message.
    PortOpen = Comm321.StartComm();
}

void TForm1::Comm321ReceiveData(const std::uint8_t* Buffer, std::uint16_t BufferLength) {
    Link.Comm321ReceiveData(Buffer, BufferLength);
}

void TForm1::FormClose() {
    Comm321.StopComm();
}

void TForm1::closeEvent(QCloseEvent* e) {
    // The key list is not saved and nothing is asked.
    FormClose();
    e->accept();
}

void TForm1::Konec1Click() {
    Comm321.StopComm();
    QApplication::quit();
}

}  // namespace zak

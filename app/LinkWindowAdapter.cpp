#include "LinkWindowAdapter.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

#include "KeyGridModel.h"
#include "MemoryMapModel.h"
#include "OperatorDialogs.h"
#include "QtCp1250.h"
#include "TForm1.h"

namespace zak {

bool LinkWindowAdapter::EnsureOpen() {
    // The first frame opens the port; a port change may have opened it already.
    if (!Window.PortOpen) {
        if (!Window.Comm321.StartComm())
            return false;
        Window.PortOpen = true;
    }
    return true;
}

void LinkWindowAdapter::Comm321RequestHangup() {
    // A dead descriptor would keep the old device number while the adapter comes back under
    // the same name (or its /dev/serial/by-id link); if it does not come back, the next frame
    // reports the missing port as any open does. Nothing is shown now.
    Window.Comm321.StopComm();
    Window.PortOpen = false;
}

void LinkWindowAdapter::QueueByte(std::uint8_t byte) {
    Window.Comm321.WriteCommData(&byte, 1);
}

void LinkWindowAdapter::AppendLog(const std::string& line) {
    Window.CommLog->appendPlainText(
        QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size())));
    QScrollBar* posuvnik = Window.CommLog->verticalScrollBar();
    posuvnik->setValue(posuvnik->maximum());
}

void LinkWindowAdapter::AppendNote(const std::string& text) {
    Window.CommLog->appendPlainText(QString::fromStdString("# " + text));
}

void LinkWindowAdapter::ShowProgress(int maximum, int position) {
    Window.ProgressBar->setRange(0, maximum);
    Window.ProgressBar->setValue(position);
}

void LinkWindowAdapter::ImageChanged() {
    Window.memoryMapModel()->publishChanges();
}

void LinkWindowAdapter::DownloadFinished() {
    Window.Mem2Keys();
    Window.UnitHistory.Downloaded(Window.Comm321.CommPort(), Window.Pamet);
}

void LinkWindowAdapter::UploadFinished(int lastBlock, bool whole) {
    Window.UnitHistory.Uploaded(Window.Comm321.CommPort(), Window.Pamet, lastBlock, whole);
}

void LinkWindowAdapter::KeysToImage() {
    Window.Keys2Mem();
}

void LinkWindowAdapter::ShowKey(int n) {
    Window.selectKey(n);
}

void LinkWindowAdapter::ShowKeyRow(int n) {
    Window.keyGridModel()->showRows(n, n);
}

void LinkWindowAdapter::ShowPresentedId(const std::string& id) {
    Window.EditAktID->setText(fromCp1250(id));
}

void LinkWindowAdapter::Inform(const std::string& text) {
    Window.Dialogs->inform(QString::fromStdString(text));
}

LinkClock::TimePoint LinkWindowAdapter::Now() {
    return std::chrono::steady_clock::now();
}

void LinkWindowAdapter::CallTickAfter(std::chrono::milliseconds delay) {
    QTimer::singleShot(delay, &Window,
                       [this] { Window.runGuarded([this] { Window.Link.Tick(); }); });
}

}  // namespace zak

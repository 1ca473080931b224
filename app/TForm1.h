#pragma once

#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "Comm32.h"
#include "KeyEditor.h"
#include "KeyTable.h"
#include "LinkWindowAdapter.h"
#include "MemoryImage.h"
#include "QtNotificationSink.h"
#include "WindowHistory.h"
#include "ZakLink.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QTabWidget;
class QTableView;
class QToolButton;

namespace zak {

class OperatorDialogs;
class Anchor;
class KeyGridModel;
class MemoryMapModel;

// The main window of ZAK Manager. It owns the key table, the memory image and every
// control; its handlers run the operator's commands on the window's thread.
class TForm1 : public QMainWindow {
    Q_OBJECT
  public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Replaces the message boxes (tests answer questions through this).
    void setDialogs(std::unique_ptr<OperatorDialogs> dialogs);

    // Program-wide state.
    KeyTable Klice;
    MemoryImage Pamet;
    bool PortOpen = false;

    // Controls, named as in the window's layout.
    QToolButton *SpeedButton1, *SpeedButton2, *SpeedButton3, *SpeedButton9, *SpeedButton4,
        *SpeedButton5, *SpeedButton6, *SpeedButton7, *SpeedButton8, *StopCommButt;
    QMenu *Soubor1, *ZAK1, *Kl1;
    QAction *Nov1, *Otevt1, *Uloit1, *Tisk1, *Konec1, *NastzZAK1, *ZapsatdoZAK1, *Nastpiloen1,
        *Pidat1, *Smazat1;
    QProgressBar* ProgressBar;
    QTabWidget* Zalozky;
    QWidget *Klice_, *Mapa, *Komunikace, *Nastaveni;
    QTableView* TabulkaKlicu;
    QLabel *LabelPocet, *Label3, *Label4, *Label5, *LimitKlicu, *Label1;
    QLineEdit *EditPocetKlicu, *EditAktKlic, *EditAktID, *EditAktKomentar, *EditDelkaKomentare;
    std::array<QCheckBox*, FloorCount> Patro{};  // Patro1 .. Patro24
    QToolButton* SpeedButton10;
    QCheckBox* CheckUkladatKomentare;
    QTableView* MapaPameti;
    QPlainTextEdit* CommLog;
    QComboBox* ComboPort;

    // The window's serial port: 2400 Bd on the port chosen on the settings page. Its
    // notifications reach the window through the sink, which therefore comes first.
    QtNotificationSink Sink{this};
    TComm32 Comm321{Sink};
    // The device link: frames, the traffic log and the transfers, over the state above.
    LinkWindowAdapter LinkAdapter{*this};
    // Every download and upload that reached the unit; a failure to record shows in the log.
    WindowHistory UnitHistory{[this](const std::string& text) { LinkAdapter.AppendNote(text); }};
    ZakLink Link{Klice, Pamet, LinkAdapter, LinkAdapter, LinkAdapter};

    // Every edit of the key table and of the image goes through these models; the grid, the
    // map and the key panel refresh from their signals.
    KeyGridModel* keyGridModel() const { return KeyModel; }
    MemoryMapModel* memoryMapModel() const { return MapModel; }

    // Operations of the window over the program-wide state.
    void ObnovPatra(int n);
    void InicializujMapu();
    void Keys2Mem();
    void Mem2Keys();
    void ResetAll();
    // Selects row n of the key grid and shows key n in the panel.
    void selectKey(int n);

  public slots:
    // Commands.
    void ResetAllButt();
    void LoadButtonClick();
    void SaveButtClick();
    void PrintButtClick();
    void Konec1Click();
    void DownloadButtClick();
    void UploadButtClick();
    void btnSendCRClick();
    void AddKeyButt();
    void DelKeyButt();
    void StopCommButtClick();
    void SpeedButton10Click();
    // Key panel.
    void TabulkaKlicuSelectCell(int radek);
    void TabulkaKlicuExit();
    void EditAktIDExit();
    void EditAktKomentarExit();
    void EditDelkaKomentareExit();
    void EditPocetKlicuExit();
    // Floor boxes, one handler each.
    void Patro1Click();
    void Patro2Click();
    void Patro3Click();
    void Patro4Click();
    void Patro5Click();
    void Patro6Click();
    void Patro7Click();
    void Patro8Click();
    void Patro9Click();
    void Patro10Click();
    void Patro11Click();
    void Patro12Click();
    void Patro13Click();
    void Patro14Click();
    void Patro15Click();
    void Patro16Click();
    void Patro17Click();
    void Patro18Click();
    void Patro19Click();
    void Patro20Click();
    void Patro21Click();
    void Patro22Click();
    void Patro23Click();
    void Patro24Click();
    void UkladatKomentareClick();
    // Settings page.
    void ComboPortChange();
    // Serial port.
    void Comm321ReceiveData(const std::uint8_t* Buffer, std::uint16_t BufferLength);

  protected:
    friend class LinkWindowAdapter;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool event(QEvent* e) override;

  private:
    void FormCreate();
    void FormClose();

    // Layout (TForm1Layout.cpp).
    void buildControls();
    void buildKeysPage();
    void buildMapPage();
    void buildTrafficPage();
    void buildSettingsPage();
    // Keeps the window and its frame on the available area of its screen.
    void keepOnScreen();

    // The menus and the tool buttons, from one table of commands (TForm1Commands.cpp).
    void buildCommands(QWidget* toolArea);

    // Routing (TForm1Routing.cpp).
    void connectControls();
    void connectModels();
    void connectPort();
    // Runs a handler; an error escaping it is shown in a message box and the window goes on.
    void runGuarded(const std::function<void()>& handler);
    // Wraps a command: a text typed in the focused field lands first in the key it was
    // typed for, then the command runs under runGuarded().
    std::function<void()> command(void (TForm1::*handler)());
    void commitTypedText();

    void showLoadLimit();
    void showKeyCount();  // EditPocetKlicu as "%3d ", as the map initialisation shows it
    void reportRefusal(const SettingChange& z);
    void changeFloor(int floor);

    KeyGridModel* KeyModel;
    MemoryMapModel* MapModel;
    std::unique_ptr<OperatorDialogs> Dialogs;
    std::vector<Anchor*> Anchors;  // stretched controls
    QWidget* ClientArea;  // the window's controls below the menu, scrolled on a small screen
    QSize FullMinimum;    // the window's least size that shows the whole key panel
    bool Shown = false;
    bool FrameKnown = false;  // the window manager has told the frame's size
};

}  // namespace zak

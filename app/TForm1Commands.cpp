// The operator's commands: one table gives each its menu item, shortcut and tool button.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

#include "TForm1.h"
#include "ToolIcons.h"

namespace zak {

namespace {

enum class Menu { None, Soubor, Zak, Klic };

struct Command {
    void (TForm1::*handler)();
    // The menu item, or with Menu::None a shortcut of the whole window without an item.
    Menu menu;
    QAction* TForm1::*action;
    const char* actionName;
    const char* text;
    QKeyCombination shortcut;
    const char* separatorBefore;  // object name of a separator above the item, or null
    // The tool button, when `button` is set.
    QToolButton* TForm1::*button;
    const char* buttonName;
    int buttonX;
    ToolIcon icon;
    const char* toolTip;
};

constexpr QKeyCombination kNoShortcut{};

// In the order of the menus and of the tool buttons from left to right.
const Command kCommands[] = {
    {&TForm1::ResetAllButt, Menu::Soubor, &TForm1::Nov1, "Nov1", "&Nový", Qt::CTRL | Qt::Key_N,
     nullptr, &TForm1::SpeedButton1, "SpeedButton1", 8, ToolIcon::New, "Vyčistit soubor"},
    {&TForm1::LoadButtonClick, Menu::Soubor, &TForm1::Otevt1, "Otevt1", "&Otevřít...",
     Qt::CTRL | Qt::Key_O, nullptr, &TForm1::SpeedButton2, "SpeedButton2", 32, ToolIcon::Open,
     "Načíst ze souboru"},
    {&TForm1::SaveButtClick, Menu::Soubor, &TForm1::Uloit1, "Uloit1", "&Uložit...",
     Qt::CTRL | Qt::Key_S, nullptr, &TForm1::SpeedButton3, "SpeedButton3", 56, ToolIcon::Save,
     "Uložit do souboru"},
    {&TForm1::PrintButtClick, Menu::Soubor, &TForm1::Tisk1, "Tisk1", "&Tisk...",
     Qt::CTRL | Qt::Key_P, "N2", &TForm1::SpeedButton9, "SpeedButton9", 80, ToolIcon::Print, ""},
    {&TForm1::Konec1Click,
     Menu::Soubor,
     &TForm1::Konec1,
     "Konec1",
     "&Konec",
     kNoShortcut,
     "N1",
     nullptr,
     nullptr,
     0,
     {},
     nullptr},
    {&TForm1::DownloadButtClick, Menu::Zak, &TForm1::NastzZAK1, "NastzZAK1", "Načíst &z ZAK",
     Qt::Key_F3, nullptr, &TForm1::SpeedButton4, "SpeedButton4", 120, ToolIcon::ReadUnit,
     "Načíst z ZAK"},
    {&TForm1::UploadButtClick, Menu::Zak, &TForm1::ZapsatdoZAK1, "ZapsatdoZAK1", "Zapsat &do ZAK",
     Qt::Key_F4, nullptr, &TForm1::SpeedButton5, "SpeedButton5", 144, ToolIcon::WriteUnit,
     "Nahrát do ZAK"},
    {&TForm1::btnSendCRClick, Menu::Klic, &TForm1::Nastpiloen1, "Nastpiloen1", "Načíst přiložený",
     Qt::Key_F5, nullptr, &TForm1::SpeedButton6, "SpeedButton6", 184, ToolIcon::LastKey,
     "Posledně přiložený klíč"},
    {&TForm1::AddKeyButt, Menu::Klic, &TForm1::Pidat1, "Pidat1", "&Přidat", Qt::Key_Insert, nullptr,
     &TForm1::SpeedButton7, "SpeedButton7", 208, ToolIcon::AddKey, "Přidat klíč"},
    {&TForm1::DelKeyButt, Menu::Klic, &TForm1::Smazat1, "Smazat1", "Smazat", Qt::Key_Delete,
     nullptr, &TForm1::SpeedButton8, "SpeedButton8", 232, ToolIcon::DeleteKey, "Smazat klíč"},
    // Escape stops a transfer wherever the focus is in the window, as the stop button does;
    // it belongs to no menu.
    {&TForm1::StopCommButtClick, Menu::None, nullptr, "StopCommKey", nullptr, Qt::Key_Escape,
     nullptr, &TForm1::StopCommButt, "StopCommButt", 272, ToolIcon::Stop, "Přerušit komunikaci"},
};

}  // namespace

void TForm1::buildCommands(QWidget* toolArea) {
    for (const Command& c : kCommands) {
        if (!c.button)
            continue;
        auto* b = new QToolButton(toolArea);
        b->setObjectName(QString::fromLatin1(c.buttonName));
        b->setGeometry(c.buttonX, 8, 25, 25);
        b->setIcon(toolIcon(c.icon));
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);  // pressing one leaves the keyboard focus where it is
        b->setToolTip(QString::fromUtf8(c.toolTip));
        const auto run = command(c.handler);
        connect(b, &QToolButton::clicked, this, [run] { run(); });
        this->*c.button = b;
    }

    menuBar()->setObjectName(QStringLiteral("MainMenu1"));
    Soubor1 = menuBar()->addMenu(QStringLiteral("&Soubor"));
    Soubor1->setObjectName(QStringLiteral("Soubor1"));
    ZAK1 = menuBar()->addMenu(QStringLiteral("&ZAK"));
    ZAK1->setObjectName(QStringLiteral("ZAK1"));
    Kl1 = menuBar()->addMenu(QString::fromUtf8("Klíč"));
    Kl1->setObjectName(QStringLiteral("Kl1"));
    for (const Command& c : kCommands) {
        QAction* a;
        if (c.menu == Menu::None) {
            a = new QAction(this);
            a->setShortcutContext(Qt::WindowShortcut);
            addAction(a);
        } else {
            QMenu* menu = c.menu == Menu::Soubor ? Soubor1 : c.menu == Menu::Zak ? ZAK1 : Kl1;
            if (c.separatorBefore)
                menu->addSeparator()->setObjectName(QString::fromLatin1(c.separatorBefore));
            a = menu->addAction(QString::fromUtf8(c.text));
        }
        a->setObjectName(QString::fromLatin1(c.actionName));
        a->setShortcut(c.shortcut == kNoShortcut ? QKeySequence() : QKeySequence(c.shortcut));
        const auto run = command(c.handler);
        connect(a, &QAction::triggered, this, [run] { run(); });
        if (c.action)
            this->*c.action = a;
    }
}

}  // namespace zak

// Routing: the controls', the models' and the serial port's signals to the window's handlers.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

#include "KeyGridModel.h"
#include "OperatorDialogs.h"
#include "TForm1.h"

namespace zak {

namespace {

const std::array<void (TForm1::*)(), FloorCount> kPatroClick = {
    &TForm1::Patro1Click,  &TForm1::Patro2Click,  &TForm1::Patro3Click,  &TForm1::Patro4Click,
    &TForm1::Patro5Click,  &TForm1::Patro6Click,  &TForm1::Patro7Click,  &TForm1::Patro8Click,
    &TForm1::Patro9Click,  &TForm1::Patro10Click, &TForm1::Patro11Click, &TForm1::Patro12Click,
    &TForm1::Patro13Click, &TForm1::Patro14Click, &TForm1::Patro15Click, &TForm1::Patro16Click,
    &TForm1::Patro17Click, &TForm1::Patro18Click, &TForm1::Patro19Click, &TForm1::Patro20Click,
    &TForm1::Patro21Click, &TForm1::Patro22Click, &TForm1::Patro23Click, &TForm1::Patro24Click,
};

}  // namespace

void TForm1::connectControls() {
    connect(TabulkaKlicu->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    runGuarded([this, r = current.row() + 1] { TabulkaKlicuSelectCell(r); });
            });
    // `clicked` comes only from the operator; a refresh that sets the box does not edit.
    for (std::size_t p = 0; p < Patro.size(); ++p)
        connect(Patro[p], &QCheckBox::clicked, this, [this, handler = kPatroClick[p]] {
            runGuarded([this, handler] { (this->*handler)(); });
        });
    const auto invert = command(&TForm1::SpeedButton10Click);
    connect(SpeedButton10, &QToolButton::clicked, this, [invert] { invert(); });
    connect(CheckUkladatKomentare, &QCheckBox::clicked, this,
            [this] { runGuarded([this] { UkladatKomentareClick(); }); });
    // `activated` comes only from the operator's choice, never from selecting in code.
    connect(ComboPort, &QComboBox::activated, this,
            [this] { runGuarded([this] { ComboPortChange(); }); });
    for (QWidget* w : std::initializer_list<QWidget*>{TabulkaKlicu, EditPocetKlicu, EditAktID,
                                                      EditAktKomentar, EditDelkaKomentare})
        w->installEventFilter(this);
}

void TForm1::connectModels() {
    // The grid repaints from the models' dataChanged by itself; the rest follows here, in
    // the order the key model emits: the grid's selection, the panel, the map, the image.
    connect(KeyModel, &KeyGridModel::keyAdded, this,
            [this](int n) { TabulkaKlicu->setCurrentIndex(KeyModel->index(n - 1, 0)); });
    connect(KeyModel, &KeyGridModel::currentKeyChanged, this, &TForm1::ObnovPatra);
    connect(KeyModel, &KeyGridModel::changeRefused, this, [this](const SettingChange& z) {
        CheckUkladatKomentare->setChecked(Klice.UkladatKomentare);
        reportRefusal(z);
    });
    connect(KeyModel, &KeyGridModel::keysRemoved, this, &TForm1::InicializujMapu);
    connect(KeyModel, &KeyGridModel::keysEdited, this, &TForm1::Keys2Mem);
}

void TForm1::connectPort() {
    Comm321.SetOnReceiveData([this](const std::uint8_t* data, std::uint16_t length) {
        runGuarded([=] { Comm321ReceiveData(data, length); });
    });
    Comm321.SetOnRequestHangup(
        [this](TComm32*) { runGuarded([this] { LinkAdapter.Comm321RequestHangup(); }); });
}

bool TForm1::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::ShortcutOverride) {
        // Insert and Delete belong to the key commands everywhere in the window; an
        // edit box must not keep them for itself.
        const auto* k = static_cast<QKeyEvent*>(e);
        if ((k->key() == Qt::Key_Insert || k->key() == Qt::Key_Delete) &&
            (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && qobject_cast<QLineEdit*>(o))
            return true;
    } else if (e->type() == QEvent::FocusOut) {
        // Leaving the window or opening a menu or box is not leaving the field.
        const auto duvod = static_cast<QFocusEvent*>(e)->reason();
        if (duvod == Qt::ActiveWindowFocusReason || duvod == Qt::PopupFocusReason)
            return false;
        if (o == TabulkaKlicu)
            runGuarded([this] { TabulkaKlicuExit(); });
        else if (o == EditAktID)
            runGuarded([this] { EditAktIDExit(); });
        else if (o == EditAktKomentar)
            runGuarded([this] { EditAktKomentarExit(); });
        else if (o == EditDelkaKomentare)
            runGuarded([this] { EditDelkaKomentareExit(); });
        else if (o == EditPocetKlicu)
            runGuarded([this] { EditPocetKlicuExit(); });
    }
    return QMainWindow::eventFilter(o, e);
}

void TForm1::runGuarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        Dialogs->reportError(QString::fromLocal8Bit(e.what()));
    }
}

std::function<void()> TForm1::command(void (TForm1::*handler)()) {
    return [this, handler] {
        runGuarded([this, handler] {
            commitTypedText();
            (this->*handler)();
        });
    };
}

void TForm1::commitTypedText() {
    // A tool button or a shortcut takes no focus, so the field the operator typed in
    // is not left; what was typed must still land before the command runs.
    QWidget* f = QApplication::focusWidget();
    if (f == EditAktID && EditAktID->isModified())
        EditAktIDExit();
    else if (f == EditAktKomentar && EditAktKomentar->isModified())
        EditAktKomentarExit();
    else if (f == EditDelkaKomentare && EditDelkaKomentare->isModified())
        EditDelkaKomentareExit();
    else if (f == EditPocetKlicu && EditPocetKlicu->isModified())
        EditPocetKlicuExit();
}

}  // namespace zak

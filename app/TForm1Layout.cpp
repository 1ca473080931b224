// The window's controls: their places, fonts and Tab order, and the geometry the window
// takes when first shown.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

#include "Anchors.h"
#include "Cp1250Validator.h"
#include "FontFitting.h"
#include "KeyEditor.h"
#include "KeyGridModel.h"
#include "MemoryMapModel.h"
#include "NarrowCells.h"
#include "TForm1.h"
#include "ToolIcons.h"

namespace zak {

namespace {

// The window's client area below the menu at the start.
const QSize kClientArea(556, 570);

QLabel* label(QWidget* rodic, const char* text, int x, int y) {
    auto* l = new QLabel(QString::fromUtf8(text), rodic);
    l->move(x, y);
    l->adjustSize();
    return l;
}

// The width an edit gives its text: its contents less the text margins and the two
// pixels the edit keeps on each side.
int textWidth(QLineEdit* e) {
    QStyleOptionFrame volby;
    volby.initFrom(e);
    volby.lineWidth = e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &volby, e);
    const QRect obsah = e->style()->subElementRect(QStyle::SE_LineEditContents, &volby, e);
    const QMargins okraje = e->textMargins();
    return obsah.width() - okraje.left() - okraje.right() - 2 * 2;
}

enum class Letters { AsTyped, Upper };

QLineEdit* lineEdit(QWidget* rodic, const QString& jmeno, QRect kde,
                    Letters letters = Letters::AsTyped) {
    auto* e = new QLineEdit(rodic);
    e->setObjectName(jmeno);
    e->setGeometry(kde);
    if (letters == Letters::Upper) {
        // Letters a to z the operator types are shown in upper case, every other
        // character as typed; text the window puts in the field is shown as the key holds it.
        QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& text) {
            QString velka = text;
            for (QChar& c : velka)
                if (c.unicode() < 0x80)
                    c = QLatin1Char(UpperCase(static_cast<char>(c.unicode())));
            if (velka == text)
                return;
            const int kurzor = e->cursorPosition();
            e->setText(velka);
            e->setCursorPosition(kurzor);
            e->setModified(true);  // setText cleared it, but the operator typed this
        });
    }
    return e;
}

}  // namespace

void TForm1::buildControls() {
    setWindowTitle(QStringLiteral("ZAK Manager v.0.1"));
    // "MS Sans Serif" 8 pt; where it is missing, a sans face of similar width.
    QFont pismo;
    pismo.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                       QStringLiteral("Arial")});
    pismo.setPixelSize(11);
    setFont(pismo);
    setBackgroundRole(QPalette::Button);

    // On a screen smaller than the window's contents need (at a large display scale), the
    // window keeps to the screen and its contents scroll instead of being cut.
    auto* posuv = new QScrollArea(this);
    posuv->setObjectName(QStringLiteral("ClientScroll"));
    posuv->setFrameShape(QFrame::NoFrame);
    posuv->setWidgetResizable(true);
    auto* plocha = new QWidget;
    ClientArea = plocha;
    posuv->setWidget(plocha);
    setCentralWidget(posuv);
    buildCommands(plocha);

    ProgressBar = new QProgressBar(plocha);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setGeometry(8, 41, 543, 9);
    ProgressBar->setRange(0, 20032);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);
    Anchors.push_back(Anchor::anchor(ProgressBar, true, false));

    Zalozky = new QTabWidget(plocha);
    Zalozky->setObjectName(QStringLiteral("Zalozky"));
    Zalozky->setGeometry(8, 56, 543, 510);
    Anchors.push_back(Anchor::anchor(Zalozky, true, true));
    buildKeysPage();
    buildMapPage();
    buildTrafficPage();
    buildSettingsPage();
    Zalozky->setCurrentWidget(Klice_);

    // The status line shows hints about a refused edit.
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    resize(kClientArea.width(), kClientArea.height() + menuBar()->sizeHint().height() +
                                    statusBar()->sizeHint().height());
    move(261, 101);
}

void TForm1::buildKeysPage() {
    Klice_ = new QWidget;
    Klice_->setObjectName(QStringLiteral("Klice"));
    Zalozky->addTab(Klice_, QString::fromUtf8("Klíče"));
    QWidget* s = Klice_;

    KeyModel = new KeyGridModel(Klice, this);
    TabulkaKlicu = new QTableView(s);
    TabulkaKlicu->setObjectName(QStringLiteral("TabulkaKlicu"));
    TabulkaKlicu->setModel(KeyModel);
    TabulkaKlicu->setGeometry(0, 8, 353, 465);
    TabulkaKlicu->verticalHeader()->hide();
    TabulkaKlicu->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    TabulkaKlicu->verticalHeader()->setDefaultSectionSize(20);
    TabulkaKlicu->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    TabulkaKlicu->horizontalHeader()->setFixedHeight(20);
    TabulkaKlicu->horizontalHeader()->setMinimumSectionSize(10);
    TabulkaKlicu->setColumnWidth(1, 114);
    TabulkaKlicu->setSelectionBehavior(QAbstractItemView::SelectRows);
    TabulkaKlicu->setSelectionMode(QAbstractItemView::SingleSelection);
    TabulkaKlicu->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TabulkaKlicu->setWordWrap(false);
    // No margin: the number column is narrow.
    useNarrowCells(TabulkaKlicu, 0);
    {
        // The widest ID in the second column, key numbers up to "2000." in the first at the
        // same font: the cell less its text margins and grid line. The number column takes
        // its width from the comment column, which stretches with the grid anyway.
        const int okraje = 2 * (TabulkaKlicu->style()->pixelMetric(QStyle::PM_FocusFrameHMargin,
                                                                   nullptr, TabulkaKlicu) +
                                1) +
                           1;
        TabulkaKlicu->setFont(
            fontFittingWidth(font(), {}, QString(14, QLatin1Char('D')), 114 - okraje));
        const int cisla = std::max(
            20,
            QFontMetrics(TabulkaKlicu->font()).horizontalAdvance(QStringLiteral("2000.")) + okraje);
        TabulkaKlicu->setColumnWidth(0, cisla);
        TabulkaKlicu->setColumnWidth(2, 196 - (cisla - 20));
    }
    TabulkaKlicu->horizontalHeader()->setStretchLastSection(true);
    // Tab leaves the grid for the next control instead of walking its cells.
    TabulkaKlicu->setTabKeyNavigation(false);
    Anchors.push_back(Anchor::anchor(TabulkaKlicu, true, true));
    // The operator starts in the key grid, the first control of the page.
    TabulkaKlicu->setFocus(Qt::OtherFocusReason);

    LabelPocet = label(s, "Počet klíčů:", 366, 9);
    LabelPocet->setObjectName(QStringLiteral("LabelPocet"));
    EditPocetKlicu = lineEdit(s, QStringLiteral("EditPocetKlicu"), {494, 5, 33, 21});
    EditPocetKlicu->setToolTip(QString::fromUtf8("Použijte k zadání limitu pro načítání"));
    Label3 = label(s, "Aktuální klíč:", 368, 36);
    Label3->setObjectName(QStringLiteral("Label3"));
    EditAktKlic = lineEdit(s, QStringLiteral("EditAktKlic"), {494, 32, 33, 21});
    EditAktKlic->setReadOnly(true);
    EditAktID = lineEdit(s, QStringLiteral("EditAktID"), {364, 52, 163, 21}, Letters::Upper);
    EditAktKomentar = lineEdit(s, QStringLiteral("EditAktKomentar"), {364, 72, 163, 21});
    // The key keeps its texts in Windows-1250: a character it has no byte for is not taken,
    // and the status line names it.
    for (QLineEdit* e : {EditAktID, EditAktKomentar})
        e->setValidator(new Cp1250Validator(
            [this](const QString& znak) {
                statusBar()->showMessage(
                    QString::fromUtf8("Znak „%1“ nelze uložit: kódování Windows-1250 ho nemá.")
                        .arg(znak),
                    8000);
            },
            e));

    for (int n = 1; n <= FloorCount; ++n) {
        auto* box = new QCheckBox(QString::number(n), s);
        box->setObjectName(QStringLiteral("Patro%1").arg(n));
        const int sloupec[] = {368, 408, 453};
        box->setGeometry(sloupec[(n - 1) / 8], 104 + 16 * ((n - 1) % 8), 33, 17);
        Patro[static_cast<std::size_t>(n - 1)] = box;
    }

    SpeedButton10 = new QToolButton(s);
    SpeedButton10->setObjectName(QStringLiteral("SpeedButton10"));
    SpeedButton10->setGeometry(501, 105, 25, 25);
    SpeedButton10->setIcon(toolIcon(ToolIcon::InvertFloors));
    SpeedButton10->setAutoRaise(true);
    SpeedButton10->setFocusPolicy(Qt::NoFocus);

    CheckUkladatKomentare = new QCheckBox(QString::fromUtf8("Ukládat komentáře do ZAK"), s);
    CheckUkladatKomentare->setObjectName(QStringLiteral("CheckUkladatKomentare"));
    CheckUkladatKomentare->setGeometry(368, 288, 161, 17);

    Label4 = label(s, "Max.délka komentáře:", 366, 313);
    Label4->setObjectName(QStringLiteral("Label4"));
    EditDelkaKomentare =
        lineEdit(s, QStringLiteral("EditDelkaKomentare"), {494, 309, 33, 21}, Letters::Upper);
    EditDelkaKomentare->setToolTip(QString::fromUtf8("Max. délka komentáře 1 až 50 znaků"));
    Label5 = label(s, "(Max.počet klíčů s touto délkou", 366, 337);
    Label5->setObjectName(QStringLiteral("Label5"));
    LimitKlicu = label(s, "komentáře je xxxx)", 430, 353);
    LimitKlicu->setObjectName(QStringLiteral("LimitKlicu"));

    // The key panel beside the grid keeps to the right edge as the grid grows.
    for (QWidget* w : s->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w != TabulkaKlicu)
            Anchors.push_back(Anchor::followRightEdge(w));
    // The small number fields hold "#2000" whole.
    const QFont cisla = fontFittingWidth(EditAktKlic->font(), narrowFontFamilies(),
                                         QStringLiteral("#2000"), textWidth(EditAktKlic));
    for (QLineEdit* e : {EditPocetKlicu, EditAktKlic, EditDelkaKomentare})
        e->setFont(cisla);

    QWidget* poradi[3 + FloorCount + 4];
    int i = 0;
    poradi[i++] = TabulkaKlicu;
    poradi[i++] = EditAktID;
    poradi[i++] = EditAktKomentar;
    for (QCheckBox* box : Patro)
        poradi[i++] = box;
    poradi[i++] = EditAktKlic;
    poradi[i++] = EditPocetKlicu;
    poradi[i++] = CheckUkladatKomentare;
    poradi[i++] = EditDelkaKomentare;
    for (int j = 1; j < i; ++j)
        setTabOrder(poradi[j - 1], poradi[j]);
}

void TForm1::buildMapPage() {
    Mapa = new QWidget;
    Mapa->setObjectName(QStringLiteral("Mapa"));
    Zalozky->addTab(Mapa, QString::fromUtf8("Mapa paměti"));
    MapModel = new MemoryMapModel(Pamet, this);
    MapaPameti = new QTableView(Mapa);
    MapaPameti->setObjectName(QStringLiteral("MapaPameti"));
    MapaPameti->setModel(MapModel);
    MapaPameti->setGeometry(0, 8, 553, 457);
    MapaPameti->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    MapaPameti->horizontalHeader()->setDefaultSectionSize(30);
    MapaPameti->horizontalHeader()->setFixedHeight(20);
    MapaPameti->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    MapaPameti->verticalHeader()->setDefaultSectionSize(20);
    MapaPameti->verticalHeader()->setFixedWidth(30);
    MapaPameti->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MapaPameti->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MapaPameti->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MapaPameti->setWordWrap(false);
    useNarrowCells(MapaPameti, 1);
    MapaPameti->setTabKeyNavigation(false);  // Tab leaves the grid, as in the key grid
    Anchors.push_back(Anchor::anchor(MapaPameti, false, true));
}

void TForm1::buildTrafficPage() {
    Komunikace = new QWidget;
    Komunikace->setObjectName(QStringLiteral("Komunikace"));
    Zalozky->addTab(Komunikace, QString::fromUtf8("Přehled komunikace"));
    CommLog = new QPlainTextEdit(Komunikace);
    CommLog->setObjectName(QStringLiteral("CommLog"));
    CommLog->setGeometry(8, 8, 521, 457);
    CommLog->setReadOnly(true);
    // Fixed pitch, so that the hex bytes of the traffic lines stand in columns.
    QFont pevne = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    pevne.setPixelSize(font().pixelSize());
    CommLog->setFont(pevne);
    CommLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Anchors.push_back(Anchor::anchor(CommLog, true, true));
}

void TForm1::buildSettingsPage() {
    Nastaveni = new QWidget;
    Nastaveni->setObjectName(QStringLiteral("Nastaveni"));
    Zalozky->addTab(Nastaveni, QString::fromUtf8("Nastavení"));
    Label1 = label(Nastaveni, "Komunikační port:", 8, 16);
    Label1->setObjectName(QStringLiteral("Label1"));
    ComboPort = new QComboBox(Nastaveni);
    ComboPort->setObjectName(QStringLiteral("ComboPort"));
    ComboPort->setGeometry(104, 16, 73, ComboPort->sizeHint().height());
    for (int i = 1; i <= 8; ++i)
        ComboPort->addItem(QStringLiteral("COM%1").arg(i));
}

void TForm1::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    if (Shown)
        return;
    Shown = true;
    // Every page has the size of the one shown; the stretched controls keep the margins
    // they have in it now.
    const QSize stranka = Zalozky->currentWidget()->size();
    // The map grid is wider than the page; narrowed to it, its scroll bar stays in view.
    MapaPameti->resize(std::min(MapaPameti->width(), stranka.width()), MapaPameti->height());
    for (Anchor* k : Anchors)
        k->start(k->control()->parentWidget() == ClientArea ? ClientArea->size() : stranka);
    // The contents may shrink until the key panel would be cut; the map needs the width.
    const int panel = LimitKlicu->geometry().bottom() + 8;
    const int navic = std::max(0, stranka.height() - panel);
    ClientArea->setMinimumSize(ClientArea->width(), ClientArea->height() - navic);
    FullMinimum = QSize(width(), height() - navic);
    keepOnScreen();
}

bool TForm1::event(QEvent* e) {
    // The window manager tells the frame's size only after the window is shown.
    if (e->type() == QEvent::WindowActivate && !FrameKnown && frameGeometry() != geometry()) {
        FrameKnown = true;
        keepOnScreen();
    }
    return QMainWindow::event(e);
}

void TForm1::keepOnScreen() {
    const QScreen* obrazovka = screen();
    if (!obrazovka || isMaximized() || isFullScreen())
        return;
    const QRect volno = obrazovka->availableGeometry();
    // Until the frame is known, room is kept for a title bar.
    const QRect g = geometry(), r = frameGeometry();
    QMargins ramecek(g.left() - r.left(), g.top() - r.top(), r.right() - g.right(),
                     r.bottom() - g.bottom());
    if (ramecek.isNull())
        ramecek = QMargins(0, style()->pixelMetric(QStyle::PM_TitleBarHeight), 0, 0);
    // Where the whole window does not fit, its contents scroll.
    const QSize vejde = volno.size().shrunkBy(ramecek);
    setMinimumSize(FullMinimum.boundedTo(vejde));
    const QSize velikost = size().boundedTo(vejde).expandedTo(minimumSize());
    resize(velikost);
    const QSize cely = velikost.grownBy(ramecek);
    const int x = std::max(volno.left(), std::min(pos().x(), volno.right() + 1 - cely.width()));
    const int y = std::max(volno.top(), std::min(pos().y(), volno.bottom() + 1 - cely.height()));
    move(x, y);
}

}  // namespace zak

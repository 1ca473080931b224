/*
 * Checks the main window as it is built: caption, pages and start values, menu actions and
 * shortcuts, tool buttons, fixed layout rectangles, the key panel's focus order, memory map cells,
 * and how the pages follow a resize once the window is shown. Most tests build a WindowFixture, so
 * the form's questions go to scripted dialogs; the last builds a plain TForm1 and answers its real
 * confirmation box from a timer. A few tests drive the form's own methods, such as Keys2Mem,
 * InicializujMapu and ResetAll, and then read what the widgets and the memory image show. The grid
 * tests measure text against cell widths with the style's own margins, so they depend on the
 * platform's fonts.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <QToolButton>

#include "KeyGridModel.h"
#include "MemoryMapModel.h"
#include "QtTranslations.h"
#include "WindowFixture.h"

#include <QMenuBar>
#include <QMessageBox>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

using namespace zak;

// The window as it opens: layout, texts, start values.
class WindowTest : public QObject {
    Q_OBJECT
  private slots:
    void captionPagesAndStartValues();
    void menusAndShortcuts_data();
    void menusAndShortcuts();
    void toolButtons();
    void keyPanelLayout();
    void mapShowsWrittenCells();
    void resetAllShowsStartValues();
    void stretchesWithTheWindow();
    void startsAtTheLayoutSizes();
    void keyPanelCannotBeSqueezedAway();
    void gridsShowEveryValueAtStartSize();
    void namesOfTheLayout();
    void iconsScaleAndHaveAGreyedImage();
    void trafficLogInFixedPitch();
    void qtDialogsInCzechOnACzechSystem();
};

void WindowTest::captionPagesAndStartValues() {
    WindowFixture o;
    TForm1& f = o.Form;
    QCOMPARE(f.windowTitle(), QString("ZAK Manager v.0.1"));
    // Four pages in a fixed order, with the key page current when the window opens.
    QCOMPARE(f.Zalozky->count(), 4);
    const QStringList stranky{QString::fromUtf8("Klíče"), QString::fromUtf8("Mapa paměti"),
                              QString::fromUtf8("Přehled komunikace"),
                              QString::fromUtf8("Nastavení")};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(f.Zalozky->tabText(i), stranky[i]);
    QCOMPARE(f.Zalozky->currentWidget(), f.Klice_);

    QCOMPARE(f.ComboPort->currentText(), QString("COM1"));
    // Eight fixed ports COM1 to COM8, in a combo box that cannot be edited.
    QCOMPARE(f.ComboPort->count(), 8);
    QCOMPARE(f.ComboPort->itemText(7), QString("COM8"));
    QVERIFY(!f.ComboPort->isEditable());
    QVERIFY(!f.PortOpen);
    QCOMPARE(f.Klice.PocetKlicu, 0);
    QCOMPARE(f.Klice.AktKlic, 0);
    QCOMPARE(f.Klice.LimitNacitani, 2000);
    QCOMPARE(f.Klice.DelkaKomentare, 30);
    QVERIFY(!f.Klice.UkladatKomentare);
    QVERIFY(!f.Link.StopRequest());

    // The count is shown right-aligned in a padded text, "  0 " for no keys.
    QCOMPARE(f.EditPocetKlicu->text(), QString("  0 "));
    QCOMPARE(f.LabelPocet->text(), QString::fromUtf8("Počet klíčů:"));
    // Before any reset the text carries a placeholder instead of the number;
    // resetAllShowsStartValues checks the computed text.
    QCOMPARE(f.LimitKlicu->text(), QString::fromUtf8("komentáře je xxxx)"));
    QCOMPARE(f.Label5->text(), QString::fromUtf8("(Max.počet klíčů s touto délkou"));
    QCOMPARE(f.Label4->text(), QString::fromUtf8("Max.délka komentáře:"));
    QCOMPARE(f.Label3->text(), QString::fromUtf8("Aktuální klíč:"));
    QCOMPARE(f.Label1->text(), QString::fromUtf8("Komunikační port:"));
    QCOMPARE(f.CheckUkladatKomentare->text(), QString::fromUtf8("Ukládat komentáře do ZAK"));
    for (QLineEdit* e : {f.EditAktKlic, f.EditAktID, f.EditAktKomentar, f.EditDelkaKomentare})
        QCOMPARE(e->text(), QString());
    QVERIFY(f.EditAktKlic->isReadOnly());
    QVERIFY(f.CommLog->isReadOnly());
    QCOMPARE(f.ProgressBar->maximum(), 20032);
    QCOMPARE(f.ProgressBar->value(), 0);
    // The window opens at a fixed position on the screen.
    QCOMPARE(f.pos(), QPoint(261, 101));
}

void WindowTest::menusAndShortcuts_data() {
    QTest::addColumn<QString>("jmeno");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QKeySequence>("zkratka");
    // Row names are the actions' object names, which findChild looks up below.
    QTest::newRow("Nov1") << "Nov1" << QString::fromUtf8("&Nový")
                          << QKeySequence(Qt::CTRL | Qt::Key_N);
    QTest::newRow("Otevt1") << "Otevt1" << QString::fromUtf8("&Otevřít...")
                            << QKeySequence(Qt::CTRL | Qt::Key_O);
    QTest::newRow("Uloit1") << "Uloit1" << QString::fromUtf8("&Uložit...")
                            << QKeySequence(Qt::CTRL | Qt::Key_S);
    QTest::newRow("Tisk1") << "Tisk1" << QString::fromUtf8("&Tisk...")
                           << QKeySequence(Qt::CTRL | Qt::Key_P);
    // An empty key sequence means the action has no shortcut at all.
    QTest::newRow("Konec1") << "Konec1" << QString::fromUtf8("&Konec") << QKeySequence();
    QTest::newRow("NastzZAK1") << "NastzZAK1" << QString::fromUtf8("Načíst &z ZAK")
                               << QKeySequence(Qt::Key_F3);
    QTest::newRow("ZapsatdoZAK1") << "ZapsatdoZAK1" << QString::fromUtf8("Zapsat &do ZAK")
                                  << QKeySequence(Qt::Key_F4);
    QTest::newRow("Nastpiloen1") << "Nastpiloen1" << QString::fromUtf8("Načíst přiložený")
                                 << QKeySequence(Qt::Key_F5);
    QTest::newRow("Pidat1") << "Pidat1" << QString::fromUtf8("&Přidat")
                            << QKeySequence(Qt::Key_Insert);
    QTest::newRow("Smazat1") << "Smazat1" << QString::fromUtf8("Smazat")
                             << QKeySequence(Qt::Key_Delete);
}

void WindowTest::menusAndShortcuts() {
    QFETCH(QString, jmeno);
    QFETCH(QString, text);
    QFETCH(QKeySequence, zkratka);
    WindowFixture o;
    auto* a = o.Form.findChild<QAction*>(jmeno);
    QVERIFY(a);
    QCOMPARE(a->text(), text);
    QCOMPARE(a->shortcut(), zkratka);

    // The menu bar check does not depend on the row; it runs once for each row.
    const QList<QAction*> nabidky = o.Form.menuBar()->actions();
    QCOMPARE(nabidky.size(), 3);
    QCOMPARE(nabidky[0]->text(), QString("&Soubor"));
    QCOMPARE(nabidky[1]->text(), QString("&ZAK"));
    QCOMPARE(nabidky[2]->text(), QString::fromUtf8("Klíč"));
}

void WindowTest::toolButtons() {
    WindowFixture o;
    struct Tlacitko {
        const char* jmeno;
        int x;
        const char* napoveda;
    };
    // Buttons are 24 px apart within a group and 40 px across a gap: 80 to 120, 144 to 184 and 232
    // to 272 each mark a new group.
    const Tlacitko tlacitka[] = {
        {"SpeedButton1", 8, "Vyčistit soubor"},
        {"SpeedButton2", 32, "Načíst ze souboru"},
        {"SpeedButton3", 56, "Uložit do souboru"},
        {"SpeedButton9", 80, ""},
        {"SpeedButton4", 120, "Načíst z ZAK"},
        {"SpeedButton5", 144, "Nahrát do ZAK"},
        {"SpeedButton6", 184, "Posledně přiložený klíč"},
        {"SpeedButton7", 208, "Přidat klíč"},
        {"SpeedButton8", 232, "Smazat klíč"},
        {"StopCommButt", 272, "Přerušit komunikaci"},
    };
    for (const Tlacitko& t : tlacitka) {
        auto* b = o.Form.findChild<QToolButton*>(t.jmeno);
        QVERIFY2(b, t.jmeno);
        QCOMPARE(b->geometry(), QRect(t.x, 8, 25, 25));
        QCOMPARE(b->toolTip(), QString::fromUtf8(t.napoveda));
        // NoFocus keeps the buttons out of the Tab order, which keyPanelLayout checks for the
        // page.
        QCOMPARE(b->focusPolicy(), Qt::NoFocus);
        QVERIFY(!b->icon().isNull());
    }
}

void WindowTest::keyPanelLayout() {
    WindowFixture o;
    TForm1& f = o.Form;
    QCOMPARE(f.EditPocetKlicu->geometry(), QRect(494, 5, 33, 21));
    QCOMPARE(f.EditAktID->geometry(), QRect(364, 52, 163, 21));
    QCOMPARE(f.EditAktKomentar->geometry(), QRect(364, 72, 163, 21));
    QCOMPARE(f.EditPocetKlicu->toolTip(),
             QString::fromUtf8("Použijte k zadání limitu pro načítání"));
    QCOMPARE(f.EditDelkaKomentare->toolTip(),
             QString::fromUtf8("Max. délka komentáře 1 až 50 znaků"));
    // Worked example: box 10 gives (10 - 1) / 8 = 1, so x = 408, and (10 - 1) % 8 = 1, so y = 104
    // + 16 = 120.
    for (int n = 1; n <= 24; ++n) {
        QCheckBox* box = f.Patro[n - 1];
        QCOMPARE(box->objectName(), QString("Patro%1").arg(n));
        QCOMPARE(box->text(), QString::number(n));
        const int x[] = {368, 408, 453};
        QCOMPARE(box->geometry(), QRect(x[(n - 1) / 8], 104 + 16 * ((n - 1) % 8), 33, 17));
    }
    // The number column takes what "2000." needs from the comment column.
    QCOMPARE(f.TabulkaKlicu->columnWidth(1), 114);
    QVERIFY(f.TabulkaKlicu->columnWidth(0) >= 20);
    // Column widths 0 and 2 share at least 216 px between them; the number column takes its part
    // from the comment column.
    QVERIFY(f.TabulkaKlicu->columnWidth(0) + f.TabulkaKlicu->columnWidth(2) >= 216);
    // The grid always has 2000 rows, one for each possible key, even with no keys.
    QCOMPARE(f.TabulkaKlicu->model()->rowCount(), 2000);

    // Keyboard focus order of the page.
    QList<QWidget*> poradi{f.TabulkaKlicu, f.EditAktID, f.EditAktKomentar};
    for (QCheckBox* b : f.Patro)
        poradi << b;
    poradi << f.EditAktKlic << f.EditPocetKlicu << f.CheckUkladatKomentare << f.EditDelkaKomentare;
    for (int i = 1; i < poradi.size(); ++i) {
        QWidget* dalsi = poradi[i - 1]->nextInFocusChain();
        // The walk skips the inner parts of the previous control and any widget that Tab cannot
        // reach, such as labels.
        while (poradi[i - 1]->isAncestorOf(dalsi) || !(dalsi->focusPolicy() & Qt::TabFocus))
            dalsi = dalsi->nextInFocusChain();  // parts of a control, labels
        QCOMPARE(dalsi, poradi[i]);
    }
}

void WindowTest::mapShowsWrittenCells() {
    WindowFixture o;
    TForm1& f = o.Form;
    QAbstractItemModel* mapa = f.MapaPameti->model();
    // Column headers are the low address digit in hex, and row headers start addresses of 16 bytes
    // each, so cell (1, 12) is address 0x10 + 12 = 0x1C.
    QCOMPARE(mapa->headerData(0, Qt::Horizontal).toString(), QString("00 "));
    QCOMPARE(mapa->headerData(15, Qt::Horizontal).toString(), QString("0F "));
    QCOMPARE(mapa->headerData(1, Qt::Vertical).toString(), QString("0010 "));
    QCOMPARE(mapa->index(1, 12).data().toString(), QString());

    f.Klice.UkladatKomentare = true;
    // With comments saved, Keys2Mem writes the memory image and fills the map's cells from it.
    f.Keys2Mem();
    QCOMPARE(mapa->index(1, 12).data().toString(), QString::fromUtf8("AA Ş"));
    QCOMPARE(mapa->index(1, 14).data().toString(), QString("00 "));
    // InicializujMapu empties the cells the map shows but leaves the memory image as it was.
    f.InicializujMapu();
    QCOMPARE(mapa->index(1, 12).data().toString(), QString());
    QCOMPARE(f.Pamet[0x1C], 0xAA);  // the map was emptied, not the image
}

void WindowTest::resetAllShowsStartValues() {
    WindowFixture o;
    TForm1& f = o.Form;
    f.Klice.DelkaKomentare = 7;
    f.Klice.LimitNacitani = 100;
    f.Klice.UkladatKomentare = true;
    f.Klice.PocetKlicu = 1;
    // The image is written first, so the reset can be seen clearing the byte at 0x1C.
    f.Keys2Mem();
    f.ResetAll();
    QCOMPARE(f.EditDelkaKomentare->text(), QString("30"));
    QVERIFY(!f.CheckUkladatKomentare->isChecked());
    QCOMPARE(f.LimitKlicu->text(), QString("komentare je 818)"));
    QCOMPARE(f.LabelPocet->text(), QString::fromUtf8("Počet klíčů:"));
    QCOMPARE(f.EditPocetKlicu->text(), QString("  0 "));
    // After the reset key 1 is current and shown as "#1", even though the list holds no keys.
    QCOMPARE(f.EditAktKlic->text(), QString("#1"));
    QCOMPARE(f.Klice.AktKlic, 1);
    QCOMPARE(f.Pamet[0x1C], 0);
    QCOMPARE(f.MapaPameti->model()->index(1, 12).data().toString(), QString());
}

void WindowTest::stretchesWithTheWindow() {
    WindowFixture o;
    TForm1& f = o.Form;
    QVERIFY(o.show());
    const QSize tabulka = f.TabulkaKlicu->size();
    const int pruh = f.ProgressBar->width();
    f.Zalozky->setCurrentWidget(f.Komunikace);
    // The communication page must be laid out once before its log's size can be read.
    QApplication::processEvents();
    const QSize log = f.CommLog->size();
    f.resize(f.width() + 100, f.height() + 50);
    // The progress bar grows only in width, by the whole 100 px added.
    QTRY_COMPARE(f.ProgressBar->width(), pruh + 100);
    QTRY_COMPARE(f.CommLog->size(), log + QSize(100, 50));
    // The key page was hidden during the resize; its layout catches up only when it is shown, so
    // the height is awaited with QTRY.
    f.Zalozky->setCurrentWidget(f.Klice_);  // a hidden page follows when it is shown
    QTRY_COMPARE(f.TabulkaKlicu->height(), tabulka.height() + 50);
    QCOMPARE(f.TabulkaKlicu->width(), tabulka.width() + 100);
    // The key panel moves right by exactly the added width, from 364 to 464.
    QCOMPARE(f.EditAktID->x(), 364 + 100);  // the key panel keeps to the right edge
}

void WindowTest::startsAtTheLayoutSizes() {
    WindowFixture o;
    TForm1& f = o.Form;
    QVERIFY(o.show());
    QCOMPARE(f.ProgressBar->geometry(), QRect(8, 41, 543, 9));
    QCOMPARE(f.Zalozky->geometry(), QRect(8, 56, 543, 510));
    QCOMPARE(f.TabulkaKlicu->geometry(), QRect(0, 8, 353, 465));
    f.Zalozky->setCurrentWidget(f.Komunikace);
    QApplication::processEvents();
    QCOMPARE(f.CommLog->geometry(), QRect(8, 8, 521, 457));
    f.Zalozky->setCurrentWidget(f.Mapa);
    QApplication::processEvents();
    const QRect mapa = f.MapaPameti->geometry();
    QCOMPARE(mapa.topLeft(), QPoint(0, 8));
    // The map grid must fit the page completely, its vertical scroll bar included, which must be
    // visible.
    QCOMPARE(mapa.height(), 457);
    // The whole grid with its scroll bar lies on the page.
    QVERIFY2(
        f.Mapa->rect().contains(mapa),
        qPrintable(QString("page %1 wide, grid %2 wide").arg(f.Mapa->width()).arg(mapa.width())));
    QVERIFY(f.MapaPameti->verticalScrollBar()->isVisible());
}

void WindowTest::keyPanelCannotBeSqueezedAway() {
    WindowFixture o;
    TForm1& f = o.Form;
    QVERIFY(o.show());
    // The window is resized below the layout's needs; the check below requires the panel to stay
    // whole on the page.
    f.resize(200, 150);
    QApplication::processEvents();
    for (QWidget* w : std::initializer_list<QWidget*>{f.EditPocetKlicu, f.EditAktID, f.Patro[23],
                                                      f.EditDelkaKomentare, f.LimitKlicu})
        QVERIFY2(f.Klice_->rect().contains(w->geometry()), qPrintable(w->objectName()));
}

namespace {

// The width a grid cell gives its text: the cell less the margins the style keeps on
// both sides for item text.
int sirkaProText(QTableView* t, const QModelIndex& i) {
    // The style keeps the focus frame margin plus 1 px on each side; with a margin of 1, a 30 px
    // cell leaves 30 - 2 * 2 = 26 px for text.
    const int okraj = t->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 1;
    return t->visualRect(i).width() - 2 * okraj;
}

QFont pismoBunky(QTableView* t, const QModelIndex& i) {
    const QVariant p = i.data(Qt::FontRole);
    return p.isValid() ? p.value<QFont>() : t->font();
}

// What a cell shows of its text: elided when the grid elides, otherwise cut at the edge.
QString ukazano(QTableView* t, const QFontMetrics& fm, const QString& text, int sirka) {
    // With ElideNone the text is returned whole even when it is too wide, so the caller checks the
    // width of the hex digits separately.
    if (t->textElideMode() == Qt::ElideNone || fm.horizontalAdvance(text) <= sirka)
        return text;
    return fm.elidedText(text, t->textElideMode(), sirka);
}

}  // namespace

void WindowTest::gridsShowEveryValueAtStartSize() {
    WindowFixture o;
    TForm1& f = o.Form;
    QVERIFY(o.show());

    // Memory map: every byte value shows both hex digits in every column.
    f.Zalozky->setCurrentWidget(f.Mapa);
    QApplication::processEvents();
    QTableView* m = f.MapaPameti;
    for (int a = 0; a < 16; ++a)
        f.Pamet.write(a, 0);
    for (int sloupec = 0; sloupec < 16; ++sloupec) {
        const QModelIndex i = m->model()->index(0, sloupec);
        QVERIFY(m->viewport()->rect().contains(m->visualRect(i)));
        const QFontMetrics fm(pismoBunky(m, i));
        const int sirka = sirkaProText(m, i);
        for (int b = 0; b < 256; ++b) {
            const QString text = MemoryMapModel::cellText(static_cast<std::uint8_t>(b));
            // The first two characters are the byte's hex digits; they must show whole even if the
            // rest of the cell text is elided.
            const QString hex = text.left(2);
            QVERIFY2(
                ukazano(m, fm, text, sirka).startsWith(hex) && fm.horizontalAdvance(hex) <= sirka,
                qPrintable(QString("%1 in column %2 (%3 px)").arg(text).arg(sloupec).arg(sirka)));
        }
    }

    // Key grid: every key number, and the widest ID.
    f.Zalozky->setCurrentWidget(f.Klice_);
    QApplication::processEvents();
    QTableView* t = f.TabulkaKlicu;
    f.Klice.PocetKlicu = 2000;
    // The count and showRows give the grid a number in every one of the 2000 rows, so each is
    // measured.
    f.keyGridModel()->showRows(1, 2000);
    for (int n = 1; n <= 2000; ++n) {
        const QModelIndex i = t->model()->index(n - 1, 0);
        const QString text = i.data().toString();
        const QFontMetrics fm(pismoBunky(t, i));
        const int sirka = sirkaProText(t, i);
        QVERIFY2(fm.horizontalAdvance(text) <= sirka,
                 qPrintable(QString("%1 needs %2 px of %3")
                                .arg(text)
                                .arg(fm.horizontalAdvance(text))
                                .arg(sirka)));
        // Key numbers must also never be elided.
        QCOMPARE(ukazano(t, fm, text, sirka), text);
    }
    const QModelIndex id = t->model()->index(0, 1);
    const QFontMetrics fm(pismoBunky(t, id));
    // An ID of 14 'D's stands for the widest ID the column must hold.
    QVERIFY(fm.horizontalAdvance(QString(14, QLatin1Char('D'))) <= sirkaProText(t, id));

    // The panel's number field holds the highest key number.
    f.ObnovPatra(2000);
    QLineEdit* e = f.EditAktKlic;
    QStyleOptionFrame volby;
    volby.initFrom(e);
    volby.lineWidth =
        e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &volby, e) : 0;
    const QRect obsah = e->style()->subElementRect(QStyle::SE_LineEditContents, &volby, e);
    const QMargins okraje = e->textMargins();
    // What is left for text is the content rectangle minus the text margins and 2 px on each side.
    const int prostor = obsah.width() - okraje.left() - okraje.right() -
                        2 * 2;  // 2 px each side in the edit itself
    QVERIFY2(e->fontMetrics().horizontalAdvance(e->text()) <= prostor,
             qPrintable(QString("%1 in %2 px").arg(e->text()).arg(prostor)));
}

void WindowTest::namesOfTheLayout() {
    WindowFixture o;
    TForm1& f = o.Form;
    QVERIFY(f.findChild<QMenuBar*>("MainMenu1"));
    QCOMPARE(f.menuBar()->objectName(), QString("MainMenu1"));
    for (QLabel* l : {f.Label1, f.Label3, f.Label4, f.Label5})
        QCOMPARE(f.findChild<QLabel*>(l->objectName()), l);
    QCOMPARE(f.Label1->objectName(), QString("Label1"));
    QCOMPARE(f.Label3->objectName(), QString("Label3"));
    QCOMPARE(f.Label4->objectName(), QString("Label4"));
    QCOMPARE(f.Label5->objectName(), QString("Label5"));
    f.AddKeyButt();
    for (int n = 1; n <= 24; ++n) {
        f.Patro[n - 1]->setChecked(true);
        // Each floor box has its own slot named Patro<n>Click; once invoked with the box checked,
        // floor n of key 1 must become 1.
        QVERIFY(QMetaObject::invokeMethod(&f, qPrintable(QString("Patro%1Click").arg(n))));
        QCOMPARE(f.Klice.key(1).Patra[n - 1], 1);
    }
}

void WindowTest::iconsScaleAndHaveAGreyedImage() {
    WindowFixture o;
    for (const char* jmeno : {"SpeedButton1", "SpeedButton2", "SpeedButton3", "SpeedButton9",
                              "SpeedButton4", "SpeedButton5", "SpeedButton6", "SpeedButton7",
                              "SpeedButton8", "StopCommButt", "SpeedButton10"}) {
        const QIcon ikona = o.Form.findChild<QToolButton*>(jmeno)->icon();
        // Drawn from a scalable picture: as sharp at twice the size.
        const QImage velka = ikona.pixmap(QSize(32, 32)).toImage();
        // The icon is drawn at exactly the size requested, here twice the normal size.
        QCOMPARE(velka.size(), QSize(32, 32));
        const QImage normalni = ikona.pixmap(QSize(16, 16)).toImage();
        const QImage seda = ikona.pixmap(QSize(16, 16), QIcon::Disabled).toImage();
        // The disabled image must differ from the normal one, so a disabled button looks
        // different.
        QVERIFY2(!normalni.isNull() && normalni != seda, jmeno);
    }
}

void WindowTest::trafficLogInFixedPitch() {
    WindowFixture o;
    QVERIFY(QFontInfo(o.Form.CommLog->font()).fixedPitch());
}

void WindowTest::qtDialogsInCzechOnACzechSystem() {
    // The English text is taken before any translation is installed, for the comparison below.
    const QString anglicky = QCoreApplication::translate("QFileDialog", "&Open");
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::Czechia));
    QVERIFY(installQtTranslations(*QCoreApplication::instance()));
    // The Czech locale is needed only while the translations are chosen; the default goes back to
    // C for the rest of the test.
    QLocale::setDefault(QLocale::c());
    QCOMPARE(QCoreApplication::translate("QFileDialog", "&Open"), QString::fromUtf8("&Otevřít"));
    QVERIFY(anglicky != QCoreApplication::translate("QFileDialog", "&Open"));

    // The confirmation box keeps its fixed captions.
    TForm1 f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QStringList tlacitka;
    QString titulek;
    QTimer cekani;
    // The timer fires inside the message box's modal loop and polls every 10 ms until the box is
    // the active modal widget.
    connect(&cekani, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        cekani.stop();
        titulek = box->windowTitle();
        for (QAbstractButton* b : box->buttons())
            tlacitka << b->text();
        // Rejecting the box answers it without pressing Yes, so ResetAllButt returns and the
        // checks below run.
        box->reject();
    });
    cekani.start(10);
    f.ResetAllButt();
    // The caption and buttons stay English, as given, even with Qt's Czech translation installed.
    QCOMPARE(titulek, QString("Confirm"));
    // Sorting makes the check independent of the order in which the style lays out the buttons.
    tlacitka.sort();
    QCOMPARE(tlacitka, (QStringList{"&No", "&Yes"}));
}

QTEST_MAIN(WindowTest)
#include "WindowTest.moc"

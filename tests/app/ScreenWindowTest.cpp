#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>

#include "KeyEditor.h"
#include "Kodovani.h"
#include "OknoTestu.h"

using namespace zak;

// The window as it appears on a real screen, driven by key events through the window
// system. The executable runs at scale 2, where a 1280x1024 screen gives 640x512.
class ScreenWindowTest : public QObject {
    Q_OBJECT
  private slots:
    void startsWithItsFrameOnTheScreen();
    void aShownKeyShowsTheStartOfItsTexts();
    void aCharacterOutsideTheCodePageIsRefusedWithAHint();
    void keyNumbersKeepTheGridsFont();
    void theCommentColumnStretchesWithTheWindow();
};

namespace {

QWindow* klavesnice(TForm1& f) {
    QWindow* okno = QGuiApplication::focusWindow();
    return okno ? okno : f.windowHandle();
}

// Types text into the focused widget one character (code point) at a time.
void napisDoFokusu(const QString& text) {
    for (const uint c : text.toUcs4()) {
        const QString znak = QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
        QKeyEvent stisk(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, znak);
        QKeyEvent pusteni(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, znak);
        QApplication::sendEvent(QApplication::focusWidget(), &stisk);
        QApplication::sendEvent(QApplication::focusWidget(), &pusteni);
    }
}

const char* const kDlouhyKomentar = "Příliš žluťoučký kůň úpěl ďábelské ódy";

}  // namespace

void ScreenWindowTest::startsWithItsFrameOnTheScreen() {
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        QSKIP("needs a real screen and window system");
    Okno o;
    QVERIFY(o.ukaz());
    const QRect volno = o.Form.screen()->availableGeometry();
    // The window manager may still be placing the frame.
    QTRY_VERIFY2(volno.contains(o.Form.frameGeometry()),
                 qPrintable(QStringLiteral("frame %1,%2 %3x%4 on %5x%6")
                                .arg(o.Form.frameGeometry().x())
                                .arg(o.Form.frameGeometry().y())
                                .arg(o.Form.frameGeometry().width())
                                .arg(o.Form.frameGeometry().height())
                                .arg(volno.width())
                                .arg(volno.height())));
    // Still the whole key panel.
    QVERIFY(o.Form.Klice_->rect().contains(o.Form.LimitKlicu->geometry()));
}

void ScreenWindowTest::aShownKeyShowsTheStartOfItsTexts() {
    Okno o;
    TForm1& f = o.Form;
    f.AddKeyButt();
    f.AddKeyButt();
    NastavKomentar(f.Klice, 2, doCp1250(QString::fromUtf8(kDlouhyKomentar)));
    f.VyberKlic(1);
    QVERIFY(o.ukaz());
    f.TabulkaKlicu->setFocus();
    QTest::keyClick(klavesnice(f), Qt::Key_Down);
    QCOMPARE(int(f.Klice.AktKlic), 2);
    QCOMPARE(f.EditAktKomentar->text(), QString::fromUtf8(kDlouhyKomentar));
    QCOMPARE(f.EditAktKomentar->cursorPosition(), 0);
    QCOMPARE(f.EditAktID->cursorPosition(), 0);
}

void ScreenWindowTest::aCharacterOutsideTheCodePageIsRefusedWithAHint() {
    Okno o;
    TForm1& f = o.Form;
    f.AddKeyButt();
    QVERIFY(o.ukaz());
    f.TabulkaKlicu->setFocus();
    QTest::keyClick(klavesnice(f), Qt::Key_Tab);
    QTest::keyClick(klavesnice(f), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), f.EditAktKomentar);
    napisDoFokusu(QString::fromUtf8("Řeka→"));
    QVERIFY2(f.statusBar()->currentMessage().contains(QString::fromUtf8("„→“")),
             qPrintable(f.statusBar()->currentMessage()));
    napisDoFokusu(QString::fromUtf8(" mlýn😀"));
    QTest::keyClick(klavesnice(f), Qt::Key_Tab);
    QCOMPARE(f.Klice.klic(1).Komentar, doCp1250(QString::fromUtf8("Řeka mlýn")));
    QVERIFY(f.statusBar()->currentMessage().contains(QString::fromUtf8("„😀“")));
}

void ScreenWindowTest::keyNumbersKeepTheGridsFont() {
    Okno o;
    TForm1& f = o.Form;
    for (int i = 0; i < 3; ++i)
        f.AddKeyButt();
    QVERIFY(o.ukaz());
    const QModelIndex cislo = f.TabulkaKlicu->model()->index(1999, 0);
    const QVariant p = cislo.data(Qt::FontRole);
    const QFont pismo = p.isValid() ? p.value<QFont>() : f.TabulkaKlicu->font();
    QCOMPARE(QFontInfo(pismo).pixelSize(), QFontInfo(f.TabulkaKlicu->font()).pixelSize());
    // "2000." and the grid line fit the cell.
    QVERIFY(QFontMetrics(pismo).horizontalAdvance(QStringLiteral("2000.")) + 1 <=
            f.TabulkaKlicu->columnWidth(0));
    QCOMPARE(f.TabulkaKlicu->columnWidth(1), 114);
}

void ScreenWindowTest::theCommentColumnStretchesWithTheWindow() {
    Okno o;
    TForm1& f = o.Form;
    QVERIFY(o.ukaz());
    const int panelOdOkraje = f.Klice_->width() - f.EditAktKomentar->geometry().left();
    f.resize(f.width() + 300, f.height() + 200);
    QTRY_COMPARE(f.Klice_->width() - f.EditAktKomentar->geometry().left(), panelOdOkraje);
    QTableView* t = f.TabulkaKlicu;
    QCOMPARE(t->columnViewportPosition(2) + t->columnWidth(2), t->viewport()->width());
    // The grid reaches the panel as it did, and the panel stays whole.
    QVERIFY(t->geometry().right() < f.EditAktID->geometry().left());
    QVERIFY(t->geometry().right() > f.EditAktID->geometry().left() - 20);
    for (QWidget* w : {static_cast<QWidget*>(f.EditAktID), static_cast<QWidget*>(f.Patro[23]),
                       static_cast<QWidget*>(f.LimitKlicu)})
        QVERIFY(f.Klice_->rect().contains(w->geometry()));
}

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR"))
        qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    ScreenWindowTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "ScreenWindowTest.moc"

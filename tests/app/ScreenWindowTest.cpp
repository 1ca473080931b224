/*
 * Checks the main window as it behaves on a real screen at a high scale factor, with every key
 * sent through the window system to whatever holds the keyboard. One test checks that the frame
 * and the key panel fit the available screen area. A data-driven test reruns that check on fresh
 * Xvfb screens, each in a child process with its own scale factor, because the factor is fixed
 * when a process starts. The other tests cover what a selected key's fields show, how characters
 * the code page cannot hold are refused with a status hint, the key grid's number column, and how
 * the comment column stretches.
 */
#include <QCheckBox>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>

#include "KeyEditor.h"
#include "QtCp1250.h"
#include "WindowFixture.h"

using namespace zak;

// The window as it appears on a real screen, driven by key events through the window
// system. The executable runs at scale 2, where a 1280x1024 screen gives 640x512.
class ScreenWindowTest : public QObject {
    Q_OBJECT
  private slots:
    void startsWithItsFrameOnThisScreen();
    void startsWithItsFrameOnTheScreen_data();
    void startsWithItsFrameOnTheScreen();
    void aShownKeyShowsTheStartOfItsTexts();
    void aCharacterOutsideTheCodePageIsRefusedWithAHint_data();
    void aCharacterOutsideTheCodePageIsRefusedWithAHint();
    void keyNumbersKeepTheGridsFont();
    void theCommentColumnStretchesWithTheWindow();
};

namespace {

// Before any window has focus, key events still reach the form through its own window handle.
QWindow* klavesnice(TForm1& f) {
    QWindow* okno = QGuiApplication::focusWindow();
    return okno ? okno : f.windowHandle();
}

// Types text as the keyboard delivers it, one character (code point) at a time, through
// the window system to whatever has the keyboard in the window.
void napisDoFokusu(TForm1& f, const QString& text) {
    // It walks code points rather than QChar units, so a character outside the Basic Multilingual
    // Plane, like the one in the "comment typed" row, goes as one key event carrying its whole
    // text instead of two surrogate halves.
    for (const uint c : text.toUcs4()) {
        // The code point is reinterpreted as char32_t to build a string of exactly that one
        // character.
        const QString znak = QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
        // Only ASCII has a key code here; any other character goes as Key_unknown with its text,
        // and a line edit inserts it from that text.
        const Qt::Key klavesa = c < 0x80 ? QTest::asciiToKey(char(c)) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, klavesnice(f), klavesa, znak, Qt::NoModifier);
    }
}

// Its letters lie outside ASCII, so the test also covers the conversion to the code page and back
// for a shown key.
const char* const kDlouhyKomentar = "Příliš žluťoučký kůň úpěl ďábelské ódy";

}  // namespace

// On the screen this process was given.
void ScreenWindowTest::startsWithItsFrameOnThisScreen() {
    // The offscreen platform has no window manager and no real screen geometry, so the placement
    // checks would prove nothing there.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        QSKIP("needs a real screen and window system");
    WindowFixture o;
    QVERIFY(o.show());
    // Available geometry leaves out the parts of the screen the desktop keeps for itself, so the
    // frame must fit in what is left.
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
    // Still the whole key panel; where the screen is too small for it, the field the
    // keyboard reaches comes into view.
    TForm1& f = o.Form;
    // The last line of the key panel must lie inside the key page, even at 640x512.
    QVERIFY(f.Klice_->rect().contains(f.LimitKlicu->geometry()));
    f.TabulkaKlicu->setFocus();
    // The bound counts the ID and comment fields, the FloorCount floor boxes, then the
    // current-key, count and checkbox fields before the length field; the loop also ends as soon
    // as that field has focus, and the QCOMPARE below reports a shortfall.
    for (int i = 0; i < 3 + FloorCount + 3 && QApplication::focusWidget() != f.EditDelkaKomentare;
         ++i)
        QTest::keyClick(klavesnice(f), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), f.EditDelkaKomentare);
    QWidget* plocha = f.centralWidget();
    // mapTo adds the offsets of every widget between the field and the central widget, so the
    // rectangle is in the same coordinates as plocha->rect().
    const QRect pole(f.EditDelkaKomentare->mapTo(plocha, QPoint(0, 0)),
                     f.EditDelkaKomentare->size());
    QVERIFY2(plocha->rect().contains(pole), qPrintable(QStringLiteral("field at %1,%2 in %3x%4")
                                                           .arg(pole.x())
                                                           .arg(pole.y())
                                                           .arg(plocha->width())
                                                           .arg(plocha->height())));
}

// Worked example: 1280x1024 at 2.5 gives a logical screen of 512x409.6, and 1024x768 at 2 gives
// 512x384, lower than the 512 of the default run.
void ScreenWindowTest::startsWithItsFrameOnTheScreen_data() {
    QTest::addColumn<QString>("obrazovka");
    QTest::addColumn<QString>("meritko");
    QTest::newRow("1280x1024 at 2") << "1280x1024"
                                    << "2";
    QTest::newRow("1280x1024 at 2.5") << "1280x1024"
                                      << "2.5";
    QTest::newRow("1280x1024 at 3") << "1280x1024"
                                    << "3";
    QTest::newRow("1024x768 at 2") << "1024x768"
                                   << "2";
}

// Each screen is a server of its own, and the scale is fixed when a process starts: the
// test above runs in a new process on a new Xvfb screen.
void ScreenWindowTest::startsWithItsFrameOnTheScreen() {
    QFETCH(QString, obrazovka);
    QFETCH(QString, meritko);
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        QSKIP("Xvfb is not installed");
    QProcess server;
    // The server's error output goes straight to this test's, while its standard output stays
    // readable for the display number.
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // -displayfd picks a free display and tells its number once the server is ready.
    server.start(xvfb,
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                  QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                  obrazovka + QStringLiteral("x24")});
    QVERIFY(server.waitForStarted());
    // The server writes the line only when it is ready, so this waits up to 20 s for readiness,
    // not just for the process.
    QVERIFY(QTest::qWaitFor([&] { return server.canReadLine(); }, 20000));
    // A line such as "5\n" becomes "5" and is used below as ":5".
    const QString displej = QString::fromLatin1(server.readLine()).trimmed();

    QProcess okno;
    QProcessEnvironment prostredi = QProcessEnvironment::systemEnvironment();
    prostredi.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + displej);
    prostredi.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The child's main keeps a factor it is given, so the row's factor reaches the child instead
    // of the default 2.
    prostredi.insert(QStringLiteral("QT_SCALE_FACTOR"), meritko);
    okno.setProcessEnvironment(prostredi);
    okno.setProcessChannelMode(QProcess::MergedChannels);
    // This same executable, given one test function name, runs only that slot on the new screen.
    okno.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("startsWithItsFrameOnThisScreen")});
    const bool skoncilo = okno.waitForFinished(60000);
    const QByteArray vystup = okno.readAll();
    // The server is stopped before the verdict, so a failing row does not leave it running.
    server.terminate();
    server.waitForFinished(5000);
    // A zero exit code alone is not enough: a skipped test also exits with 0, but prints SKIP
    // instead of PASS, so a fallback to the offscreen platform cannot pass here.
    QVERIFY2(skoncilo && okno.exitStatus() == QProcess::NormalExit && okno.exitCode() == 0 &&
                 vystup.contains("PASS   : ScreenWindowTest::startsWithItsFrameOnThisScreen()"),
             vystup.constData());
}

void ScreenWindowTest::aShownKeyShowsTheStartOfItsTexts() {
    WindowFixture o;
    TForm1& f = o.Form;
    f.AddKeyButt();
    f.AddKeyButt();
    // The comment is stored as code-page bytes; the field must turn them back into exactly the
    // original text.
    ApplyComment(f.Klice, 2, toCp1250(QString::fromUtf8(kDlouhyKomentar)));
    f.selectKey(1);
    QVERIFY(o.show());
    f.TabulkaKlicu->setFocus();
    // Down moves from key 1 to key 2, so the fields are filled by selecting a key, not by typing.
    QTest::keyClick(klavesnice(f), Qt::Key_Down);
    QCOMPARE(int(f.Klice.AktKlic), 2);
    QCOMPARE(f.EditAktKomentar->text(), QString::fromUtf8(kDlouhyKomentar));
    // Cursor position 0 keeps the start of a long text in view.
    QCOMPARE(f.EditAktKomentar->cursorPosition(), 0);
    QCOMPARE(f.EditAktID->cursorPosition(), 0);
}

void ScreenWindowTest::aCharacterOutsideTheCodePageIsRefusedWithAHint_data() {
    QTest::addColumn<int>("tabulatory");    // from the grid: 1 = ID, 2 = comment
    QTest::addColumn<QByteArray>("drive");  // the field's bytes before; empty = as added
    QTest::addColumn<QString>("napsano");
    QTest::addColumn<QString>("vlozeno");  // then pasted with Ctrl+V; empty = nothing
    QTest::addColumn<QString>("odmitnuty");
    QTest::addColumn<QByteArray>("ulozeno");
    const QString nic;
    // Typing keeps the accepted keys and drops only the refused one; the stored ID is upper case
    // and 14 characters long, padded with zeros.
    QTest::newRow("ID typed") << 1 << QByteArray() << QString::fromUtf8("0a→1") << nic
                              << QString::fromUtf8("→") << QByteArray("0A100000000000");
    // A paste holding a refused character is dropped whole: only the typed "0a" reaches the ID.
    QTest::newRow("ID pasted") << 1 << QByteArray() << QStringLiteral("0a")
                               << QString::fromUtf8("1→2") << QString::fromUtf8("→")
                               << QByteArray("0A000000000000");
    // The hint names the last refused character, the one outside the BMP, although an earlier one
    // was refused too.
    QTest::newRow("comment typed")
        << 2 << QByteArray() << QString::fromUtf8("Řeka→ mlýn😀") << nic << QString::fromUtf8("😀")
        << QByteArray(
               "\xD8"
               "eka ml\xFDn");
    // As with the ID, the pasted text is dropped whole and only the typed part is stored.
    QTest::newRow("comment pasted") << 2 << QByteArray() << QString::fromUtf8("Řeka")
                                    << QString::fromUtf8(" → mlýn") << QString::fromUtf8("→")
                                    << QByteArray(
                                           "\xD8"
                                           "eka");
    // A byte the code page leaves undefined, as a unit or a file may hold it, stays and
    // does not keep the operator from typing beside it.
    QTest::newRow("comment holding 0x81")
        << 2 << QByteArray("\x81") << QStringLiteral("ab") << nic << nic
        << QByteArray(
               "\x81"
               "ab");
}

void ScreenWindowTest::aCharacterOutsideTheCodePageIsRefusedWithAHint() {
    QFETCH(int, tabulatory);
    QFETCH(QByteArray, drive);
    QFETCH(QString, napsano);
    QFETCH(QString, vlozeno);
    QFETCH(QString, odmitnuty);
    QFETCH(QByteArray, ulozeno);
    WindowFixture o;
    TForm1& f = o.Form;
    f.AddKeyButt();
    if (!drive.isEmpty()) {
        ApplyComment(f.Klice, 1, drive.toStdString());
        // This fills the panel from key 1 before the window is shown, so the field starts with
        // those bytes.
        f.ObnovPatra(1);
    }
    QVERIFY(o.show());
    f.TabulkaKlicu->setFocus();
    for (int i = 0; i < tabulatory; ++i)
        QTest::keyClick(klavesnice(f), Qt::Key_Tab);
    QLineEdit* pole = tabulatory == 1 ? f.EditAktID : f.EditAktKomentar;
    QCOMPARE(QApplication::focusWidget(), pole);
    // A shown key puts the cursor at 0, so without End the typed letters would come before the
    // existing byte rather than after it.
    if (!drive.isEmpty())
        QTest::keyClick(klavesnice(f), Qt::Key_End);
    napisDoFokusu(f, napsano);
    if (!vlozeno.isEmpty()) {
        QGuiApplication::clipboard()->setText(vlozeno);
        QTest::keyClick(klavesnice(f), Qt::Key_V, Qt::ControlModifier);
    }
    // The hint is read while the field still has focus; the Tab below leaves the field, and only
    // after it is the stored key checked.
    const QString hlaseni = f.statusBar()->currentMessage();
    QTest::keyClick(klavesnice(f), Qt::Key_Tab);
    const TKlic& klic = f.Klice.key(1);
    QCOMPARE(QByteArray::fromStdString(tabulatory == 1 ? klic.ID : klic.Komentar), ulozeno);
    if (odmitnuty.isEmpty())
        QCOMPARE(hlaseni, QString());
    else
        QVERIFY2(hlaseni.contains(QString::fromUtf8("„%1“").arg(odmitnuty)), qPrintable(hlaseni));
}

void ScreenWindowTest::keyNumbersKeepTheGridsFont() {
    WindowFixture o;
    TForm1& f = o.Form;
    for (int i = 0; i < 3; ++i)
        f.AddKeyButt();
    QVERIFY(o.show());
    // Row 1999 is key 2000, whose number "2000." is the widest one; the grid holds that row even
    // with only three keys.
    const QModelIndex cislo = f.TabulkaKlicu->model()->index(1999, 0);
    const QVariant p = cislo.data(Qt::FontRole);
    // Without a font of its own from the model, a cell is drawn in the grid's font, so that is the
    // fallback.
    const QFont pismo = p.isValid() ? p.value<QFont>() : f.TabulkaKlicu->font();
    QCOMPARE(QFontInfo(pismo).pixelSize(), QFontInfo(f.TabulkaKlicu->font()).pixelSize());
    // "2000." and the grid line fit the cell.
    QVERIFY(QFontMetrics(pismo).horizontalAdvance(QStringLiteral("2000.")) + 1 <=
            f.TabulkaKlicu->columnWidth(0));
    // The ID column keeps its fixed width; the number column's width comes from what the comment
    // column gives up.
    QCOMPARE(f.TabulkaKlicu->columnWidth(1), 114);
}

void ScreenWindowTest::theCommentColumnStretchesWithTheWindow() {
    WindowFixture o;
    TForm1& f = o.Form;
    QVERIFY(o.show());
    // This is the distance from the comment field's left edge to the page's right edge, which a
    // resize must not change.
    const int panelOdOkraje = f.Klice_->width() - f.EditAktKomentar->geometry().left();
    f.resize(f.width() + 300, f.height() + 200);
    QTRY_COMPARE(f.Klice_->width() - f.EditAktKomentar->geometry().left(), panelOdOkraje);
    QTableView* t = f.TabulkaKlicu;
    // The comment column ends exactly at the viewport's right edge, so it takes all the width
    // added by the resize.
    QCOMPARE(t->columnViewportPosition(2) + t->columnWidth(2), t->viewport()->width());
    // The grid reaches the panel as it did, and the panel stays whole.
    QVERIFY(t->geometry().right() < f.EditAktID->geometry().left());
    // Together with the line above, this keeps the grid's right edge under 20 px to the left of
    // the ID field.
    QVERIFY(t->geometry().right() > f.EditAktID->geometry().left() - 20);
    for (QWidget* w : {static_cast<QWidget*>(f.EditAktID), static_cast<QWidget*>(f.Patro[23]),
                       static_cast<QWidget*>(f.LimitKlicu)})
        QVERIFY(f.Klice_->rect().contains(w->geometry()));
}

int main(int argc, char* argv[]) {
    // The factor is read when QApplication starts, so it must be set before; it is only set when
    // absent, so a child started with its own factor keeps it.
    if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR"))
        qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    ScreenWindowTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "ScreenWindowTest.moc"

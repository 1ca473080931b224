/*
 * Drives the real window through a WindowFixture whose scripted dialogs hand it queued file names
 * or a PDF path, with an empty queue or path meaning cancel, and which record each file dialog's
 * set-up and every error shown. Most tests fill the table with naplnKlice, save or load through
 * menu actions or button handlers, then compare keys, grid cells, the memory image Pamet and file
 * bytes. All files live in one temporary directory owned by the test object, and cesta builds
 * paths inside it. The print test needs the external pdftotext tool on the PATH.
 */
#include <sys/stat.h>
#include <QCheckBox>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>

#include "KeyEditor.h"
#include "WindowFixture.h"

using namespace zak;

// Saving, loading and printing from the window, through its dialogs.
class FilesWindowTest : public QObject {
    Q_OBJECT
  private slots:
    void dialogsAreSetUp();
    void savedListLoadsBackIdentical();
    void loadResetsSettingsAndShowsKeyOne();
    void cancelledDialogsChangeNothing();
    void failedSaveShowsTheMessageAndKeepsTheFile();
    void savingTwiceGivesTheSameBytesAndAUtf8FileStaysUtf8();
    void printsTheListingToPdf();

  private:
    // One directory serves every slot of this object, so each test uses its own file names unless
    // it rewrites a file on purpose.
    QTemporaryDir Slozka;
    QString cesta(const char* jmeno) const { return Slozka.filePath(QString::fromLatin1(jmeno)); }
};

namespace {

// Adds three keys through the window: key 2 gets the short ID "12ab" and an empty comment, and the
// others a full 14-digit ID; key n gets floor 2+n and floor 24.
void naplnKlice(TForm1& f) {
    // The comments are Windows-1250 bytes, and the third one also holds blanks and double quotes
    // to test quoting in the file.
    const char* komentare[] = {"Vr\xE1tn\xFD", "", "\x8Akoln\xED kancel\xE1\xF8 \"A\""};
    for (int i = 0; i < 3; ++i) {
        f.AddKeyButt();
        ApplyId(f.Klice, f.Klice.AktKlic, i == 1 ? "12ab" : "0A1B2C3D4E5F60");
        ApplyComment(f.Klice, f.Klice.AktKlic, komentare[i]);
        ApplyFloor(f.Klice, f.Klice.AktKlic, 3 + i, true);
        ApplyFloor(f.Klice, f.Klice.AktKlic, 24, true);
    }
    // Writes the image from the table, so savedListLoadsBackIdentical has an image to compare with
    // the one a load rebuilds.
    f.Keys2Mem();
}

// An unreadable or missing file gives an empty array, so it compares equal to an empty file.
QByteArray obsah(const QString& soubor) {
    QFile f(soubor);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// With no file queued both dialogs are cancelled, but each still records its set-up, in the order
// of the clicks: open first, then save.
void FilesWindowTest::dialogsAreSetUp() {
    WindowFixture o;
    o.Dialogs->Files = {};
    o.Form.SpeedButton2->click();
    o.Form.SpeedButton3->click();
    QCOMPARE(o.Dialogs->FileDialogs.size(), 2);
    const auto& otevrit = o.Dialogs->FileDialogs[0];
    const auto& ulozit = o.Dialogs->FileDialogs[1];
    QCOMPARE(otevrit.acceptMode, QFileDialog::AcceptOpen);
    QCOMPARE(otevrit.fileMode, QFileDialog::ExistingFile);  // loading would empty the table first
    QCOMPARE(otevrit.nameFilters, QStringList{"ZAK data (*.ZAK)"});
    QCOMPARE(ulozit.acceptMode, QFileDialog::AcceptSave);
    QCOMPARE(ulozit.nameFilters, QStringList{"ZAK data (*.ZAK)"});
    QCOMPARE(ulozit.defaultSuffix, QString("ZAK"));
    QVERIFY(ulozit.confirmsOverwrite);
}

// One window saves and a fresh one loads the same file, so everything compared must come from the
// file alone.
void FilesWindowTest::savedListLoadsBackIdentical() {
    WindowFixture o;
    naplnKlice(o.Form);
    o.Dialogs->Files = {cesta("seznam.ZAK")};
    o.Form.Uloit1->trigger();
    QVERIFY(o.Dialogs->Errors.isEmpty());

    WindowFixture nove;
    nove.Dialogs->Files = {cesta("seznam.ZAK")};
    nove.Form.Otevt1->trigger();
    QCOMPARE(nove.Form.Klice.PocetKlicu, 3);
    for (int n = 1; n <= 3; ++n)
        QCOMPARE(nove.Form.Klice.key(n), o.Form.Klice.key(n));
    // The image is rebuilt from the loaded keys, so it matches the saved window's.
    for (int a = 28; a < 62; ++a)
        QCOMPARE(nove.Form.Pamet[a], o.Form.Pamet[a]);
    // Row 2, column 2 is key 3's comment, which must come back with its quotes and its letters
    // outside ASCII.
    QCOMPARE(nove.Form.TabulkaKlicu->model()->index(2, 2).data().toString(),
             QString::fromUtf8("Školní kancelář \"A\""));
}

// The hand-written file gives the count in hex, writes one section and one field name in lower
// case, and gives key 2 no ID.
void FilesWindowTest::loadResetsSettingsAndShowsKeyOne() {
    QFile soubor(cesta("ruka.ZAK"));
    QVERIFY(soubor.open(QIODevice::WriteOnly));
    soubor.write(
        "[Obecne]\r\nPocetKlicu=0x02\r\n[Klic0001]\r\nID=0123456789abcd\r\nPatro02=1\r\n"
        "[klic0002]\r\nkomentar=Druh\xFD\r\n");
    soubor.close();

    WindowFixture o;
    TForm1& f = o.Form;
    naplnKlice(f);
    // Non-default settings, so the asserts below show that a load puts back 2000, 30 and false.
    f.Klice.LimitNacitani = 100;
    f.Klice.DelkaKomentare = 7;
    f.Klice.UkladatKomentare = true;
    o.Dialogs->Files = {soubor.fileName()};
    f.LoadButtonClick();
    QCOMPARE(f.Klice.PocetKlicu, 2);
    QCOMPARE(f.Klice.LimitNacitani, 2000);
    QCOMPARE(f.Klice.DelkaKomentare, 30);
    QVERIFY(!f.Klice.UkladatKomentare);
    QCOMPARE(f.Klice.AktKlic, 1);
    QCOMPARE(f.EditAktID->text(), QString("0123456789abcd"));  // as written
    QVERIFY(f.Patro[1]->isChecked());
    // Key 2 had no ID line, so it is filled with 14 zeros.
    QCOMPARE(f.Klice.key(2).ID, std::string("00000000000000"));
    QCOMPARE(f.TabulkaKlicu->model()->index(1, 2).data().toString(), QString::fromUtf8("Druhý"));
    // Only two keys were loaded, so row 2, which held old key 3, is now blank.
    QCOMPARE(f.TabulkaKlicu->model()->index(2, 0).data().toString(), QString());  // old key 3 gone
    // The image is rebuilt after the load: byte 31 holds the key count 2, and bytes 32 and 33 come
    // from key 1's ID.
    QCOMPARE(f.Pamet[28], 0);
    QCOMPARE(f.Pamet[31], 2);
    QCOMPARE(f.Pamet[32], 0x01);
    QCOMPARE(f.Pamet[33], 0xCD);
}

// Nothing is queued and Pdf is empty, so load, save and print are all cancelled and must leave the
// table unchanged without reporting an error.
void FilesWindowTest::cancelledDialogsChangeNothing() {
    WindowFixture o;
    naplnKlice(o.Form);
    const TKlic pred = o.Form.Klice.key(2);
    o.Form.LoadButtonClick();
    o.Form.SaveButtClick();
    o.Form.PrintButtClick();
    QCOMPARE(o.Form.Klice.PocetKlicu, 3);
    QCOMPARE(o.Form.Klice.key(2), pred);
    QVERIFY(o.Dialogs->Errors.isEmpty());
}

// The first save is given a read-only file and the second a path in a directory that does not
// exist; each must report one error.
void FilesWindowTest::failedSaveShowsTheMessageAndKeepsTheFile() {
    const QString chraneny = cesta("chraneny.ZAK");
    QFile f(chraneny);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[Obecne]\r\nPocetKlicu=1\r\n; the operator's own note\r\n");
    f.close();
    // Mode 0444 makes the file read-only, so opening it for writing fails.
    QVERIFY(::chmod(QFile::encodeName(chraneny).constData(), 0444) == 0);
    const QByteArray pred = obsah(chraneny);

    WindowFixture o;
    naplnKlice(o.Form);
    const QString chybejici = cesta("chybi/seznam.ZAK");
    o.Dialogs->Files = {chraneny, chybejici};
    o.Form.SaveButtClick();
    o.Form.SaveButtClick();
    QCOMPARE(o.Dialogs->Errors,
             (QStringList{"Unable to write to " + chraneny, "Unable to write to " + chybejici}));
    // The failed save must leave the file byte for byte as it was, including the operator's note
    // line.
    QCOMPARE(obsah(chraneny), pred);
    QVERIFY(!QFile::exists(chybejici));
    QCOMPARE(o.Form.Klice.PocetKlicu, 3);
}

// The file starts with a UTF-8 byte order mark and pads its comment with blanks; three queued
// paths serve one load and two saves.
void FilesWindowTest::savingTwiceGivesTheSameBytesAndAUtf8FileStaysUtf8() {
    const QString utf8 = cesta("utf8.ZAK");
    QByteArray text =
        "\xEF\xBB\xBF[Obecne]\r\nPocetKlicu=1\r\n[Klic0001]\r\nID=0A1B2C3D4E5F60\r\n"
        "Komentar=  Kancelář   \r\nPatro02=1\r\n";
    QFile f(utf8);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();

    WindowFixture o;
    o.Dialogs->Files = {utf8, utf8, utf8};
    o.Form.Otevt1->trigger();
    QVERIFY(o.Dialogs->Errors.isEmpty());
    QCOMPARE(o.Form.Klice.PocetKlicu, 1);
    // On load the blanks are trimmed and the text is turned into Windows-1250 bytes.
    QCOMPARE(QByteArray::fromStdString(o.Form.Klice.key(1).Komentar), QByteArray("Kancel\xE1\xF8"));
    // The comment as a unit holds it: padded with blanks, and one with a blank in front.
    o.Form.Klice.key(1).Komentar = "  Kancel\xE1\xF8   ";
    o.Form.Uloit1->trigger();
    const QByteArray prvni = obsah(utf8);
    o.Form.Uloit1->trigger();
    QVERIFY(o.Dialogs->Errors.isEmpty());
    // A second save of the same table must give the same bytes.
    QCOMPARE(obsah(utf8), prvni);
    QVERIFY(prvni.startsWith("\xEF\xBB\xBF[Obecne]"));
    // Blanks at either end are kept by writing the comment in double quotes.
    QVERIFY2(prvni.contains("Komentar=\"  Kancelář   \"\r\n"), prvni.constData());

    WindowFixture nove;
    nove.Dialogs->Files = {utf8};
    nove.Form.Otevt1->trigger();
    QCOMPARE(nove.Form.Klice.key(1).Komentar, o.Form.Klice.key(1).Komentar);

    // A letter without a Windows-1250 byte is refused with its line, and no key is loaded.
    QVERIFY(f.open(QIODevice::WriteOnly));
    // replace changes text itself, and WriteOnly truncates the file, so only the new text is in
    // it.
    f.write(text.replace("Kancelář", "Señor"));
    f.close();
    nove.Dialogs->Files = {utf8};
    nove.Form.Otevt1->trigger();
    QCOMPARE(nove.Form.Klice.PocetKlicu, 0);
    QCOMPARE(nove.Dialogs->Errors,
             QStringList{utf8 + QString::fromUtf8(":5: the UTF-8 text has a character that "
                                                  "Windows-1250 cannot hold: 'ñ' (U+00F1)")});
}

void FilesWindowTest::printsTheListingToPdf() {
    WindowFixture o;
    naplnKlice(o.Form);
    o.Dialogs->Pdf = cesta("seznam.pdf");
    o.Form.Tisk1->trigger();
    QVERIFY(o.Dialogs->Errors.isEmpty());
    QProcess pdftotext;
    // With -layout and "-" as the output, pdftotext writes the page text in its printed layout to
    // standard output.
    pdftotext.start("pdftotext", {"-layout", o.Dialogs->Pdf, "-"});
    QVERIFY(pdftotext.waitForFinished(30000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    QVERIFY2(text.contains(QString::fromUtf8("ZAK1 - seznam přístupových klíčů:")),
             qPrintable(text));
    // Key 2's ID "12ab" is printed in upper case and padded with zeros to 14 digits, after its
    // number "2.".
    QVERIFY(text.contains(QRegularExpression("2\\.\\s+12AB0000000000")));
    QVERIFY(text.contains(QString::fromUtf8("Zpřístupněna patra č.: 5,24,")));
}

QTEST_MAIN(FilesWindowTest)
#include "FilesWindowTest.moc"

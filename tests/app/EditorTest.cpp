/*
 * Drives the key editor window through a WindowFixture that holds the form and a scripted dialog
 * stub. Answers to queue go in Dialogs->Answers, questions and information boxes land in Questions
 * and Informed, and DuringQuestion runs while a question waits. Each test builds a fresh fixture,
 * adds keys with the add-key button, acts through clicks, key presses or direct calls, and then
 * checks the key table Klice, the grid, the panel fields, the memory image Pamet and its map. Qt
 * Test pairs each _data method with the test of the same name and runs that test once per row.
 */
#include <QCheckBox>
#include <QLabel>
#include <QToolButton>

#include "KeyGridModel.h"
#include "WindowFixture.h"

using namespace zak;

// The key page driven as the operator drives it: typing, clicking, shortcuts.
class EditorTest : public QObject {
    Q_OBJECT
  private slots:
    void addToAnEmptyTable();
    void deleteAsksAndMovesKeysDown();
    void deleteActsOnTheStateAtTheAnswer();
    void deleteLastThenAddGivesThatNumberAgain();
    void nothingIsCurrent();
    void typedIdLandsInItsKey_data();
    void typedIdLandsInItsKey();
    void czechCommentKeptByteExact();
    void insertAndDeleteWorkFromAnEditBox_data();
    void insertAndDeleteWorkFromAnEditBox();
    void tabLeavesTheGrid();
    void upperCaseTouchesOnlyAsciiLetters();
    void floorsAndInvert();
    void commentLengthAndCapacity_data();
    void commentLengthAndCapacity();
    void capacityRefusals();
    void loadLimitField();
    void newAsksBeforeClearing();
    void addAtTheFullTableIsRefused();
};

namespace {

// Each call clicks the add-key button once, so the new keys get the numbers that follow the
// current count.
void pridej(WindowFixture& o, int kolik) {
    for (int i = 0; i < kolik; ++i)
        o.Form.AddKeyButt();
}

// n is a 1-based key number, so key n sits in grid row n - 1; for example, bunka(f, 2, 1) reads
// row 1, column 1.
QString bunka(TForm1& f, int n, int sloupec) {
    return f.TabulkaKlicu->model()->index(n - 1, sloupec).data().toString();
}

// The map has 16 bytes to a row, so address 31 sits at row 1, column 15, and address 200 at row
// 12, column 8.
QString mapa(TForm1& f, int adresa) {
    return f.MapaPameti->model()->index(adresa / 16, adresa % 16).data().toString();
}

}  // namespace

void EditorTest::addToAnEmptyTable() {
    WindowFixture o;
    TForm1& f = o.Form;
    f.SpeedButton7->click();
    QCOMPARE(f.Klice.PocetKlicu, 1);
    QCOMPARE(f.Klice.AktKlic, 1);
    QCOMPARE(f.EditAktKlic->text(), QString("#1"));
    QCOMPARE(f.EditAktID->text(), QString());
    QCOMPARE(f.EditAktKomentar->text(), QString("Novy klic c.1"));
    for (QCheckBox* b : f.Patro)
        QVERIFY(!b->isChecked());
    QCOMPARE(bunka(f, 1, 0), QString("1."));
    QCOMPARE(bunka(f, 1, 2), QString("Novy klic c.1"));
    QCOMPARE(f.TabulkaKlicu->currentIndex().row(), 0);
    // The key reached the image and the map: header count 1 and its record.
    QCOMPARE(f.Pamet[31], 1);
    // The header count is at byte 31. Key 1's record starts at 32 and ends with its floor bytes,
    // so byte 41 is its last floor byte.
    QCOMPARE(mapa(f, 31), QString::fromUtf8("01 \x01"));
    QCOMPARE(mapa(f, 41), QString("00 "));
}

void EditorTest::deleteAsksAndMovesKeysDown() {
    WindowFixture o;
    TForm1& f = o.Form;
    pridej(o, 3);
    f.Klice.key(3).Patra[0] = 1;
    f.Keys2Mem();
    // The byte at 200 lies past the end of the key data. The map must lose it after the delete,
    // which shows that the map is emptied before it is drawn again.
    f.Pamet.write(200, 0x42);  // a byte past the data end, shown in the map

    // This makes key 2 current. The first click meets the answer "no", and the count stays at 3.
    f.ObnovPatra(2);
    o.Dialogs->Answers = {false};
    f.SpeedButton8->click();
    QCOMPARE(o.Dialogs->Questions, QStringList{QString::fromUtf8("Opravdu smazat data klíče?")});
    QCOMPARE(f.Klice.PocetKlicu, 3);

    o.Dialogs->Answers = {true};
    f.SpeedButton8->click();
    QCOMPARE(f.Klice.PocetKlicu, 2);
    QCOMPARE(bunka(f, 1, 0), QString("1."));
    QCOMPARE(bunka(f, 2, 0), QString("2."));
    QCOMPARE(bunka(f, 2, 2), QString("Novy klic c.3"));
    QCOMPARE(bunka(f, 3, 0), QString());
    QCOMPARE(bunka(f, 3, 2), QString());
    QCOMPARE(f.EditAktKomentar->text(), QString("Novy klic c.3"));
    QVERIFY(f.Patro[0]->isChecked());
    // The map shows only the header and the two keys: it was emptied first.
    QCOMPARE(mapa(f, 31), QString::fromUtf8("02 \x02"));
    QCOMPARE(mapa(f, 51), QString("00 "));
    QCOMPARE(mapa(f, 52), QString());
    QCOMPARE(mapa(f, 200), QString());
    QCOMPARE(f.Pamet[49], 1);  // key 2's floors byte: the former key 3 with floor 1
}

void EditorTest::deleteActsOnTheStateAtTheAnswer() {
    WindowFixture o;
    TForm1& f = o.Form;
    pridej(o, 3);
    f.ObnovPatra(1);
    // While the box waits, the operator's other window work moves the current key.
    o.Dialogs->DuringQuestion = [&f] { f.ObnovPatra(3); };
    o.Dialogs->Answers = {true};
    f.DelKeyButt();
    QCOMPARE(f.Klice.PocetKlicu, 2);
    QCOMPARE(f.Klice.key(1).Komentar, std::string("Novy klic c.1"));
    QCOMPARE(f.Klice.key(2).Komentar, std::string("Novy klic c.2"));
}

void EditorTest::deleteLastThenAddGivesThatNumberAgain() {
    WindowFixture o;
    TForm1& f = o.Form;
    pridej(o, 2);
    // This ID must not come back: the key added later at number 2 starts with an empty ID.
    f.Klice.key(2).ID = "ABCD0000000000";
    o.Dialogs->Answers = {true};
    f.DelKeyButt();
    QCOMPARE(f.Klice.PocetKlicu, 1);
    // After the last key is deleted the current number stays where it was, one past the count, so
    // the panel is blank. The next add fills that same number.
    QCOMPARE(f.Klice.AktKlic, 2);  // one above the count, a blank panel
    QCOMPARE(f.EditAktKlic->text(), QString("#2"));
    QCOMPARE(f.EditAktID->text(), QString());
    QCOMPARE(f.EditAktKomentar->text(), QString());
    f.AddKeyButt();
    QCOMPARE(f.Klice.AktKlic, 2);
    QCOMPARE(f.Klice.key(2).ID, std::string());
    QCOMPARE(f.EditAktKomentar->text(), QString("Novy klic c.2"));
}

void EditorTest::nothingIsCurrent() {
    WindowFixture o;
    TForm1& f = o.Form;
    QVERIFY(o.show());
    // No key yet: delete asks nothing, invert and the fields change nothing.
    f.SpeedButton8->click();
    f.SpeedButton10->click();
    selectAllIn(f.EditAktID);
    QTest::keyClicks(f.EditAktID, "12");
    selectAllIn(f.EditAktKomentar);  // leaves the ID field
    QTest::keyClicks(f.EditAktKomentar, "x");
    f.TabulkaKlicu->setFocus();
    QVERIFY(o.Dialogs->Questions.isEmpty());
    QCOMPARE(f.Klice.PocetKlicu, 0);
    QCOMPARE(f.Klice.key(1), TKlic{});
    QCOMPARE(f.Klice.key(0), TKlic{});
}

// Each row names one way of leaving the ID field. Every one of them must write the typed ID into
// key 2 before the panel moves away.
void EditorTest::typedIdLandsInItsKey_data() {
    QTest::addColumn<QString>("jakOdejit");
    QTest::newRow("click another row") << "row";
    QTest::newRow("tab to the next field") << "tab";
    QTest::newRow("tool button") << "button";
    QTest::newRow("menu shortcut") << "shortcut";
}

void EditorTest::typedIdLandsInItsKey() {
    QFETCH(QString, jakOdejit);
    WindowFixture o;
    TForm1& f = o.Form;
    QVERIFY(o.show());
    pridej(o, 3);
    o.clickRow(2);
    QCOMPARE(f.Klice.AktKlic, 2);

    selectAllIn(f.EditAktID);
    // The typed "12ab" is shown in upper case and padded with zeros to 14 hex digits. That gives
    // the code bytes 0x12, 0xAB and then zeros.
    QTest::keyClicks(f.EditAktID, "12ab");
    QCOMPARE(f.EditAktID->text(), QString("12AB"));  // letters shown in upper case
    if (jakOdejit == "row")
        o.clickRow(3);
    else if (jakOdejit == "tab")
        QTest::keyClick(f.EditAktID, Qt::Key_Tab);
    else if (jakOdejit == "button")
        f.SpeedButton7->click();  // add key: the panel moves on to the new key
    else
        QTest::keyClick(f.EditAktID, Qt::Key_Insert);

    QCOMPARE(f.Klice.key(2).ID, std::string("12AB0000000000"));
    QCOMPARE(f.Klice.key(2).Kod, (KeyCode{0x12, 0xAB, 0, 0, 0, 0, 0}));
    QCOMPARE(bunka(f, 2, 1), QString("12AB0000000000"));
    QCOMPARE(f.Klice.key(3).ID, std::string());
    // Key 2's record starts at 42. The first code byte goes there and the second code byte goes at
    // 48, the last of the seven.
    QCOMPARE(f.Pamet[42], 0x12);  // key 2's record in the image
    QCOMPARE(f.Pamet[48], 0xAB);
}

void EditorTest::czechCommentKeptByteExact() {
    WindowFixture o;
    TForm1& f = o.Form;
    QVERIFY(o.show());
    pridej(o, 1);
    f.Klice.UkladatKomentare = true;
    f.Klice.DelkaKomentare = 20;
    selectAllIn(f.EditAktKomentar);
    QTest::keyClick(f.EditAktKomentar, Qt::Key_Backspace);
    // The check mark has no code-page byte, so it is dropped and the two spaces around it remain.
    // The key keeps the whole comment even with a length of 20 set.
    typeText(f.EditAktKomentar, QString::fromUtf8("Žluťoučký kůň ✓ 20 znaků a víc"));
    QTest::keyClick(f.EditAktKomentar, Qt::Key_Tab);
    const std::string bajty =
        "\x8Elu\x9Dou\xE8k\xFD k\xF9\xF2  20 znak\xF9 a v\xED"
        "c";
    // No length limit in the key itself; the field took no "✓", which the code page lacks.
    QCOMPARE(f.Klice.key(1).Komentar, bajty);
    QCOMPARE(bunka(f, 1, 2), QString::fromUtf8("Žluťoučký kůň  20 znaků a víc"));
    // The image holds its first 20 bytes after the record.
    std::string vPameti;
    for (int a = 42; a < 62; ++a)
        vPameti.push_back(static_cast<char>(f.Pamet[a]));
    // Key 1's record takes bytes 32 to 41, so its 20-byte comment fills 42 to 61.
    QCOMPARE(vPameti, bajty.substr(0, 20));

    // Passing through the field without typing keeps every byte, also ones the code
    // page does not define.
    f.Klice.key(1).Komentar = "\x81\x98";
    f.ObnovPatra(1);
    f.EditAktKomentar->setFocus();
    QTest::keyClick(f.EditAktKomentar, Qt::Key_Tab);
    QCOMPARE(f.Klice.key(1).Komentar, std::string("\x81\x98"));
}

// Insert and Delete must act the same whether they come from the main block or the keypad.
void EditorTest::insertAndDeleteWorkFromAnEditBox_data() {
    QTest::addColumn<Qt::KeyboardModifiers>("klavesy");
    QTest::newRow("main block") << Qt::KeyboardModifiers(Qt::NoModifier);
    QTest::newRow("keypad") << Qt::KeyboardModifiers(Qt::KeypadModifier);
}

void EditorTest::insertAndDeleteWorkFromAnEditBox() {
    QFETCH(Qt::KeyboardModifiers, klavesy);
    WindowFixture o;
    TForm1& f = o.Form;
    QVERIFY(o.show());
    f.EditAktKomentar->setFocus();
    QTRY_VERIFY(f.EditAktKomentar->hasFocus());
    // Keys come through the window, as the keyboard delivers them.
    QWindow* okno = f.windowHandle();
    QTest::keyClick(okno, Qt::Key_Insert, klavesy);
    QTest::keyClick(okno, Qt::Key_Insert, klavesy);
    QCOMPARE(f.Klice.PocetKlicu, 2);
    QCOMPARE(f.EditAktKomentar->text(), QString("Novy klic c.2"));
    f.EditAktKomentar->setCursorPosition(0);
    o.Dialogs->Answers = {true};
    // With the cursor at 0 in the comment field, Delete removes key 2 after one question, not a
    // character. Key 2 stays current, past the new count of 1, so the field is empty.
    QTest::keyClick(okno, Qt::Key_Delete, klavesy);
    QCOMPARE(o.Dialogs->Questions.size(), 1);
    QCOMPARE(f.Klice.PocetKlicu, 1);
    QCOMPARE(f.Klice.key(1).Komentar, std::string("Novy klic c.1"));  // no character deleted
    QCOMPARE(f.EditAktKomentar->text(), QString());  // the blank record after the last key
}

void EditorTest::tabLeavesTheGrid() {
    WindowFixture o;
    TForm1& f = o.Form;
    QVERIFY(o.show());
    // The grid holds the focus when the window opens. The checks after it show that Tab and
    // Backtab move between the grid, the ID field and the comment field without changing the
    // current key.
    QCOMPARE(QApplication::focusWidget(), f.TabulkaKlicu);  // where the operator starts
    pridej(o, 3);
    o.clickRow(1);
    QTRY_VERIFY(f.TabulkaKlicu->hasFocus());
    QWindow* okno = f.windowHandle();
    QTest::keyClick(okno, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), f.EditAktID);
    QCOMPARE(f.Klice.AktKlic, 1);
    QTest::keyClick(okno, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), f.TabulkaKlicu);
    QCOMPARE(f.Klice.AktKlic, 1);
    QCOMPARE(f.TabulkaKlicu->currentIndex().row(), 0);
    QTest::keyClick(okno, Qt::Key_Tab);
    QTest::keyClick(okno, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), f.EditAktKomentar);
    QCOMPARE(f.Klice.AktKlic, 1);
}

void EditorTest::upperCaseTouchesOnlyAsciiLetters() {
    WindowFixture o;
    TForm1& f = o.Form;
    QVERIFY(o.show());
    pridej(o, 1);
    for (QLineEdit* e : {f.EditAktID, f.EditDelkaKomentare}) {
        selectAllIn(e);
        QTest::keyClick(e, Qt::Key_Backspace);
        // Only ASCII a to z become upper case; ß, µ, č and é stay as typed. The cursor ends after
        // all seven characters in both fields.
        typeText(e, QString::fromUtf8("aß1µzčé"));
        QCOMPARE(e->text(), QString::fromUtf8("Aß1µZčé"));
        QCOMPARE(e->cursorPosition(), 7);
    }
}

void EditorTest::floorsAndInvert() {
    WindowFixture o;
    TForm1& f = o.Form;
    QVERIFY(o.show());
    pridej(o, 1);
    QTest::mouseClick(f.Patro[0], Qt::LeftButton);
    QTest::mouseClick(f.Patro[23], Qt::LeftButton);
    QCOMPARE(f.Klice.key(1).Patra[0], 1);
    QCOMPARE(f.Klice.key(1).Patra[23], 1);
    // The image follows at once, so an upload sends what the panel shows.
    QCOMPARE(f.Pamet[39], 0x01);
    // Floor p sets bit (p - 1) % 8 of byte 39 + (p - 1) / 8. Floor 1 is bit 0 of 39 (0x01), and
    // floor 24 is bit 7 of 41 (0x80).
    QCOMPARE(f.Pamet[41], 0x80);

    f.SpeedButton10->click();
    for (int p = 1; p <= 24; ++p) {
        QCOMPARE(f.Patro[p - 1]->isChecked(), p >= 2 && p <= 23);
        QCOMPARE(f.Klice.key(1).Patra[p - 1], (p >= 2 && p <= 23) ? 1 : 0);
    }
    // The invert flips all 24 floors. Byte 39 goes from 0x01 to 0xFE, byte 40 from 0x00 to 0xFF,
    // and byte 41 from 0x80 to 0x7F.
    QCOMPARE(f.Pamet[39], 0xFE);
    QCOMPARE(f.Pamet[40], 0xFF);
    QCOMPARE(f.Pamet[41], 0x7F);

    // A refresh that sets the boxes changes no record.
    const TKlic pred = f.Klice.key(1);
    f.ObnovPatra(1);
    QCOMPARE(f.Klice.key(1), pred);
}

void EditorTest::commentLengthAndCapacity_data() {
    QTest::addColumn<QString>("zadano");
    QTest::addColumn<int>("delka");
    QTest::addColumn<QString>("kapacita");
    // Each row gives what is typed, the length that is kept and the end of the capacity label. In
    // the rows, 0, 51 and a word all become 30, and "$32" is read as hex, giving 50.
    QTest::newRow("7") << "7" << 7 << "komentare je 1925)";
    QTest::newRow("0") << "0" << 30 << "komentare je 818)";
    QTest::newRow("51") << "51" << 30 << "komentare je 818)";
    QTest::newRow("word") << "slovo" << 30 << "komentare je 818)";
    QTest::newRow("hex") << "$32" << 50 << "komentare je 545)";
}

void EditorTest::commentLengthAndCapacity() {
    QFETCH(QString, zadano);
    QFETCH(int, delka);
    QFETCH(QString, kapacita);
    WindowFixture o;
    TForm1& f = o.Form;
    QVERIFY(o.show());
    pridej(o, 1);
    QTest::mouseClick(f.CheckUkladatKomentare, Qt::LeftButton);
    QVERIFY(f.Klice.UkladatKomentare);
    selectAllIn(f.EditDelkaKomentare);
    QTest::keyClicks(f.EditDelkaKomentare, zadano);
    QTest::keyClick(f.EditDelkaKomentare, Qt::Key_Tab);
    QCOMPARE(int(f.Klice.DelkaKomentare), delka);
    QCOMPARE(f.EditDelkaKomentare->text(), QString::number(delka));
    QCOMPARE(f.LimitKlicu->text(), kapacita);
    // Byte 29 of the image holds the comment length that was kept.
    QCOMPARE(f.Pamet[29], delka);
    QVERIFY(o.Dialogs->Informed.isEmpty());
}

void EditorTest::capacityRefusals() {
    WindowFixture o;
    TForm1& f = o.Form;
    QVERIFY(o.show());
    f.Klice.DelkaKomentare = 50;
    // The keys are added while comments are off. Turning comments on would then need room for 546
    // keys with 50-byte comments, and only 545 fit, so the click is refused with one notice and
    // the box stays clear.
    pridej(o, 546);  // one more than fits with comments of 50
    QTest::mouseClick(f.CheckUkladatKomentare, Qt::LeftButton);
    QVERIFY(!f.Klice.UkladatKomentare);
    QVERIFY(!f.CheckUkladatKomentare->isChecked());
    QCOMPARE(o.Dialogs->Informed.size(), 1);
    QVERIFY(o.Dialogs->Informed[0].contains("545"));

    o.Dialogs->Answers = {true};
    f.DelKeyButt();
    QTest::mouseClick(f.CheckUkladatKomentare, Qt::LeftButton);
    QVERIFY(f.Klice.UkladatKomentare);
    // After one key is deleted, 545 keys fit, so comments turn on, and byte 28 of the image
    // becomes 0xAA.
    QCOMPARE(f.Pamet[28], 0xAA);

    f.SpeedButton7->click();  // would not fit
    QCOMPARE(f.Klice.PocetKlicu, 545);
    QCOMPARE(o.Dialogs->Informed.size(), 2);
    QVERIFY(o.Dialogs->Informed[1].contains("545"));

    // Typing 51 gives 30, and 818 keys fit at 30, so this change is allowed even with 545 keys
    // present.
    f.Klice.DelkaKomentare = 10;
    selectAllIn(f.EditDelkaKomentare);
    QTest::keyClicks(f.EditDelkaKomentare, "51");  // gives 30: 818 keys would fit
    QTest::keyClick(f.EditDelkaKomentare, Qt::Key_Tab);
    QCOMPARE(int(f.Klice.DelkaKomentare), 30);
}

void EditorTest::loadLimitField() {
    WindowFixture o;
    TForm1& f = o.Form;
    QVERIFY(o.show());
    pridej(o, 5);
    selectAllIn(f.EditPocetKlicu);
    QTest::keyClicks(f.EditPocetKlicu, "100");
    QTest::keyClick(f.EditPocetKlicu, Qt::Key_Tab);
    // The typed limit is kept and shown in the label. The field then shows the key count again, 5,
    // so passing through it without typing must not read 5 as a new limit.
    QCOMPARE(f.Klice.LimitNacitani, 100);
    QCOMPARE(f.LabelPocet->text(), QString::fromUtf8("Počet klíčů (limit 100):"));
    QCOMPARE(f.EditPocetKlicu->text(), QString("5"));

    // Passing through the field without typing leaves the limit alone.
    f.EditPocetKlicu->setFocus();
    QTest::keyClick(f.EditPocetKlicu, Qt::Key_Tab);
    QCOMPARE(f.Klice.LimitNacitani, 100);

    selectAllIn(f.EditPocetKlicu);
    QTest::keyClicks(f.EditPocetKlicu, "2000");
    QTest::keyClick(f.EditPocetKlicu, Qt::Key_Tab);
    // A limit of 2000 takes the limit text out of the label, since the table holds 2000 keys at
    // most.
    QCOMPARE(f.LabelPocet->text(), QString::fromUtf8("Počet klíčů:"));
}

void EditorTest::newAsksBeforeClearing() {
    WindowFixture o;
    TForm1& f = o.Form;
    pridej(o, 2);
    f.Nov1->trigger();
    // The menu command asks before clearing. With no answer queued the keys stay, and only the
    // button with "yes" queued clears them.
    QCOMPARE(o.Dialogs->Questions, QStringList{QString::fromUtf8("Opravdu smazat veškerá data?")});
    QCOMPARE(f.Klice.PocetKlicu, 2);
    o.Dialogs->Answers = {true};
    f.SpeedButton1->click();
    QCOMPARE(f.Klice.PocetKlicu, 0);
    QCOMPARE(bunka(f, 1, 0), QString());
    QCOMPARE(f.EditPocetKlicu->text(), QString("  0 "));
}

void EditorTest::addAtTheFullTableIsRefused() {
    WindowFixture o;
    TForm1& f = o.Form;
    pridej(o, 2000);
    QCOMPARE(f.Klice.PocetKlicu, 2000);
    f.AddKeyButt();
    QCOMPARE(f.Klice.PocetKlicu, 2000);
    QCOMPARE(o.Dialogs->Informed,
             QStringList{QString::fromUtf8("Seznam klíčů je plný, další klíč nelze přidat.")});
    // The count is stored high byte first at 30 and 31: 2000 = 0x07D0, so byte 30 is 7 and byte 31
    // is 0xD0.
    QCOMPARE(f.Pamet[30] * 256 + f.Pamet[31], 2000);
}

QTEST_MAIN(EditorTest)
#include "EditorTest.moc"

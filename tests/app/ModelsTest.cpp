/*
 * Tests the Windows-1250 conversion helpers and the two table models on their own, without a
 * window. cp1250RoundTrip runs once for each data row, converting both ways. The map and grid
 * tests attach QAbstractItemModelTester, so each model change is also checked against Qt's model
 * rules, and they read cells through index().data(). keyEditsSignalInTheWindowsOrder builds a new
 * table and model for each edit and compares the signals it records, in the order they arrive,
 * with an expected list.
 */
#include <QAbstractItemModelTester>
#include <QtTest>

#include "KeyConversion.h"
#include "KeyGridModel.h"
#include "MemoryMapModel.h"
#include "QtCp1250.h"

using namespace zak;

class ModelsTest : public QObject {
    Q_OBJECT
  private slots:
    void cp1250RoundTrip_data();
    void cp1250RoundTrip();
    void unmappableCharactersBecomeQuestionMarks();
    void mapModelShowsWrittenCellsOnly();
    void mapHeadings();
    void keyGridShowsRowsPutIntoIt();
    void keyEditsSignalInTheWindowsOrder();
};

// Each row pairs a Windows-1250 byte string with the text it must turn into, and back.
void ModelsTest::cp1250RoundTrip_data() {
    QTest::addColumn<QByteArray>("bajty");
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii") << QByteArray("Klic c. 7") << QString("Klic c. 7");
    QTest::newRow("czech") << QByteArray("\xC8\xE1st \x9Elu\x9Dou\xE8k\xE9ho \xF8\xE1")
                           << QString::fromUtf8("Část žluťoučkého řá");
    QTest::newRow("upper") << QByteArray("\x8A\x8D\x8E\xD8") << QString::fromUtf8("ŠŤŽŘ");
    QTest::newRow("signs") << QByteArray("\x80\xA7\xB0") << QString::fromUtf8("€§°");
    // The literal is split so that "b" is not read as part of the hex escape: "\x1Ab" would be
    // parsed as a single escape.
    QTest::newRow("control 1A") << QByteArray(
                                       "a\x1A"
                                       "b")
                                << QString::fromUtf8(
                                       "a\x1A"
                                       "b");
    // Bytes the code page does not define survive as the C1 controls of their numbers.
    QTest::newRow("undefined") << QByteArray("\x81\x83\x88\x90\x98")
                               << QString::fromUtf8("\u0081\u0083\u0088\u0090\u0098");
}

void ModelsTest::cp1250RoundTrip() {
    QFETCH(QByteArray, bajty);
    QFETCH(QString, text);
    // fromCp1250 takes a std::string, and toCp1250's result is compared with one.
    const std::string b = bajty.toStdString();
    QCOMPARE(fromCp1250(b), text);
    QCOMPARE(toCp1250(text), b);
}

void ModelsTest::unmappableCharactersBecomeQuestionMarks() {
    // Each character without a byte becomes a single '?'. The emoji is two UTF-16 units but still
    // gives one '?', so the six characters give six bytes: E4 ? 80 ? ? x.
    QCOMPARE(toCp1250(QString::fromUtf8("ä→€日😀x")), std::string("\xE4?\x80??x"));
    // A '?' typed is no character refused.
    QVERIFY(fitsCp1250(QString::fromUtf8("Kancelář? \u0081")));
    // The arrow has no Windows-1250 byte, so the whole string is refused.
    QVERIFY(!fitsCp1250(QString::fromUtf8("Kancelář?→")));
}

void ModelsTest::mapModelShowsWrittenCellsOnly() {
    MemoryImage pamet;
    MemoryMapModel model(pamet);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // 2048 rows of 16 cells cover addresses 0x0000 to 0x7FFF.
    QCOMPARE(model.rowCount(), 2048);
    QCOMPARE(model.columnCount(), 16);

    QSignalSpy zmeny(&model, &QAbstractItemModel::dataChanged);
    KeyTable t;
    t.UkladatKomentare = true;
    // Even an empty table writes some cells of the image, and the test below reads cells 0x1C to
    // 0x1E.
    Keys2Mem(t, pamet);
    model.publishChanges();
    // publishChanges reports what was written as one dataChanged signal rather than one per cell.
    QCOMPARE(zmeny.count(), 1);
    QCOMPARE(zmeny.at(0).at(0).toModelIndex().row(), 1);  // 0x1C..0x1F lie in row 0x0010

    struct Bunka {
        int adresa;
        QString text;
    };
    // A cell shows its byte as two hex digits, a blank, then the byte read as a Windows-1250
    // character.
    const Bunka bunky[] = {
        {0x1C, QString::fromUtf8("AA Ş")},  // the marker byte as its Windows-1250 character
        {0x1D, QStringLiteral("1E ") + QChar(0x1E)},
        {0x1E, QStringLiteral("00 ")},  // a zero byte adds nothing after the blank
        {0x1B, QString()},              // never written: empty
        {0x20, QString()},
    };
    for (const Bunka& b : bunky)
        QCOMPARE(model.index(b.adresa / 16, b.adresa % 16).data().toString(), b.text);

    // The last address, 0x7FFF, is row 2047, column 15.
    pamet.write(0x7FFF, 0xE8);
    QCOMPARE(model.index(2047, 15).data().toString(), QString::fromUtf8("E8 č"));
    // After clearMap and a publish, cell 0x1C (row 1, column 12) is empty again.
    pamet.clearMap();
    model.publishChanges();
    QCOMPARE(model.index(1, 12).data().toString(), QString());
}

void ModelsTest::mapHeadings() {
    MemoryImage pamet;
    MemoryMapModel model(pamet);
    QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QString("00 "));
    QCOMPARE(model.headerData(15, Qt::Horizontal, Qt::DisplayRole).toString(), QString("0F "));
    QCOMPARE(model.headerData(0, Qt::Vertical, Qt::DisplayRole).toString(), QString("0000 "));
    // A row heading is the row's first address: 2047 * 16 = 0x7FF0.
    QCOMPARE(model.headerData(2047, Qt::Vertical, Qt::DisplayRole).toString(), QString("7FF0 "));
}

void ModelsTest::keyGridShowsRowsPutIntoIt() {
    KeyTable t;
    KeyGridModel model(t);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The grid always has 2000 rows; a row shows a key only after showRows has put that key into
    // it.
    QCOMPARE(model.rowCount(), 2000);
    QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
             QString::fromUtf8("č."));
    QCOMPARE(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(),
             QString::fromUtf8("Komentář"));

    t.PocetKlicu = 1;
    t.key(1).ID = "12AB0000000000";
    t.key(1).Komentar = "\x8Akola";
    QCOMPARE(model.index(0, 1).data().toString(), QString());  // not put into the grid yet
    // Keys are counted from 1 and rows from 0, so key 1 appears in row 0.
    model.showRows(1, 1);
    QCOMPARE(model.index(0, 0).data().toString(), QString("1."));
    QCOMPARE(model.index(0, 1).data().toString(), QString("12AB0000000000"));
    QCOMPARE(model.index(0, 2).data().toString(), QString::fromUtf8("Škola"));
    model.hideRow(1);
    QCOMPARE(model.index(0, 0).data().toString(), QString());
    // The ID column cannot be edited in the grid itself.
    QVERIFY(!(model.flags(model.index(0, 1)) & Qt::ItemIsEditable));
}

// The window refreshes from these signals: the grid's rows, then the panel, then the map,
// and the image is rewritten last, from the table as the edit left it.
void ModelsTest::keyEditsSignalInTheWindowsOrder() {
    // Each case gives the key count, the comment-storing flag, the edit to run and the signals it
    // must emit, in order; an empty list means no signal at all.
    struct Edit {
        const char* name;
        int keys;
        bool storeComments;
        std::function<void(KeyGridModel&)> run;
        QStringList signals_;
    };
    const Edit edits[] = {
        {"id", 3, false, [](KeyGridModel& m) { m.setId(2, "ab"); }, {"rows 2-2", "edited"}},
        {"floor", 3, false, [](KeyGridModel& m) { QVERIFY(m.setFloor(2, 5, true)); }, {"edited"}},
        {"floor of no record",
         3,
         false,
         [](KeyGridModel& m) { QVERIFY(!m.setFloor(0, 5, true)); },
         {}},
        {"add",
         3,
         false,
         [](KeyGridModel& m) { QCOMPARE(m.addKey(), 4); },
         {"added 4", "rows 4-4", "current 4", "edited"}},
        {"delete",
         3,
         false,
         [](KeyGridModel& m) { QVERIFY(m.deleteKey(2)); },
         {"rows 2-2", "rows 3-3", "current 2", "removed", "edited"}},
        {"delete no key", 3, false, [](KeyGridModel& m) { QVERIFY(!m.deleteKey(4)); }, {}},
        {"comment length refused",
         600,
         true,
         [](KeyGridModel& m) { QVERIFY(!m.setCommentLength("50").accepted); },
         {"refused", "current 1", "edited"}},
        {"storing comments refused",
         900,
         false,
         [](KeyGridModel& m) { QVERIFY(!m.setStoreComments(true).accepted); },
         {"refused", "edited"}},
        {"load limit", 3, false, [](KeyGridModel& m) { m.setLoadLimit("5"); }, {}},
    };
    // Each case gets a new table and model, so signals from one case cannot reach another.
    for (const Edit& e : edits) {
        KeyTable t;
        for (int n = 0; n < e.keys; ++n)
            PridejKlic(t);
        t.UkladatKomentare = e.storeComments;
        t.AktKlic = 1;
        KeyGridModel model(t);
        QStringList seen;
        connect(&model, &QAbstractItemModel::dataChanged, this,
                [&seen](const QModelIndex& a, const QModelIndex& b) {
                    // Row indices are turned into key numbers by adding 1, so row index 1 is
                    // recorded as "rows 2-2".
                    seen << QString("rows %1-%2").arg(a.row() + 1).arg(b.row() + 1);
                });
        connect(&model, &KeyGridModel::keyAdded, this,
                [&seen](int n) { seen << QString("added %1").arg(n); });
        connect(&model, &KeyGridModel::currentKeyChanged, this,
                [&seen](int n) { seen << QString("current %1").arg(n); });
        connect(&model, &KeyGridModel::changeRefused, this, [&seen] { seen << "refused"; });
        connect(&model, &KeyGridModel::keysRemoved, this, [&seen] { seen << "removed"; });
        connect(&model, &KeyGridModel::keysEdited, this, [&seen] { seen << "edited"; });
        // Model and test share a thread, so each slot runs at once and seen lists the signals in
        // the order they were emitted.
        e.run(model);
        // On failure the message names the case and lists the signals it actually got.
        QVERIFY2(seen == e.signals_, qPrintable(QString("%1: %2").arg(e.name, seen.join(", "))));
    }
}

QTEST_MAIN(ModelsTest)
#include "ModelsTest.moc"

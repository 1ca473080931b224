// Renders the main window with a few keys into a PNG file (for the README).
#include <QApplication>
#include <QTableView>
#include <QTimer>

#include "KeyEditor.h"
#include "TForm1.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QString soubor = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("okno.png");
    zak::TForm1 f;
    const char* klice[][2] = {{"0A1B2C3D4E5F60", "Vr\xE1tn\xFD"},
                              {"12AB00FF000001", "Byt 3.02 Nov\xE1kovi"},
                              {"44E1C0DE000A0B", "\xDAklid"}};
    for (const auto& k : klice) {
        // After each AddKeyButt the ID and comment are applied to the key at AktKlic.
        f.AddKeyButt();
        zak::ApplyId(f.Klice, f.Klice.AktKlic, k[0]);
        zak::ApplyComment(f.Klice, f.Klice.AktKlic, k[1]);
    }
    // Key 1 on all 24 floors, key 2 on floors 1 and 4, key 3 on floor 1; Keys2Mem follows so the
    // memory matches the keys.
    f.Klice.key(1).Patra = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    f.Klice.key(2).Patra[0] = f.Klice.key(2).Patra[3] = 1;
    f.Klice.key(3).Patra[0] = 1;
    f.Keys2Mem();
    f.TabulkaKlicu->selectRow(1);
    f.show();
    // The 300 ms delay lets the window lay out and paint before it is grabbed; the shot is saved
    // and exec's loop ends.
    QTimer::singleShot(300, [&] {
        f.TabulkaKlicu->scrollToTop();
        f.grab().save(soubor);
        app.quit();
    });
    return app.exec();
}

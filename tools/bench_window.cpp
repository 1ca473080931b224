// Measures window start-up and the clearing of full grids, and prints the figures.
#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <cstdio>

#include "TForm1.h"

namespace {

// Elapsed time in ms at nanosecond resolution, without restarting the timer.
double ms(QElapsedTimer& t) {
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

void fill(zak::TForm1& f) {
    f.Klice.PocetKlicu = zak::MaxKeys;
    for (int n = 1; n <= zak::MaxKeys; ++n) {
        // Writes n into the first byte of each 10-byte key record from offset 32, so every key
        // differs.
        f.Pamet.write(32 + 10 * (n - 1), static_cast<std::uint8_t>(n));
    }
    f.Mem2Keys();
    f.Keys2Mem();
    // Then every byte of the memory gets its address modulo 256 from the cast, so the grids are
    // full.
    for (int a = 0; a < zak::MemorySize; ++a)
        f.Pamet.write(a, static_cast<std::uint8_t>(a));
}

}  // namespace

int main(int argc, char* argv[]) {
    QElapsedTimer celkem;
    celkem.start();
    QApplication app(argc, argv);
    const int opakovani = 20;

    QElapsedTimer t;
    t.start();
    // Kept on the heap for the fill and reset loop below and deleted at the end.
    auto* f = new zak::TForm1;
    f->show();
    app.processEvents();
    // celkem minus t is the time spent before the window was created, mostly QApplication.
    std::printf("window start-up (first, incl. QApplication %.1f ms): %.1f ms\n",
                ms(celkem) - ms(t), ms(t));

    double start = 0;
    for (int i = 0; i < opakovani; ++i) {
        t.restart();
        // Each warm window is destroyed at the end of its iteration.
        zak::TForm1 g;
        g.show();
        app.processEvents();
        start += ms(t);
    }
    std::printf("window start-up (warm, mean of %d): %.2f ms\n", opakovani, start / opakovani);

    double reset = 0, mem2keys = 0;
    for (int i = 0; i < opakovani; ++i) {
        t.restart();
        fill(*f);
        // Running the events makes the repaint part of the time.
        app.processEvents();
        mem2keys += ms(t);
        t.restart();
        f->ResetAll();  // includes InicializujMapu
        app.processEvents();
        reset += ms(t);
    }
    std::printf("fill 2000 keys + 32768 map cells, Mem2Keys, Keys2Mem, repaint (mean): %.2f ms\n",
                mem2keys / opakovani);
    std::printf("ResetAll + InicializujMapu with full grids, repaint (mean): %.2f ms\n",
                reset / opakovani);
    delete f;
    return 0;
}

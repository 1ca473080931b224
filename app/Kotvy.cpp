/*
 * Keeps a child widget's distance to its parent's right and bottom edges. ukotvi and
 * followRightEdge create the Kotva as a child object of the control, so it is deleted with it.
 * zacni takes the margins, and every later Resize of the parent calls uprav.
 */
#include "Kotvy.h"

#include <QEvent>
#include <QWidget>
#include <algorithm>

namespace zak {

Kotva* Kotva::ukotvi(QWidget* w, bool vpravo, bool dole) {
    return new Kotva(w, vpravo, dole, false);  // owned by the control
}

Kotva* Kotva::followRightEdge(QWidget* w) {
    return new Kotva(w, false, false, true);
}

Kotva::Kotva(QWidget* w, bool vpravo, bool dole, bool posun)
    : QObject(w), Ovladac(w), Vpravo(vpravo), Dole(dole), Posun(posun) {
    // The control must already have a parent widget, since the filter goes on the parent.
    w->parentWidget()->installEventFilter(this);
}

void Kotva::zacni(QSize rodic) {
    const QRect g = Ovladac->geometry();
    OkrajVpravo = rodic.width() - g.right() - 1;
    OkrajDole = rodic.height() - g.bottom() - 1;
    LeftFromRight = rodic.width() - g.left();
    Zacala = true;
    uprav();
}

bool Kotva::eventFilter(QObject* o, QEvent* e) {
    // Before zacni the margins are 0, so uprav would stretch the control to the parent's very
    // edge.
    if (Zacala && o == Ovladac->parentWidget() && e->type() == QEvent::Resize)
        uprav();
    return false;
}

void Kotva::uprav() {
    const QSize rodic = Ovladac->parentWidget()->size();
    QRect g = Ovladac->geometry();
    if (Posun)
        g.moveLeft(rodic.width() - LeftFromRight);
    if (Vpravo)
        g.setRight(std::max(g.left(), rodic.width() - OkrajVpravo - 1));
    if (Dole)
        g.setBottom(std::max(g.top(), rodic.height() - OkrajDole - 1));
    Ovladac->setGeometry(g);
}

}  // namespace zak

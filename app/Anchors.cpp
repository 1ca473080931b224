/*
 * Stretches or shifts a child widget as its parent resizes. A factory creates the Anchor as a
 * child object of the control, and the constructor installs it as a filter on the parent. start
 * takes the margins from the parent's start size, and every later Resize of the parent replays
 * them through adjust.
 */
#include "Anchors.h"

#include <QEvent>
#include <QWidget>
#include <algorithm>

namespace zak {

Anchor* Anchor::anchor(QWidget* w, bool right, bool bottom) {
    return new Anchor(w, right, bottom, false);  // owned by the control
}

Anchor* Anchor::followRightEdge(QWidget* w) {
    return new Anchor(w, false, false, true);
}

Anchor::Anchor(QWidget* w, bool right, bool bottom, bool shift)
    : QObject(w), Control(w), Right(right), Bottom(bottom), Shift(shift) {
    w->parentWidget()->installEventFilter(this);
}

void Anchor::start(QSize parent) {
    const QRect g = Control->geometry();
    // right() is left+width-1, which is why 1 is subtracted: a control 100 wide at left 250 in a
    // parent 400 wide gives RightMargin 50 and LeftFromRight 150.
    RightMargin = parent.width() - g.right() - 1;
    BottomMargin = parent.height() - g.bottom() - 1;
    LeftFromRight = parent.width() - g.left();
    Started = true;
    adjust();
}

bool Anchor::eventFilter(QObject* o, QEvent* e) {
    if (Started && o == Control->parentWidget() && e->type() == QEvent::Resize)
        adjust();
    // Returning false lets the parent handle its own resize as well.
    return false;
}

void Anchor::adjust() {
    const QSize parent = Control->parentWidget()->size();
    QRect g = Control->geometry();
    if (Shift)
        g.moveLeft(parent.width() - LeftFromRight);
    if (Right)
        g.setRight(std::max(g.left(), parent.width() - RightMargin - 1));
    if (Bottom)
        g.setBottom(std::max(g.top(), parent.height() - BottomMargin - 1));
    Control->setGeometry(g);
}

}  // namespace zak

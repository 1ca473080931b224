#pragma once

#include <QObject>
#include <QRect>

class QWidget;

namespace zak {

// Keeps a control's distance to the right and bottom edges of its parent, so that
// stretched controls grow with the window. The distances are those of the control's
// start geometry in the size its parent really has when the window is first shown.
class Anchor : public QObject {
  public:
    static Anchor* anchor(QWidget* w, bool right, bool bottom);
    // Keeps the control's size and its distance to the right edge: it moves with that edge.
    static Anchor* followRightEdge(QWidget* w);

    // Takes the margins from the parent's start size; until then the control keeps
    // the geometry it was given.
    void start(QSize parent);
    QWidget* control() const { return Control; }

  protected:
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    Anchor(QWidget* w, bool right, bool bottom, bool shift);
    void adjust();

    QWidget* Control;
    bool Right;
    bool Bottom;
    bool Shift;
    bool Started = false;
    int RightMargin = 0;
    int BottomMargin = 0;
    int LeftFromRight = 0;  // the parent's width less the control's left edge
};

}  // namespace zak

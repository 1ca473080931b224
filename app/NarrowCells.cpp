#include "NarrowCells.h"

#include <QProxyStyle>
#include <QStyledItemDelegate>
#include <QTableView>

namespace zak {

namespace {

class NarrowMargins : public QProxyStyle {
  public:
    explicit NarrowMargins(int margin) : Margin(margin) {}
    int pixelMetric(PixelMetric m, const QStyleOption* o, const QWidget* w) const override {
        // Item text keeps this margin plus one pixel on each side.
        if (m == PM_FocusFrameHMargin)
            return Margin - 1;
        return QProxyStyle::pixelMetric(m, o, w);
    }

  private:
    int Margin;
};

// A cell is one line: a character that would break it (a line feed byte in the memory map) is
// drawn as a blank, or the style would end the cut line with an ellipsis.
class SingleLineCells : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

  protected:
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override {
        QStyledItemDelegate::initStyleOption(o, i);
        for (QChar& c : o->text)
            if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\v') ||
                c == QLatin1Char('\f') || c == QChar::LineSeparator ||
                c == QChar::ParagraphSeparator)
                c = QLatin1Char(' ');
    }
};

}  // namespace

void useNarrowCells(QTableView* t, int margin) {
    auto* style = new NarrowMargins(margin);
    style->setParent(t);
    t->setStyle(style);
    t->setTextElideMode(Qt::ElideNone);
    t->setItemDelegate(new SingleLineCells(t));
}

}  // namespace zak

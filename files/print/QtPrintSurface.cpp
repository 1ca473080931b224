#include "QtPrintSurface.h"

#include <QFont>
#include <QString>

#include "Cp1250.h"

namespace zak {

namespace {

// The printed texts are the key table's, Windows-1250 bytes.
QString printed(const std::string& cp1250) {
    return QString::fromStdString(Cp1250ToUtf8(cp1250, Undefined::KeepEveryByte).text);
}

}  // namespace

QtPrintSurface::QtPrintSurface(QPainter& painter, QPagedPaintDevice& device)
    : painter_(painter), device_(device), metrics_(painter.fontMetrics()) {}

int QtPrintSurface::printableWidth() const {
    return device_.width();
}

int QtPrintSurface::printableHeight() const {
    return device_.height();
}

void QtPrintSurface::setFont(const std::string& name, int points) {
    QFont font(QString::fromStdString(name), points);
    // The hint picks a fixed-pitch face where the named one is missing; it must come
    // before the strategy, which it would otherwise reset.
    font.setStyleHint(QFont::TypeWriter);
    font.setStyleStrategy(QFont::PreferNoShaping);
    painter_.setFont(font);
    metrics_ = painter_.fontMetrics();
}

int QtPrintSurface::textWidth(const std::string& text) const {
    return metrics_.horizontalAdvance(printed(text));
}

int QtPrintSurface::textHeight(const std::string&) const {
    return metrics_.height();
}

int QtPrintSurface::charHeight() const {
    return metrics_.height();
}

void QtPrintSurface::drawText(int x, int y, const std::string& text) {
    if (pageBreakPending_) {
        device_.newPage();
        pageBreakPending_ = false;
    }
    painter_.drawText(x, y + metrics_.ascent(), printed(text));
}

void QtPrintSurface::newPage() {
    pageBreakPending_ = true;
}

}  // namespace zak

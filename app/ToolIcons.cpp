/*
 * Builds the tool buttons' icons from SVG resources through a custom icon engine. toolIcon turns
 * the enum into a resource base name through jmeno, and SvgIkona loads that drawing plus, when a
 * second resource with the extra suffix exists, a separate drawing for the disabled mode. paint
 * picks the drawing by mode. pixmap paints through paint into a transparent image. A disabled icon
 * with no drawing of its own reuses pixmap in Normal mode and lets the application style produce
 * the disabled look.
 */
#include "ToolIcons.h"

#include <QApplication>
#include <QFile>
#include <QIconEngine>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

#include <memory>

namespace zak {

namespace {

// Renders an SVG drawing, and its greyed drawing for the disabled mode, at any size.
class SvgIkona : public QIconEngine {
  public:
    // Each drawing is read once; copies of the icon share them.
    explicit SvgIkona(const QString& jmeno)
        : Kresba(std::make_shared<QSvgRenderer>(soubor(jmeno, false))),
          Seda(QFile::exists(soubor(jmeno, true))
                   ? std::make_shared<QSvgRenderer>(soubor(jmeno, true))
                   : nullptr) {}

    void paint(QPainter* p, const QRect& kde, QIcon::Mode rezim, QIcon::State) override {
        const bool seda = rezim == QIcon::Disabled;
        // This branch calls pixmap with Normal, which comes back into paint; the recursion stops
        // there because Normal never takes this branch.
        if (seda && !Seda) {
            // One drawing only: the style greys it as it greys any picture.
            QPixmap obraz = pixmap(kde.size(), QIcon::Normal, QIcon::Off);
            QStyleOption volby;
            volby.palette = QApplication::palette();
            p->drawPixmap(
                kde, QApplication::style()->generatedIconPixmap(QIcon::Disabled, obraz, &volby));
            return;
        }
        (seda ? *Seda : *Kresba).render(p, kde);
    }

    // The transparent fill comes first, so whatever the SVG leaves unpainted stays see-through.
    QPixmap pixmap(const QSize& velikost, QIcon::Mode rezim, QIcon::State stav) override {
        QPixmap obraz(velikost);
        obraz.fill(Qt::transparent);
        QPainter p(&obraz);
        paint(&p, QRect(QPoint(0, 0), velikost), rezim, stav);
        return obraz;
    }

    // The copy shares both renderers through the shared pointers, so cloning reads no file again.
    QIconEngine* clone() const override { return new SvgIkona(*this); }

  private:
    // For example, the base name "tisk" gives ":/ikony/tisk.svg", or ":/ikony/tisk-seda.svg" when
    // seda is true.
    static QString soubor(const QString& jmeno, bool seda) {
        return QStringLiteral(":/ikony/%1%2.svg")
            .arg(jmeno, seda ? QStringLiteral("-seda") : QString());
    }

    std::shared_ptr<QSvgRenderer> Kresba;
    std::shared_ptr<QSvgRenderer> Seda;  // none: the style greys the drawing
};

const char* jmeno(ToolIcon icon) {
    switch (icon) {
        case ToolIcon::New:
            return "novy";
        case ToolIcon::Open:
            return "otevrit";
        case ToolIcon::Save:
            return "ulozit";
        case ToolIcon::Print:
            return "tisk";
        case ToolIcon::ReadUnit:
            return "nacist_z_zak";
        case ToolIcon::WriteUnit:
            return "zapsat_do_zak";
        case ToolIcon::LastKey:
            return "posledni_klic";
        case ToolIcon::AddKey:
            return "pridat_klic";
        case ToolIcon::DeleteKey:
            return "smazat_klic";
        case ToolIcon::Stop:
            return "prerusit";
        case ToolIcon::InvertFloors:
            return "invertovat_patra";
    }
    // This line is reached only for a value outside the listed enumerators, which then yields an
    // empty base name.
    return "";
}

}  // namespace

QIcon toolIcon(ToolIcon icon) {
    return QIcon(new SvgIkona(QString::fromLatin1(jmeno(icon))));
}

}  // namespace zak

/*
 * Prints the key list through a Qt painter on the given printer, with the date turned into
 * Windows-1250 bytes like the table's own texts. A failure to start or to finish the job comes
 * back as a message naming the output file, or the printer when there is no file.
 */
#include "KeyListPrinting.h"

#include <QDate>
#include <QLocale>
#include <QPainter>

#include "Cp1250.h"
#include "KeyListing.h"
#include "PagedTextOutput.h"
#include "QtPrintSurface.h"

namespace zak {

namespace {

QString printError(const QPrinter* printer) {
    QString target;
    if (printer)
        target = printer->outputFileName().isEmpty() ? printer->printerName()
                                                     : printer->outputFileName();
    // With a null printer the target stays empty, so the message ends after "to".
    return QStringLiteral("Unable to print to %1").arg(target);
}

}  // namespace

QString PrintKeyList(QPrinter* printer, const KeyTable& t, const QString& date) {
    QPainter painter;
    if (!printer || !painter.begin(printer))
        return printError(printer);
    QtPrintSurface surface(painter, *printer);
    PagedTextOutput out(surface);
    const std::string dateCp1250 = Utf8ToCp1250(date.toStdString(), Undefined::KeepEveryByte).text;
    WriteKeyListing(t, dateCp1250, out);
    // Ending the painter finishes the job, so a failure here is reported even though the listing
    // was already drawn.
    if (!painter.end())
        return printError(printer);
    return {};
}

QString ListingDate() {
    return QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
}

}  // namespace zak

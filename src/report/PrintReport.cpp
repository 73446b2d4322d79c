/*
 * Prints a prepared report's pages on a QPrinter. The printer's page range is clamped to the
 * report, one painter is opened, and each page is drawn by paintPage with its millimetres scaled
 * to printer dots, shrunk when the sheet is smaller than the template's paper.
 */
#include "report/PrintReport.h"

#include <QPainter>
#include <QPrinter>

#include "db/DbError.h"
#include "report/PagePainter.h"
#include "report/PreparedReport.h"

namespace report {

void printReport(const PreparedReport& report, QPrinter& printer, const std::function<void()>& onPage)
{
    // An empty report returns before the painter begins, so no job reaches the printer.
    if (report.pageCount() == 0)
        return;
    printer.setFullPage(true);
    // A range field of 0 means unset: with 3 pages and both unset the range is 1..3, and fromPage
    // 5 is clamped to 3 with to raised to at least from.
    int from = printer.fromPage() > 0 ? printer.fromPage() : 1;
    int to = printer.toPage() > 0 ? printer.toPage() : report.pageCount();
    from = qBound(1, from, report.pageCount());
    to = qBound(from, to, report.pageCount());

    QPainter painter;
    if (!painter.begin(&printer))
        throw db::DbError(QStringLiteral("Stampa"), QStringLiteral("la stampante non è disponibile"));
    const QSizeF sheet = printer.pageLayout().fullRect(QPageLayout::Millimeter).size();
    const QSizeF page = report.pageSizeMm();
    // Capped at 1, so pages are only shrunk, never enlarged: a 210 mm wide page on a 148 mm wide
    // sheet gets about 0.705.
    const double fit = qMin(1.0, qMin(sheet.width() / page.width(), sheet.height() / page.height()));
    const double dotsPerMm = printer.resolution() / 25.4;
    for (int number = from; number <= to; ++number) {
        // A new sheet only between pages, so the job has no blank first sheet.
        if (number > from)
            printer.newPage();
        // save() and restore() keep each page's scale from compounding on the next.
        painter.save();
        painter.scale(dotsPerMm * fit, dotsPerMm * fit);
        paintPage(painter, report.pages[size_t(number - 1)]);
        painter.restore();
        if (onPage)
            onPage();
    }
    painter.end();
}

} // namespace report

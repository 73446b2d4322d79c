// A 1,000-line document (40 pages) laid out by the report engine and written as a PDF, against painting
// the same text runs at fixed places straight onto a QPdfWriter, so the price of the banded layout (two
// passes, line breaking, rules, the page counter) stays visible. Its ratio is the report time over the
// direct painting time.
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QVariantMap>

#include "db/DbError.h"
#include "report/Fonts.h"
#include "report/PdfExport.h"
#include "report/Report.h"
#include "report/ReportTemplate.h"
#include "report/RowsSource.h"
#include "support/ApplicazioneBenchmark.h"
#include "support/RatioReporter.h"

namespace {

using report::ReportBand;
using report::ReportObject;

constexpr int kRows = 1000;
// QPdfWriter treats this as dots per inch, so one millimetre is 1200 / 25.4 ≈ 47.24 dots.
constexpr int kResolution = 1200;

// Geometry of the document templates, in millimetres: A4 with 10 mm margins, a letterhead and a
// repeated column heading above the rows, the totals frame below them.
constexpr double kMargin = 10.0;
constexpr double kPageHeaderHeight = 30.0;
constexpr double kHeaderHeight = 30.0;
constexpr double kRowHeight = 7.0;
constexpr double kFooterHeight = 40.0;
constexpr double kPageHeight = 297.0;
// (297 − 20 − 30 − 30 − 40) / 7 = 177 / 7 = 25.28, which truncates to 25 rows.
const int kRowsPerPage =
    int((kPageHeight - 2 * kMargin - kPageHeaderHeight - kHeaderHeight - kFooterHeight) / kRowHeight);
// Rounds up: (1000 + 24) / 25 = 40 pages. main checks the layout against this figure.
const int kPages = (kRows + kRowsPerPage - 1) / kRowsPerPage;

// One text of a band: where it goes within the band, how it looks, and what it says.
struct Cell
{
    // In millimetres, relative to the top-left corner of the band, inside the page margin.
    QRectF box;
    double size;
    bool bold;
    Qt::Alignment align;
    QString text;
};

// The band is added as PageHeader, and paintDirect draws these cells at the top of every page.
const QList<Cell> kPageHeaderCells = {
    {{0, 0, 138, 8.5}, 15, false, Qt::AlignLeft, QStringLiteral("Rossi & Figli S.r.l.")},
    {{0, 9, 138, 5}, 9.75, false, Qt::AlignLeft, QStringLiteral("Via Roma 12 - 20100 Milano (MI)")},
    {{0, 15, 138, 5}, 9.75, false, Qt::AlignLeft, QStringLiteral("Tel: 02 1234567  E-mail: info@rossi.it")},
};

// paintDirect draws these cells on every page, directly below the page header.
const QList<Cell> kHeaderCells = {
    {{1, 12, 80, 5}, 9, false, Qt::AlignLeft, QStringLiteral("Preventivo N° : 15 del 05/03/2013")},
    {{0, 24, 25, 5}, 9, true, Qt::AlignHCenter, QStringLiteral("Codice")},
    {{26, 24, 94, 5}, 9, true, Qt::AlignLeft, QStringLiteral("Descrizione")},
    {{121, 24, 20, 5}, 9, true, Qt::AlignHCenter, QStringLiteral("Quantità")},
    {{141.5, 24, 23, 5}, 9, true, Qt::AlignRight, QStringLiteral("Prezzo")},
    {{165, 24, 25, 5}, 9, true, Qt::AlignRight, QStringLiteral("Importo")},
};

// The five columns of a row: field, box and alignment.
const struct
{
    const char* field;
    QRectF box;
    Qt::Alignment align;
} kColumns[] = {
    {"CODICE", {0, 0, 25, 5}, Qt::AlignLeft},     {"DESCRIZIONE", {26, 0, 94, 5}, Qt::AlignLeft},
    {"QTA", {121, 0, 20, 5}, Qt::AlignRight},     {"PREZZO", {141.5, 0, 23, 5}, Qt::AlignRight},
    {"IMPORTO", {165, 0, 25, 5}, Qt::AlignRight},
};

// The box sits in the page footer, inside the frame drawn at (0, 2, 190, 30).
const QRectF kCounterBox(84, 35, 106, 5);

// For i = 1: cents = 7919 + 100 = 8019 and quantity = 2, which gives "ART00001", "€ 80,19" and "€
// 160,38". The largest product, 500,099 × 12, stays within an int.
QList<QVariantMap> documentRows()
{
    QList<QVariantMap> rows;
    rows.reserve(kRows);
    for (int i = 1; i <= kRows; ++i) {
        const int cents = (i * 7919) % 500000 + 100;
        const int quantity = i % 12 + 1;
        rows << QVariantMap{
            {QStringLiteral("CODICE"), QStringLiteral("ART%1").arg(i, 5, 10, QLatin1Char('0'))},
            {QStringLiteral("DESCRIZIONE"),
             QStringLiteral("Articolo di prova numero %1 in confezione").arg(i)},
            {QStringLiteral("QTA"), QString::number(quantity)},
            {QStringLiteral("PREZZO"),
             QStringLiteral("€ %1,%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'))},
            {QStringLiteral("IMPORTO"), QStringLiteral("€ %1,%2")
                                            .arg(cents * quantity / 100)
                                            .arg(cents * quantity % 100, 2, 10, QLatin1Char('0'))},
        };
    }
    return rows;
}

const QList<QVariantMap>& rows()
{
    // The rows are built once, on the first call. That call happens in main's page check, before
    // any timing starts.
    static const QList<QVariantMap> all = documentRows();
    return all;
}

void addCells(ReportBand& band, const QList<Cell>& cells)
{
    for (const Cell& cell : cells) {
        ReportObject& text = band.addObject(ReportObject::Kind::Text, QString(), cell.box);
        text.fontFamily = QStringLiteral("Tahoma");
        text.fontSize = cell.size;
        text.bold = cell.bold;
        // AlignTop is added here and in paintDirect's draw, so both sides anchor text to the top
        // of its box.
        text.alignment = cell.align | Qt::AlignTop;
        text.text = cell.text;
    }
}

report::ReportTemplate documentTemplate()
{
    report::ReportTemplate t;
    t.page().margins = QMarginsF(kMargin, kMargin, kMargin, kMargin);
    addCells(t.addBand(ReportBand::Kind::PageHeader, QStringLiteral("PageHeader1"), kPageHeaderHeight),
             kPageHeaderCells);
    addCells(t.addBand(ReportBand::Kind::Header, QStringLiteral("Header1"), kHeaderHeight), kHeaderCells);

    // "Righe" must match the name given to setDataSource, and the "[Righe.FIELD]" texts read the
    // fields of that source.
    ReportBand& master = t.addBand(ReportBand::Kind::MasterData, QStringLiteral("MasterData1"), kRowHeight);
    master.dataSource = QStringLiteral("Righe");
    QList<Cell> columns;
    for (const auto& column : kColumns)
        columns << Cell{column.box, 9, false, column.align,
                        QStringLiteral("[Righe.%1]").arg(QLatin1String(column.field))};
    addCells(master, columns);
    // Long descriptions wrap onto more lines, as in the document's band.
    master.objects[1]->grow = true;

    ReportBand& footer =
        t.addBand(ReportBand::Kind::PageFooter, QStringLiteral("PageFooter1"), kFooterHeight);
    ReportObject& frame =
        footer.addObject(ReportObject::Kind::Rectangle, QStringLiteral("FooterFrame"), QRectF(0, 2, 190, 30));
    // paintDirect draws its frame with the same colour.
    frame.frameColor = QColor(0x89, 0xA6, 0xC5);
    // The engine fills in the page numbers; paintDirect writes "1 di 40" and the rest itself.
    addCells(footer, {{kCounterBox, 8.25, false, Qt::AlignRight, QStringLiteral("[PAGE] di [TOTALPAGES]")}});
    return t;
}

// Both benchmarks overwrite their own file in this folder on every iteration.
QString g_folder;

void BM_ReportLayoutAndPdf(benchmark::State& state)
{
    // The template and its source are set up once. Each iteration exports to the same path.
    report::Report rep(documentTemplate());
    rep.setDataSource(QStringLiteral("Righe"), std::make_shared<report::RowsSource>(rows()));
    const QString path = g_folder + QStringLiteral("/report.pdf");
    for (auto _ : state)
        rep.exportPdf(path, {.title = QStringLiteral("Preventivo 15"),
                             .author = QStringLiteral("Brevora"),
                             .subject = QStringLiteral("Brevora")});
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ReportLayoutAndPdf)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The layout alone, to tell its share from the PDF writer's.
void BM_ReportLayoutOnly(benchmark::State& state)
{
    report::Report rep(documentTemplate());
    rep.setDataSource(QStringLiteral("Righe"), std::make_shared<report::RowsSource>(rows()));
    for (auto _ : state)
        benchmark::DoNotOptimize(rep.prepare().pageCount());
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ReportLayoutOnly)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The same pages painted by hand: every text at the place the layout gives it, no measuring.
void paintDirect(const QString& path)
{
    // A new writer on each call, so creating and finishing the file count in every iteration. The
    // painter is declared later and is therefore destroyed first.
    QPdfWriter writer(path);
    writer.setResolution(kResolution);
    writer.setTitle(QStringLiteral("Preventivo 15"));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    const double dots = kResolution / 25.4;
    // Turns a band-relative box in millimetres into page dots. The "Codice" cell {0, 24, 25, 5} on
    // the band at 40 mm starts at about (472, 3024).
    const auto toDots = [dots](const QRectF& mm, double top) {
        return QRectF((kMargin + mm.left()) * dots, (top + mm.top()) * dots, mm.width() * dots,
                      mm.height() * dots);
    };
    QFont regular(QStringLiteral("Tahoma"));
    QFont bold(regular);
    bold.setBold(true);
    const auto draw = [&](QPainter& painter, const Cell& cell, double top) {
        QFont& font = cell.bold ? bold : regular;
        // The two fonts are shared by every call, so the size is set again for each cell.
        font.setPointSizeF(cell.size);
        painter.setFont(font);
        painter.drawText(toDots(cell.box, top), int(cell.align | Qt::AlignTop), cell.text);
    };

    QPainter painter(&writer);
    painter.setPen(Qt::black);
    const QList<QVariantMap>& all = rows();
    for (int page = 0; page < kPages; ++page) {
        if (page > 0)
            writer.newPage();
        // The page header starts at 10 mm, the header at 40 mm and the rows at 70 mm.
        double top = kMargin;
        for (const Cell& cell : kPageHeaderCells)
            draw(painter, cell, top);
        top += kPageHeaderHeight;
        for (const Cell& cell : kHeaderCells)
            draw(painter, cell, top);
        top += kHeaderHeight;
        // 1,000 divides evenly by 25, so page 39 draws rows 975 to 999, a full page.
        const int end = qMin(kRows, (page + 1) * kRowsPerPage);
        for (int row = page * kRowsPerPage; row < end; ++row) {
            for (const auto& column : kColumns)
                draw(painter,
                     {column.box, 9, false, column.align,
                      all[row].value(QLatin1String(column.field)).toString()},
                     top);
            top += kRowHeight;
        }
        // 297 − 10 − 40 = 247 mm from the top of the page.
        const double footerTop = kPageHeight - kMargin - kFooterHeight;
        painter.save();
        // A 0.26 mm pen comes to about 12.3 dots.
        painter.setPen(QPen(QColor(0x89, 0xA6, 0xC5), 0.26 * dots));
        painter.drawRect(toDots(QRectF(0, 2, 190, 30), footerTop));
        painter.restore();
        draw(painter,
             {kCounterBox, 8.25, false, Qt::AlignRight, QStringLiteral("%1 di %2").arg(page + 1).arg(kPages)},
             footerTop);
    }
}

void BM_DirectPainting(benchmark::State& state)
{
    const QString path = g_folder + QStringLiteral("/direct.pdf");
    for (auto _ : state)
        paintDirect(path);
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_DirectPainting)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

int main(int argc, char** argv)
{
    const auto app = applicazioneBenchmark(argc, argv);
    if (!app)
        return 1;
    // Installed before any report is built or page painted.
    report::installFontSubstitutions();

    // The folder and the PDFs in it are removed when main returns.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "temporary folder not available\n");
        return 1;
    }
    g_folder = folder.path();

    // Both sides must paint the same pages before their times mean anything.
    try {
        // The same template and rows as the benchmarks. A DbError from the layout ends in the
        // catch below.
        report::Report rep(documentTemplate());
        rep.setDataSource(QStringLiteral("Righe"), std::make_shared<report::RowsSource>(rows()));
        const int pages = rep.prepare().pageCount();
        if (pages != kPages) {
            std::fprintf(stderr, "the layout gives %d pages, direct painting %d\n", pages, kPages);
            return 1;
        }
        std::printf("pages: %d, rows per page: %d\n", pages, kRowsPerPage);
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "layout failed: %s\n", e.message().toLocal8Bit().constData());
        return 1;
    }

    RatioReporter reporter;
    reporter.runAll();

    // Pairs the layout-and-PDF run with direct painting; the layout-only run is not part of the
    // ratio.
    reporter.printRatio("report_layout", "BM_ReportLayoutAndPdf", "BM_DirectPainting", 2.0);
    return 0;
}

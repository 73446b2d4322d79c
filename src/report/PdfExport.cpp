/*
 * Renders a prepared report into a PDF in memory and then writes it to disk in one go. The pages
 * are drawn into a buffer through QPdfWriter, with zero page margins, each page scaled from
 * millimetres to the writer's dots. The finished bytes get Author and Subject appended by
 * withDocumentInfo, and QSaveFile replaces the target only once the whole write has succeeded.
 */
#include "report/PdfExport.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>

#include "db/DbError.h"
#include "report/PagePainter.h"
#include "report/PreparedReport.h"

namespace report {

namespace {

const QString kStep = QStringLiteral("Esportazione PDF");

// Zero margins put the origin at the sheet's corner; ExactMatch keeps a custom size exactly as
// given rather than snapping it to a nearby standard paper.
QPageLayout layoutOf(const PageSettings& page)
{
    const QPageSize size = page.paper == QPageSize::Custom ? QPageSize(page.customSize, QPageSize::Millimeter,
                                                                       QString(), QPageSize::ExactMatch)
                                                           : QPageSize(page.paper);
    return QPageLayout(size, page.orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// A PDF text string in UTF-16 with its byte order mark, so any character survives.
QByteArray pdfString(const QString& text)
{
    // Each UTF-16 code unit becomes four hex digits, so "Aé" gives <FEFF004100E9>.
    QByteArray hex("<FEFF");
    for (const QChar c : text)
        hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex + '>';
}

// Qt's writer has no Author and Subject properties, so they are added as an incremental update that
// replaces the information dictionary: the file Qt wrote stays byte for byte, followed by the new
// dictionary, its cross-reference section and a trailer pointing back to Qt's.
QByteArray withDocumentInfo(const QByteArray& pdf, const QString& author, const QString& subject)
{
    // With nothing to add, the file is returned unchanged.
    if (author.isEmpty() && subject.isEmpty())
        return pdf;
    const qsizetype trailerAt = pdf.lastIndexOf("trailer");
    const qsizetype startXrefAt = pdf.lastIndexOf("startxref");
    // Only the last trailer and startxref are read, the ones a reader starts from; if they are
    // missing or out of order, the file is returned untouched.
    if (trailerAt < 0 || startXrefAt < trailerAt)
        return pdf;
    const QString trailer = QString::fromLatin1(pdf.mid(trailerAt, startXrefAt - trailerAt));
    const auto size = QRegularExpression(QStringLiteral(R"(/Size\s+(\d+))")).match(trailer);
    const auto root = QRegularExpression(QStringLiteral(R"(/Root\s+(\d+\s+\d+\s+R))")).match(trailer);
    const auto info = QRegularExpression(QStringLiteral(R"(/Info\s+(\d+)\s+0\s+R)")).match(trailer);
    const auto prev = QRegularExpression(QStringLiteral(R"(startxref\s+(\d+))"))
                          .match(QString::fromLatin1(pdf.mid(startXrefAt)));
    // If any entry is missing, the file stays as Qt wrote it rather than getting an update that
    // could not point back.
    if (!size.hasMatch() || !root.hasMatch() || !info.hasMatch() || !prev.hasMatch())
        return pdf;

    const QByteArray infoNumber = info.captured(1).toLatin1();
    // The leading newline keeps object 12 from matching "2 0 obj"; the search runs backwards from
    // the trailer.
    const QByteArray objectStart = "\n" + infoNumber + " 0 obj";
    const qsizetype infoAt = pdf.lastIndexOf(objectStart, trailerAt);
    const qsizetype openAt = infoAt < 0 ? -1 : pdf.indexOf("<<", infoAt);
    // The dictionary is taken to end at the first ">>" after its opening.
    const qsizetype closeAt = openAt < 0 ? -1 : pdf.indexOf(">>", openAt);
    if (closeAt < 0)
        return pdf;
    // Qt's own entries, such as title and creator, are kept, and the new ones are appended after
    // them.
    QByteArray entries = pdf.mid(openAt + 2, closeAt - openAt - 2);
    if (!author.isEmpty())
        entries += "\n/Author " + pdfString(author);
    if (!subject.isEmpty())
        entries += "\n/Subject " + pdfString(subject);

    QByteArray out = pdf;
    if (!out.endsWith('\n'))
        out += '\n';
    // The offset is taken after any added newline, because the cross-reference entry must give the
    // exact byte where the object starts.
    const qsizetype objectOffset = out.size();
    out += infoNumber + " 0 obj\n<<" + entries + "\n>>\nendobj\n";
    const qsizetype xrefOffset = out.size();
    // One subsection with one entry: a ten-digit offset, generation 00000 and "n" for in use,
    // padded with " \n" to the twenty bytes each entry takes.
    out += "xref\n" + infoNumber + " 1\n" + QByteArray::number(objectOffset).rightJustified(10, '0') +
           " 00000 n \n";
    // The new trailer repeats Size and Root, points /Prev at Qt's cross-reference, and startxref
    // at the new section.
    out += "trailer\n<<\n/Size " + size.captured(1).toLatin1() + "\n/Root " + root.captured(1).toLatin1() +
           "\n/Info " + infoNumber + " 0 R\n/Prev " + prev.captured(1).toLatin1() + "\n>>\nstartxref\n" +
           QByteArray::number(xrefOffset) + "\n%%EOF\n";
    return out;
}

} // namespace

void writePdf(const PreparedReport& report, const QString& path, const PdfOptions& options,
              const std::function<void()>& onPage)
{
    QByteArray bytes;
    {
        // The buffer and writer live only in this block, so the PDF is complete in the bytes
        // before they are saved.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(options.resolution);
        writer.setTitle(options.title);
        writer.setCreator(options.creator);
        writer.setPageLayout(layoutOf(report.page));
        QPainter painter;
        if (!painter.begin(&writer))
            throw db::DbError(kStep, QStringLiteral("%1: impossibile preparare il documento").arg(path));
        // At the default of 1200 dpi this is about 47.24 dots per millimetre.
        const double dotsPerMm = options.resolution / 25.4;
        for (int i = 0; i < report.pageCount(); ++i) {
            // The first page exists once painting begins, so newPage comes only before each later
            // page.
            if (i > 0)
                writer.newPage();
            // Saving and restoring per page keeps the scale from piling up across pages.
            painter.save();
            painter.scale(dotsPerMm, dotsPerMm);
            paintPage(painter, report.pages[size_t(i)]);
            painter.restore();
            if (onPage)
                onPage();
        }
        painter.end();
    }
    // QSaveFile replaces the file only on commit, so an export that fails leaves any existing file
    // as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(withDocumentInfo(bytes, options.author, options.subject)) < 0 || !file.commit())
        throw db::DbError(kStep, QStringLiteral("%1: %2").arg(path, file.errorString()));
}

} // namespace report

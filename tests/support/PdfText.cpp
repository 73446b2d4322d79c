/*
 * Reads a PDF's layout by running poppler's command-line tools and parsing their output. The
 * constructor runs pdftotext -bbox and walks its XHTML with a stream reader, collecting each
 * page's size and each word with its box and page number. It then sorts the words into reading
 * order once. Every query filters or scans that stored list. imageCount runs pdfimages on its own
 * and counts the lines of its listing.
 */
#include "PdfText.h"

#include <algorithm>

#include <QProcess>
#include <QStringList>
#include <QXmlStreamReader>

namespace {

QByteArray run(const QString& program, const QStringList& arguments, QString* error)
{
    QProcess process;
    process.start(program, arguments);
    // A run fails if it lasts over 60 s, crashes or exits with a nonzero code. Callers learn of
    // failure only through a non-empty *error, so error must not be null.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        *error =
            QStringLiteral("%1 failed: %2 %3")
                .arg(program, process.errorString(), QString::fromLocal8Bit(process.readAllStandardError()));
        return QByteArray();
    }
    return process.readAllStandardOutput();
}

double attribute(const QXmlStreamReader& xml, const char* name)
{
    return xml.attributes().value(QLatin1String(name)).toDouble();
}

QList<PdfText::Word> inReadingOrder(QList<PdfText::Word> words)
{
    // First pass: sorts by page, then by vertical centre; the sort is stable, so words with equal
    // centres keep pdftotext's order.
    std::stable_sort(words.begin(), words.end(), [](const PdfText::Word& a, const PdfText::Word& b) {
        return a.page != b.page ? a.page < b.page : a.box.center().y() < b.box.center().y();
    });
    QList<PdfText::Word> ordered;
    for (qsizetype start = 0; start < words.size();) {
        const PdfText::Word& first = words.at(start);
        qsizetype end = start + 1;
        // A line grows while the next word's centre lies no lower than the first word's bottom: if
        // the first word spans y 100–112, a word centred at 110 joins it and one centred at 113
        // starts the next line.
        while (end < words.size() && words.at(end).page == first.page &&
               words.at(end).box.center().y() <= first.box.bottom())
            ++end;
        QList<PdfText::Word> line = words.mid(start, end - start);
        std::stable_sort(line.begin(), line.end(), [](const PdfText::Word& a, const PdfText::Word& b) {
            return a.box.left() < b.box.left();
        });
        ordered << line;
        start = end;
    }
    return ordered;
}

} // namespace

QRectF PdfText::Word::boxMm() const
{
    // Each coordinate is converted on its own; toMm scales by 25.4/72, so 72 pt becomes 25.4 mm.
    return QRectF(toMm(box.left()), toMm(box.top()), toMm(box.width()), toMm(box.height()));
}

PdfText::PdfText(const QString& path)
{
    const QByteArray html =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")}, &m_error);
    // A failed run leaves no pages or words, so pageCount() is 0 and every query comes back empty.
    if (!m_error.isEmpty())
        return;
    QXmlStreamReader xml(html);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page")) {
            m_pageSizes << QSizeF(attribute(xml, "width"), attribute(xml, "height"));
        } else if (xml.name() == QLatin1String("word")) {
            Word word;
            // The number of pages seen so far is the page number, since each page element opens
            // before its words: words of the first page get 1, and words before any page get 0.
            word.page = int(m_pageSizes.size());
            const double left = attribute(xml, "xMin");
            const double top = attribute(xml, "yMin");
            word.box = QRectF(QPointF(left, top), QPointF(attribute(xml, "xMax"), attribute(xml, "yMax")));
            // readElementText consumes everything up to the word's end element, so the loop
            // resumes after it.
            word.text = xml.readElementText();
            m_words << word;
        }
    }
    // An XML error keeps the words read so far but makes ok() false.
    if (xml.hasError())
        m_error = QStringLiteral("pdftotext output unreadable: %1").arg(xml.errorString());
    m_words = inReadingOrder(m_words);
}

QSizeF PdfText::pageSize(int page) const
{
    // Out-of-range pages, 0 included, give an empty size.
    return page >= 1 && page <= pageCount() ? m_pageSizes.at(page - 1) : QSizeF();
}

QSizeF PdfText::pageSizeMm(int page) const
{
    const QSizeF size = pageSize(page);
    return QSizeF(toMm(size.width()), toMm(size.height()));
}

QList<PdfText::Word> PdfText::words(int page) const
{
    // Page 0 returns the whole stored list, ordered page by page.
    if (page == 0)
        return m_words;
    QList<Word> result;
    for (const Word& word : m_words) {
        if (word.page == page)
            result << word;
    }
    return result;
}

QString PdfText::pageText(int page) const
{
    QStringList texts;
    for (const Word& word : words(page))
        texts << word.text;
    return texts.join(QLatin1Char(' '));
}

QList<QRectF> PdfText::findMm(const QString& phrase, int page) const
{
    // The phrase is split on spaces with empty parts skipped, so "a  b" looks for "a" then "b";
    // words must match exactly, case and punctuation included.
    const QStringList wanted = phrase.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QList<QRectF> found;
    if (wanted.isEmpty())
        return found;
    const QList<Word> all = words(page);
    // Every start index is tried, so overlapping matches all count: "x x" occurs twice in "x x x".
    for (qsizetype i = 0; i + wanted.size() <= all.size(); ++i) {
        bool same = true;
        QRectF box;
        for (qsizetype k = 0; k < wanted.size() && same; ++k) {
            const Word& word = all.at(i + k);
            // With page 0, a run that crosses a page break is rejected, because every word must
            // share the first word's page.
            same = word.text == wanted.at(k) && word.page == all.at(i).page;
            box = box.isNull() ? word.boxMm() : box.united(word.boxMm());
        }
        if (same)
            found << box;
    }
    return found;
}

std::optional<QRectF> PdfText::firstMm(const QString& phrase, int page) const
{
    const QList<QRectF> found = findMm(phrase, page);
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

QList<int> PdfText::pagesWith(const QString& phrase) const
{
    QList<int> pages;
    for (int page = 1; page <= pageCount(); ++page) {
        if (!findMm(phrase, page).isEmpty())
            pages << page;
    }
    return pages;
}

int PdfText::imageCount(const QString& path)
{
    QString error;
    const QByteArray listing = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path}, &error);
    if (!error.isEmpty())
        return -1;
    // Two heading lines, then one line per image.
    const QList<QByteArray> lines = listing.trimmed().split('\n');
    // A listing of only the headings, or shorter, gives 0 rather than a negative count.
    return qMax(0, int(lines.size()) - 2);
}

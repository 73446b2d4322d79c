#include "report/TextBlock.h"

#include <QPainter>
#include <QTextOption>

namespace report {

namespace {

// Text is laid out in twentieths of a point: every font size the templates use (multiples of a quarter
// point, from pixel sizes at 96 dpi: 6.75, 8.25, 9.75) then has a whole pixel size, any other size is within
// a fortieth of a point, and glyph metrics are free of the rounding and hinting of small sizes. Larger
// units would be more exact still, but Qt keeps the metrics of a glyph only while it is smaller than 256
// pixels: past that every layout loads each glyph again from the font file, which made a long PDF three
// times slower.
constexpr double kUnitsPerPoint = 20.0;
constexpr double kPointsPerMm = 72.0 / 25.4;
constexpr double kUnitsPerMm = kUnitsPerPoint * kPointsPerMm;

QString normalizeBreaks(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return text;
}

} // namespace

double TextBlock::unitsPerMm()
{
    return kUnitsPerMm;
}

QFont TextBlock::layoutFont(const Font& font)
{
    QFont f(font.family);
    f.setPixelSize(qMax(1, qRound(font.pointSize * kUnitsPerPoint)));
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    // Ligatures ("ti", "ft" in Carlito) lose their letters in the PDF's text layer, so a printed list
    // could no longer be searched or copied: every letter is drawn on its own.
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

TextBlock::TextBlock(const QList<Run>& runs, const QFont& font, double widthMm, bool wrap,
                     Qt::Alignment horizontal)
    : m_font(font)
    , m_width(qMax(0.0, widthMm) * kUnitsPerMm)
    , m_wrap(wrap)
    , m_alignment(horizontal & Qt::AlignHorizontal_Mask)
{
    for (const Run& run : runs) {
        const QString text = normalizeBreaks(run.text);
        if (text.isEmpty())
            continue;
        if (run.bold || run.italic || run.underline) {
            QTextLayout::FormatRange range;
            range.start = int(m_plain.size());
            range.length = int(text.size());
            if (run.bold)
                range.format.setFontWeight(QFont::Bold);
            if (run.italic)
                range.format.setFontItalic(true);
            if (run.underline)
                range.format.setFontUnderline(true);
            m_formats << range;
        }
        m_plain += text;
    }
    if (m_plain.isEmpty())
        return;
    const auto layout = layOut();
    m_lines.reserve(size_t(layout->lineCount()));
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        m_lines.push_back(Line{line.textStart(), line.textLength(), line.y(), line.height(), line.ascent()});
        m_widest = qMax(m_widest, line.naturalTextWidth());
    }
}

std::unique_ptr<QTextLayout> TextBlock::layOut() const
{
    QString text = m_plain;
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    auto layout = std::make_unique<QTextLayout>(text, m_font);
    QTextOption option;
    option.setWrapMode(m_wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    option.setAlignment(m_alignment);
    layout->setTextOption(option);
    layout->setFormats(m_formats);
    double y = 0.0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(m_width);
        line.setPosition(QPointF(0.0, y));
        y += line.height();
    }
    layout->endLayout();
    return layout;
}

double TextBlock::lineTopMm(int line) const
{
    if (line >= lineCount())
        return heightMm();
    return m_lines[size_t(line)].top / kUnitsPerMm;
}

double TextBlock::lineHeightMm(int line) const
{
    return m_lines[size_t(line)].height / kUnitsPerMm;
}

double TextBlock::ascentMm(int line) const
{
    return m_lines[size_t(line)].ascent / kUnitsPerMm;
}

double TextBlock::heightMm(int from, int to) const
{
    if (from >= to || m_lines.empty())
        return 0.0;
    const Line& last = m_lines[size_t(to - 1)];
    return (last.top + last.height - m_lines[size_t(from)].top) / kUnitsPerMm;
}

QString TextBlock::lineText(int line) const
{
    const Line& l = m_lines[size_t(line)];
    return m_plain.mid(l.start, l.length).trimmed();
}

void TextBlock::draw(QPainter& painter, const QPointF& topLeftMm, int from, int to) const
{
    if (from >= to)
        return;
    const auto layout = layOut();
    const QPointF origin = topLeftMm * kUnitsPerMm - QPointF(0.0, m_lines[size_t(from)].top);
    for (int i = from; i < to && i < layout->lineCount(); ++i)
        layout->lineAt(i).draw(&painter, origin);
}

QList<QRectF> TextBlock::find(const QString& needle, int from, int to) const
{
    QList<QRectF> rects;
    if (needle.isEmpty() || from >= to)
        return rects;
    const Line& first = m_lines[size_t(from)];
    std::unique_ptr<QTextLayout> layout;
    for (int i = from; i < to; ++i) {
        const Line& line = m_lines[size_t(i)];
        const int lineEnd = line.start + line.length;
        for (qsizetype at = m_plain.indexOf(needle, line.start, Qt::CaseInsensitive); at >= 0 && at < lineEnd;
             at = m_plain.indexOf(needle, at + 1, Qt::CaseInsensitive)) {
            if (!layout)
                layout = layOut();
            const QTextLine laid = layout->lineAt(i);
            const int end = qMin(int(at + needle.size()), lineEnd);
            const double x1 = laid.cursorToX(int(at));
            const double x2 = laid.cursorToX(end);
            rects << QRectF(x1 / kUnitsPerMm, (line.top - first.top) / kUnitsPerMm, (x2 - x1) / kUnitsPerMm,
                            line.height / kUnitsPerMm);
        }
    }
    return rects;
}

} // namespace report

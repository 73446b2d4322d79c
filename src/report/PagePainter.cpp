/*
 * Draws a laid-out page item by item onto a painter set up in millimetres, and finds text on it.
 * paintPage walks the items in order: a line is only stroked, while other items get their fill,
 * then their own content, then their frame on top. Units remembers whether the painter holds the
 * millimetre or the text-unit transform, so a switch happens only when an item needs the other
 * one. paintText switches only through Units and tells it about every restore. matchesOf moves a
 * text block's matches into page millimetres, and both the highlight and findOnPage use it.
 */
#include "report/PagePainter.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include "report/ReportPage.h"
#include "report/TextBlock.h"

namespace report {

namespace {

const QColor kHighlight(255, 230, 0, 150);

QPen penOf(const QColor& color, double widthMm)
{
    // Flat caps and mitre joins end lines and frame corners exactly at the box, with no extension
    // past it; the width is in millimetres because the painter is in millimetres whenever these
    // pens are used.
    QPen pen(color, widthMm, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    return pen;
}

// With the aspect ratio kept, scales the image's pixel size to fit inside the box and then places
// the leftover space by alignment: a 200×100 image in a 40×40 mm box becomes 40×20 mm, and
// AlignVCenter moves it down by 10 mm.
QRectF pictureTarget(const PageItem& item)
{
    if (!item.keepAspectRatio || item.image.isNull())
        return item.rect;
    QSizeF size = item.image.size();
    size.scale(item.rect.size(), Qt::KeepAspectRatio);
    QRectF target(item.rect.topLeft(), size);
    const double dx = item.rect.width() - size.width();
    const double dy = item.rect.height() - size.height();
    // Centre wins over right (and, below, over bottom) when both flags are set; with neither, the
    // image stays at the left or top.
    if (item.alignment & Qt::AlignHCenter)
        target.translate(dx / 2.0, 0.0);
    else if (item.alignment & Qt::AlignRight)
        target.translate(dx, 0.0);
    if (item.alignment & Qt::AlignVCenter)
        target.translate(0.0, dy / 2.0);
    else if (item.alignment & Qt::AlignBottom)
        target.translate(0.0, dy);
    return target;
}

// Returns nothing for non-text items and for pieces with no lines; otherwise searches only the
// lines this piece shows and moves the results by the box corner plus the vertical-alignment
// offset, the same origin the text is drawn from.
QList<QRectF> matchesOf(const PageItem& item, const QString& needle)
{
    QList<QRectF> rects;
    if (item.kind != PageItem::Kind::Text || !item.text || item.lineCount == 0)
        return rects;
    const QPointF origin = item.rect.topLeft() + QPointF(0.0, item.textTop);
    for (const QRectF& r : item.text->find(needle, item.firstLine, item.firstLine + item.lineCount))
        rects << r.translated(origin);
    return rects;
}

//! Switches the painter between millimetres and the texts' layout units only when the kind of item
//! changes: in a PDF every change of transform restores the graphics state and writes pen and brush again,
//! which for a page of short texts cost more than the texts themselves.
class Units
{
public:
    // The transform in effect at construction becomes the millimetre one, so Units must be built
    // after the caller's own scaling; the text transform divides by unitsPerMm first and then
    // applies that same page transform.
    explicit Units(QPainter& painter)
        : m_painter(painter)
        , m_millimetres(painter.transform())
        , m_text(QTransform::fromScale(1.0 / TextBlock::unitsPerMm(), 1.0 / TextBlock::unitsPerMm()) *
                 m_millimetres)
    {
    }

    void millimetres() { use(false); }
    void text() { use(true); }
    //! After a restore() the painter is back in millimetres.
    void restored() { m_inText = false; }

private:
    void use(bool text)
    {
        // Relies on nothing else touching the transform between calls, which is why code that
        // saves and restores the painter must call restored() afterwards.
        if (text == m_inText)
            return;
        m_painter.setTransform(text ? m_text : m_millimetres);
        m_inText = text;
    }

    QPainter& m_painter;
    const QTransform m_millimetres;
    const QTransform m_text;
    bool m_inText = false;
};

// Highlights are filled first, in millimetres, so the text is then drawn over the marker.
void paintText(QPainter& painter, Units& units, const PageItem& item, const QString& highlight)
{
    if (!item.text || item.lineCount == 0)
        return;
    if (!highlight.isEmpty()) {
        units.millimetres();
        for (const QRectF& r : matchesOf(item, highlight))
            painter.fillRect(r, kHighlight);
    }
    // Lines that do not fit were already left out, and the last line's descent may show below the box, so
    // only a line too long for a box that does not wrap needs a clip, at the sides.
    const bool clip = item.clip && item.rect.width() > 0 && !item.text->fitsWidth();
    // The clip runs down to the text's bottom when that lies below the box, so only the sides are
    // cut and a last line's descent still shows.
    if (clip) {
        units.millimetres();
        painter.save();
        // Measured from the box's top: the alignment offset plus the height of the shown lines.
        const double textBottom =
            item.textTop + item.text->heightMm(item.firstLine, item.firstLine + item.lineCount);
        painter.setClipRect(QRectF(item.rect.left(), item.rect.top(), item.rect.width(),
                                   qMax(item.rect.height(), textBottom)),
                            Qt::IntersectClip);
    }
    units.text();
    painter.setPen(item.color);
    item.text->draw(painter, item.rect.topLeft() + QPointF(0.0, item.textTop), item.firstLine,
                    item.firstLine + item.lineCount);
    if (clip) {
        // The restore brings back the transform saved while in millimetres, so Units has to be
        // told it is no longer in text units.
        painter.restore();
        units.restored();
    }
}

// Strokes a tick through three points given as fractions of the box: in a 10×10 mm box it runs
// from (2, 5.2) to (4.2, 7.6) to (8, 2.4) mm, with a pen at least 12% of the shorter side (1.2 mm
// here), or the item's line width if that is thicker.
void paintCheckMark(QPainter& painter, const PageItem& item)
{
    const QRectF r = item.rect;
    QPainterPath mark;
    mark.moveTo(r.left() + r.width() * 0.2, r.top() + r.height() * 0.52);
    mark.lineTo(r.left() + r.width() * 0.42, r.top() + r.height() * 0.76);
    mark.lineTo(r.left() + r.width() * 0.8, r.top() + r.height() * 0.24);
    QPen pen = penOf(item.color, qMax(item.lineWidth, qMin(r.width(), r.height()) * 0.12));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.strokePath(mark, pen);
}

} // namespace

void paintPage(QPainter& painter, const ReportPage& page, const QString& highlight)
{
    // Saving and restoring around the whole page keeps the render hints and the final transform
    // from leaking to the caller.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    Units units(painter);
    for (const PageItem& item : page.items) {
        // Any non-text item, or a text item with a fill or frame, needs millimetres; a plain text
        // item is left to paintText, so a run of plain texts stays in text units.
        if (item.kind != PageItem::Kind::Text || item.fill.isValid() || item.frameColor.isValid())
            units.millimetres();
        if (item.kind == PageItem::Kind::Line) {
            painter.setPen(penOf(item.color, item.lineWidth));
            painter.drawLine(item.rect.topLeft(), item.rect.bottomRight());
            continue;
        }
        // The fill comes before the content so the content lands on top of it.
        if (item.fill.isValid())
            painter.fillRect(item.rect, item.fill);
        switch (item.kind) {
        case PageItem::Kind::Text:
            paintText(painter, units, item, highlight);
            break;
        case PageItem::Kind::Picture:
            if (!item.image.isNull())
                painter.drawImage(pictureTarget(item), item.image);
            break;
        case PageItem::Kind::CheckBox:
            if (item.checked)
                paintCheckMark(painter, item);
            break;
        case PageItem::Kind::Line:
        case PageItem::Kind::Rectangle:
            break;
        }
        // The frame comes last, over fill and content; NoBrush keeps drawRect from filling with a
        // brush left by earlier drawing.
        if (item.frameColor.isValid()) {
            units.millimetres();
            painter.setPen(penOf(item.frameColor, item.lineWidth));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(item.rect);
        }
    }
    painter.restore();
}

QList<QRectF> findOnPage(const ReportPage& page, const QString& needle)
{
    QList<QRectF> rects;
    // An empty needle returns no matches without searching any block.
    if (needle.isEmpty())
        return rects;
    for (const PageItem& item : page.items)
        rects << matchesOf(item, needle);
    return rects;
}

} // namespace report

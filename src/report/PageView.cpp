/*
 * Preview widget for one page: setPage stores what to show and fixes the widget to the sheet's
 * pixel size plus a border, and paintEvent draws a shadow, a white sheet, and then the page
 * through paintPage in millimetres.
 */
#include "report/PageView.h"

#include <QPainter>
#include <QtMath>

#include "report/PagePainter.h"
#include "report/ReportPage.h"

namespace report {

PageView::PageView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pageView"));
    setAccessibleName(QStringLiteral("Pagina"));
}

void PageView::setPage(const ReportPage* page, const QSizeF& sizeMm, double pixelsPerMm,
                       const QString& highlight)
{
    m_page = page;
    m_sizeMm = sizeMm;
    m_pixelsPerMm = pixelsPerMm;
    m_highlight = highlight;
    // The size follows every change of scale, so the scroll area shows the whole sheet instead of
    // squeezing it.
    setFixedSize(sizeHint());
    update();
}

QPointF PageView::toPixels(const QPointF& mm) const
{
    return QPointF(kBorder, kBorder) + mm * m_pixelsPerMm;
}

QSize PageView::sizeHint() const
{
    // Rounded up so the last fractional pixel fits: 210 mm at 3.78 px/mm is 793.8, giving 794 plus
    // 24 pixels of border.
    return QSize(qCeil(m_sizeMm.width() * m_pixelsPerMm) + 2 * kBorder,
                 qCeil(m_sizeMm.height() * m_pixelsPerMm) + 2 * kBorder);
}

void PageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF sheet(QPointF(kBorder, kBorder), m_sizeMm * m_pixelsPerMm);
    painter.fillRect(sheet.translated(3, 3), QColor(0, 0, 0, 60));
    painter.fillRect(sheet, Qt::white);
    if (!m_page)
        return;
    // Translating and then scaling makes one unit one millimetre from the sheet's corner, which is
    // what paintPage requires.
    painter.translate(sheet.topLeft());
    painter.scale(m_pixelsPerMm, m_pixelsPerMm);
    paintPage(painter, *m_page, m_highlight);
}

} // namespace report

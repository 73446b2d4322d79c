/*
 * Works out the sheet as printed from paper and orientation, and the area inside the margins from
 * that sheet.
 */
#include "report/PageSettings.h"

namespace report {

QSizeF PageSettings::sizeMm() const
{
    QSizeF size = paper == QPageSize::Custom ? customSize : QPageSize(paper).size(QPageSize::Millimeter);
    // Landscape swaps the sides, so A4's 210×297 mm becomes 297×210.
    if (orientation == QPageLayout::Landscape)
        size.transpose();
    return size;
}

QRectF PageSettings::printableRectMm() const
{
    const QSizeF size = sizeMm();
    return QRectF(margins.left(), margins.top(), size.width() - margins.left() - margins.right(),
                  size.height() - margins.top() - margins.bottom());
}

} // namespace report

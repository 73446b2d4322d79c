#pragma once

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace report {

//! Paper, orientation and margins of every page of a template, in millimetres.
struct PageSettings
{
    QString name = QStringLiteral("Page1");
    //! A standard paper; QPageSize::Custom takes customSize instead.
    QPageSize::PageSizeId paper = QPageSize::A4;
    //! Width and height in portrait, for a custom paper.
    QSizeF customSize;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    //! Left, top, right and bottom margins.
    QMarginsF margins{10.0, 10.0, 10.0, 10.0};

    //! The sheet as it is printed, orientation applied.
    QSizeF sizeMm() const;
    //! The part of the sheet inside the margins, from the sheet's top-left corner.
    QRectF printableRectMm() const;
};

} // namespace report

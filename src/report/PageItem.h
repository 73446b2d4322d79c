#pragma once

#include <memory>

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>

#include "report/ReportObject.h"
#include "report/TextBlock.h"

namespace report {

//! One object as it lands on a laid-out page: its final box in millimetres from the sheet's top-left
//! corner, with everything the painter needs and nothing left to evaluate.
struct PageItem
{
    using Kind = ReportObject::Kind;

    Kind kind = Kind::Text;
    QString objectName;
    //! A line runs from the top-left to the bottom-right corner.
    QRectF rect;
    QColor fill;
    QColor frameColor;
    double lineWidth = ReportObject::kDefaultLineWidth;
    QColor color = Qt::black;

    //! Text: the lines [firstLine, firstLine + lineCount) of the block, the first one textTop below the
    //! box's top (vertical alignment); clipped to the box when clip is on.
    std::shared_ptr<const TextBlock> text;
    int firstLine = 0;
    int lineCount = 0;
    double textTop = 0.0;
    bool clip = true;

    QImage image;
    bool keepAspectRatio = true;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;

    bool checked = false;
};

} // namespace report

#pragma once

#include <QList>
#include <QRectF>
#include <QString>

class QPainter;

namespace report {

struct ReportPage;

//! Draws a laid-out page on \a painter, whose coordinates must be millimetres from the sheet's top-left
//! corner; the same routine serves the PDF, the printer and the preview. Matches of \a highlight (any
//! letter case) get a marker behind them.
void paintPage(QPainter& painter, const ReportPage& page, const QString& highlight = QString());

//! Where \a needle (any letter case) appears on \a page, in millimetres, in drawing order.
QList<QRectF> findOnPage(const ReportPage& page, const QString& needle);

} // namespace report

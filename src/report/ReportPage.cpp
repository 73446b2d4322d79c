/*
 * Joins the printed lines of a page's text items, in drawing order, into one newline-separated
 * string. Other items, and items without text, add nothing.
 */
#include "report/ReportPage.h"

#include <QStringList>

namespace report {

QString ReportPage::text() const
{
    QStringList lines;
    for (const PageItem& item : items) {
        if (item.kind != PageItem::Kind::Text || !item.text)
            continue;
        for (int i = item.firstLine; i < item.firstLine + item.lineCount; ++i)
            lines << item.text->lineText(i);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace report

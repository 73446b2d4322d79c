/*
 * Turns texts and days into SQL literal text.
 */
#include "db/SqlLiteral.h"

namespace db::SqlLiteral {

QString quote(const QString& text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

QString date(const QDate& day)
{
    return quote(day.toString(QStringLiteral("yyyy/MM/dd")));
}

} // namespace db::SqlLiteral

/*
 * Converts between doubles and Italian number text. parseNumber() tries the Italian locale first
 * and then the C locale. editText() prints without grouping and trims trailing zeros down to a
 * minimum.
 */
#include "ui/NumberText.h"

#include <QLocale>

namespace ui {

namespace {

const QLocale& italian()
{
    static const QLocale locale(QLocale::Italian, QLocale::Italy);
    return locale;
}

} // namespace

std::optional<double> parseNumber(const QString& text)
{
    const QString t = text.trimmed();
    bool ok = false;
    double v = italian().toDouble(t, &ok);
    if (!ok)
        v = QLocale::c().toDouble(t, &ok);
    if (!ok)
        return std::nullopt;
    return v;
}

QString editText(double value, int maxDecimals, int minDecimals)
{
    QLocale plain = italian();
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = plain.toString(value, 'f', maxDecimals);
    const int comma = text.indexOf(QLatin1Char(','));
    if (comma < 0)
        return text;
    int end = text.size();
    // With a maximum of 4 and a minimum of 2 decimals, 2.5 prints as "2,5000" and trims to "2,50".
    // With a minimum of 0, 3.0 trims from "3,0000" to "3," and the lone comma is dropped, giving
    // "3".
    while (end > comma + 1 + minDecimals && text.at(end - 1) == QLatin1Char('0'))
        --end;
    if (end == comma + 1)
        --end;
    return text.left(end);
}

QString notANumberMessage(const QString& text)
{
    return QStringLiteral("'%1' non è un valore numerico valido.").arg(text);
}

} // namespace ui

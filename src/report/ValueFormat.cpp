/*
 * Turns cell values into display text for a ValueFormat: apply() picks a path by kind, reading
 * numbers through toNumber, passing money to platform::formatMoney, number patterns to
 * formatNumber and dates to Qt's pattern formatting. When the value does not suit the kind, it
 * falls back to plainText. formatNumber splits a pattern into a literal prefix, a pattern core and
 * a literal suffix. formatMagnitude reads the digit counts of the core, roundAway rounds the
 * absolute value half away from zero into digit strings, and groupThousands inserts '.' every
 * three digits. Numbers come out with '.' between thousands and ',' before decimals.
 */
#include "report/ValueFormat.h"

#include <cmath>
#include <optional>

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>

#include "platform/Money.h"
#include "db/Values.h"

namespace report {

namespace {

// The characters of a pattern core; the first unbroken run of them in a pattern is the number, and
// the text around it is literal.
const QString kPatternChars = QStringLiteral("0#,.");

// Null and invalid values are no number. A string counts only when, trimmed, it parses in the C
// locale, so "12.5" reads with a decimal point. Any other type gives nullopt, and the caller falls
// back to plain text.
std::optional<double> toNumber(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    if (db::isNumber(value))
        return value.toDouble();
    switch (value.typeId()) {
    case QMetaType::QString: {
        bool ok = false;
        const double number = QLocale::c().toDouble(value.toString().trimmed(), &ok);
        return ok ? std::optional<double>(number) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

struct Rounded
{
    QString whole; //!< digits of the integer part, no sign
    // Exactly as many digits as were asked for, padded with zeros.
    QString fraction;
    // True when every digit is 0, so formatNumber drops the minus sign of a value that rounds to
    // nothing.
    bool zero = true;
};

// Stored amounts carry four decimals, so the value is rounded to them first, as money is: 1.005 is kept in
// binary as 1.00499999..., and rounding that directly to cents would give 1.00 where the amount means 1.01.
Rounded roundAway(double magnitude, int decimals)
{
    Rounded r;
    // The integer path is used while four decimals suffice and the value is below 1e14; otherwise
    // the C-locale text of the value is split at its point.
    if (decimals <= 4 && magnitude < 1e14) {
        const qint64 tenThousandths = platform::roundToTenThousandths(magnitude);
        qint64 step = 1;
        for (int i = decimals; i < 4; ++i)
            step *= 10;
        // Adding half a step rounds half up on the magnitude, so away from zero once the sign is
        // put back. With 10050 ten-thousandths and two decimals: step 100, scaled (10050 + 50) /
        // 100 = 101, unit 100, whole "1", fraction "01".
        const qint64 scaled = (tenThousandths + step / 2) / step;
        qint64 unit = 1;
        for (int i = 0; i < decimals; ++i)
            unit *= 10;
        r.whole = QString::number(scaled / unit);
        if (decimals > 0)
            r.fraction = QStringLiteral("%1").arg(scaled % unit, decimals, 10, QLatin1Char('0'));
        r.zero = scaled == 0;
        return r;
    }
    const QString text = QLocale::c().toString(magnitude, 'f', decimals);
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    r.whole = dot < 0 ? text : text.left(dot);
    r.fraction = dot < 0 ? QString() : text.mid(dot + 1);
    // Zero here means no digit 1-9 appears in the rounded text.
    r.zero = !(r.whole + r.fraction).contains(QRegularExpression(QStringLiteral("[1-9]")));
    return r;
}

QString groupThousands(QString digits)
{
    // Starting three from the right and stopping before position 0 keeps a dot off the front:
    // "1234567" gets one at 4, then one at 1, giving "1.234.567".
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char('.'));
    return digits;
}

// The number part of a pattern without its sign; zero tells whether it rounded to nothing.
QString formatMagnitude(double magnitude, const QString& core, bool* zero)
{
    const qsizetype point = core.indexOf(QLatin1Char('.'));
    const QString integerPart = point < 0 ? core : core.left(point);
    QString fractionPart = point < 0 ? QString() : core.mid(point + 1);
    // Separators after the point carry no meaning and are dropped, so only '0' and '#' count as
    // decimals.
    fractionPart.remove(QLatin1Char(','));
    fractionPart.remove(QLatin1Char('.'));
    // For "#,##0.00": grouping is on, one whole digit is always shown, and there are exactly two
    // decimals.
    const bool grouping = integerPart.contains(QLatin1Char(','));
    const int minWhole = int(integerPart.count(QLatin1Char('0')));
    const int minDecimals = int(fractionPart.count(QLatin1Char('0')));
    const int maxDecimals = int(fractionPart.size());

    Rounded r = roundAway(magnitude, maxDecimals);
    *zero = r.zero;
    // Trailing zeros beyond the pattern's '0's go: 2.5 under "0.##" keeps "5", under "0.00" keeps
    // "50".
    while (r.fraction.size() > minDecimals && r.fraction.endsWith(QLatin1Char('0')))
        r.fraction.chop(1);
    QString whole = r.whole;
    // With no '0' before the point, a whole part of 0 vanishes: 0.5 under "#.##" gives ",5".
    if (whole == QLatin1String("0") && minWhole == 0)
        whole.clear();
    while (whole.size() < minWhole)
        whole.prepend(QLatin1Char('0'));
    if (grouping)
        whole = groupThousands(whole);
    return r.fraction.isEmpty() ? whole : whole + QLatin1Char(',') + r.fraction;
}

} // namespace

ValueFormat::ValueFormat(Kind kind, const QString& pattern)
    : m_kind(kind)
    , m_pattern(pattern)
{
}

ValueFormat ValueFormat::money()
{
    return ValueFormat(Kind::Money, QString());
}

ValueFormat ValueFormat::number(const QString& pattern)
{
    return ValueFormat(Kind::Number, pattern);
}

ValueFormat ValueFormat::date(const QString& pattern)
{
    return ValueFormat(Kind::Date, pattern);
}

QString ValueFormat::apply(const QVariant& value) const
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (m_kind) {
    case Kind::Money:
        if (const auto number = toNumber(value))
            return platform::formatMoney(*number);
        break;
    case Kind::Number:
        if (const auto number = toNumber(value))
            return formatNumber(*number, m_pattern);
        break;
    // Only QDate and QDateTime take the date pattern; a date held in any other type goes through
    // plainText.
    case Kind::Date:
        if (value.typeId() == QMetaType::QDate)
            return value.toDate().toString(m_pattern);
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().toString(m_pattern);
        break;
    case Kind::Plain:
        break;
    }
    return plainText(value);
}

bool ValueFormat::isZero(const QVariant& value)
{
    const auto number = toNumber(value);
    // NULL and non-numeric text give nullopt, so they are not zero.
    return number && *number == 0.0;
}

QString ValueFormat::formatNumber(double value, const QString& pattern)
{
    // Everything before the core is the prefix and everything after it is the suffix, both copied
    // as they are.
    qsizetype start = 0;
    while (start < pattern.size() && !kPatternChars.contains(pattern.at(start)))
        ++start;
    qsizetype end = start;
    while (end < pattern.size() && kPatternChars.contains(pattern.at(end)))
        ++end;
    const QString prefix = pattern.left(start);
    const QString suffix = pattern.mid(end);
    bool zero = true;
    const QString magnitude = formatMagnitude(std::fabs(value), pattern.mid(start, end - start), &zero);
    // The sign goes before the prefix and is left out when the value rounds to zero: -0.001 under
    // "0.00" gives magnitude 0.001, ten ten-thousandths, scaled (10 + 50) / 100 = 0, so "0,00".
    const QString sign = value < 0 && !zero ? QStringLiteral("-") : QString();
    return sign + prefix + magnitude + suffix;
}

QString ValueFormat::plainText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // The shortest text that reads back as the same double, so without trailing zeros, with
        // the point turned into a comma: 2.5 gives "2,5".
        return QLocale::c()
            .toString(number, 'f', QLocale::FloatingPointShortest)
            .replace(QLatin1Char('.'), QLatin1Char(','));
    }
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("hh:mm"));
    // Binary data has no text form here.
    case QMetaType::QByteArray:
        return QString();
    default:
        // Integers and any other type use QVariant's own conversion.
        return value.toString();
    }
}

} // namespace report

#include "documents/Currency.h"

#include <limits>
#include <stdexcept>

#include <QRegularExpression>

#include "platform/Money.h"
#include "documents/ErroreConversione.h"
#include "documents/WideArithmetic.h"

static constexpr qint64 Scale = 10000;

Currency Currency::fromDouble(double value)
{
    return Currency(platform::roundToTenThousandths(value));
}

Currency Currency::fromInteger(qint64 whole)
{
    return Currency(narrowToInt64(Int128(whole) * Scale));
}

Currency Currency::percentage(Currency amount, Currency percent)
{
    return Currency(narrowToInt64(divideHalfEven(Int128(amount.m_raw) * percent.m_raw, Int128(Scale) * 100)));
}

double Currency::toDouble() const
{
    return static_cast<double>(m_raw) / static_cast<double>(Scale);
}

Currency Currency::plusRounded(double value) const
{
    return Currency(platform::roundToTenThousandths(value, m_raw));
}

Currency Currency::operator-() const
{
    return Currency(narrowToInt64(-Int128(m_raw)));
}

Currency& Currency::operator+=(Currency other)
{
    m_raw = narrowToInt64(Int128(m_raw) + other.m_raw);
    return *this;
}

Currency& Currency::operator-=(Currency other)
{
    m_raw = narrowToInt64(Int128(m_raw) - other.m_raw);
    return *this;
}

Currency operator*(Currency a, Currency b)
{
    return Currency(narrowToInt64(divideHalfEven(Int128(a.m_raw) * b.m_raw, Scale)));
}

Currency operator/(Currency a, Currency b)
{
    return Currency(narrowToInt64(divideHalfEven(Int128(a.m_raw) * Scale, b.m_raw)));
}

Currency parseCurrency(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^([+-]?)([0-9]*)(?:,([0-9]*))?$"));
    const QString trimmed = text.trimmed();
    const QRegularExpressionMatch match = pattern.match(trimmed);
    const QString whole = match.captured(2);
    const QString decimals = match.captured(3);
    // Fifteen whole digits already exceed what 64 bits of ten-thousandths hold.
    if (!match.hasMatch() || (whole.isEmpty() && decimals.isEmpty()) || whole.size() > 15)
        throw ErroreConversione(text);

    // Decimal text is exact, so digits past the fourth decide the rounding by themselves.
    Int128 raw = 0;
    for (const QChar digit : whole)
        raw = raw * 10 + digit.digitValue();
    for (int i = 0; i < 4; ++i)
        raw = raw * 10 + (i < decimals.size() ? decimals.at(i).digitValue() : 0);
    const QString rest = decimals.mid(4);
    if (!rest.isEmpty()) {
        const int first = rest.at(0).digitValue();
        const bool beyondHalf = rest.mid(1).contains(QRegularExpression(QStringLiteral("[1-9]")));
        if (first > 5 || (first == 5 && (beyondHalf || (raw & 1) != 0)))
            ++raw;
    }
    if (match.captured(1) == QLatin1String("-"))
        raw = -raw;
    if (raw > std::numeric_limits<qint64>::max() || raw < std::numeric_limits<qint64>::min())
        throw ErroreConversione(text);
    return Currency::fromRaw(static_cast<qint64>(raw));
}

QString formatCurrency(Currency amount, platform::MoneyForm form)
{
    return platform::formatTenThousandths(amount.raw(), form);
}

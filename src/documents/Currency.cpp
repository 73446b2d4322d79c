#include "documents/Currency.h"

#include <limits>
#include <stdexcept>

#include <QStringView>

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

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The digits of \a text from \a at on: moves \a at past them and returns them.
QStringView digitsFrom(QStringView text, qsizetype& at)
{
    const qsizetype first = at;
    while (at < text.size() && isDigit(text[at]))
        ++at;
    return text.mid(first, at - first);
}

} // namespace

Currency parseCurrency(const QString& text)
{
    // Read by hand rather than by a regular expression: the VAT rate is read at every recalculation.
    // The accepted form is [+-]digits[,digits], ASCII digits only, with at least one digit.
    const QString trimmed = text.trimmed();
    const QStringView view(trimmed);
    qsizetype at = 0;
    const bool negative = at < view.size() && view[at] == QLatin1Char('-');
    if (at < view.size() && (view[at] == QLatin1Char('-') || view[at] == QLatin1Char('+')))
        ++at;
    const QStringView whole = digitsFrom(view, at);
    QStringView decimals;
    if (at < view.size() && view[at] == QLatin1Char(',')) {
        ++at;
        decimals = digitsFrom(view, at);
    }
    // Fifteen whole digits already exceed what 64 bits of ten-thousandths hold.
    if (at != view.size() || (whole.isEmpty() && decimals.isEmpty()) || whole.size() > 15)
        throw ErroreConversione(text);

    // Decimal text is exact, so digits past the fourth decide the rounding by themselves.
    Int128 raw = 0;
    for (const QChar digit : whole)
        raw = raw * 10 + (digit.unicode() - '0');
    for (int i = 0; i < 4; ++i)
        raw = raw * 10 + (i < decimals.size() ? decimals[i].unicode() - '0' : 0);
    if (decimals.size() > 4) {
        const QChar first = decimals[4];
        bool beyondHalf = false;
        for (const QChar digit : decimals.mid(5))
            beyondHalf = beyondHalf || digit != QLatin1Char('0');
        if (first > QLatin1Char('5') || (first == QLatin1Char('5') && (beyondHalf || (raw & 1) != 0)))
            ++raw;
    }
    if (negative)
        raw = -raw;
    if (raw > std::numeric_limits<qint64>::max() || raw < std::numeric_limits<qint64>::min())
        throw ErroreConversione(text);
    return Currency::fromRaw(static_cast<qint64>(raw));
}

QString formatCurrency(Currency amount, platform::MoneyForm form)
{
    return platform::formatTenThousandths(amount.raw(), form);
}

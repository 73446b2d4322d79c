#include "documents/Currency.h"

#include <bit>
#include <cmath>
#include <limits>
#include <stdexcept>

#include <QRegularExpression>

#include "documents/ErroreConversione.h"
#include "documents/WideArithmetic.h"

static constexpr qint64 Scale = 10000;

// offset + value × scale rounded half-even on the exact binary value of the double: value is m × 2^-k with
// an integer m, so the fraction is an exact ratio and a true half can be told from a near one.
static qint64 roundScaled(double value, qint64 scale, qint64 offset)
{
    // Below 2^50 the 53-bit mantissa times the scale stays far inside 128 bits.
    if (!(std::fabs(value) < 1e15))
        throw std::overflow_error("Importo fuori dall'intervallo ammesso");
    const auto bits = std::bit_cast<quint64>(value);
    const int biasedExponent = static_cast<int>((bits >> 52) & 0x7FF);
    const quint64 fraction = bits & ((quint64(1) << 52) - 1);
    // value = ±mantissa × 2^-shift; subnormals have no hidden bit.
    const quint64 mantissa = biasedExponent == 0 ? fraction : fraction | (quint64(1) << 52);
    const int shift = biasedExponent == 0 ? 1074 : 1075 - biasedExponent;
    if (mantissa == 0)
        return offset;
    // The bound above keeps shift >= 3; past 100 the scaled value is far below a half and the offset stands.
    if (shift > 100)
        return offset;
    const Int128 scaled = Int128(mantissa) * scale;
    const Int128 numerator = (bits >> 63) != 0 ? -scaled : scaled;
    return narrowToInt64(shiftHalfEven(numerator, shift, offset));
}

Currency Currency::fromDouble(double value)
{
    return Currency(roundScaled(value, Scale, 0));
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
    return Currency(roundScaled(value, Scale, m_raw));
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

QString formatCurrency(Currency amount)
{
    const qint64 raw = amount.raw();
    const quint64 magnitude = raw < 0 ? 0 - static_cast<quint64>(raw) : static_cast<quint64>(raw);
    const quint64 cents = (magnitude + 50) / 100;

    QString digits = QString::number(cents / 100);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char('.'));
    const QString text = QChar(0x20AC) + QLatin1Char(' ') + digits + QLatin1Char(',') +
                         QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
    return raw < 0 && cents != 0 ? QLatin1Char('-') + text : text;
}

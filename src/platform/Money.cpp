#include "platform/Money.h"

#include <bit>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace platform {

namespace {

// The 53-bit mantissa times ten thousand needs more than 64 bits before its single rounding.
__extension__ typedef __int128 Wide;

[[noreturn]] void outOfRange()
{
    throw std::overflow_error("Importo fuori dall'intervallo ammesso");
}

} // namespace

qint64 roundToTenThousandths(double value, qint64 offset)
{
    // Below 2^50 the mantissa times the scale stays far inside 128 bits.
    if (!(std::fabs(value) < 1e15))
        outOfRange();
    // value is ±mantissa × 2^-shift with an integer mantissa, so the scaled fraction is an exact ratio and a
    // true half can be told from a near one.
    const auto bits = std::bit_cast<quint64>(value);
    const int biasedExponent = static_cast<int>((bits >> 52) & 0x7FF);
    const quint64 fraction = bits & ((quint64(1) << 52) - 1);
    // Subnormals have no hidden bit.
    const quint64 mantissa = biasedExponent == 0 ? fraction : fraction | (quint64(1) << 52);
    const int shift = biasedExponent == 0 ? 1074 : 1075 - biasedExponent;
    // The bound above keeps shift >= 3; past 100 the scaled value is far below a half and the offset stands.
    if (mantissa == 0 || shift > 100)
        return offset;
    const Wide scaled = Wide(mantissa) * 10000;
    const Wide numerator = (bits >> 63) != 0 ? -scaled : scaled;
    // The arithmetic shift floors for either sign, so the remainder is never negative.
    const Wide quotient = numerator >> shift;
    const Wide remainder = numerator - (quotient << shift);
    const Wide half = Wide(1) << (shift - 1);
    // The offset takes part in the tie rule: a running sum adds the exact fraction and rounds once.
    Wide result = Wide(offset) + quotient;
    if (remainder > half || (remainder == half && (result & 1) != 0))
        ++result;
    if (result > std::numeric_limits<qint64>::max() || result < std::numeric_limits<qint64>::min())
        outOfRange();
    return static_cast<qint64>(result);
}

QString formatTenThousandths(qint64 tenThousandths, MoneyForm form)
{
    const quint64 magnitude =
        tenThousandths < 0 ? 0 - static_cast<quint64>(tenThousandths) : static_cast<quint64>(tenThousandths);
    // A display shows whole cents; the half cent goes away from zero, so a credit note mirrors its invoice.
    const quint64 cents = magnitude / 100 + (magnitude % 100 >= 50 ? 1 : 0);

    QString digits = QString::number(cents / 100);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char('.'));
    const QString number =
        digits + QLatin1Char(',') + QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
    const QString sign = tenThousandths < 0 && cents != 0 ? QStringLiteral("-") : QString();
    const QString euro = QStringLiteral("€ ");
    return form == MoneyForm::Currency ? sign + euro + number : euro + sign + number;
}

QString formatMoney(double amount, MoneyForm form)
{
    try {
        return formatTenThousandths(roundToTenThousandths(amount), form);
    } catch (const std::overflow_error&) {
        return QString();
    }
}

} // namespace platform

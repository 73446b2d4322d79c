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

qint64 addOrThrow(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        outOfRange();
    return sum;
}

// The common case in bare doubles, several times faster than the exact ratio of roundToTenThousandths(),
// which a document's running sum meets on every line: below 2^40 the rounded product is within 2^-14 of
// the exact scaled value, so when it lies further than that from a half the nearest count is already
// decided and no tie rule applies. Returns false for halves, near halves and large or non-finite values,
// which need the exact ratio.
constexpr double clearBelow = 0x1p40;
constexpr double clearMargin = 0.5 - 0x1p-10;
// Between 2^52 and 2^53 doubles are whole numbers, so adding 1.5 × 2^52 and taking it away rounds a product
// to the nearest whole number in two additions; both are exact apart from that rounding.
constexpr double shifter = 0x1.8p52;

inline bool nearestWhenClear(double value, qint64& nearest)
{
    const double product = value * 10000.0;
    if (!(std::fabs(product) < clearBelow))
        return false;
    const double whole = (product + shifter) - shifter;
    if (!(std::fabs(product - whole) < clearMargin))
        return false;
    nearest = static_cast<qint64>(whole);
    return true;
}

} // namespace

qint64 sumRoundedToTenThousandths(std::span<const double> values)
{
    // The lines go two at a time through the SSE2 registers every x86-64 has, so a long document adds up at
    // close to the speed of bare doubles. The same test as nearestWhenClear() decides each pair; the whole
    // numbers collect in doubles, exact while a lane stays below 2^52, hence a flush every 2^11 steps. Two
    // pairs a step go to two collectors, so the additions of one do not wait for the other's. A pair with a
    // value that test cannot decide goes through the exact rounding one value at a time, after the flush,
    // since its tie rule needs the running sum.
    typedef double Pair __attribute__((vector_size(16)));
    constexpr int stepsPerFlush = 1 << 11;

    qint64 sum = 0;
    Pair wholes[2] = {{0.0, 0.0}, {0.0, 0.0}};
    int pending = 0;
    const auto flush = [&] {
        const Pair both = wholes[0] + wholes[1];
        sum = addOrThrow(sum, static_cast<qint64>(both[0] + both[1]));
        wholes[0] = wholes[1] = Pair{0.0, 0.0};
        pending = 0;
    };
    // Adds the pair at \a i to collector \a lane when it is clear; false when it needs the exact rounding.
    const auto collect = [&](std::size_t i, int lane) {
        const Pair product = Pair{values[i], values[i + 1]} * 10000.0;
        const Pair whole = (product + shifter) - shifter;
        const Pair away = product - whole;
        const auto clear =
            (product < clearBelow) & (product > -clearBelow) & (away < clearMargin) & (away > -clearMargin);
        if (clear[0] == 0 || clear[1] == 0)
            return false;
        wholes[lane] += whole;
        return true;
    };
    const auto exactly = [&](std::size_t i) {
        flush();
        sum = roundToTenThousandths(values[i], sum);
        sum = roundToTenThousandths(values[i + 1], sum);
    };
    std::size_t i = 0;
    for (; i + 4 <= values.size(); i += 4) {
        if (!collect(i, 0))
            exactly(i);
        if (!collect(i + 2, 1))
            exactly(i + 2);
        if (++pending >= stepsPerFlush)
            flush();
    }
    for (; i + 2 <= values.size(); i += 2) {
        if (!collect(i, 0))
            exactly(i);
    }
    flush();
    if (i < values.size())
        sum = roundToTenThousandths(values[i], sum);
    return sum;
}

qint64 roundToTenThousandths(double value, qint64 offset)
{
    qint64 nearest = 0;
    if (nearestWhenClear(value, nearest))
        return addOrThrow(offset, nearest);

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

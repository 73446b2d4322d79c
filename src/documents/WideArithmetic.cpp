#include "documents/WideArithmetic.h"

#include <limits>
#include <stdexcept>

// \a whole + \a remainder ÷ \a denominator with 0 <= remainder < denominator, rounded half to even.
static Int128 roundFloored(Int128 whole, Int128 remainder, Int128 denominator)
{
    const Int128 twice = remainder * 2;
    if (twice > denominator)
        return whole + 1;
    if (twice == denominator && (whole & 1) != 0)
        return whole + 1;
    return whole;
}

Int128 divideHalfEven(Int128 numerator, Int128 denominator, Int128 offset)
{
    if (denominator == 0)
        throw std::domain_error("Divisione per zero");
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    // Floor division keeps the remainder in [0, denominator), so one comparison decides for either sign.
    Int128 quotient = numerator / denominator;
    Int128 remainder = numerator % denominator;
    if (remainder < 0) {
        --quotient;
        remainder += denominator;
    }
    return roundFloored(offset + quotient, remainder, denominator);
}

qint64 narrowToInt64(Int128 value)
{
    if (value > std::numeric_limits<qint64>::max() || value < std::numeric_limits<qint64>::min())
        throw std::overflow_error("Importo fuori dall'intervallo ammesso");
    return static_cast<qint64>(value);
}

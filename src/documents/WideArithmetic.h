#pragma once

#include <QtGlobal>

//! Products of two or three currency amounts need more than 64 bits before their single rounding.
__extension__ typedef __int128 Int128;

//! \a offset + \a numerator ÷ \a denominator rounded to an integer, an exact half going to the even
//! neighbour. The offset takes part in the tie rule, so a running sum can add an exact fraction and round
//! once. Throws std::domain_error when \a denominator is zero.
Int128 divideHalfEven(Int128 numerator, Int128 denominator, Int128 offset = 0);

//! \a value as a 64-bit count; throws std::overflow_error when it does not fit.
qint64 narrowToInt64(Int128 value);

/*
 * Checks Currency, a fixed-point amount counted in ten-thousandths in a qint64, and the functions
 * that parse it from Italian text and format it back. Conversions from double, sums with a double,
 * products, quotients and percentages are each expected to round once, half to even, on the exact
 * value. Results that do not fit in 64 bits, and division by zero, throw standard exceptions.
 * parseCurrency takes only a decimal comma and throws ErroreConversione quoting the text, while
 * formatCurrency shows euros with thousands dots and two decimals.
 */
#include <cmath>
#include <limits>
#include <ostream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "documents/Currency.h"
#include "documents/ErroreConversione.h"

// Failure messages show the amount, not the object's bytes.
static void PrintTo(const Currency& amount, std::ostream* out)
{
    *out << amount.raw() << " ten-thousandths";
}

static Currency raw(qint64 tenThousandths)
{
    return Currency::fromRaw(tenThousandths);
}

// Each expected raw value is the double times 10000, rounded half to even: 0.03125 gives 312.5,
// which goes to 312, and 0.09375 gives 937.5, which goes to 938.
TEST(CurrencyFromDouble, RoundsTheExactBinaryValueHalvesToEven)
{
    const struct
    {
        const char* name;
        double value;
        qint64 raw;
    } cases[] = {
        {"four decimals kept", 12.2122, 122122},
        {"binary-exact half goes down to even", 0.03125, 312},
        {"binary-exact half goes up to even", 0.09375, 938},
        {"negative half to even", -0.03125, -312},
        {"negative half up to even", -0.09375, -938},
        // The doubles written 1.07125 and 0.00005 lie a little above the half, 0.00015 a little below:
        // multiplying by 10000 in floating point would make them exact halves and round them wrongly.
        {"1.07125 is above the half", 1.07125, 10713},
        {"0.00005 is above the half", 0.00005, 1},
        {"0.00015 is below the half", 0.00015, 1},
        {"tiny amount", 1e-300, 0},
        {"large amount", 123456789012.3456, 1234567890123456},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Currency::fromDouble(c.value).raw(), c.raw);
    }
}

// 1e15 would be 1e19 ten-thousandths, beyond the qint64 maximum of about 9.22e18; NaN and infinity
// are refused the same way.
TEST(CurrencyFromDouble, RefusesWhatDoesNotFit)
{
    EXPECT_THROW(Currency::fromDouble(1e15), std::overflow_error);
    EXPECT_THROW(Currency::fromDouble(-1e300), std::overflow_error);
    EXPECT_THROW(Currency::fromDouble(std::numeric_limits<double>::quiet_NaN()), std::overflow_error);
    EXPECT_THROW(Currency::fromDouble(std::numeric_limits<double>::infinity()), std::overflow_error);
}

TEST(CurrencyPlusRounded, RoundsTheExactSumSoTheTieFollowsTheTotal)
{
    // 1 + 312.5 ten-thousandths is a tie on 313.5, which goes to 314: rounding the addend alone gives 313.
    EXPECT_EQ(raw(1).plusRounded(0.03125).raw(), 314);
    // Alone, the tie 312.5 falls to the even 312; raw(10000) is one unit, so adding 0.1 gives 1.1.
    EXPECT_EQ(raw(0).plusRounded(0.03125).raw(), 312);
    EXPECT_EQ(raw(-1).plusRounded(-0.03125).raw(), -314);
    EXPECT_EQ(raw(10000).plusRounded(0.1).raw(), 11000);
}

// Both operands are scaled, so raw(12345) * raw(5000) is 1.2345 × 0.5 = 6172.5 ten-thousandths,
// which goes to 6172; 900000000 × 10000 reaches 9e20 ten-thousandths squared before scaling, past
// 2^63.
TEST(CurrencyArithmetic, ProductsAndQuotientsRoundOnceHalfToEven)
{
    // Percentages take the rate in whole units: 2.4691 × 50 / 100 = 1.23455, a tie that goes to
    // 12346, and 500 at 6.75 gives 33.75.
    const struct
    {
        const char* name;
        Currency result;
        qint64 raw;
    } cases[] = {
        {"product half down to even", raw(12345) * raw(5000), 6172},
        {"product half up to even", raw(12347) * raw(5000), 6174},
        {"negative product", raw(-12347) * raw(5000), -6174},
        {"product beyond 64 bits before scaling",
         Currency::fromInteger(900000000) * Currency::fromInteger(10000), 90000000000000000},
        {"quotient below half", Currency::fromInteger(1) / Currency::fromInteger(3), 3333},
        {"quotient above half", Currency::fromInteger(2) / Currency::fromInteger(3), 6667},
        {"negative divisor", Currency::fromInteger(2) / Currency::fromInteger(-3), -6667},
        {"quotient exact half to even", raw(1) / Currency::fromInteger(2), 0},
        {"quotient exact half up to even", raw(3) / Currency::fromInteger(2), 2},
        {"percentage half up to even", Currency::percentage(raw(24691), Currency::fromInteger(50)), 12346},
        {"percentage half down to even", Currency::percentage(raw(24689), Currency::fromInteger(50)), 12344},
        {"percentage of a negative amount", Currency::percentage(raw(-24691), Currency::fromInteger(50)),
         -12346},
        {"percentage with a fractional rate", Currency::percentage(Currency::fromInteger(500), raw(67500)),
         337500},
        {"sum", raw(15) + raw(-20), -5},
        {"difference", raw(15) - raw(20), -5},
        {"negation", -raw(15), -15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result.raw(), c.raw);
    }
}

// Currency() is zero, so the first call divides by zero; the other two step just past the qint64
// maximum.
TEST(CurrencyArithmetic, DivisionByZeroAndOverflowThrow)
{
    EXPECT_THROW(Currency::fromInteger(1) / Currency(), std::domain_error);
    const Currency largest = Currency::fromRaw(std::numeric_limits<qint64>::max());
    EXPECT_THROW(largest + raw(1), std::overflow_error);
    EXPECT_THROW(largest * Currency::fromInteger(2), std::overflow_error);
}

TEST(CurrencyArithmetic, ComparesByAmount)
{
    EXPECT_LT(raw(-1), Currency());
    EXPECT_EQ(Currency::fromDouble(0.1), raw(1000));
    EXPECT_GT(Currency::fromInteger(2), raw(19999));
    EXPECT_EQ(raw(-1234567).toDouble(), -123.4567);
}

// Digits past the fourth decimal round half to even on the exact text: 0,00015 is 1.5 and goes to
// 2, 0,00025000 is 2.5 and also goes to 2, while 0,000051 lies above the half and gives 1.
TEST(CurrencyParse, ReadsNumbersWithTheDecimalComma)
{
    const struct
    {
        const char* text;
        qint64 raw;
    } cases[] = {
        {"22", 220000},  {"4", 40000},       {"10,5", 105000},     {" 21 ", 210000},  {"-3,25", -32500},
        {"+7", 70000},   {",5", 5000},       {"6,", 60000},        {"0,00005", 0},    {"0,00015", 2},
        {"0,000051", 1}, {"1,23456", 12346}, {"-1,23455", -12346}, {"0,00025000", 2}, {"007", 70000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseCurrency(QString::fromUtf8(c.text)).raw(), c.raw);
    }
}

// Refused texts include a decimal point, thousands dots, an exponent, stray or trailing signs,
// non-ASCII digits and 17 digits, whose ten-thousandths overflow a qint64; message() and what()
// must give the same text.
TEST(CurrencyParse, RefusesAnythingElseNamingTheText)
{
    for (const char* text : {"", " ", "abc", "10.5", "1.000", ",", "-", "22%", "1e3", "2 2", "Esente",
                             "12345678901234567", "+-1", "1,2,3", "2,5-", "\u0662\u0662"}) {
        SCOPED_TRACE(text);
        const QString testo = QString::fromUtf8(text);
        try {
            parseCurrency(testo);
            ADD_FAILURE() << "no error";
        } catch (const ErroreConversione& e) {
            EXPECT_EQ(e.message(),
                      QLatin1Char('\'') + testo + QStringLiteral("' non è un valore numerico valido."));
            EXPECT_EQ(QString::fromStdString(e.what()), e.message());
        }
    }
}

TEST(CurrencyFormat, EuroSignThousandsDotDecimalComma)
{
    const struct
    {
        Currency amount;
        const char* text;
    } cases[] = {
        {Currency::fromDouble(1234.5), "€ 1.234,50"},
        {Currency::fromDouble(0.5), "€ 0,50"},
        {Currency::fromDouble(1000000.0), "€ 1.000.000,00"},
        {Currency(), "€ 0,00"},
        {Currency::fromDouble(12.2122), "€ 12,21"},
        {Currency::fromDouble(0.005), "€ 0,01"},
        {Currency::fromDouble(999.995), "€ 1.000,00"},
        {Currency::fromDouble(-1071.25), "-€ 1.071,25"},
        {Currency::fromDouble(-0.004), "€ 0,00"},
        {Currency::fromDouble(123456789.0), "€ 123.456.789,00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(formatCurrency(c.amount), QString::fromUtf8(c.text));
    }
}

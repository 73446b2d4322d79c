#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include <QString>

#include <gtest/gtest.h>

#include "platform/Money.h"

using platform::MoneyForm;

namespace {

// Amounts as the database stores them, in both forms: the two must always show the same figure.
TEST(MoneyFormat, StoredAmountsReadTheSameFigureInBothForms)
{
    const struct
    {
        const char* name;
        double amount;
        const char* currency;
        const char* signedNumber;
    } cases[] = {
        {"zero", 0.0, "€ 0,00", "€ 0,00"},
        {"negative zero", -0.0, "€ 0,00", "€ 0,00"},
        {"cents", 0.5, "€ 0,50", "€ 0,50"},
        {"thousands", 1234.5, "€ 1.234,50", "€ 1.234,50"},
        {"millions", 1000000.0, "€ 1.000.000,00", "€ 1.000.000,00"},
        {"hundreds of millions", 123456789.0, "€ 123.456.789,00", "€ 123.456.789,00"},
        {"thousands of billions", 987654321012.34, "€ 987.654.321.012,34", "€ 987.654.321.012,34"},
        {"credit note", -1234.5, "-€ 1.234,50", "€ -1.234,50"},
        {"credit note below a euro", -0.3, "-€ 0,30", "€ -0,30"},
        {"credit note in millions", -2000000.0, "-€ 2.000.000,00", "€ -2.000.000,00"},
        {"half cent goes up", 0.005, "€ 0,01", "€ 0,01"},
        {"negative half cent goes down", -0.005, "-€ 0,01", "€ -0,01"},
        {"half cent onto the next thousand", 999.995, "€ 1.000,00", "€ 1.000,00"},
        {"negative half cent onto the next thousand", -999.995, "-€ 1.000,00", "€ -1.000,00"},
        {"just under a half cent", 0.0049, "€ 0,00", "€ 0,00"},
        {"negative rounding to nothing has no sign", -0.0049, "€ 0,00", "€ 0,00"},
        // Stored as 1.00499999...: the amount means 1.0050, and so does the money computed from it.
        {"binary just under the half cent", 1.005, "€ 1,01", "€ 1,01"},
        {"negative binary just under the half cent", -2.675, "-€ 2,68", "€ -2,68"},
        // Stored a hair under 0.01495; times ten thousand in doubles it would become exactly 149.5 and
        // round up to 0.0150, a cent more than the amount.
        {"four decimals judged on the exact value", 0.01495, "€ 0,01", "€ 0,01"},
        {"more than four decimals", 12.2122, "€ 12,21", "€ 12,21"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::formatMoney(c.amount), QString::fromUtf8(c.currency));
        EXPECT_EQ(platform::formatMoney(c.amount, MoneyForm::Currency), QString::fromUtf8(c.currency));
        EXPECT_EQ(platform::formatMoney(c.amount, MoneyForm::SignedNumber),
                  QString::fromUtf8(c.signedNumber));
    }
}

// Money already in ten-thousandths (sums, computed totals) has only the cent rounding left.
TEST(MoneyFormat, TenThousandthsRoundToCentsHalfAwayFromZero)
{
    const struct
    {
        const char* name;
        qint64 tenThousandths;
        const char* currency;
        const char* signedNumber;
    } cases[] = {
        {"zero", 0, "€ 0,00", "€ 0,00"},
        {"one ten-thousandth", 1, "€ 0,00", "€ 0,00"},
        {"just under the half cent", 49, "€ 0,00", "€ 0,00"},
        {"half cent", 50, "€ 0,01", "€ 0,01"},
        {"negative just under the half cent", -49, "€ 0,00", "€ 0,00"},
        {"negative half cent", -50, "-€ 0,01", "€ -0,01"},
        {"even cent and a half stays away from zero", 250, "€ 0,03", "€ 0,03"},
        {"negative even cent and a half", -250, "-€ 0,03", "€ -0,03"},
        {"thousands", 12345000, "€ 1.234,50", "€ 1.234,50"},
        {"negative thousands", -12345050, "-€ 1.234,51", "€ -1.234,51"},
        {"largest amount", std::numeric_limits<qint64>::max(), "€ 922.337.203.685.477,58",
         "€ 922.337.203.685.477,58"},
        {"smallest amount", std::numeric_limits<qint64>::min(), "-€ 922.337.203.685.477,58",
         "€ -922.337.203.685.477,58"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::formatTenThousandths(c.tenThousandths), QString::fromUtf8(c.currency));
        EXPECT_EQ(platform::formatTenThousandths(c.tenThousandths, MoneyForm::SignedNumber),
                  QString::fromUtf8(c.signedNumber));
    }
}

// A grid cell must not throw out of the model: what the money type cannot hold shows nothing.
TEST(MoneyFormat, WhatTheMoneyTypeCannotHoldReadsEmpty)
{
    for (const double amount :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity(), 1e15, -1e15}) {
        SCOPED_TRACE(amount);
        EXPECT_TRUE(platform::formatMoney(amount).isEmpty());
        EXPECT_TRUE(platform::formatMoney(amount, MoneyForm::SignedNumber).isEmpty());
        EXPECT_THROW(platform::roundToTenThousandths(amount), std::overflow_error);
    }
    EXPECT_THROW(platform::roundToTenThousandths(1.0, std::numeric_limits<qint64>::max()),
                 std::overflow_error);
}

// Rounds offset + value × 10^4 from the double's exact decimal expansion (glibc prints every digit), a way
// that shares nothing with the binary arithmetic under test.
qint64 roundFromDecimalText(double value, qint64 offset)
{
    std::vector<char> text(1200);
    std::snprintf(text.data(), text.size(), "%.1100f", std::fabs(value));
    const std::string digits(text.data());
    const std::size_t point = digits.find('.');
    // The count of ten-thousandths below the magnitude, and how the digits after it compare with a half.
    const qint64 whole = std::stoll(digits.substr(0, point) + digits.substr(point + 1, 4));
    const std::string rest = digits.substr(point + 5);
    const bool aboveHalf =
        rest[0] > '5' || (rest[0] == '5' && rest.find_first_not_of('0', 1) != std::string::npos);
    const bool half = rest[0] == '5' && !aboveHalf;
    const qint64 sign = std::signbit(value) ? -1 : 1;
    qint64 nearest = sign * (aboveHalf ? whole + 1 : whole);
    if (half && (offset + nearest) % 2 != 0)
        nearest += sign;
    return offset + nearest;
}

// Line amounts as documents hold them (quantity with two decimals times a price with four), exact binary
// halves (odd multiples of 1/32) and the doubles just beside them, decimal halves such as 1.07125 that the
// binary value leaves a hair above or below, both signs; each alone with even and odd offsets, and all of
// them as one running sum.
TEST(MoneyRounding, AgreesWithTheExactDecimalValueOfEveryDouble)
{
    std::vector<double> values;
    std::mt19937 generator(20261213);
    std::uniform_int_distribution<int> quantity(1, 2000);
    std::uniform_int_distribution<int> price(1, 50000000);
    for (int i = 0; i < 5000; ++i)
        values.push_back(quantity(generator) / 100.0 * (price(generator) / 10000.0));
    for (int odd = 1; odd < 4000; odd += 2) {
        const double tie = odd / 32.0;
        values.insert(values.end(), {tie, std::nextafter(tie, 0.0), std::nextafter(tie, 1e9)});
    }
    std::uniform_int_distribution<int> tenThousandths(0, 99999999);
    for (int i = 0; i < 2000; ++i)
        values.push_back((tenThousandths(generator) + 0.5) / 10000.0);
    values.insert(values.end(), {0.0, 0.00004, 0.00005, 0.00006, 1e-300, 0x1p40 / 10000.0, 99999999.99995});
    for (std::size_t i = 0, n = values.size(); i < n; ++i)
        values.push_back(-values[i]);

    std::vector<qint64> sums = {0}; // sums[n]: the running sum of the first n values
    for (const double value : values) {
        SCOPED_TRACE(testing::Message() << std::hexfloat << value);
        for (const qint64 offset : {qint64(0), qint64(1), qint64(-7), qint64(123456789012)})
            ASSERT_EQ(platform::roundToTenThousandths(value, offset), roundFromDecimalText(value, offset));
        sums.push_back(roundFromDecimalText(value, sums.back()));
    }
    // Every count modulo four, and short lists: the sum takes the values two pairs at a time.
    for (const std::size_t count : {values.size(), values.size() - 1, values.size() - 2, values.size() - 3,
                                    std::size_t(0), std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(5)})
        EXPECT_EQ(platform::sumRoundedToTenThousandths(std::span(values).first(count)), sums[count]) << count;
}

} // namespace

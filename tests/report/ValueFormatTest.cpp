/*
 * Checks how ValueFormat turns variants into display text: money with a euro sign, dot thousands
 * separators and comma decimals; number patterns where '0' forces a digit and '#' drops it; plain
 * values and dates under the default format; and which values isZero counts as zero. Each test
 * runs a table of rows through apply and compares the result with the expected text. SCOPED_TRACE
 * labels each row, so a failure names the row that broke.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QVariant>

#include "report/ValueFormat.h"

namespace {

using report::ValueFormat;

TEST(ValueFormat, MoneyHasEuroSignThousandsDotsAndTwoDecimals)
{
    // Each row pairs an input with its expected text. The input is a QVariant, so doubles,
    // integers and a numeric string all go through the same money() path.
    const struct
    {
        QVariant value;
        const char* text;
    } cases[] = {
        {1234.5, "€ 1.234,50"},
        {0.5, "€ 0,50"},
        {0.0, "€ 0,00"},
        {1000000.0, "€ 1.000.000,00"},
        {-12.0, "-€ 12,00"},
        {-0.004, "€ 0,00"}, // rounds to nothing: no minus sign
        {1.005, "€ 1,01"},  // stored as 1.00499999...: the four-decimal amount is what counts
        {2.675, "€ 2,68"},
        {0.125, "€ 0,13"}, // halves away from zero
        {-0.125, "-€ 0,13"},
        {42, "€ 42,00"},                     // integers
        {QStringLiteral("12.5"), "€ 12,50"}, // a numeric text
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // fromUtf8 is needed because the expected text holds the euro sign, which a Latin-1
        // conversion could not carry.
        EXPECT_EQ(ValueFormat::money().apply(c.value), QString::fromUtf8(c.text));
    }
}

TEST(ValueFormat, NumberPatternsFollowZeroAndHashDigits)
{
    // With '#.##', 0.5 loses its integer digit and prints ',5', and 0.0 prints nothing at all.
    // '0.##' keeps one integer zero and drops only the trailing fractional zeros, so 50.0 gives
    // '50'.
    const struct
    {
        const char* pattern;
        double value;
        const char* text;
    } cases[] = {
        {"#,##0.00", 1234.5, "1.234,50"},
        {"#,##0.00", 0.5, "0,50"},
        {"#,##0.00", 1234567.891, "1.234.567,89"},
        {"#,##0.00", -1234.5, "-1.234,50"},
        {"#.##", 2.0, "2"},
        {"#.##", 2.5, "2,5"},
        {"#.##", 2.256, "2,26"},
        {"#.##", 0.5, ",5"},
        {"#.##", 0.0, ""},
        {"#.##", 1500.0, "1500"},
        {"0.##", 0.0, "0"},
        {"0.##", 6.75, "6,75"},
        {"0.##", 50.0, "50"},
        {"0", 2.5, "3"},
        {"000", 7.0, "007"},
        {"0.00 %", 4.0, "4,00 %"},
        {"#,##0", 1234567.0, "1.234.567"},
    };
    for (const auto& c : cases) {
        // The trace joins the pattern and the value because several rows share a pattern.
        // std::to_string prints six decimals, so 2.256 shows as '2.256000'.
        SCOPED_TRACE(std::string(c.pattern) + " " + std::to_string(c.value));
        EXPECT_EQ(ValueFormat::number(QString::fromLatin1(c.pattern)).apply(c.value),
                  QString::fromUtf8(c.text));
    }
}

TEST(ValueFormat, PlainValuesAndDates)
{
    const struct
    {
        QVariant value;
        // A default-constructed ValueFormat is the plain format used by most rows; the rest use
        // money() or date().
        ValueFormat format;
        const char* text;
    } cases[] = {
        {QVariant(), ValueFormat(), ""},
        {QVariant(), ValueFormat::money(), ""},
        {QStringLiteral("testo"), ValueFormat::money(), "testo"}, // not a number: unchanged
        {15, ValueFormat(), "15"},
        {6.75, ValueFormat(), "6,75"},
        {4.0, ValueFormat(), "4"},
        {QDate(2013, 3, 5), ValueFormat(), "05/03/2013"},
        {QDate(2013, 12, 25), ValueFormat::date(QStringLiteral("dd-MM-yyyy")), "25-12-2013"},
        {QByteArray("\x89PNG"), ValueFormat(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.format.apply(c.value), QString::fromUtf8(c.text));
    }
}

// A null variant, an empty string and the text 'zero' all convert to 0 in Qt, yet they must not
// count as zero. 0.001 must not count either, so no two-decimal rounding of the kind money applies
// happens here.
TEST(ValueFormat, ZeroIsANumberEqualToZero)
{
    EXPECT_TRUE(ValueFormat::isZero(0));
    EXPECT_TRUE(ValueFormat::isZero(0.0));
    EXPECT_TRUE(ValueFormat::isZero(QStringLiteral("0")));
    EXPECT_FALSE(ValueFormat::isZero(0.001));
    EXPECT_FALSE(ValueFormat::isZero(QVariant()));
    EXPECT_FALSE(ValueFormat::isZero(QString()));
    EXPECT_FALSE(ValueFormat::isZero(QStringLiteral("zero")));
}

} // namespace

#pragma once

#include <compare>

#include <QString>
#include <QtGlobal>

#include "platform/Money.h"

//! A money amount or rate as a signed count of ten-thousandths. Every conversion into it and every
//! product or quotient rounds once to four decimals, an exact half going to the even neighbour.
class Currency
{
public:
    constexpr Currency() = default;

    //! r4 of \a value, judged on the double's exact binary value (1.07125 is stored a little above the
    //! half and gives 1.0713), by platform::roundToTenThousandths(), which the display of stored amounts
    //! shares. Throws std::overflow_error for NaN, infinities and amounts out of range.
    static Currency fromDouble(double value);
    static Currency fromRaw(qint64 tenThousandths) { return Currency(tenThousandths); }
    static Currency fromInteger(qint64 whole);
    //! r4(\a amount × \a percent ÷ 100) with a single rounding.
    static Currency percentage(Currency amount, Currency percent);

    qint64 raw() const { return m_raw; }
    //! Only for writing a column: every calculation stays in Currency.
    double toDouble() const;
    //! r4 of the exact sum of this amount and \a value, for running sums over stored doubles.
    Currency plusRounded(double value) const;

    Currency operator-() const;
    Currency& operator+=(Currency other);
    Currency& operator-=(Currency other);
    friend Currency operator+(Currency a, Currency b) { return a += b; }
    friend Currency operator-(Currency a, Currency b) { return a -= b; }
    //! The exact product rounded once.
    friend Currency operator*(Currency a, Currency b);
    //! The exact quotient rounded once; throws std::domain_error when \a b is zero.
    friend Currency operator/(Currency a, Currency b);

    friend constexpr bool operator==(Currency a, Currency b) = default;
    friend constexpr auto operator<=>(Currency a, Currency b) = default;

private:
    explicit constexpr Currency(qint64 raw) : m_raw(raw) {}

    qint64 m_raw = 0;
};

//! A number typed the Italian way ("22", "10,5", "-3,25") as Currency; blanks around it are ignored,
//! no thousands separators. Throws ErroreConversione naming the text for anything else, the empty text too.
Currency parseCurrency(const QString& text);

//! \a amount in \a form, rounded for display as platform::formatTenThousandths() does: "€ 1.234,50" and
//! "-€ 12,00" in the currency format, "€ -12,00" as the totals strip writes a sum.
QString formatCurrency(Currency amount, platform::MoneyForm form = platform::MoneyForm::Currency);

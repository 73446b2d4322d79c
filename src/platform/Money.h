#pragma once

#include <span>

#include <QString>
#include <QtGlobal>

namespace platform {

//! The two ways the program writes an amount, both with two decimals and the Italian separators (thousands
//! dots, decimal comma) whatever the machine's locale.
enum class MoneyForm {
    //! The currency format of the grids and the printed documents: "€ 1.234,50", a negative "-€ 1.234,50".
    Currency,
    //! The euro sign and a blank before the signed number, as the totals strip writes a sum: "€ -1.234,50".
    SignedNumber,
};

//! \a offset plus \a value in ten-thousandths, rounded once to a whole count: judged on the double's exact
//! binary value (1.07125 is stored a little above the half and gives 10713), an exact half going to the
//! even neighbour. This is the one conversion of a stored amount into the fixed-point money of the program.
//! Throws std::overflow_error for NaN, infinities and results out of the 64-bit range.
qint64 roundToTenThousandths(double value, qint64 offset = 0);

//! The running sum of \a values in ten-thousandths, rounded after every addition as
//! roundToTenThousandths(value, sum) rounds it, in one call for a whole document's lines.
qint64 sumRoundedToTenThousandths(std::span<const double> values);

//! \a tenThousandths written in \a form. Display rounding: to cents with a half cent away from zero, so
//! 0,0050 reads 0,01 and -0,0050 reads -0,01; an amount that rounds to zero cents carries no sign.
QString formatTenThousandths(qint64 tenThousandths, MoneyForm form = MoneyForm::Currency);

//! \a amount rounded to ten-thousandths as roundToTenThousandths() does, then written as
//! formatTenThousandths() writes it, so a stored double reads the same as the money computed from it
//! (1.005, stored as 1.00499999..., reads 1,01). NaN, infinities and amounts the money type cannot hold
//! give the empty text.
QString formatMoney(double amount, MoneyForm form = MoneyForm::Currency);

} // namespace platform

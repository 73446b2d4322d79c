#pragma once

#include <optional>

#include <QString>
#include <QtGlobal>

// Amounts of the electronic invoice: stored doubles brought to the program's four decimals, then to cents
// the commercial way, and written with a decimal point as the schema wants them.
namespace fatturapa {

//! \a value in ten-thousandths, judged on the double's exact binary value, an exact half going to the even
//! neighbour: the rounding every stored amount of the program goes through before it is printed.
qint64 decimillesimi(double value);

//! \a value rounded to ten-thousandths as above and then to cents, half a cent away from zero, so that
//! 12.345 gives 12.35 and -0.125 gives -0.13: the figure the printed document shows.
qint64 centesimi(double value);

//! \a valore counted in units of 10^-\a decimali, written with a point and at least \a minimi decimals,
//! the further ones only where they are not zero: (1234500, 4) gives "123.45", (-5, 2) gives "-0.05".
QString testoDecimale(qint64 valore, int decimali, int minimi = 2);

//! \a centesimi as an Amount2Decimal of the schema ("1234.50").
QString testoImporto(qint64 centesimi);

//! A decimal text of the schema ("-12.3456") in units of 10^-8; nothing for anything else or for a value
//! too large to count that way.
std::optional<qint64> leggiDecimale(const QString& testo);

//! A rate typed the program's way ("22", "10,5", "4.00") in hundredths of a percent; nothing for a text that
//! is not a number from 0 to 100 with at most two decimals.
std::optional<qint64> leggiAliquota(const QString& testo);

} // namespace fatturapa

#pragma once

#include <optional>

#include <QString>

namespace ui {

//! A number typed the Italian way: decimal comma, thousands dot optional ("1.234,5", "1234,5"); a text
//! with a plain decimal point ("12.50") is read as well. Nothing when the text is not a number.
std::optional<double> parseNumber(const QString& text);

//! \a value as an edit box shows it for typing: a decimal comma, no thousands dots, at least
//! \a minDecimals and at most \a maxDecimals decimals ("81,9672", "100,00").
QString editText(double value, int maxDecimals, int minDecimals);

//! The message that refuses \a text where a number was expected: "'abc' non è un valore numerico valido.".
QString notANumberMessage(const QString& text);

} // namespace ui

/*
 * Uppercases the text in place and accepts every input.
 */
#include "ui/UpperCase.h"

namespace ui {

QValidator::State UpperCaseValidator::validate(QString& text, int&) const
{
    text = text.toUpper();
    return Acceptable;
}

} // namespace ui

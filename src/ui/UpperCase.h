#pragma once

#include <QValidator>

namespace ui {

//! Turns what is typed or pasted into capitals, for codes that are only ever written that way (tax codes,
//! recipient codes, IBAN).
class UpperCaseValidator final : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString& text, int& position) const override;
};

} // namespace ui

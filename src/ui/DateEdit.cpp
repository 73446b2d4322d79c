#include "ui/DateEdit.h"

namespace ui {

DateEdit::DateEdit(QWidget* parent)
    : QLineEdit(parent)
{
    setInputMask(QStringLiteral("99/99/9999; "));
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setMaxLength(10);
}

QDate DateEdit::date() const
{
    return QDate::fromString(displayText(), format());
}

void DateEdit::setDate(const QDate& date)
{
    setText(date.isValid() ? date.toString(format()) : QString());
}

bool DateEdit::isEmptyMask() const
{
    return displayText() == emptyMask();
}

} // namespace ui

#pragma once

#include <QDate>
#include <QLineEdit>

namespace ui {

//! A date typed as dd/MM/yyyy in a mask; the empty mask reads "  /  /    ".
class DateEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit DateEdit(QWidget* parent = nullptr);

    //! The date shown; invalid when the mask is empty or does not hold a real day.
    QDate date() const;
    void setDate(const QDate& date);
    //! True when nothing has been typed: the text is the empty mask.
    bool isEmptyMask() const;
    //! The text as shown, with blanks where nothing was typed ("  /  /    " when empty).
    QString maskedText() const { return displayText(); }

    static QString format() { return QStringLiteral("dd/MM/yyyy"); }
    static QString emptyMask() { return QStringLiteral("  /  /    "); }
};

} // namespace ui

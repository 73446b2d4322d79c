#pragma once

#include <QString>
#include <QVariant>

namespace report {

//! How a text box shows the values of its placeholders: as they are, as money (the program's currency
//! format of platform/Money.h, "€ 1.234,50"), with a number pattern or with a date pattern. Separators are
//! always the Italian ones, whatever the machine's locale.
class ValueFormat
{
public:
    enum class Kind { Plain, Money, Number, Date };

    ValueFormat() = default;
    static ValueFormat money();
    //! A pattern of '0' (a digit always shown), '#' (a digit shown when significant), ',' (thousands
    //! grouping) and '.' (decimal point), with literal text before and after: "#,##0.00", "#.##", "0.##".
    static ValueFormat number(const QString& pattern);
    //! A QDate pattern such as "dd/MM/yyyy".
    static ValueFormat date(const QString& pattern);

    Kind kind() const { return m_kind; }
    const QString& pattern() const { return m_pattern; }

    //! The text of \a value: NULL gives the empty text, numbers and dates follow the format, a text that
    //! reads as a number ("12.5") is formatted as that number under a number or money format.
    QString apply(const QVariant& value) const;

    //! True for a number equal to zero (a numeric text too); NULL and other texts are not zero.
    static bool isZero(const QVariant& value);
    static QString formatNumber(double value, const QString& pattern);
    //! Without a format: whole numbers plainly, others with a decimal comma and no trailing zeros, dates
    //! as dd/MM/yyyy, times as hh:mm, texts unchanged.
    static QString plainText(const QVariant& value);

    friend bool operator==(const ValueFormat&, const ValueFormat&) = default;

private:
    ValueFormat(Kind kind, const QString& pattern);

    Kind m_kind = Kind::Plain;
    QString m_pattern;
};

} // namespace report

#pragma once

#include <QStringView>
#include <QVariant>

namespace db {

//! One value of a row as the filter, the sort and locate read it: numbers, dates and texts are read in
//! place (a text as a view of characters held elsewhere), so reading a cell allocates nothing.
//! A value of any other type is reached through the variant that holds it.
struct Cell
{
    enum class Kind : unsigned char { Null, Int, LongLong, Bool, Double, Date, Text, Other };

    Kind kind = Kind::Null;
    //! Int, LongLong and Bool: the number; Date: the Julian day (QDate's own for an invalid date).
    qint64 integer = 0;
    //! Double: the number.
    double real = 0;
    //! Text: the characters; a null view for a null QString.
    QStringView text;
    //! Other: the value, owned by the row the cell was read from.
    const QVariant* other = nullptr;

    //! Reads \a value: an invalid variant is Null; a variant of a type listed in Kind is read in place,
    //! and every other one (a null-flagged variant too) is Other.
    static Cell of(const QVariant& value);
    //! The value as a variant of the type it was read from.
    QVariant toVariant() const;
    //! True for the kinds compared as numbers.
    bool isNumber() const { return kind >= Kind::Int && kind <= Kind::Double; }
    //! The number of an Int, LongLong, Bool or Double cell.
    double number() const { return kind == Kind::Double ? real : double(integer); }
};

} // namespace db

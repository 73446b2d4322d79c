/*
 * Converts one QVariant into a Cell that sorting, filtering and locate can read without
 * allocating, and converts a Cell back into a variant. of() copies numbers, booleans and dates (as
 * a Julian day) into the cell. For a text or an Other cell it keeps a view or pointer into the
 * variant itself, so such a cell is usable only while that variant lives unchanged.
 */
#include "db/Cell.h"

#include <QDate>

namespace db {

Cell Cell::of(const QVariant& value)
{
    Cell cell;
    if (!value.isValid())
        return cell;
    // A null-flagged variant becomes Other, not Null, so toVariant() returns that same variant
    // with its type.
    if (value.isNull()) {
        cell.kind = Kind::Other;
        cell.other = &value;
        return cell;
    }
    const void* data = value.constData();
    switch (value.typeId()) {
    case QMetaType::Int:
        cell.kind = Kind::Int;
        cell.integer = *static_cast<const int*>(data);
        break;
    case QMetaType::LongLong:
        cell.kind = Kind::LongLong;
        cell.integer = *static_cast<const qlonglong*>(data);
        break;
    case QMetaType::Bool:
        cell.kind = Kind::Bool;
        cell.integer = *static_cast<const bool*>(data) ? 1 : 0;
        break;
    case QMetaType::Double:
        cell.kind = Kind::Double;
        cell.real = *static_cast<const double*>(data);
        break;
    case QMetaType::QDate:
        cell.kind = Kind::Date;
        cell.integer = static_cast<const QDate*>(data)->toJulianDay();
        break;
    case QMetaType::QString:
        cell.kind = Kind::Text;
        // The view points at the string inside the variant; no characters are copied.
        cell.text = *static_cast<const QString*>(data);
        break;
    default:
        cell.kind = Kind::Other;
        cell.other = &value;
        break;
    }
    return cell;
}

QVariant Cell::toVariant() const
{
    switch (kind) {
    case Kind::Null:
        return QVariant();
    case Kind::Int:
        return QVariant(int(integer));
    case Kind::LongLong:
        return QVariant(qlonglong(integer));
    case Kind::Bool:
        return QVariant(integer != 0);
    case Kind::Double:
        return QVariant(real);
    case Kind::Date:
        return QVariant(QDate::fromJulianDay(integer));
    case Kind::Text:
        return QVariant(text.toString());
    case Kind::Other:
        break;
    }
    // Other cells copy the variant they point at, which must still be alive.
    return *other;
}

} // namespace db

/*
 * Classifies QVariant values for storage: which ones are written as NULL and which hold a C++
 * number type.
 */
#include "db/Values.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace db {

bool isNullValue(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::UnknownType:
        return true;
    case QMetaType::QDate:
        // A default-constructed QDate counts as NULL even though the variant holds a value.
        return !value.toDate().isValid();
    case QMetaType::QTime:
        return !value.toTime().isValid();
    case QMetaType::QDateTime:
        return !value.toDateTime().isValid();
    default:
        // Any other type defers to QVariant::isNull().
        return value.isNull();
    }
}

bool isNumber(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    // A bool counts as a number, while text holding digits does not.
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

} // namespace db

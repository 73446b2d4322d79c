#pragma once

#include <QVariant>

namespace db {

//! True for a value stored as NULL: an invalid QVariant, or an invalid date, time or timestamp (how an
//! empty date box speaks).
bool isNullValue(const QVariant& value);

//! True for a value of any C++ number type (booleans included), whatever the column it came from.
bool isNumber(const QVariant& value);

} // namespace db

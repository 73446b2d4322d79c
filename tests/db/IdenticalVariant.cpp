/*
 * Checks that two variants match in type and value for use inside gtest assertions, and puts both
 * values in the failure message. A double must match to the bit, and a text must match in whether
 * it is null.
 */
#include "IdenticalVariant.h"

#include <bit>

testing::AssertionResult identicalVariant(const QVariant& actual, const QVariant& expected)
{
    // The type is checked first. Two invalid variants count as identical, so a NULL only matches a
    // NULL.
    if (actual.isValid() != expected.isValid() || actual.typeId() != expected.typeId())
        return testing::AssertionFailure() << "type " << actual.typeName() << " instead of " << expected.typeName();
    if (!actual.isValid())
        return testing::AssertionSuccess();
    bool same = false;
    // A bit comparison makes NaN match itself and tells -0.0 from 0.0, where == would fail the
    // first and pass the second.
    if (expected.typeId() == QMetaType::Double)
        same = std::bit_cast<quint64>(actual.toDouble()) == std::bit_cast<quint64>(expected.toDouble());
    else if (expected.typeId() == QMetaType::QString)
        same = actual.toString() == expected.toString() && actual.toString().isNull() == expected.toString().isNull();
    else
        same = actual == expected;
    if (same)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << actual.toString().toStdString() << " instead of "
                                       << expected.toString().toStdString();
}

#pragma once

#include <gtest/gtest.h>

#include <QVariant>

//! Same type and same value: a double to the bit, a text down to null against empty.
testing::AssertionResult identicalVariant(const QVariant& actual, const QVariant& expected);

/*
 * Tests that PackedRow::pack turns a list of variants into a row, and that every way of reading it
 * back gives the original type and value. The readers are values(), value(i), cell(i).toVariant()
 * and Cell::of. Each column also reports its expected Cell::Kind. Reads past the packed values
 * give NULL. A single value of an unsupported type makes pack return an empty row.
 */
#include <limits>

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QTime>

#include "db/PackedRow.h"

#include "IdenticalVariant.h"

using db::Cell;
using db::PackedRow;

namespace {

// Each value a fetched row holds comes back with its own type and value, and is read in place as a cell
// of the matching kind.
TEST(PackedRow, EveryValueItHoldsComesBackExactly)
{
    // Each case pairs a value with the cell kind it must be stored as. Edge values are included:
    // the integer limits, NaN, a denormal, -0.0, a null date, and null against empty text.
    const struct
    {
        const char* name;
        QVariant value;
        Cell::Kind kind;
    } cases[] = {
        {"NULL", QVariant(), Cell::Kind::Null},
        {"int min", std::numeric_limits<int>::min(), Cell::Kind::Int},
        {"int max", std::numeric_limits<int>::max(), Cell::Kind::Int},
        {"bigint min", qlonglong(std::numeric_limits<qint64>::min()), Cell::Kind::LongLong},
        {"bigint max", qlonglong(std::numeric_limits<qint64>::max()), Cell::Kind::LongLong},
        {"small bigint", qlonglong(3), Cell::Kind::LongLong},
        {"false", false, Cell::Kind::Bool},
        {"true", true, Cell::Kind::Bool},
        {"0.1 + 0.2", 0.1 + 0.2, Cell::Kind::Double},
        {"1e300", 1e300, Cell::Kind::Double},
        {"negative zero", -0.0, Cell::Kind::Double},
        {"smallest denormal", std::numeric_limits<double>::denorm_min(), Cell::Kind::Double},
        {"NaN", std::numeric_limits<double>::quiet_NaN(), Cell::Kind::Double},
        {"first day", QDate(1, 1, 1), Cell::Kind::Date},
        {"before Christ", QDate(-4713, 1, 2), Cell::Kind::Date},
        {"last day", QDate(9999, 12, 31), Cell::Kind::Date},
        {"empty date box", QDate(), Cell::Kind::Date},
        {"null text", QString(), Cell::Kind::Text},
        {"empty text", QString(""), Cell::Kind::Text},
        {"accented text", QStringLiteral("Perché l''€ è \"qui\""), Cell::Kind::Text},
        {"text outside the BMP", QStringLiteral("nota \U0001F600"), Cell::Kind::Text},
        {"long text", QString(5000, u'z'), Cell::Kind::Text},
    };
    QList<QVariant> values;
    for (const auto& c : cases)
        values << c.value;
    // The column count equals the number of values, so every column holds a value.
    const PackedRow row = PackedRow::pack(values, int(values.size()));
    ASSERT_FALSE(row.isEmpty());
    ASSERT_EQ(row.columnCount(), values.size());
    const QList<QVariant> unpacked = row.values();
    ASSERT_EQ(unpacked.size(), values.size());
    for (int i = 0; i < int(values.size()); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_TRUE(identicalVariant(unpacked[i], values[i]));
        EXPECT_TRUE(identicalVariant(row.value(i), values[i]));
        EXPECT_EQ(row.cell(i).kind, cases[i].kind);
        EXPECT_TRUE(identicalVariant(row.cell(i).toVariant(), values[i]));
        // Cell::of on its own must round-trip too, not only cells read out of a packed row.
        EXPECT_TRUE(identicalVariant(Cell::of(values[i]).toVariant(), values[i]));
    }
    // Index 19 is the accented text case; its characters must be readable straight from the cell's
    // text field.
    EXPECT_EQ(row.cell(19).text, QStringLiteral("Perché l''€ è \"qui\""));
    // Reading one column past the end gives a Null cell, and a negative index gives an invalid
    // variant, rather than failing.
    EXPECT_EQ(row.cell(int(values.size())).kind, Cell::Kind::Null);
    EXPECT_FALSE(row.value(-1).isValid());
}

TEST(PackedRow, ColumnsPastTheValuesAreNull)
{
    // Four columns but only two values: columns 2 and 3 must read back as NULL.
    const PackedRow row = PackedRow::pack({7, QStringLiteral("a")}, 4);
    ASSERT_EQ(row.columnCount(), 4);
    EXPECT_TRUE(identicalVariant(row.value(1), QStringLiteral("a")));
    EXPECT_FALSE(row.value(2).isValid());
    EXPECT_FALSE(row.value(3).isValid());
}

// A value it cannot hold exactly leaves the row to be kept as variants, whatever the column.
TEST(PackedRow, ValuesOfOtherTypesAreNotPacked)
{
    const struct
    {
        const char* name;
        QVariant value;
    } cases[] = {
        {"blob", QByteArray("\0\1logo", 6)},
        {"empty blob", QByteArray()},
        {"timestamp", QDateTime(QDate(2020, 5, 1), QTime(10, 30))},
        {"time", QTime(8, 15)},
        {"unsigned", 7u},
        {"float", 1.5f},
        {"null-flagged int", QVariant(QMetaType::fromType<int>())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each unsupported value sits third, after a packable int and text, so one bad value must
        // empty the whole row.
        EXPECT_TRUE(PackedRow::pack({1, QStringLiteral("x"), c.value}, 3).isEmpty());
    }
}

} // namespace

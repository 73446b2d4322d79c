/*
 * Checks that RowsSource walks its rows in order through open, first and next, and matches field
 * names without regard to case. A field counts as present if any row has it or it is among the
 * declared names.
 */
#include <gtest/gtest.h>

#include "report/Report.h"
#include "report/RowsSource.h"

namespace {

using report::RowsSource;

// Calls open before first, then collects the field from each row until next returns false.
QStringList readAll(report::DataSource& source, const QString& field)
{
    QStringList values;
    source.open();
    for (bool more = source.first(); more; more = source.next())
        values << source.value(field).toString();
    return values;
}

TEST(RowsSource, ReadsRowsInOrderWithFieldsInAnyCase)
{
    RowsSource source({{{"Nome", "Uno"}, {"N", 1}}, {{"NOME", "Due"}}, {{"nome", "Tre"}, {"EXTRA", true}}});
    EXPECT_EQ(source.count(), 3);
    EXPECT_EQ(readAll(source, QStringLiteral("nome")), (QStringList{"Uno", "Due", "Tre"}));
    EXPECT_TRUE(source.eof());
    EXPECT_FALSE(source.value(QStringLiteral("NOME")).isValid()); // past the end
    // Fields found only in the first and last rows are still reported, so hasField looks across
    // all rows.
    EXPECT_TRUE(source.hasField(QStringLiteral("n")));
    EXPECT_TRUE(source.hasField(QStringLiteral("Extra")));
    EXPECT_FALSE(source.hasField(QStringLiteral("ALTRO")));
    source.first();
    source.next();
    // The second row has no N, so the value is invalid even though the source has the field.
    EXPECT_FALSE(source.value(QStringLiteral("N")).isValid()); // a field this row lacks

    // The second argument declares field names, letting an empty source still answer hasField.
    RowsSource empty({}, {QStringLiteral("NOME")});
    empty.open();
    EXPECT_TRUE(empty.eof());
    EXPECT_FALSE(empty.first());
    EXPECT_TRUE(empty.hasField(QStringLiteral("nome")));
}

} // namespace

/*
 * Tests for report::RuleExpression: parse turns a condition text into an expression, isTrue
 * evaluates it with a callback that maps each bracketed name to a value, and names lists the names
 * it reads. Every evaluation goes through lookup, which answers from a fixed table. Syntax errors
 * are expected as db::DbError whose message quotes the offending text.
 */
#include <gtest/gtest.h>

#include <QHash>
#include <QVariant>

#include "db/DbError.h"
#include "report/RuleExpression.h"

namespace {

using report::RuleExpression;

// Passed to isTrue as the value callback; EXPECT_TRUE turns any name missing from the table into a
// test failure instead of a silent null QVariant.
QVariant lookup(const QString& name)
{
    // The table holds an empty string, a null QVariant, 0 and 1, a double and a numeric text, so
    // each comparison rule in the cases below has a value to work on.
    static const QHash<QString, QVariant> values = {
        {QStringLiteral("PAGE"), 2},
        {QStringLiteral("TOTALPAGES"), 3},
        {QStringLiteral("Vuota"), QString()},
        {QStringLiteral("Titolo"), QStringLiteral("Preventivo")},
        {QStringLiteral("Doc.FLAG"), 0},
        {QStringLiteral("Doc.UNO"), 1},
        {QStringLiteral("Doc.NULLA"), QVariant()},
        {QStringLiteral("Doc.IMPORTO"), 12.5},
        {QStringLiteral("Doc.TESTO"), QStringLiteral("007")},
    };
    EXPECT_TRUE(values.contains(name)) << name.toStdString();
    return values.value(name);
}

TEST(RuleExpression, EvaluatesComparisonsAndLogic)
{
    const struct
    {
        const char* text;
        bool result;
    } cases[] = {
        {"[PAGE] = [TOTALPAGES]", false},
        {"[PAGE] <> [TOTALPAGES]", true},
        {"[PAGE] < 3 AND [TOTALPAGES] >= 3", true},
        {"[PAGE] > 2 OR [PAGE] <= 1", false},
        {"NOT [PAGE] = 2", false},
        {"not ([PAGE] = 1 or [PAGE] = 3)", true},
        {"[Vuota] = ''", true},
        {"[Titolo] <> ''", true},
        {"[Titolo] = 'Preventivo'", true},
        {"[Titolo] = 'preventivo'", false}, // texts compare exactly
        {"[Doc.FLAG] = 0", true},
        {"[Doc.UNO] = 0", false},
        {"[Doc.NULLA] = 0", true}, // an empty column counts as 0 against a number
        {"[Doc.NULLA] = ''", true},
        {"[Doc.IMPORTO] > 12", true},
        {"[Doc.IMPORTO] = 12.5", true},
        {"[Doc.TESTO] = 7", true},    // a numeric text meets a number as a number
        {"[Doc.TESTO] = '7'", false}, // two texts compare as texts
        {"'l''acqua' = 'l''acqua'", true},
        {"-1 < 0", true},
        {"[Doc.UNO]", true}, // a value on its own
        {"[Doc.FLAG]", false},
        {"[Vuota]", false},
        {"TRUE AND NOT FALSE", true},
        {"", true}, // no condition
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case is parsed afresh and evaluated once; the SCOPED_TRACE above prints the failing
        // text.
        EXPECT_EQ(RuleExpression::parse(QString::fromUtf8(c.text)).isTrue(lookup), c.result);
    }
}

TEST(RuleExpression, AndBindsTighterThanOr)
{
    // Read as [PAGE] = 1 OR ([PAGE] = 2 AND [TOTALPAGES] = 3).
    EXPECT_TRUE(RuleExpression::parse(QStringLiteral("[PAGE] = 1 OR [PAGE] = 2 AND [TOTALPAGES] = 3"))
                    .isTrue(lookup));
    // The parentheses force OR first: PAGE is 2 so the group is true, but TOTALPAGES is 3, not 4,
    // so the AND is false.
    EXPECT_FALSE(RuleExpression::parse(QStringLiteral("([PAGE] = 1 OR [PAGE] = 2) AND [TOTALPAGES] = 4"))
                     .isTrue(lookup));
}

TEST(RuleExpression, ListsTheNamesItReads)
{
    const RuleExpression e =
        RuleExpression::parse(QStringLiteral("[Doc.FLAG] = 0 AND NOT [Titolo] = [PAGE]"));
    // Names come back without brackets, in the order they appear in the text.
    EXPECT_EQ(e.names(), (QStringList{"Doc.FLAG", "Titolo", "PAGE"}));
}

TEST(RuleExpression, SyntaxErrorsNameTheExpression)
{
    // Each text has one fault: missing operand, unclosed quote, unclosed parenthesis, trailing
    // token, empty name, unclosed bracket, doubled operator, operator with no operands.
    const char* bad[] = {"[PAGE] =", "[PAGE] = 'abc", "([PAGE] = 1", "[PAGE] = 1 1",
                         "[] = 1",   "[PAGE = 1",     "[PAGE] == 1", "AND"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        try {
            RuleExpression::parse(QString::fromLatin1(text));
            ADD_FAILURE() << "no error";
        } catch (const db::DbError& e) {
            // The message must contain the whole expression, so the rule can be found in its
            // template.
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(text))) << e.message().toStdString();
        }
    }
}

} // namespace

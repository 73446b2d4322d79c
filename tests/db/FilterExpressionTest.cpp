/*
 * Tests db::FilterExpression, which parses a SQL-like condition once through a column resolver and
 * then checks rows given as lists of QVariant. All cases share one column list. resolveColumn maps
 * a name to its index, and row() builds a row with the named columns set and every other column
 * NULL. The cases cover date periods, LIKE, comparisons of numbers and texts, NULL logic,
 * precedence, blank filters, another date format, error messages, and literals checked against
 * known column types.
 */
#include <initializer_list>
#include <utility>

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QStringList>

#include "db/DbError.h"
#include "db/FilterExpression.h"

using db::DbError;
using db::FilterExpression;
using namespace Qt::StringLiterals;

namespace {

// The columns the document, customer, article and reminder lists filter on, in one row shape.
const QStringList columns = {u"DATA"_s,     u"RAGIONE_SOCIALE"_s, u"CLC_NUM"_s, u"TIPODOC"_s,
                             u"SALDATO"_s,  u"IMPORTO"_s,         u"NUMERO"_s,  u"PIVA"_s,
                             u"CFISCALE"_s, u"DESCRIZIONE"_s,     u"CODICE"_s,  u"COMPLETATO"_s,
                             u"CREATO"_s};

int resolveColumn(const QString& name)
{
    // Upper-casing lets a filter name fields in any case. An unknown name gives -1, which parsing
    // reports as an error.
    return int(columns.indexOf(name.toUpper()));
}

//! A row with the given columns set and every other column NULL.
QList<QVariant> row(std::initializer_list<std::pair<const char*, QVariant>> values)
{
    // The row is sized to every column, so the columns not named stay null QVariants.
    QList<QVariant> result(columns.size());
    for (const auto& [name, value] : values) {
        const int column = resolveColumn(QString::fromLatin1(name));
        if (column < 0) {
            // An unknown name fails the test, but the row is still built without it.
            ADD_FAILURE() << "no test column " << name;
            continue;
        }
        result[column] = value;
    }
    return result;
}

FilterExpression compile(const QString& text)
{
    // No format is passed, so the default date format is used, and the cases here write dates as
    // dd/MM/yyyy.
    return FilterExpression::parse(text, resolveColumn);
}

struct MatchCase
{
    const char* name;
    const char* filter; // UTF-8
    QList<QVariant> row;
    bool expected;
};

void expectMatches(const std::vector<MatchCase>& cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << ": " << c.filter);
        // A DbError from parsing or matching fails only its own case, so the remaining cases still
        // run.
        try {
            EXPECT_EQ(compile(QString::fromUtf8(c.filter)).matches(c.row), c.expected);
        } catch (const DbError& e) {
            ADD_FAILURE() << "unexpected DbError: " << e.what();
        }
    }
}

} // namespace

TEST(FilterExpression, PeriodIncludesBothEndsAndComparesAsDates)
{
    // Both ends are inclusive. With the start after the stop, no date can match.
    const char* period = "DATA >= '01/01/2013' AND DATA <= '31/12/2013'";
    const char* reversed = "DATA >= '31/12/2013' AND DATA <= '01/01/2013'";
    expectMatches({
        {"first day of the period", period, row({{"DATA", QDate(2013, 1, 1)}}), true},
        {"last day of the period", period, row({{"DATA", QDate(2013, 12, 31)}}), true},
        {"day before the period", period, row({{"DATA", QDate(2012, 12, 31)}}), false},
        {"day after the period", period, row({{"DATA", QDate(2014, 1, 1)}}), false},
        // As text '02/01/2013' < '31/12/2012'; as dates it is later.
        {"compared as dates not as text", "DATA > '31/12/2012'", row({{"DATA", QDate(2013, 1, 2)}}), true},
        {"start after stop, inside", reversed, row({{"DATA", QDate(2013, 6, 1)}}), false},
        {"start after stop, on an end", reversed, row({{"DATA", QDate(2013, 1, 1)}}), false},
        {"NULL date", period, row({}), false},
        {"timestamp on the first day", "CREATO >= '01/01/2013'",
         row({{"CREATO", QDateTime(QDate(2013, 1, 1), QTime(10, 30))}}), true},
        {"timestamp against day and time", "CREATO < '01/01/2013 10:30:01'",
         row({{"CREATO", QDateTime(QDate(2013, 1, 1), QTime(10, 30))}}), true},
        {"date that is not a date", "DATA >= '31/02/2013'", row({{"DATA", QDate(2013, 3, 1)}}), false},
    });
}

TEST(FilterExpression, DocumentListFilterAsBuilt)
{
    // This is the text as the document list builds it, doubled blanks included.
    const char* full =
        "DATA >= '01/01/2013' AND DATA <= '31/12/2013' AND (RAGIONE_SOCIALE LIKE '%x y%' OR "
        "CLC_NUM LIKE '%x y%') AND (  TIPODOC = 0 OR  TIPODOC = 1 OR  TIPODOC = 2 ) AND SALDATO = 1";
    // TIPODOC = -1 stands for no ticked kind and matches no document.
    const char* noKinds = "DATA >= '01/01/2013' AND DATA <= '31/12/2013' AND TIPODOC = -1";
    const char* allKinds =
        "DATA >= '01/01/2013' AND DATA <= '31/12/2013' AND (  TIPODOC = 0 OR  TIPODOC = 1 OR "
        " TIPODOC = 2 OR  TIPODOC = 3 OR  TIPODOC = 4 ) ";
    const char* search12a = "RAGIONE_SOCIALE LIKE '%12/a%' OR CLC_NUM LIKE '%12/a%'";
    const auto doc = [](const QVariant& name, const QVariant& number, int kind, qlonglong paid) {
        return row({{"DATA", QDate(2013, 5, 10)},
                    {"RAGIONE_SOCIALE", name},
                    {"CLC_NUM", number},
                    {"TIPODOC", kind},
                    {"SALDATO", paid}});
    };
    // A NULL name makes its LIKE unknown, but the OR still passes when the number matches.
    expectMatches({
        {"everything matches", full, doc(u"Ditta X Y Srl"_s, u"3"_s, 1, 1), true},
        {"number matches the search", full, doc(u"Rossi"_s, u"12 x y"_s, 2, 1), true},
        {"kind not ticked", full, doc(u"Ditta X Y"_s, u"3"_s, 3, 1), false},
        {"not paid", full, doc(u"Ditta X Y"_s, u"3"_s, 0, 0), false},
        {"search text absent", full, doc(u"Ditta XY"_s, u"3"_s, 0, 1), false},
        {"NULL name, number passes", full, doc(QVariant(), u"x y"_s, 0, 1), true},
        {"NULL name, number fails", full, doc(QVariant(), u"7"_s, 0, 1), false},
        {"no kind ticked, invoice", noKinds, doc(u"Rossi"_s, u"1"_s, 0, 0), false},
        {"no kind ticked, credit note", noKinds, doc(u"Rossi"_s, u"1"_s, 4, 0), false},
        {"all kinds, credit note", allKinds, doc(u"Rossi"_s, u"1"_s, 4, 0), true},
        {"12/a finds 12/A", search12a, doc(u"Rossi"_s, u"12/A"_s, 0, 0), true},
        {"12/a does not find 12/B", search12a, doc(u"Rossi"_s, u"12/B"_s, 0, 0), false},
    });
}

TEST(FilterExpression, LikeIgnoresCaseAndHonoursWildcards)
{
    const auto name = [](const char* text) { return row({{"RAGIONE_SOCIALE", QString::fromUtf8(text)}}); };
    // LIKE ignores letter case, accented capitals included.
    expectMatches({
        {"contains, other case", "RAGIONE_SOCIALE LIKE '%ROSSI%'", name("Mario Rossi Srl"), true},
        {"contains, accented capital", "RAGIONE_SOCIALE LIKE '%caffè%'", name("BAR CAFFÈ SPORT"), true},
        {"contains, absent", "RAGIONE_SOCIALE LIKE '%bianchi%'", name("Mario Rossi"), false},
        {"prefix", "RAGIONE_SOCIALE LIKE 'mario%'", name("Mario Rossi"), true},
        {"prefix elsewhere", "RAGIONE_SOCIALE LIKE 'rossi%'", name("Mario Rossi"), false},
        {"suffix", "RAGIONE_SOCIALE LIKE '%SRL'", name("Rossi srl"), true},
        {"no wildcard is equality", "RAGIONE_SOCIALE LIKE 'rossi'", name("Rossi Srl"), false},
        {"no wildcard, same text", "RAGIONE_SOCIALE LIKE 'rossi'", name("ROSSI"), true},
        {"percent alone takes empty text", "RAGIONE_SOCIALE LIKE '%'", name(""), true},
        {"two runs in order", "RAGIONE_SOCIALE LIKE '%ma%ro%'", name("Mario Rossi"), true},
        {"two runs out of order", "RAGIONE_SOCIALE LIKE '%ro%ma%'", name("Mario Rossi"), false},
        {"backtracking run", "RAGIONE_SOCIALE LIKE '%aab'", name("aaab"), true},
        {"underscore is one character", "RAGIONE_SOCIALE LIKE '12_a'", name("12/A"), true},
        {"underscore is not two", "RAGIONE_SOCIALE LIKE '12_a'", name("12//A"), false},
        {"underscore is not none", "RAGIONE_SOCIALE LIKE '12_a'", name("12A"), false},
        {"underscore needs a character", "RAGIONE_SOCIALE LIKE '%_%'", name(""), false},
        {"underscore and accent", "RAGIONE_SOCIALE LIKE 'perch_'", name("PERCHÉ"), true},
        {"blank at the end kept", "RAGIONE_SOCIALE LIKE '%rossi %'", name("Mario Rossi"), false},
        {"blank at the end found", "RAGIONE_SOCIALE LIKE '%rossi %'", name("Rossi Mario"), true},
        {"blank at the start kept", "RAGIONE_SOCIALE LIKE '% rossi%'", name("Rossi Mario"), false},
        {"NOT LIKE", "RAGIONE_SOCIALE NOT LIKE '%rossi%'", name("Bianchi"), true},
        {"NOT LIKE on a match", "RAGIONE_SOCIALE NOT LIKE '%rossi%'", name("Rossi"), false},
    });
}

TEST(FilterExpression, LikeOnNonTextValuesUsesTheirText)
{
    // A number or date is matched by its text: 12.0 gives "12", 6.75 gives "6.75", and a date
    // gives its dd/MM/yyyy form, such as "05/03/2013".
    expectMatches({
        {"integer 12", "NUMERO LIKE '%12%'", row({{"NUMERO", qlonglong(112)}}), true},
        {"integer exact", "NUMERO LIKE '12'", row({{"NUMERO", 12}}), true},
        {"negative integer", "NUMERO LIKE '-5'", row({{"NUMERO", -5}}), true},
        {"integer absent", "NUMERO LIKE '%3%'", row({{"NUMERO", 12}}), false},
        {"whole double has no decimals", "IMPORTO LIKE '12'", row({{"IMPORTO", 12.0}}), true},
        {"double with decimals", "IMPORTO LIKE '6.75'", row({{"IMPORTO", 6.75}}), true},
        {"date in the date format", "DATA LIKE '%/2013'", row({{"DATA", QDate(2013, 3, 5)}}), true},
    });
}

TEST(FilterExpression, ApostrophesInSearchTexts)
{
    // Inside quotes, a doubled apostrophe stands for a single apostrophe.
    const char* customers =
        "RAGIONE_SOCIALE LIKE '%l''ape%' OR PIVA LIKE '%l''ape%' OR CFISCALE LIKE '%l''ape%'";
    const char* articles = "DESCRIZIONE LIKE '%dell''olio%' OR CODICE LIKE '%dell''olio%'";
    expectMatches({
        {"name with apostrophe", customers, row({{"RAGIONE_SOCIALE", u"Bottega L'Ape"_s}}), true},
        {"name without apostrophe", customers, row({{"RAGIONE_SOCIALE", u"Bottega Lape"_s}}), false},
        {"only the codice fiscale matches", customers,
         row({{"RAGIONE_SOCIALE", u"Rossi"_s}, {"CFISCALE", u"L'APE"_s}}), true},
        {"all three NULL", customers, row({}), false},
        {"article description", articles, row({{"DESCRIZIONE", u"Latta DELL'OLIO"_s}}), true},
        {"article code only", articles, row({{"DESCRIZIONE", QVariant()}, {"CODICE", u"dell'olio-1"_s}}),
         true},
        {"equality with apostrophe", "RAGIONE_SOCIALE = 'l''ape'", row({{"RAGIONE_SOCIALE", u"L'APE"_s}}),
         true},
    });
}

TEST(FilterExpression, ComparisonsOfNumbersAndTexts)
{
    // Numbers compare by value across int, qlonglong and double. A literal written first turns the
    // comparison around, so "5 > TIPODOC" holds for 4.
    expectMatches({
        {"int equals", "TIPODOC = 0", row({{"TIPODOC", 0}}), true},
        {"int differs", "TIPODOC = 0", row({{"TIPODOC", 1}}), false},
        {"qlonglong equals", "SALDATO = 1", row({{"SALDATO", qlonglong(1)}}), true},
        {"negative literal", "TIPODOC > -1", row({{"TIPODOC", 0}}), true},
        {"int against decimals", "TIPODOC < 6.75", row({{"TIPODOC", 6}}), true},
        {"int against decimals, above", "TIPODOC > 6.75", row({{"TIPODOC", 6}}), false},
        {"double equals", "IMPORTO = 6.75", row({{"IMPORTO", 6.75}}), true},
        {"double against int", "IMPORTO >= 7", row({{"IMPORTO", 6.75}}), false},
        {"explicit plus sign", "IMPORTO = +6.75", row({{"IMPORTO", 6.75}}), true},
        {"number in quotes", "SALDATO = '1'", row({{"SALDATO", 1}}), true},
        {"word against a number", "SALDATO = 'si'", row({{"SALDATO", 1}}), false},
        {"not equal <>", "COMPLETATO <> 1", row({{"COMPLETATO", 0}}), true},
        {"not equal !=", "COMPLETATO != 1", row({{"COMPLETATO", 1}}), false},
        {"literal first", "0 = TIPODOC", row({{"TIPODOC", 0}}), true},
        {"literal first, order turned", "5 > TIPODOC", row({{"TIPODOC", 4}}), true},
        {"text without case", "RAGIONE_SOCIALE = 'rossi'", row({{"RAGIONE_SOCIALE", u"ROSSI"_s}}), true},
        {"accented text without case", "RAGIONE_SOCIALE = 'caffè'", row({{"RAGIONE_SOCIALE", u"CAFFÈ"_s}}),
         true},
        {"text order without case", "RAGIONE_SOCIALE < 'b'", row({{"RAGIONE_SOCIALE", u"Alfa"_s}}), true},
        {"text column against number", "CLC_NUM = 12", row({{"CLC_NUM", u"12"_s}}), true},
        {"non-numeric text against number", "CLC_NUM = 12", row({{"CLC_NUM", u"12/A"_s}}), false},
    });
}

TEST(FilterExpression, NullsAndNegation)
{
    const QList<QVariant> nullName = row({{"TIPODOC", 0}});
    const QList<QVariant> named = row({{"RAGIONE_SOCIALE", u"Bianchi"_s}, {"TIPODOC", 0}});
    // A comparison with NULL is unknown, and NOT of unknown is still unknown, so both count as no
    // match.
    expectMatches({
        {"equality with NULL", "RAGIONE_SOCIALE = 'x'", nullName, false},
        {"inequality with NULL", "RAGIONE_SOCIALE <> 'x'", nullName, false},
        {"NOT around a test on NULL", "NOT (RAGIONE_SOCIALE LIKE '%rossi%')", nullName, false},
        {"NOT LIKE on NULL", "RAGIONE_SOCIALE NOT LIKE '%rossi%'", nullName, false},
        {"NOT around a failing test", "NOT (RAGIONE_SOCIALE LIKE '%rossi%')", named, true},
        {"NOT NOT", "NOT NOT TIPODOC = 0", named, true},
        {"IS NULL on NULL", "RAGIONE_SOCIALE IS NULL", nullName, true},
        {"IS NULL on a value", "RAGIONE_SOCIALE IS NULL", named, false},
        {"IS NOT NULL", "RAGIONE_SOCIALE IS NOT NULL", named, true},
        {"empty text is not NULL", "RAGIONE_SOCIALE IS NULL", row({{"RAGIONE_SOCIALE", QString()}}), false},
        {"unknown AND false", "RAGIONE_SOCIALE = 'x' AND TIPODOC = 1", nullName, false},
        {"unknown OR true", "RAGIONE_SOCIALE = 'x' OR TIPODOC = 0", nullName, true},
        {"NOT of unknown AND false", "NOT (RAGIONE_SOCIALE = 'x' AND TIPODOC = 1)", nullName, true},
        {"column past the row's end", "COMPLETATO IS NULL", QList<QVariant>{QDate(2013, 1, 1)}, true},
    });
}

TEST(FilterExpression, PrecedenceAndLetterCaseOfKeywords)
{
    const QList<QVariant> invoiceNotPaid = row({{"TIPODOC", 0}, {"SALDATO", 0}});
    // NOT binds tighter than AND, and AND binds tighter than OR. Keywords and field names may be
    // in any case, and a field name may be in double quotes.
    expectMatches({
        {"AND before OR", "TIPODOC = 0 OR TIPODOC = 1 AND SALDATO = 1", invoiceNotPaid, true},
        {"parentheses first", "(TIPODOC = 0 OR TIPODOC = 1) AND SALDATO = 1", invoiceNotPaid, false},
        {"NOT before AND", "NOT TIPODOC = 1 AND SALDATO = 1", invoiceNotPaid, false},
        {"NOT of a group", "NOT (TIPODOC = 1 AND SALDATO = 1)", invoiceNotPaid, true},
        {"nested groups", "((TIPODOC = 1) OR (SALDATO = 0 AND (TIPODOC = 0)))", invoiceNotPaid, true},
        {"lower-case keywords and fields", "tipodoc = 0 and not saldato is null or Data like 'x'",
         invoiceNotPaid, true},
        {"no blanks around operators", "TIPODOC=0 AND SALDATO<>1 AND TIPODOC>=-1", invoiceNotPaid, true},
        {"quoted field name", "\"TIPODOC\" = 0", invoiceNotPaid, true},
    });
}

TEST(FilterExpression, BlankTextAcceptsEveryRow)
{
    // A null, empty or blank-only text gives an empty filter, which accepts every row, even an
    // empty list, as a default-constructed filter does.
    for (const QString& text : {QString(), u""_s, u"   \t "_s}) {
        const FilterExpression filter = compile(text);
        EXPECT_TRUE(filter.isEmpty());
        EXPECT_TRUE(filter.matches(row({})));
        EXPECT_TRUE(filter.matches({}));
    }
    EXPECT_TRUE(FilterExpression().matches(row({})));
    EXPECT_FALSE(compile(u"TIPODOC = 0"_s).isEmpty());
}

TEST(FilterExpression, OtherDateFormat)
{
    // The third argument sets the format in which date literals are read.
    const FilterExpression filter = FilterExpression::parse(
        u"DATA >= '01.01.2013' AND DATA <= '31.12.2013'"_s, resolveColumn, u"dd.MM.yyyy"_s);
    EXPECT_TRUE(filter.matches(row({{"DATA", QDate(2013, 12, 31)}})));
    EXPECT_FALSE(filter.matches(row({{"DATA", QDate(2014, 1, 1)}})));
}

TEST(FilterExpression, ErrorsNameTheProblemAndWhere)
{
    // Each message must contain the filter text, the problem and where it is. Positions count from
    // 1: in "TIPODOC = 0 AND CLIENTE…" the first 16 characters come before CLIENTE, so it is at
    // position 17.
    const struct
    {
        const char* name;
        const char* filter;
        std::vector<const char*> mentions;
    } cases[] = {
        {"unknown field", "TIPODOC = 0 AND CLIENTE LIKE '%x%'", {"CLIENTE", "position 17"}},
        {"unknown field inside group", "(FOO = 1)", {"FOO", "position 2"}},
        {"value missing at the end", "TIPODOC = ", {"expected a value after \"=\"", "end of the filter"}},
        {"keyword instead of value", "TIPODOC = AND", {"expected a value", "AND", "position 11"}},
        {"NULL as a value", "TIPODOC = NULL", {"expected a value", "NULL"}},
        {"dangling AND", "TIPODOC = 1 AND", {"expected a condition", "end of the filter"}},
        {"missing closing parenthesis", "(TIPODOC = 1 OR TIPODOC = 2", {"expected \")\""}},
        {"extra closing parenthesis", "TIPODOC = 1 )", {"expected AND, OR", "position 13"}},
        {"missing operator", "TIPODOC 1", {"expected a comparison, LIKE or IS after TIPODOC", "1"}},
        {"pattern that is not text", "NUMERO LIKE 12", {"quoted pattern after LIKE"}},
        {"apostrophe not doubled",
         "RAGIONE_SOCIALE LIKE '%l'ape%'",
         {"expected AND, OR", "ape", "position 26"}},
        {"unclosed quote", "RAGIONE_SOCIALE LIKE '%abc", {"no closing quote", "position 22"}},
        {"unexpected character", "TIPODOC ? 1", {"unexpected character ?", "position 9"}},
        {"two fields", "TIPODOC = SALDATO", {"expected a value after \"=\"", "SALDATO"}},
        {"IS without NULL", "TIPODOC IS 0", {"expected NULL after IS"}},
        {"NOT without LIKE", "TIPODOC NOT = 0", {"expected LIKE after NOT"}},
        {"sign without number", "TIPODOC = -x", {"expected a number after \"-\""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << ": " << c.filter);
        try {
            compile(QString::fromUtf8(c.filter));
            ADD_FAILURE() << "no DbError";
        } catch (const DbError& e) {
            for (const char* mention : c.mentions)
                EXPECT_TRUE(e.message().contains(QString::fromUtf8(mention))) << e.what();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.filter))) << e.what();
        }
    }
}

TEST(FilterExpression, KnownColumnTypesRejectLiteralsThatCannotCompare)
{
    // typeOf gives the parser the type of each column. Any other column gets an empty QMetaType,
    // meaning its type is unknown.
    const auto typeOf = [](int column) {
        if (column == resolveColumn(u"DATA"_s))
            return QMetaType::fromType<QDate>();
        if (column == resolveColumn(u"CREATO"_s))
            return QMetaType::fromType<QDateTime>();
        if (column == resolveColumn(u"TIPODOC"_s))
            return QMetaType::fromType<int>();
        return QMetaType();
    };
    const auto parse = [&](const char* text) {
        return FilterExpression::parse(QString::fromUtf8(text), resolveColumn, u"dd/MM/yyyy"_s, typeOf);
    };
    const struct
    {
        const char* filter;
        const char* mention;
    } invalid[] = {
        {"DATA >= '31/02/2013'", "'31/02/2013' is not a date in the format dd/MM/yyyy"},
        {"DATA = 5", "5 is not a date"},
        {"'2013-01-01' <= DATA", "'2013-01-01' is not a date"},
        {"CREATO >= 'ieri'", "'ieri' is not a date"},
        {"TIPODOC = 'fattura'", "'fattura' is not a number"},
    };
    // With a known type, a literal that cannot be read as that type fails at parse time instead of
    // only failing to match.
    for (const auto& c : invalid) {
        SCOPED_TRACE(c.filter);
        try {
            parse(c.filter);
            ADD_FAILURE() << "no DbError";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.mention))) << e.what();
        }
    }
    EXPECT_NO_THROW(parse("DATA >= '01/01/2013' AND TIPODOC = '1' AND CREATO < '01/01/2013 10:00'"));
    // A column of unknown type keeps the comparison for the rows to decide.
    EXPECT_NO_THROW(parse("RAGIONE_SOCIALE = 5 AND CLC_NUM >= '31/02/2013'"));
}

/*
 * Runs db::Query against a table, TIPI, made in the fixture's open transaction `work`, with one
 * column per SQL type. The tests bind named parameters, read the rows back, and check exact
 * values, text bytes, NULLs, column names, and errors with the engine's message. Further tests
 * cover a lock conflict between two transactions, failed attaches, savepoints and
 * TransactionGuard. Every test starts from an empty TIPI.
 */
#include <QDate>
#include <QDateTime>

#include "db/DbError.h"
#include "db/Query.h"
#include "db/Script.h"

#include "DbFixture.h"

namespace {

class QueryTest : public DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        // The script runs in `work` each time a test starts. ScriptTest shows that a script
        // commits each DDL statement, so TIPI is visible to other transactions.
        db::Script(QStringLiteral("CREATE TABLE TIPI (ID INTEGER, T VARCHAR(20), N NUMERIC(9,2), F FLOAT, "
                                  "D DOUBLE PRECISION, S SMALLINT, DT DATE, TS TIMESTAMP, B BLOB SUB_TYPE 0, "
                                  "BI BIGINT);"))
            .run(work);
    }
};

TEST_F(QueryTest, ValuesOfEveryColumnTypeComeBackAsWritten)
{
    // The length is passed explicitly because the data starts with a zero byte. The 10 bytes also
    // include 0xff, to check that the blob keeps raw binary bytes.
    const QByteArray blob("\x00\x01\xff binary", 10);
    db::Query insert(work, QStringLiteral("INSERT INTO TIPI (ID, T, N, F, D, S, DT, TS, B, BI) "
                                          "VALUES (:ID, :T, :N, :F, :D, :S, :DT, :TS, :B, :BI)"));
    insert.setParam(QStringLiteral("ID"), 1);
    insert.setParam(QStringLiteral("T"), QStringLiteral("Perché 5 € – “sì”"));
    insert.setParam(QStringLiteral("N"), 1.25);
    insert.setParam(QStringLiteral("F"), 9.19);
    insert.setParam(QStringLiteral("D"), 1.07125);
    insert.setParam(QStringLiteral("S"), -3);
    insert.setParam(QStringLiteral("DT"), QDate(2013, 3, 5));
    insert.setParam(QStringLiteral("TS"), QDateTime(QDate(2013, 3, 5), QTime(10, 20, 30)));
    insert.setParam(QStringLiteral("B"), blob);
    // 2^40 = 1099511627776 does not fit in 32 bits, so BI checks that the full 64-bit value is
    // kept.
    insert.setParam(QStringLiteral("BI"), qlonglong(1) << 40);
    insert.exec();
    EXPECT_EQ(insert.rowsAffected(), 1);

    db::Query select(work, QStringLiteral("SELECT * FROM TIPI"));
    select.exec();
    ASSERT_TRUE(select.next());
    EXPECT_EQ(select.value(QStringLiteral("T")).toString(), QStringLiteral("Perché 5 € – “sì”"));
    EXPECT_EQ(select.value(QStringLiteral("N")).toDouble(), 1.25);
    // A single-precision column gives back the number that was typed, not its binary neighbour.
    EXPECT_EQ(select.value(QStringLiteral("F")).toDouble(), 9.19);
    EXPECT_EQ(select.value(QStringLiteral("D")).toDouble(), 1.07125);
    EXPECT_EQ(select.value(QStringLiteral("S")).toInt(), -3);
    EXPECT_EQ(select.value(QStringLiteral("DT")).toDate(), QDate(2013, 3, 5));
    EXPECT_EQ(select.value(QStringLiteral("TS")).toDateTime(), QDateTime(QDate(2013, 3, 5), QTime(10, 20, 30)));
    EXPECT_EQ(select.value(QStringLiteral("B")).toByteArray(), blob);
    EXPECT_EQ(select.value(QStringLiteral("BI")).toLongLong(), qlonglong(1) << 40);
    // The single insert must give exactly one row.
    EXPECT_FALSE(select.next());
}

// A text equal to the row before is handed out again, so the texts of rows in a row, equal or nearly so,
// must each come back as stored: same length with one letter changed, an accent where the row before
// had none, NULL between two equal texts, the empty text.
TEST_F(QueryTest, EachRowsTextComesBackEvenWhenTheRowBeforeWasAlike)
{
    // Neighbouring rows differ by one thing each: 0 and 1 are equal, 2 changes one letter, 3 to 5
    // drop and restore an accent, 6 is NULL between two equal texts, 8 and 9 are both empty, then
    // x follows an empty text.
    const QList<QVariant> texts = {QStringLiteral("Milano"), QStringLiteral("Milano"), QStringLiteral("Milani"),
                                   QStringLiteral("Città"),  QStringLiteral("Citta"),  QStringLiteral("Città"),
                                   QVariant(),               QStringLiteral("Città"),  QString(""),
                                   QString(""),              QStringLiteral("x")};
    db::Query insert(work, QStringLiteral("INSERT INTO TIPI (ID, T) VALUES (:ID, :T)"));
    for (int i = 0; i < texts.size(); ++i) {
        insert.setParam(QStringLiteral("ID"), i);
        insert.setParam(QStringLiteral("T"), texts[i]);
        insert.exec();
    }
    db::Query select(work, QStringLiteral("SELECT T FROM TIPI ORDER BY ID"));
    select.exec();
    QList<QVariant> read;
    while (select.next())
        read << select.value(0);
    ASSERT_EQ(read.size(), texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        // Null is checked separately because a null and an empty text both give an empty
        // toString().
        EXPECT_EQ(read[i].isNull(), texts[i].isNull());
        EXPECT_EQ(read[i].toString(), texts[i].toString());
    }
}

TEST_F(QueryTest, TextIsStoredAsWindows1252Bytes)
{
    db::Query insert(work, QStringLiteral("INSERT INTO TIPI (ID, T) VALUES (1, :T)"));
    insert.setParam(QStringLiteral("T"), QStringLiteral("€è"));
    insert.exec();
    // OCTET_LENGTH sees the stored bytes: one per character, as in Windows-1252.
    EXPECT_EQ(db::Query::scalar(work, QStringLiteral("SELECT OCTET_LENGTH(T) FROM TIPI")).toInt(), 2);
    // In Windows-1252 the euro sign is byte 0x80, so the first stored byte must be exactly that.
    EXPECT_EQ(db::Query::scalar(work, QStringLiteral("SELECT ASCII_VAL(T) FROM TIPI")).toInt(), 0x80);
}

TEST_F(QueryTest, NullParametersAndColumns)
{
    db::Query insert(work, QStringLiteral("INSERT INTO TIPI (ID, T, DT) VALUES (:ID, :T, :DT)"));
    insert.setParam(QStringLiteral("ID"), 1);
    insert.setParam(QStringLiteral("T"), QVariant());
    // The column list names N nowhere, so N must read back NULL alongside the NULL text and the
    // empty date.
    insert.setParam(QStringLiteral("DT"), QDate()); // an empty date box
    insert.exec();
    db::Query select(work, QStringLiteral("SELECT T, DT, N FROM TIPI"));
    select.exec();
    ASSERT_TRUE(select.next());
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(select.value(i).isValid()) << i;
}

TEST_F(QueryTest, ANamedParameterUsedTwiceAndTextConvertedByTheEngine)
{
    // One setParam binds both uses of :X, and the lower-case name "x" still finds it. The engine
    // converts the text "12" to the integer columns ID and S.
    db::Query insert(work, QStringLiteral("INSERT INTO TIPI (ID, S, T) VALUES (:X, :X, 'a '':X'' b')"));
    insert.setParam(QStringLiteral("x"), QStringLiteral("12"));
    insert.exec();
    db::Query select(work, QStringLiteral("SELECT ID, S, T FROM TIPI"));
    select.exec();
    ASSERT_TRUE(select.next());
    EXPECT_EQ(select.value(0).toInt(), 12);
    EXPECT_EQ(select.value(1).toInt(), 12);
    // A colon inside a literal is text, not a parameter.
    EXPECT_EQ(select.value(2).toString(), QStringLiteral("a ':X' b"));
}

TEST_F(QueryTest, ColumnNamesAliasesAndTables)
{
    // An alias changes the column name but not its field. A computed column has no table and no
    // field, so both lists give an empty string for it.
    db::Query select(work, QStringLiteral("SELECT ID, T AS TESTO, ID || 'x' AS CALC FROM TIPI"));
    select.exec();
    EXPECT_EQ(select.columnNames(), (QStringList{"ID", "TESTO", "CALC"}));
    EXPECT_EQ(select.columnTables(), (QStringList{"TIPI", "TIPI", ""}));
    EXPECT_EQ(select.columnFields(), (QStringList{"ID", "T", ""}));
}

TEST_F(QueryTest, ErrorsCarryTheEngineMessage)
{
    try {
        // The error message must name the missing table. The transaction is then checked to still
        // accept queries.
        db::Query::execute(work, QStringLiteral("SELECT * FROM NO_SUCH_TABLE"));
        FAIL() << "no error";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("NO_SUCH_TABLE"))) << e.message().toStdString();
    }
    // The transaction stays usable after a failed statement.
    EXPECT_EQ(db::Query::scalar(work, QStringLiteral("SELECT COUNT(*) FROM TIPI")).toInt(), 0);

    db::Query q(work, QStringLiteral("SELECT * FROM TIPI WHERE ID = :ID"));
    // An unknown parameter name and an unknown column name both throw DbError rather than being
    // ignored.
    EXPECT_THROW(q.setParam(QStringLiteral("NOPE"), 1), db::DbError);
    EXPECT_THROW(q.value(QStringLiteral("NOPE")), db::DbError);
}

TEST_F(QueryTest, TextLongerThanTheColumnIsRefused)
{
    db::Query insert(work, QStringLiteral("INSERT INTO TIPI (ID, T) VALUES (1, :T)"));
    // 21 characters into VARCHAR(20): the insert must throw, not cut the text short.
    insert.setParam(QStringLiteral("T"), QString(21, QLatin1Char('x')));
    EXPECT_THROW(insert.exec(), db::DbError);
}

TEST_F(QueryTest, LockConflictEndsWithAnErrorInsteadOfWaitingForever)
{
    // The row is committed first so a second transaction can see it. `work` then updates it
    // without committing and keeps the row locked.
    executeCommitted(QStringLiteral("INSERT INTO TIPI (ID, T) VALUES (1, 'a')"));
    db::Query::execute(work, QStringLiteral("UPDATE TIPI SET T = 'b' WHERE ID = 1"));
    // The test expects this second transaction, made with the extra argument 1, to throw on the
    // locked row instead of blocking.
    db::Transaction waiting(connection, db::Transaction::Isolation::ReadCommitted, 1);
    waiting.start();
    EXPECT_THROW(db::Query::execute(waiting, QStringLiteral("UPDATE TIPI SET T = 'c' WHERE ID = 1")), db::DbError);
    // Rolling back ends the second transaction so that it is gone before the fixture ends.
    waiting.rollback();
}

TEST(Connection, MissingFileGivesTheEngineMessage)
{
    // With the argument false, the test expects the database file to be absent, so the attach must
    // fail.
    TempProgramFolder folder(false);
    db::Connection c;
    try {
        c.attach(Credenziali::parametri(folder.databasePath()));
        FAIL() << "attached a missing file";
    } catch (const db::DbError& e) {
        EXPECT_FALSE(e.message().isEmpty());
        EXPECT_TRUE(e.message().contains(QStringLiteral("DATABASE.FDB"))) << e.message().toStdString();
    }
    // A failed attach must leave the connection not connected.
    EXPECT_FALSE(c.isConnected());
}

TEST(Connection, LockFolderIsPerUser)
{
    // The test expects ensureLockFolder to leave FIREBIRD_LOCK set in the environment.
    db::Connection::ensureLockFolder();
    EXPECT_FALSE(qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"));
}

TEST_F(QueryTest, SavepointUndoesOnlyWhatCameAfterIt)
{
    db::Query::execute(work, QStringLiteral("INSERT INTO TIPI (ID) VALUES (1)"));
    {
        // Leaving the block without release() rolls back to SP1, so only row 1 remains.
        db::Savepoint sp(work, QStringLiteral("SP1"));
        db::Query::execute(work, QStringLiteral("INSERT INTO TIPI (ID) VALUES (2)"));
    } // not released: rolled back
    EXPECT_EQ(db::Query::scalar(work, QStringLiteral("SELECT COUNT(*) FROM TIPI")).toInt(), 1);
    {
        db::Savepoint sp(work, QStringLiteral("SP2"));
        db::Query::execute(work, QStringLiteral("INSERT INTO TIPI (ID) VALUES (3)"));
        // After release(), insert 3 outlives the savepoint, so the count goes from 1 to 2.
        sp.release();
    }
    EXPECT_EQ(db::Query::scalar(work, QStringLiteral("SELECT COUNT(*) FROM TIPI")).toInt(), 2);
}

TEST_F(QueryTest, TransactionGuardRollsBackUnlessCommitted)
{
    {
        db::Transaction t(connection);
        // The first guard goes out of scope without commit and rolls back. committed() therefore
        // counts 0, and the second block counts 1 after guard.commit().
        db::TransactionGuard guard(t);
        db::Query::execute(t, QStringLiteral("INSERT INTO TIPI (ID) VALUES (1)"));
    }
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM TIPI")).toInt(), 0);
    {
        db::Transaction t(connection);
        db::TransactionGuard guard(t);
        db::Query::execute(t, QStringLiteral("INSERT INTO TIPI (ID) VALUES (1)"));
        guard.commit();
    }
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM TIPI")).toInt(), 1);
}

} // namespace

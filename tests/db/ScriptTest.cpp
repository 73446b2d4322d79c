/*
 * Tests db::Script in two ways: how it splits script text into statements, and how run() executes
 * them in a transaction. Statements end at the terminator, and SET TERM can change the terminator.
 * Each DDL statement is committed as it runs, so later statements see it. Data changes wait in the
 * open transaction. A failure stops the run and leaves the transaction active.
 */
#include "db/DbError.h"
#include "db/Query.h"
#include "db/Script.h"

#include "DbFixture.h"

namespace {

TEST(ScriptText, SplitsOnTerminatorHonouringSetTermCommentsAndLiterals)
{
    // The semicolons in the block comment, the line comment, the quoted literal and the trigger
    // body must not split statements. The SET TERM lines themselves produce no statement. The last
    // statement has no terminator and is still kept.
    const db::Script script(QStringLiteral("/* header\n comment; */\n"
                                           "CREATE TABLE A (X INTEGER);\n"
                                           "-- a line comment; with a semicolon\n"
                                           "INSERT INTO A VALUES (1); INSERT INTO B VALUES ('x;y -- z');\n"
                                           "SET TERM ^ ;\n"
                                           "CREATE TRIGGER T FOR A BEFORE INSERT AS BEGIN NEW.X = 1; END^\n"
                                           "SET TERM ; ^\n"
                                           "ALTER TABLE A ADD Y INTEGER"));
    EXPECT_EQ(script.statements(),
              (QStringList{"CREATE TABLE A (X INTEGER)", "INSERT INTO A VALUES (1)",
                           "INSERT INTO B VALUES ('x;y -- z')",
                           "CREATE TRIGGER T FOR A BEFORE INSERT AS BEGIN NEW.X = 1; END",
                           "ALTER TABLE A ADD Y INTEGER"}));
}

using ScriptRun = DbFixture;

TEST_F(ScriptRun, CommitsEachDdlSoLaterStatementsSeeTheNewTable)
{
    db::Script(QStringLiteral("CREATE TABLE A (X INTEGER);\nINSERT INTO A VALUES (1);\n")).run(work);
    // The table is committed, the insert still waits in the open transaction.
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'A'")).toInt(),
              1);
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM A")).toInt(), 0);
    work.commit();
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM A")).toInt(), 1);
    // The commit ends `work`, so the test starts it again and leaves it active as it found it.
    work.start();
}

TEST_F(ScriptRun, StopsAtTheFirstFailureKeepingWhatWasCommitted)
{
    const db::Script script(QStringLiteral("CREATE TABLE A (X INTEGER);\n"
                                           "CREATE TABLE A (X INTEGER);\n"
                                           "CREATE TABLE B (X INTEGER);\n"));
    // The second CREATE TABLE A fails. B is never run, and the committed first A stays, so the
    // count is 1.
    EXPECT_THROW(script.run(work), db::DbError);
    EXPECT_TRUE(work.isActive());
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME IN ('A', 'B')"))
                  .toInt(),
              1);
}

} // namespace

/*
 * Tests db::Dataset against a real database through DbFixture: moving through rows, posting,
 * removing and cancelling edits, auto-committed and cached updates, local filters, sorting,
 * refresh and calculated fields. Each dataset works in the fixture's work transaction. Results are
 * checked through committed(), which reads in a fresh transaction and so sees only committed data,
 * or through the fixture's other transaction. DatasetCellsTest seeds a table with extreme values
 * of every column type and compares what the dataset returns through valueAt, rowValues and value
 * with a bare fetch of the same select. Cached updates are always finished in one order:
 * applyUpdates, commit of work, commitUpdates, then a new start of work.
 */
#include <limits>

#include <QDateTime>
#include <QSignalSpy>

#include "db/Dataset.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/Script.h"

#include "DbFixture.h"
#include "IdenticalVariant.h"

namespace {

// Seeds three committed rows, each with NULL in a different column (PIVA, CITTA, RAGIONE_SOCIALE),
// so every test starts from the same three rows in ID order.
class DatasetTest : public DbFixture
{
protected:
    void SetUp() override
    {
        // The base SetUp attaches the connection and starts the transactions, so it has to run
        // before any insert.
        DbFixture::SetUp();
        // Each insert is committed at once, so a dataset in work, committed() and the other
        // transaction all see the three rows.
        executeCommitted(QStringLiteral("INSERT INTO TCLIENTI (RAGIONE_SOCIALE, CITTA, PIVA) VALUES ('Rossi', 'Roma', NULL)"));
        executeCommitted(QStringLiteral("INSERT INTO TCLIENTI (RAGIONE_SOCIALE, CITTA, PIVA) VALUES ('Bianchi', NULL, '123')"));
        executeCommitted(QStringLiteral("INSERT INTO TCLIENTI (RAGIONE_SOCIALE, CITTA, PIVA) VALUES (NULL, 'Milano', '999')"));
    }

    // Ordering by ID makes row indexes 0, 1 and 2 follow the insert order above. The dataset is
    // opened before it is returned, so its current row is the first.
    std::unique_ptr<db::Dataset> clienti(db::Dataset::Options options = {})
    {
        auto ds = std::make_unique<db::Dataset>(work, QStringLiteral("SELECT * FROM TCLIENTI ORDER BY ID"),
                                                QStringLiteral("TCLIENTI"), options);
        ds->open();
        return ds;
    }

    // With autoCommit off, posts and removes stay pending in the dataset until applyUpdates writes
    // them.
    static db::Dataset::Options cached()
    {
        db::Dataset::Options o;
        o.autoCommit = false;
        return o;
    }
};

// After open the current row is index 0. The loop visits all three rows and ends with eof true. A
// successful locate moves the current row, and a failed one leaves it where it was.
TEST_F(DatasetTest, OpensOnTheFirstRowAndMovesThroughAll)
{
    auto ds = clienti();
    EXPECT_EQ(ds->count(), 3);
    EXPECT_EQ(ds->recordIndex(), 0);
    // The field is found by a lower-case name, so field lookup here ignores letter case.
    EXPECT_EQ(ds->value(QStringLiteral("ragione_sociale")).toString(), QStringLiteral("Rossi"));
    QStringList cities;
    for (bool more = ds->first(); more; more = ds->next())
        cities << ds->value(QStringLiteral("CITTA")).toString();
    // The second row's NULL city reads as "" because a null QVariant converts to an empty string.
    EXPECT_EQ(cities, (QStringList{"Roma", "", "Milano"}));
    EXPECT_TRUE(ds->eof());
    EXPECT_TRUE(ds->locate(QStringLiteral("PIVA"), QStringLiteral("999")));
    EXPECT_EQ(ds->recordIndex(), 2);
    EXPECT_FALSE(ds->locate(QStringLiteral("PIVA"), QStringLiteral("nope")));
    EXPECT_EQ(ds->recordIndex(), 2);
}

// Rows are named by the old values of every column, NULL ones by IS NULL: each row with NULLs in
// different columns must still be found for an update and a delete.
TEST_F(DatasetTest, UpdateAndDeleteFindRowsWithNullColumns)
{
    // Setting a value puts the browsed row into edit, and each post must find its row even though
    // a different column is NULL in each row.
    auto ds = clienti();
    for (bool more = ds->first(); more; more = ds->next()) {
        ds->setValue(QStringLiteral("NOTE"), QStringLiteral("visto"));
        ds->post();
    }
    // A count of 3 shows that all three updates matched their row.
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM TCLIENTI WHERE NOTE = 'visto'")).toInt(), 3);
    // Each pass deletes the current first row until none are left. A final count of 0 shows that
    // every delete matched.
    while (!ds->isEmpty()) {
        ds->first();
        ds->remove();
    }
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM TCLIENTI")).toInt(), 0);
}

TEST_F(DatasetTest, AutoCommitIsVisibleToAnotherTransactionAtOnce)
{
    auto ds = clienti();
    // append adds a new row and puts it in Insert. With the default options, post writes the row
    // and commits it at once.
    ds->append();
    EXPECT_EQ(ds->state(), db::Dataset::State::Insert);
    ds->setValue(QStringLiteral("RAGIONE_SOCIALE"), QStringLiteral("Verdi"));
    ds->post();
    EXPECT_EQ(ds->state(), db::Dataset::State::Browse);
    // The database numbered the row, and the dataset knows the number.
    const QVariant id = ds->value(QStringLiteral("ID"));
    // A valid ID right after post shows the dataset read back the number the database gave the
    // row.
    ASSERT_TRUE(id.isValid());
    EXPECT_EQ(db::Query::scalar(other, QStringLiteral("SELECT RAGIONE_SOCIALE FROM TCLIENTI WHERE ID = %1")
                                           .arg(id.toInt()))
                  .toString(),
              QStringLiteral("Verdi"));
}

TEST_F(DatasetTest, EmptyTextsAreWrittenAsNullOrKept)
{
    // Both settings run on the same data, because each pass puts CITTA back to 'Roma' before the
    // next one.
    for (const bool emptyAsNull : {true, false}) {
        SCOPED_TRACE(emptyAsNull);
        db::Dataset::Options options;
        options.emptyAsNull = emptyAsNull;
        auto ds = clienti(options);
        // The dataset is still on its first row, the one whose CITTA is 'Roma', and setting ""
        // there puts it into edit.
        ds->setValue(QStringLiteral("CITTA"), QString(""));
        ds->post();
        const QVariant stored =
            committed(QStringLiteral("SELECT CITTA FROM TCLIENTI WHERE RAGIONE_SOCIALE = 'Rossi'"));
        // With emptyAsNull the stored city is NULL. Without it, the empty text is stored as it is.
        EXPECT_EQ(stored.isNull(), emptyAsNull);
        executeCommitted(QStringLiteral("UPDATE TCLIENTI SET CITTA = 'Roma' WHERE RAGIONE_SOCIALE = 'Rossi'"));
    }
}

// A change made behind the dataset's back means the old values no longer name the row: saving must
// fail and keep the user's edit, never report success while changing nothing.
TEST_F(DatasetTest, UpdateThatMatchesNoRowFailsAndKeepsTheRowInEdit)
{
    auto ds = clienti();
    // A committed change to CITTA means the old values held by the dataset no longer match the
    // stored row.
    executeCommitted(QStringLiteral("UPDATE TCLIENTI SET CITTA = 'Napoli' WHERE RAGIONE_SOCIALE = 'Rossi'"));
    ds->setValue(QStringLiteral("NOTE"), QStringLiteral("mia modifica"));
    // post throws DbError when its update matches no row.
    EXPECT_THROW(ds->post(), db::DbError);
    // After the failed post the row is still in Edit and still holds the user's NOTE, and the
    // stored row is unchanged.
    EXPECT_EQ(ds->state(), db::Dataset::State::Edit);
    EXPECT_EQ(ds->value(QStringLiteral("NOTE")).toString(), QStringLiteral("mia modifica"));
    EXPECT_TRUE(committed(QStringLiteral("SELECT NOTE FROM TCLIENTI WHERE RAGIONE_SOCIALE = 'Rossi'")).isNull());
    // cancel drops the edit and brings back the fetched value, here a NULL NOTE.
    ds->cancel();
    EXPECT_EQ(ds->state(), db::Dataset::State::Browse);
    EXPECT_TRUE(ds->value(QStringLiteral("NOTE")).isNull());
}

TEST_F(DatasetTest, DeleteThatMatchesNoRowFailsAndKeepsTheRow)
{
    auto ds = clienti();
    // The row is deleted behind the dataset's back, so the remove below matches nothing.
    executeCommitted(QStringLiteral("DELETE FROM TCLIENTI WHERE RAGIONE_SOCIALE = 'Rossi'"));
    EXPECT_THROW(ds->remove(), db::DbError);
    // The failed remove throws and leaves all three rows in the list.
    EXPECT_EQ(ds->count(), 3);
}

// A failed auto-committed write must not leave the statements run before it in the same transaction
// (such as a document's lines deleted just before the document) waiting for a later commit.
TEST_F(DatasetTest, FailedAutoCommitDropsTheTransactionsOtherWork)
{
    auto ds = clienti();
    // An uncommitted update in work stands for earlier statements of the same transaction.
    db::Query::execute(work, QStringLiteral("UPDATE TCLIENTI SET NOTE = 'x' WHERE RAGIONE_SOCIALE = 'Bianchi'"));
    executeCommitted(QStringLiteral("DELETE FROM TCLIENTI WHERE RAGIONE_SOCIALE = 'Rossi'"));
    EXPECT_THROW(ds->remove(), db::DbError);
    // After the failed auto-committed remove, the earlier update has not been committed, and work
    // is still active for further statements.
    EXPECT_TRUE(committed(QStringLiteral("SELECT NOTE FROM TCLIENTI WHERE RAGIONE_SOCIALE = 'Bianchi'")).isNull());
    EXPECT_TRUE(work.isActive());
}

TEST_F(DatasetTest, CachedUpdatesWaitUntilAppliedAndCommitted)
{
    // The dataset holds three kinds of pending change: an edit, an insert and a delete.
    auto ds = clienti(cached());
    ds->setValue(QStringLiteral("NOTE"), QStringLiteral("n1"));
    ds->post();
    ds->append();
    ds->setValue(QStringLiteral("RAGIONE_SOCIALE"), QStringLiteral("Nuovo"));
    ds->post();
    ds->locate(QStringLiteral("RAGIONE_SOCIALE"), QStringLiteral("Bianchi"));
    ds->remove();
    EXPECT_TRUE(ds->hasPendingUpdates());
    // Nothing has reached the database yet, so the committed count is still 3.
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM TCLIENTI")).toInt(), 3);

    // applyUpdates writes the changes in work only, so the committed count stays 3 until work
    // commits.
    ds->applyUpdates();
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM TCLIENTI")).toInt(), 3); // not committed yet
    // The order is commit, then commitUpdates to clear the pending list, then a new start so that
    // later statements and the fixture's TearDown have an active transaction.
    work.commit();
    ds->commitUpdates();
    work.start();
    EXPECT_FALSE(ds->hasPendingUpdates());
    // The count is 3 again because 3 + 1 inserted − 1 deleted = 3.
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM TCLIENTI")).toInt(), 3);
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM TCLIENTI WHERE RAGIONE_SOCIALE = 'Nuovo'")).toInt(), 1);
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM TCLIENTI WHERE RAGIONE_SOCIALE = 'Bianchi'")).toInt(), 0);
    EXPECT_EQ(committed(QStringLiteral("SELECT NOTE FROM TCLIENTI WHERE RAGIONE_SOCIALE = 'Rossi'")).toString(),
              QStringLiteral("n1"));
}

TEST_F(DatasetTest, CachedUpdatesCanBeDroppedOrAppliedAgainAfterARollback)
{
    auto ds = clienti(cached());
    ds->append();
    ds->setValue(QStringLiteral("RAGIONE_SOCIALE"), QStringLiteral("Nuovo"));
    ds->post();
    // The insert is written in work and then rolled back, so the database does not keep it.
    ds->applyUpdates();
    work.rollback();
    work.start();
    // The pending insert survives the rollback and is written by the next attempt.
    ASSERT_TRUE(ds->hasPendingUpdates());
    // The second apply writes the insert again. A committed count of exactly 1 shows the
    // rolled-back attempt left nothing behind.
    ds->applyUpdates();
    work.commit();
    ds->commitUpdates();
    work.start();
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM TCLIENTI WHERE RAGIONE_SOCIALE = 'Nuovo'")).toInt(), 1);

    ds->first();
    ds->setValue(QStringLiteral("CITTA"), QStringLiteral("Torino"));
    ds->post();
    // cancelUpdates drops the pending edit and brings back the fetched city.
    ds->cancelUpdates();
    EXPECT_FALSE(ds->hasPendingUpdates());
    ds->locate(QStringLiteral("RAGIONE_SOCIALE"), QStringLiteral("Rossi"));
    EXPECT_EQ(ds->value(QStringLiteral("CITTA")).toString(), QStringLiteral("Roma"));
}

TEST_F(DatasetTest, CancelOfAnAppendedRowRemovesIt)
{
    auto ds = clienti();
    // The spies count the signals the dataset emits when a row enters or leaves its list.
    QSignalSpy inserted(ds.get(), &db::Dataset::rowInserted);
    QSignalSpy removed(ds.get(), &db::Dataset::rowRemoved);
    // append puts the new row into the list at once (count 4) and emits rowInserted.
    ds->append();
    EXPECT_EQ(ds->count(), 4);
    // Cancelling a row still in Insert takes it out of the list, emits rowRemoved and writes
    // nothing.
    ds->cancel();
    EXPECT_EQ(ds->count(), 3);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM TCLIENTI")).toInt(), 3);
}

TEST_F(DatasetTest, NewRecordDefaultsAndCalculatedFields)
{
    // The dataset is built directly so that its calculated field and callbacks can be set before
    // open.
    db::Dataset ds(work, QStringLiteral("SELECT * FROM TARTICOLI"), QStringLiteral("TARTICOLI"));
    ds.addCalculatedField(QStringLiteral("CLC_ETICHETTA"));
    // onNewRecord runs on append and gives the new row its defaults.
    ds.onNewRecord = [](db::Dataset::Record& r) {
        r.setValue(QStringLiteral("IVA"), 20);
        r.setValue(QStringLiteral("PREZZO"), 0.0);
    };
    // onCalcFields runs again after a value changes. An empty CODICE and IVA 20 give "" + '/' +
    // "20" = "/20", and after CODICE is set to "A1" the label is "A1/20".
    ds.onCalcFields = [](db::Dataset::Record& r) {
        r.setValue(QStringLiteral("CLC_ETICHETTA"),
                   r.value(QStringLiteral("CODICE")).toString() + QLatin1Char('/') + r.value(QStringLiteral("IVA")).toString());
    };
    ds.open();
    ds.append();
    EXPECT_EQ(ds.value(QStringLiteral("CLC_ETICHETTA")).toString(), QStringLiteral("/20"));
    ds.setValue(QStringLiteral("CODICE"), QStringLiteral("A1"));
    EXPECT_EQ(ds.value(QStringLiteral("CLC_ETICHETTA")).toString(), QStringLiteral("A1/20"));
    ds.post();
    // After refresh the row is fetched again and its calculated field is computed anew. PREZZO
    // reads 0.0, so the default set by onNewRecord was posted.
    ds.refresh();
    ASSERT_EQ(ds.count(), 1);
    EXPECT_EQ(ds.value(QStringLiteral("CLC_ETICHETTA")).toString(), QStringLiteral("A1/20"));
    EXPECT_EQ(ds.value(QStringLiteral("PREZZO")).toDouble(), 0.0);
}

TEST_F(DatasetTest, LocalFilterIsCaseInsensitiveAndSurvivesARefresh)
{
    auto ds = clienti();
    // setFilter only stores the filter, so the count stays 3 until setFiltered(true).
    ds->setFilter(QStringLiteral("RAGIONE_SOCIALE LIKE '%ROSS%' OR PIVA LIKE '%99%'"));
    EXPECT_EQ(ds->count(), 3); // not switched on yet
    ds->setFiltered(true);
    // LIKE ignores case, so '%ROSS%' matches the first row and '%99%' matches the third row's
    // PIVA. The second row matches neither, which leaves 2.
    EXPECT_EQ(ds->count(), 2);
    ds->refresh();
    EXPECT_EQ(ds->count(), 2);
    ds->setFiltered(false);
    EXPECT_EQ(ds->count(), 3);
    // An unknown column throws DbError from setFilter itself, even with filtering switched off.
    EXPECT_THROW(ds->setFilter(QStringLiteral("NOPE = 1")), db::DbError);
}

TEST_F(DatasetTest, RefreshKeepsTheCurrentRowById)
{
    auto ds = clienti();
    ds->locate(QStringLiteral("RAGIONE_SOCIALE"), QStringLiteral("Bianchi"));
    const QVariant id = ds->value(QStringLiteral("ID"));
    // ID 0 sorts before every row, so the current row moves from index 1 to index 2. refresh finds
    // it again by its ID.
    executeCommitted(QStringLiteral("INSERT INTO TCLIENTI (ID, RAGIONE_SOCIALE) VALUES (0, 'Primo')"));
    ds->refresh();
    EXPECT_EQ(ds->count(), 4);
    EXPECT_EQ(ds->value(QStringLiteral("ID")), id);
}

TEST_F(DatasetTest, SortOrdersTextsWithoutRegardToCaseAndNullsFirst)
{
    auto ds = clienti();
    // NULL sorts below every text, so in descending order it comes last and reads back as "".
    ds->sort({{QStringLiteral("RAGIONE_SOCIALE"), Qt::DescendingOrder}});
    QStringList names;
    for (bool more = ds->first(); more; more = ds->next())
        names << ds->value(QStringLiteral("RAGIONE_SOCIALE")).toString();
    EXPECT_EQ(names, (QStringList{"Rossi", "Bianchi", ""}));
}

TEST_F(DatasetTest, ColumnsOutsideTheTableAreNeverWritten)
{
    // ETICHETTA is computed by the select and is not a TCLIENTI column.
    db::Dataset ds(work, QStringLiteral("SELECT ID, RAGIONE_SOCIALE, ID || '-' || RAGIONE_SOCIALE AS ETICHETTA "
                                        "FROM TCLIENTI ORDER BY ID"),
                   QStringLiteral("TCLIENTI"));
    ds.open();
    ds.setValue(QStringLiteral("RAGIONE_SOCIALE"), QStringLiteral("Rossi e figli"));
    // The post succeeds, and exactly one row holds the new name, with the computed column left out
    // of the write.
    ds.post();
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM TCLIENTI WHERE RAGIONE_SOCIALE = 'Rossi e figli'"))
                  .toInt(),
              1);
}

TEST_F(DatasetTest, SingleAndDoublePrecisionColumnsNameTheirRowExactly)
{
    db::Script(QStringLiteral("CREATE TABLE NUMERI (ID INTEGER, F FLOAT, D DOUBLE PRECISION, Q NUMERIC(9,2), "
                              "B BLOB SUB_TYPE 0);"))
        .run(work);
    // Values such as 9.19 and 0.1 have no exact binary form, so each post that finds its row by
    // old values shows that the FLOAT and DOUBLE columns were compared as stored.
    executeCommitted(QStringLiteral("INSERT INTO NUMERI VALUES (1, 9.19, 0.1, 1.25, 'x')"));
    db::Dataset ds(work, QStringLiteral("SELECT * FROM NUMERI"), QStringLiteral("NUMERI"));
    ds.open();
    ds.setValue(QStringLiteral("B"), QByteArray("logo"));
    ds.post();
    // The second post is matched by the values after the first one, including the blob just
    // written.
    ds.setValue(QStringLiteral("Q"), 3.0);
    ds.post();
    EXPECT_EQ(committed(QStringLiteral("SELECT Q FROM NUMERI")).toDouble(), 3.0);
    EXPECT_EQ(committed(QStringLiteral("SELECT B FROM NUMERI")).toByteArray(), QByteArray("logo"));
}

// A list keeps its unchanged rows in a compact form of their own: every kind of value must read back,
// filter, sort, locate and name its row for a write exactly as the database gave it.
class DatasetCellsTest : public DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        // The rows cover every kind of cell: all NULL, the int and bigint minimum and maximum, 0.1
        // + 0.2, very large and very small doubles, the first and last dates, empty text, a
        // 1000-character text, apostrophes and non-ASCII text, and a blob with zero bytes.
        db::Script(QStringLiteral("CREATE TABLE CELLE (ID INTEGER NOT NULL, I INTEGER, B BIGINT, "
                                  "D DOUBLE PRECISION, N NUMERIC(15,2), G DATE, T VARCHAR(1000), F BOOLEAN, "
                                  "TS TIMESTAMP, L BLOB SUB_TYPE 0);"))
            .run(work);
        // The apostrophe is doubled in the C++ string itself. It is bound as a parameter, so the
        // stored text keeps both apostrophes.
        const QString accented = QStringLiteral("Perché l''€ è \"qui\"");
        const QStringList columns = {"ID", "I", "B", "D", "N", "G", "T", "F", "TS", "L"};
        // Each row lists its values in the order of columns. {} is a null QVariant, stored as
        // NULL.
        const QList<QVariant> rows[] = {
            {1, {}, {}, {}, {}, {}, {}, {}, {}, {}},
            {2, std::numeric_limits<int>::min(), qlonglong(std::numeric_limits<qint64>::min()), 0.1 + 0.2,
             -12345.67, QDate(1, 1, 1), QString(""), false, {}, {}},
            {3, std::numeric_limits<int>::max(), qlonglong(std::numeric_limits<qint64>::max()), 1e300, 0.0,
             QDate(9999, 12, 31), QStringLiteral("Lungo testo, ").repeated(80).left(1000), true, {}, {}},
            {4, 0, qlonglong(0), -1.5e-300, 0.01, QDate(2024, 2, 29), accented, {}, {}, {}},
            // The same text as the row before: the fetch hands both rows one string.
            {5, 7, {}, {}, {}, {}, accented, {}, {}, {}},
            {6, 5, {}, {}, {}, {}, QStringLiteral("con blob"), {}, QDateTime(QDate(2020, 5, 1), QTime(10, 30)),
             QByteArray("\0\1logo", 6)},
        };
        // One prepared insert is reused for every row, with every parameter set again for each
        // row.
        db::Query insert(work, QStringLiteral("INSERT INTO CELLE VALUES (:ID, :I, :B, :D, :N, :G, :T, :F, :TS, :L)"));
        for (const QList<QVariant>& row : rows) {
            for (int c = 0; c < columns.size(); ++c)
                insert.setParam(columns[c], row[c]);
            insert.exec();
        }
        // Commit followed by a new start makes the rows visible to committed() and leaves work
        // active.
        work.commit();
        work.start();
    }

    static QString select() { return QStringLiteral("SELECT * FROM CELLE ORDER BY ID"); }

    std::unique_ptr<db::Dataset> celle(db::Dataset::Options options = {})
    {
        auto ds = std::make_unique<db::Dataset>(work, select(), QStringLiteral("CELLE"), options);
        ds->open();
        return ds;
    }

    //! The rows as a bare fetch of the same select gives them, by ID.
    QMap<int, QList<QVariant>> fetched()
    {
        // Rows are keyed by column 0, ID, so they can be compared with a dataset in any order.
        QMap<int, QList<QVariant>> rows;
        db::Query q(work, select());
        q.exec();
        while (q.next())
            rows.insert(q.value(0).toInt(), q.row());
        return rows;
    }

    //! Every visible row of \a ds read through valueAt, rowValues and, on the current row, value().
    void expectRowsAsFetched(db::Dataset& ds)
    {
        const QMap<int, QList<QVariant>> expected = fetched();
        ASSERT_EQ(ds.count(), expected.size());
        for (int r = 0; r < ds.count(); ++r) {
            const int id = ds.valueAt(r, 0).toInt();
            SCOPED_TRACE(testing::Message() << "ID " << id);
            ASSERT_TRUE(expected.contains(id));
            const QList<QVariant>& row = expected[id];
            const QList<QVariant> values = ds.rowValues(r);
            ASSERT_EQ(values.size(), row.size());
            // moveTo makes row r current, so that value() by name reads the same row as valueAt.
            ASSERT_TRUE(ds.moveTo(r));
            for (int c = 0; c < row.size(); ++c) {
                SCOPED_TRACE(ds.fieldNames()[c].toStdString());
                EXPECT_TRUE(identicalVariant(ds.valueAt(r, c), row[c]));
                EXPECT_TRUE(identicalVariant(values[c], row[c]));
                EXPECT_TRUE(identicalVariant(ds.value(ds.fieldNames()[c]), row[c]));
            }
        }
    }

    static QList<int> visibleIds(const db::Dataset& ds)
    {
        // The IDs in the dataset's current visible order, after any filter and sort.
        QList<int> ids;
        for (int r = 0; r < ds.count(); ++r)
            ids << ds.valueAt(r, 0).toInt();
        return ids;
    }
};

TEST_F(DatasetCellsTest, RowsReadBackAsFetched)
{
    // Every row read through all three ways of access must equal the fetch.
    auto ds = celle();
    expectRowsAsFetched(*ds);
    // The fetch itself is checked against what was written, so the comparison above means something.
    ds->locate(QStringLiteral("ID"), 2);
    EXPECT_EQ(ds->value(QStringLiteral("D")).toDouble(), 0.1 + 0.2);
    EXPECT_EQ(ds->value(QStringLiteral("B")).toLongLong(), std::numeric_limits<qint64>::min());
    EXPECT_EQ(ds->value(QStringLiteral("G")).toDate(), QDate(1, 1, 1));
    ds->locate(QStringLiteral("ID"), 3);
    EXPECT_EQ(ds->value(QStringLiteral("D")).toDouble(), 1e300);
    EXPECT_EQ(ds->value(QStringLiteral("T")).toString().size(), 1000);
    ds->locate(QStringLiteral("ID"), 4);
    EXPECT_EQ(ds->value(QStringLiteral("T")).toString(), QStringLiteral("Perché l''€ è \"qui\""));
    ds->locate(QStringLiteral("ID"), 6);
    EXPECT_EQ(ds->value(QStringLiteral("L")).toByteArray(), QByteArray("\0\1logo", 6));
}

TEST_F(DatasetCellsTest, LocateFindsEveryKindOfValue)
{
    auto ds = celle();
    const struct
    {
        const char* field;
        QVariant value;
        int id;
    } cases[] = {
        {"I", std::numeric_limits<int>::min(), 2},
        {"I", 5.0, 6}, // numbers by value, whatever their type
        {"B", qlonglong(std::numeric_limits<qint64>::max()), 3},
        {"D", 0.1 + 0.2, 2},
        {"D", -1.5e-300, 4},
        {"N", -12345.67, 2},
        {"G", QDate(1, 1, 1), 2},
        {"G", QDate(2024, 2, 29), 4},
        {"T", QStringLiteral("Perché l''€ è \"qui\""), 4},
        {"T", QString(""), 2},
        {"T", QStringLiteral("con blob"), 6},
        {"T", QVariant(), 1},
        {"F", true, 3},
        {"TS", QDateTime(QDate(2020, 5, 1), QTime(10, 30)), 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << " = " << c.value.toString().toStdString());
        ds->first();
        ASSERT_TRUE(ds->locate(QString::fromLatin1(c.field), c.value));
        EXPECT_EQ(ds->value(QStringLiteral("ID")).toInt(), c.id);
    }
    ds->first();
    // Unlike the filter, locate compares text with its case, so the upper-case text is not found.
    // 0.3 differs from 0.1 + 0.2, so it is not found either.
    EXPECT_FALSE(ds->locate(QStringLiteral("T"), QStringLiteral("PERCHÉ L''€ È \"QUI\"")));
    EXPECT_FALSE(ds->locate(QStringLiteral("D"), 0.3));
    // Failed locates leave the current row at index 0.
    EXPECT_EQ(ds->recordIndex(), 0);
}

TEST_F(DatasetCellsTest, FilterReadsEveryKindOfValue)
{
    auto ds = celle();
    // Filtering is on from the start, so each setFilter below takes effect at once.
    ds->setFiltered(true);
    const struct
    {
        const char* filter;
        QList<int> ids;
    } cases[] = {
        {"I < 0", {2}},
        {"B > 0", {3}},
        {"B < -9000000000000000000", {2}},
        {"D > 1000", {3}},
        {"D < 0", {4}},
        {"N = -12345.67", {2}},
        {"G < '01/01/1900'", {2}},
        {"G >= '29/02/2024'", {3, 4}},
        {"T LIKE '%''''%'", {4, 5}},
        {"T LIKE 'PERCHÉ%€%'", {4, 5}},
        {"T = ''", {2}},
        {"T = 'CON BLOB'", {6}},
        {"T IS NULL", {1}},
        {"NOT T LIKE '%blob%'", {2, 3, 4, 5}},
        {"F = 1", {3}},
        {"F = 0", {2}},
        {"TS IS NOT NULL", {6}},
        {"TS < '02/05/2020'", {6}},
        {"I LIKE '-21%'", {2}},
        {"G LIKE '%/2024'", {4}},
        {"D LIKE '0.3000%4'", {2}},
        {"L IS NOT NULL AND T LIKE 'con%'", {6}},
        {"I IS NULL OR I = 7", {1, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        ds->setFilter(QString::fromUtf8(c.filter));
        EXPECT_EQ(visibleIds(*ds), c.ids);
    }
}

TEST_F(DatasetCellsTest, SortIsStableAndReadsEveryKindOfValue)
{
    auto ds = celle();
    const struct
    {
        const char* field;
        Qt::SortOrder order;
        QList<int> ids;
    } cases[] = {
        {"T", Qt::AscendingOrder, {1, 2, 6, 3, 4, 5}},
        {"T", Qt::DescendingOrder, {4, 5, 3, 6, 2, 1}},
        {"D", Qt::AscendingOrder, {1, 5, 6, 4, 2, 3}},
        {"G", Qt::AscendingOrder, {1, 5, 6, 2, 4, 3}},
        {"B", Qt::DescendingOrder, {3, 4, 2, 1, 5, 6}},
        {"I", Qt::AscendingOrder, {1, 2, 4, 6, 5, 3}},
        {"ID", Qt::DescendingOrder, {6, 5, 4, 3, 2, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << (c.order == Qt::AscendingOrder ? " asc" : " desc"));
        // Equal values keep the order they had, so each case starts from the same one.
        ds->sort({{QStringLiteral("ID"), Qt::AscendingOrder}});
        ds->sort({{QString::fromLatin1(c.field), c.order}});
        EXPECT_EQ(visibleIds(*ds), c.ids);
    }
    // Sorting only reorders the rows: every row still reads as fetched.
    expectRowsAsFetched(*ds);
}

// An update names its row by the old values of every column: each row written back proves the list
// kept them exactly, and afterwards the rows read as the database now holds them.
TEST_F(DatasetCellsTest, EveryRowIsEditedCancelledAndPostedAsFetched)
{
    auto ds = celle();
    ds->locate(QStringLiteral("ID"), 5);
    ds->setValue(QStringLiteral("T"), QStringLiteral("cambiato"));
    EXPECT_EQ(ds->value(QStringLiteral("T")).toString(), QStringLiteral("cambiato"));
    // cancel throws away the edit, and the list again matches the fetch.
    ds->cancel();
    expectRowsAsFetched(*ds);

    // Each post must find its row by every old value, NULLs and extremes included.
    for (bool more = ds->first(); more; more = ds->next()) {
        SCOPED_TRACE(ds->value(QStringLiteral("ID")).toInt());
        ds->setValue(QStringLiteral("N"), 1.25);
        ASSERT_NO_THROW(ds->post());
    }
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM CELLE WHERE N = 1.25")).toInt(), 6);
    // The two texts with apostrophes are still stored unchanged.
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM CELLE WHERE T LIKE '%''''%'")).toInt(), 2);
    // The row with the empty text wrote it as NULL.
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM CELLE WHERE T IS NULL")).toInt(), 2);
    // After the posts, the list holds the values the database now stores, including the empty text
    // now NULL.
    expectRowsAsFetched(*ds);

    ds->locate(QStringLiteral("ID"), 4);
    // refresh keeps ID 4 as the current row.
    ds->refresh();
    EXPECT_EQ(ds->value(QStringLiteral("ID")).toInt(), 4);
    expectRowsAsFetched(*ds);
}

TEST_F(DatasetCellsTest, CachedChangesAreDroppedOrAppliedAsFetched)
{
    db::Dataset::Options cached;
    cached.autoCommit = false;
    auto ds = celle(cached);
    for (const int id : {2, 6}) {
        ds->locate(QStringLiteral("ID"), id);
        ds->setValue(QStringLiteral("I"), 99);
        ds->post();
    }
    ds->locate(QStringLiteral("ID"), 3);
    ds->remove();
    // The two edits and the delete are all pending.
    ASSERT_TRUE(ds->hasPendingUpdates());
    ds->locate(QStringLiteral("ID"), 2);
    // A pending edit reads back through value() before it is applied.
    EXPECT_EQ(ds->value(QStringLiteral("I")).toInt(), 99);
    // cancelUpdates drops all three changes, brings back row 3 and the fetched values, and leaves
    // the current row on ID 2.
    ds->cancelUpdates();
    EXPECT_FALSE(ds->hasPendingUpdates());
    EXPECT_EQ(ds->value(QStringLiteral("ID")).toInt(), 2);
    expectRowsAsFetched(*ds);

    for (const int id : {3, 6}) {
        ds->locate(QStringLiteral("ID"), id);
        ds->setValue(QStringLiteral("I"), 99);
        ds->post();
    }
    ds->locate(QStringLiteral("ID"), 2);
    ds->remove();
    // The second set of changes is applied and committed in the usual order.
    ds->applyUpdates();
    work.commit();
    ds->commitUpdates();
    work.start();
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM CELLE WHERE I = 99")).toInt(), 2);
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM CELLE WHERE ID = 2")).toInt(), 0);
    // 6 rows − 1 deleted = 5.
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM CELLE")).toInt(), 5);
    expectRowsAsFetched(*ds);

    // The applied rows are named by their new values from now on.
    ds->locate(QStringLiteral("ID"), 3);
    ds->setValue(QStringLiteral("I"), 100);
    ds->post();
    ds->applyUpdates();
    work.commit();
    ds->commitUpdates();
    work.start();
    // The later update found row 3 by I = 99, its applied value.
    EXPECT_EQ(committed(QStringLiteral("SELECT I FROM CELLE WHERE ID = 3")).toInt(), 100);
    ds->refresh();
    // refresh keeps ID 3 as the current row.
    EXPECT_EQ(ds->value(QStringLiteral("ID")).toInt(), 3);
    expectRowsAsFetched(*ds);
}

// The calculated fields of a fetched row read its columns where the query holds them; one that
// overwrites a fetched column, or gives a value that does not pack, must still leave the whole row right.
TEST_F(DatasetCellsTest, CalculatedFieldsReadAndOverwriteFetchedColumns)
{
    db::Dataset ds(work, select(), QStringLiteral("CELLE"));
    // Calculated fields follow the fetched columns, in the order they are added.
    ds.addCalculatedField(QStringLiteral("CLC_TESTO"));
    ds.addCalculatedField(QStringLiteral("CLC_ORA"));
    ds.onCalcFields = [](db::Dataset::Record& r) {
        r.setValue(QStringLiteral("CLC_TESTO"),
                   r.value(QStringLiteral("T")).toString() + u'/' + r.value(QStringLiteral("I")).toString());
        const int id = r.value(QStringLiteral("ID")).toInt();
        if (id == 3)
            r.setValue(QStringLiteral("I"), 33);
        if (id == 4)
            r.setValue(QStringLiteral("CLC_ORA"), QDateTime(QDate(2021, 1, 1), QTime(8, 0)));
    };
    ds.open();
    const QMap<int, QList<QVariant>> rows = fetched();
    // The first calculated field's index is the number of fetched columns, so CLC_ORA sits at
    // calculated + 1.
    const int calculated = int(rows.first().size());
    ASSERT_EQ(ds.count(), rows.size());
    for (int r = 0; r < ds.count(); ++r) {
        const int id = ds.valueAt(r, 0).toInt();
        SCOPED_TRACE(testing::Message() << "ID " << id);
        ASSERT_TRUE(rows.contains(id));
        QList<QVariant> expected = rows[id];
        // expected[6] is T and expected[1] is I, following the column order ID, I, B, D, N, G, T.
        // CLC_ORA is NULL unless it was set.
        expected << expected[6].toString() + u'/' + expected[1].toString() << QVariant();
        if (id == 3)
            expected[1] = 33;
        if (id == 4)
            expected[calculated + 1] = QDateTime(QDate(2021, 1, 1), QTime(8, 0));
        const QList<QVariant> values = ds.rowValues(r);
        ASSERT_EQ(values.size(), expected.size());
        for (int c = 0; c < expected.size(); ++c) {
            SCOPED_TRACE(ds.fieldNames()[c].toStdString());
            EXPECT_TRUE(identicalVariant(values[c], expected[c]));
            EXPECT_TRUE(identicalVariant(ds.valueAt(r, c), expected[c]));
        }
    }
    // Row 5 has I = 7, so its CLC_TESTO ends in "/7", and only row 4 has CLC_ORA set, which gives
    // rows 4 and 5.
    ds.setFilter(QStringLiteral("CLC_TESTO LIKE '%/7' OR CLC_ORA IS NOT NULL"));
    ds.setFiltered(true);
    EXPECT_EQ(visibleIds(ds), (QList<int>{4, 5}));
}

} // namespace

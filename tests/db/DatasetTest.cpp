#include <QSignalSpy>

#include "db/Dataset.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/Script.h"

#include "DbFixture.h"

namespace {

class DatasetTest : public DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        executeCommitted(QStringLiteral("INSERT INTO TCLIENTI (RAGIONE_SOCIALE, CITTA, PIVA) VALUES ('Rossi', 'Roma', NULL)"));
        executeCommitted(QStringLiteral("INSERT INTO TCLIENTI (RAGIONE_SOCIALE, CITTA, PIVA) VALUES ('Bianchi', NULL, '123')"));
        executeCommitted(QStringLiteral("INSERT INTO TCLIENTI (RAGIONE_SOCIALE, CITTA, PIVA) VALUES (NULL, 'Milano', '999')"));
    }

    std::unique_ptr<db::Dataset> clienti(db::Dataset::Options options = {})
    {
        auto ds = std::make_unique<db::Dataset>(work, QStringLiteral("SELECT * FROM TCLIENTI ORDER BY ID"),
                                                QStringLiteral("TCLIENTI"), options);
        ds->open();
        return ds;
    }

    static db::Dataset::Options cached()
    {
        db::Dataset::Options o;
        o.autoCommit = false;
        return o;
    }
};

TEST_F(DatasetTest, OpensOnTheFirstRowAndMovesThroughAll)
{
    auto ds = clienti();
    EXPECT_EQ(ds->count(), 3);
    EXPECT_EQ(ds->recordIndex(), 0);
    EXPECT_EQ(ds->value(QStringLiteral("ragione_sociale")).toString(), QStringLiteral("Rossi"));
    QStringList cities;
    for (bool more = ds->first(); more; more = ds->next())
        cities << ds->value(QStringLiteral("CITTA")).toString();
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
    auto ds = clienti();
    for (bool more = ds->first(); more; more = ds->next()) {
        ds->setValue(QStringLiteral("NOTE"), QStringLiteral("visto"));
        ds->post();
    }
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM TCLIENTI WHERE NOTE = 'visto'")).toInt(), 3);
    while (!ds->isEmpty()) {
        ds->first();
        ds->remove();
    }
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM TCLIENTI")).toInt(), 0);
}

TEST_F(DatasetTest, AutoCommitIsVisibleToAnotherTransactionAtOnce)
{
    auto ds = clienti();
    ds->append();
    EXPECT_EQ(ds->state(), db::Dataset::State::Insert);
    ds->setValue(QStringLiteral("RAGIONE_SOCIALE"), QStringLiteral("Verdi"));
    ds->post();
    EXPECT_EQ(ds->state(), db::Dataset::State::Browse);
    // The database numbered the row, and the dataset knows the number.
    const QVariant id = ds->value(QStringLiteral("ID"));
    ASSERT_TRUE(id.isValid());
    EXPECT_EQ(db::Query::scalar(other, QStringLiteral("SELECT RAGIONE_SOCIALE FROM TCLIENTI WHERE ID = %1")
                                           .arg(id.toInt()))
                  .toString(),
              QStringLiteral("Verdi"));
}

TEST_F(DatasetTest, EmptyTextsAreWrittenAsNullOrKept)
{
    for (const bool emptyAsNull : {true, false}) {
        SCOPED_TRACE(emptyAsNull);
        db::Dataset::Options options;
        options.emptyAsNull = emptyAsNull;
        auto ds = clienti(options);
        ds->setValue(QStringLiteral("CITTA"), QString(""));
        ds->post();
        const QVariant stored =
            committed(QStringLiteral("SELECT CITTA FROM TCLIENTI WHERE RAGIONE_SOCIALE = 'Rossi'"));
        EXPECT_EQ(stored.isNull(), emptyAsNull);
        executeCommitted(QStringLiteral("UPDATE TCLIENTI SET CITTA = 'Roma' WHERE RAGIONE_SOCIALE = 'Rossi'"));
    }
}

// A change made behind the dataset's back means the old values no longer name the row: saving must
// fail and keep the user's edit, never report success while changing nothing.
TEST_F(DatasetTest, UpdateThatMatchesNoRowFailsAndKeepsTheRowInEdit)
{
    auto ds = clienti();
    executeCommitted(QStringLiteral("UPDATE TCLIENTI SET CITTA = 'Napoli' WHERE RAGIONE_SOCIALE = 'Rossi'"));
    ds->setValue(QStringLiteral("NOTE"), QStringLiteral("mia modifica"));
    EXPECT_THROW(ds->post(), db::DbError);
    EXPECT_EQ(ds->state(), db::Dataset::State::Edit);
    EXPECT_EQ(ds->value(QStringLiteral("NOTE")).toString(), QStringLiteral("mia modifica"));
    EXPECT_TRUE(committed(QStringLiteral("SELECT NOTE FROM TCLIENTI WHERE RAGIONE_SOCIALE = 'Rossi'")).isNull());
    ds->cancel();
    EXPECT_EQ(ds->state(), db::Dataset::State::Browse);
    EXPECT_TRUE(ds->value(QStringLiteral("NOTE")).isNull());
}

TEST_F(DatasetTest, DeleteThatMatchesNoRowFailsAndKeepsTheRow)
{
    auto ds = clienti();
    executeCommitted(QStringLiteral("DELETE FROM TCLIENTI WHERE RAGIONE_SOCIALE = 'Rossi'"));
    EXPECT_THROW(ds->remove(), db::DbError);
    EXPECT_EQ(ds->count(), 3);
}

// A failed auto-committed write must not leave the statements run before it in the same transaction
// (such as a document's lines deleted just before the document) waiting for a later commit.
TEST_F(DatasetTest, FailedAutoCommitDropsTheTransactionsOtherWork)
{
    auto ds = clienti();
    db::Query::execute(work, QStringLiteral("UPDATE TCLIENTI SET NOTE = 'x' WHERE RAGIONE_SOCIALE = 'Bianchi'"));
    executeCommitted(QStringLiteral("DELETE FROM TCLIENTI WHERE RAGIONE_SOCIALE = 'Rossi'"));
    EXPECT_THROW(ds->remove(), db::DbError);
    EXPECT_TRUE(committed(QStringLiteral("SELECT NOTE FROM TCLIENTI WHERE RAGIONE_SOCIALE = 'Bianchi'")).isNull());
    EXPECT_TRUE(work.isActive());
}

TEST_F(DatasetTest, CachedUpdatesWaitUntilAppliedAndCommitted)
{
    auto ds = clienti(cached());
    ds->setValue(QStringLiteral("NOTE"), QStringLiteral("n1"));
    ds->post();
    ds->append();
    ds->setValue(QStringLiteral("RAGIONE_SOCIALE"), QStringLiteral("Nuovo"));
    ds->post();
    ds->locate(QStringLiteral("RAGIONE_SOCIALE"), QStringLiteral("Bianchi"));
    ds->remove();
    EXPECT_TRUE(ds->hasPendingUpdates());
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM TCLIENTI")).toInt(), 3);

    ds->applyUpdates();
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM TCLIENTI")).toInt(), 3); // not committed yet
    work.commit();
    ds->commitUpdates();
    work.start();
    EXPECT_FALSE(ds->hasPendingUpdates());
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
    ds->applyUpdates();
    work.rollback();
    work.start();
    // The pending insert survives the rollback and is written by the next attempt.
    ASSERT_TRUE(ds->hasPendingUpdates());
    ds->applyUpdates();
    work.commit();
    ds->commitUpdates();
    work.start();
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM TCLIENTI WHERE RAGIONE_SOCIALE = 'Nuovo'")).toInt(), 1);

    ds->first();
    ds->setValue(QStringLiteral("CITTA"), QStringLiteral("Torino"));
    ds->post();
    ds->cancelUpdates();
    EXPECT_FALSE(ds->hasPendingUpdates());
    ds->locate(QStringLiteral("RAGIONE_SOCIALE"), QStringLiteral("Rossi"));
    EXPECT_EQ(ds->value(QStringLiteral("CITTA")).toString(), QStringLiteral("Roma"));
}

TEST_F(DatasetTest, CancelOfAnAppendedRowRemovesIt)
{
    auto ds = clienti();
    QSignalSpy inserted(ds.get(), &db::Dataset::rowInserted);
    QSignalSpy removed(ds.get(), &db::Dataset::rowRemoved);
    ds->append();
    EXPECT_EQ(ds->count(), 4);
    ds->cancel();
    EXPECT_EQ(ds->count(), 3);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM TCLIENTI")).toInt(), 3);
}

TEST_F(DatasetTest, NewRecordDefaultsAndCalculatedFields)
{
    db::Dataset ds(work, QStringLiteral("SELECT * FROM TARTICOLI"), QStringLiteral("TARTICOLI"));
    ds.addCalculatedField(QStringLiteral("CLC_ETICHETTA"));
    ds.onNewRecord = [](db::Dataset::Record& r) {
        r.setValue(QStringLiteral("IVA"), 20);
        r.setValue(QStringLiteral("PREZZO"), 0.0);
    };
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
    ds.refresh();
    ASSERT_EQ(ds.count(), 1);
    EXPECT_EQ(ds.value(QStringLiteral("CLC_ETICHETTA")).toString(), QStringLiteral("A1/20"));
    EXPECT_EQ(ds.value(QStringLiteral("PREZZO")).toDouble(), 0.0);
}

TEST_F(DatasetTest, LocalFilterIsCaseInsensitiveAndSurvivesARefresh)
{
    auto ds = clienti();
    ds->setFilter(QStringLiteral("RAGIONE_SOCIALE LIKE '%ROSS%' OR PIVA LIKE '%99%'"));
    EXPECT_EQ(ds->count(), 3); // not switched on yet
    ds->setFiltered(true);
    EXPECT_EQ(ds->count(), 2);
    ds->refresh();
    EXPECT_EQ(ds->count(), 2);
    ds->setFiltered(false);
    EXPECT_EQ(ds->count(), 3);
    EXPECT_THROW(ds->setFilter(QStringLiteral("NOPE = 1")), db::DbError);
}

TEST_F(DatasetTest, RefreshKeepsTheCurrentRowById)
{
    auto ds = clienti();
    ds->locate(QStringLiteral("RAGIONE_SOCIALE"), QStringLiteral("Bianchi"));
    const QVariant id = ds->value(QStringLiteral("ID"));
    executeCommitted(QStringLiteral("INSERT INTO TCLIENTI (ID, RAGIONE_SOCIALE) VALUES (0, 'Primo')"));
    ds->refresh();
    EXPECT_EQ(ds->count(), 4);
    EXPECT_EQ(ds->value(QStringLiteral("ID")), id);
}

TEST_F(DatasetTest, SortOrdersTextsWithoutRegardToCaseAndNullsFirst)
{
    auto ds = clienti();
    ds->sort({{QStringLiteral("RAGIONE_SOCIALE"), Qt::DescendingOrder}});
    QStringList names;
    for (bool more = ds->first(); more; more = ds->next())
        names << ds->value(QStringLiteral("RAGIONE_SOCIALE")).toString();
    EXPECT_EQ(names, (QStringList{"Rossi", "Bianchi", ""}));
}

TEST_F(DatasetTest, ColumnsOutsideTheTableAreNeverWritten)
{
    db::Dataset ds(work, QStringLiteral("SELECT ID, RAGIONE_SOCIALE, ID || '-' || RAGIONE_SOCIALE AS ETICHETTA "
                                        "FROM TCLIENTI ORDER BY ID"),
                   QStringLiteral("TCLIENTI"));
    ds.open();
    ds.setValue(QStringLiteral("RAGIONE_SOCIALE"), QStringLiteral("Rossi e figli"));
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
    executeCommitted(QStringLiteral("INSERT INTO NUMERI VALUES (1, 9.19, 0.1, 1.25, 'x')"));
    db::Dataset ds(work, QStringLiteral("SELECT * FROM NUMERI"), QStringLiteral("NUMERI"));
    ds.open();
    ds.setValue(QStringLiteral("B"), QByteArray("logo"));
    ds.post();
    ds.setValue(QStringLiteral("Q"), 3.0);
    ds.post();
    EXPECT_EQ(committed(QStringLiteral("SELECT Q FROM NUMERI")).toDouble(), 3.0);
    EXPECT_EQ(committed(QStringLiteral("SELECT B FROM NUMERI")).toByteArray(), QByteArray("logo"));
}

} // namespace

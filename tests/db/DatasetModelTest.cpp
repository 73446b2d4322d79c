/*
 * Tests the table model that shows a dataset in a grid. Each test starts from two committed
 * documents, numbers 9 and 10, read through a dataset ordered by ID. Four of its fields are shown
 * through column descriptions, each giving a caption and, where needed, a display kind. The tests
 * check formatted cells and captions, and a check box that writes only when a callback allows it.
 * They also check sorting, that the model follows filtering, appending and removing done on the
 * dataset, and that it empties when the dataset it shows is destroyed first.
 */
#include <memory>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTableView>

#include "db/Dataset.h"
#include "db/DatasetModel.h"
#include "db/Query.h"

#include "DbFixture.h"

namespace {

class DatasetModelTest : public DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        executeCommitted(QStringLiteral("INSERT INTO TFATTURE (NUMERO, DATA, RAGIONE_SOCIALE, IMPORTO, SALDATO) "
                                        "VALUES (9, '2013-03-05', 'Rossi', 1234.5, 0)"));
        executeCommitted(QStringLiteral("INSERT INTO TFATTURE (NUMERO, DATA, RAGIONE_SOCIALE, IMPORTO, SALDATO) "
                                        "VALUES (10, '2013-03-06', 'Bianchi', 0.5, 1)"));
        dataset.open();
    }

    // NUMTESTO is NUMERO cast to text, so a model column can show and sort it as text rather than
    // as a number.
    db::Dataset dataset{work, QStringLiteral("SELECT ID, NUMERO, DATA, RAGIONE_SOCIALE, IMPORTO, SALDATO, "
                                             "CAST(NUMERO AS VARCHAR(10)) AS NUMTESTO FROM TFATTURE ORDER BY ID"),
                        QStringLiteral("TFATTURE")};
    // Column order fixes the model's column indexes used below: 0 number as text, 1 date, 2 money,
    // 3 SALDATO as a check box.
    QList<db::DatasetModel::Column> columns{
        {QStringLiteral("NUMTESTO"), QStringLiteral("Numero")},
        {QStringLiteral("DATA"), QStringLiteral("Data"), db::DatasetModel::Column::Kind::Date},
        {QStringLiteral("IMPORTO"), QStringLiteral("Importo"), db::DatasetModel::Column::Kind::Money},
        {QStringLiteral("SALDATO"), QStringLiteral("Saldato"), db::DatasetModel::Column::Kind::CheckBox, true},
    };
};

TEST_F(DatasetModelTest, ShowsFormattedCellsAndCaptions)
{
    db::DatasetModel model(dataset, columns);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("Saldato"));
    EXPECT_EQ(model.index(0, 1).data().toString(), QStringLiteral("05/03/2013"));
    // Money shows two decimals, a comma for decimals and a dot for thousands: 1234.5 becomes €
    // 1.234,50.
    EXPECT_EQ(model.index(0, 2).data().toString(), QStringLiteral("€ 1.234,50"));
    EXPECT_EQ(model.index(1, 2).data().toString(), QStringLiteral("€ 0,50"));
    EXPECT_EQ(model.index(1, 3).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.flags(model.index(0, 3)) & Qt::ItemIsUserCheckable);
}

TEST_F(DatasetModelTest, TickingACheckBoxStoresOneOrZeroThroughTheQuestion)
{
    db::DatasetModel model(dataset, columns);
    model.postOnChange = true;
    bool accept = false;
    // beforeSet is asked before each change; returning false refuses it, setData returns false and
    // SALDATO stays 0. With postOnChange set, an accepted tick is stored at once as 1.
    model.beforeSet = [&](int, const db::DatasetModel::Column&, QVariant&) { return accept; };
    EXPECT_FALSE(model.setData(model.index(0, 3), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(committed(QStringLiteral("SELECT SALDATO FROM TFATTURE WHERE NUMERO = 9")).toInt(), 0);
    accept = true;
    EXPECT_TRUE(model.setData(model.index(0, 3), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(committed(QStringLiteral("SELECT SALDATO FROM TFATTURE WHERE NUMERO = 9")).toInt(), 1);
    EXPECT_EQ(model.index(0, 3).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
}

TEST_F(DatasetModelTest, SortingATextColumnOrdersNumbersAsText)
{
    db::DatasetModel model(dataset, columns);
    model.sort(0, Qt::DescendingOrder);
    // As text, 9 comes before 10 in descending order.
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("9"));
    EXPECT_EQ(dataset.rowValues(0).value(dataset.fieldIndex(QStringLiteral("NUMERO"))).toInt(), 9);
}

TEST_F(DatasetModelTest, FollowsFilterAppendAndRemove)
{
    db::DatasetModel model(dataset, columns);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // The pattern is lower case yet matches Rossi, so the filter ignores case; the model follows
    // each dataset change without being told.
    dataset.setFilter(QStringLiteral("RAGIONE_SOCIALE LIKE '%ross%'"));
    dataset.setFiltered(true);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_GE(reset.count(), 1);
    dataset.append();
    EXPECT_EQ(model.rowCount(), 2);
    dataset.cancel();
    EXPECT_EQ(model.rowCount(), 1);
    dataset.remove();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(DatasetModelTest, ADatasetDestroyedBeforeTheGridLeavesAnEmptyModel)
{
    // A separate dataset owned here, so it can be destroyed while the model and a shown view still
    // refer to it.
    auto lista = std::make_unique<db::Dataset>(work, dataset.selectSql(), QStringLiteral("TFATTURE"));
    lista->open();
    db::DatasetModel model(*lista, columns);
    QTableView view;
    view.setModel(&model);
    view.show();
    ASSERT_EQ(model.rowCount(), 2);
    const QModelIndex saldato = model.index(0, 3);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    // Destroying the dataset resets the model once and leaves it with no rows; the index taken
    // earlier can no longer be set, and sort is then called on the empty model.
    lista.reset();
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.setData(saldato, Qt::Checked, Qt::CheckStateRole));
    model.sort(0);
    // Hiding lays the header out again, as a closing window does after its datasets are gone.
    view.hide();
}

} // namespace

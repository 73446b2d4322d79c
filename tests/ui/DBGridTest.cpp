/*
 * Tests ui::DBGrid against a real database in a temporary program folder. Each test attaches,
 * commits four customers, keeps a transaction open and shows a grid on a TCLIENTI dataset read in
 * it. Grid and dataset are checked in both directions: current row, selection, sorting through
 * header clicks and stored keys, proportional column widths, row heights, the column menu, layout
 * files, check boxes, keyboard editing, appended rows and a lookup column. ScriptedDialogs answers
 * the grid's questions from a queue and records what was shown. committed() reads in a transaction
 * of its own, so it sees only what was written and committed.
 */
#include <memory>

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/DatasetModel.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "ui/DBGrid.h"
#include "ui/LookupDelegate.h"

#include "app/Credenziali.h"

#include "support/ScriptedDialogs.h"
#include "support/TempProgramFolder.h"

namespace {

using Column = db::DatasetModel::Column;
using Kind = db::DatasetModel::Column::Kind;
using SortKey = db::Dataset::SortKey;

// ORDER BY ID gives the fetched order Rossi/Roma, Bianchi/Milano, Verdi/Napoli, Rossi/Ancona. The
// expected city lists below start from this order.
const QString SelectClienti =
    QStringLiteral("SELECT ID, RAGIONE_SOCIALE, CITTA, CAP, PROVINCIA FROM TCLIENTI ORDER BY ID");

// Column numbers of the grid's design, in the order of DBGridTest::colonne.
enum { RagioneSociale, Citta, Cap, Provincia };

// Members are built in declaration order: folder, connection, the transaction on it, and the
// dataset on the transaction.
class DBGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        connection.attach(Credenziali::parametri(folder.databasePath()));
        transaction.start();
        for (const char* values : {"'Rossi', 'Roma', '00100', 'RM'", "'Bianchi', 'Milano', '20100', 'MI'",
                                   "'Verdi', 'Napoli', '80100', 'NA'", "'Rossi', 'Ancona', '60100', 'AN'"})
            db::Query::execute(transaction,
                               QStringLiteral("INSERT INTO TCLIENTI (RAGIONE_SOCIALE, CITTA, CAP, "
                                              "PROVINCIA) VALUES (%1)")
                                   .arg(QString::fromUtf8(values)));
        // The customers are committed and a new transaction is started at once, so the dataset
        // reads them and committed() sees them.
        transaction.commit();
        transaction.start();
        clienti.open();
    }

    //! A grid on \a dataset shown at a fixed size, as a window shows it.
    std::unique_ptr<ui::DBGrid> showGrid(db::Dataset& dataset, const QList<Column>& columns,
                                         bool editable = false, int width = 640)
    {
        auto grid = std::make_unique<ui::DBGrid>(dialogs);
        // The accessible-name test expects this object name when no caption is set.
        grid->setObjectName(QStringLiteral("DBGClienti"));
        grid->setDataset(dataset, columns);
        grid->setEditable(editable);
        grid->resize(width, 320);
        grid->show();
        // Lets show and layout events run before a test measures widths or clicks at positions.
        QCoreApplication::processEvents();
        return grid;
    }

    // A transaction of its own, started anew for each call, reads only committed data, so an edit
    // the grid has not yet written does not show here.
    QVariant committed(const QString& sql)
    {
        db::Transaction t(connection);
        t.start();
        return db::Query::scalar(t, sql);
    }

    // The field's values in the dataset's current row order, so after a sort they come out sorted.
    static QStringList values(const db::Dataset& dataset, const QString& field)
    {
        QStringList list;
        for (int row = 0; row < dataset.count(); ++row)
            list << dataset.valueAt(row, dataset.fieldIndex(field)).toString();
        return list;
    }

    // Clicks the centre of the cell at this model row and logical column, wherever the column has
    // been moved on screen.
    static void click(ui::DBGrid& grid, int row, int column, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, modifiers,
                          grid.visualRect(grid.model()->index(row, column)).center());
    }

    static void clickHeader(ui::DBGrid& grid, int column, Qt::KeyboardModifiers modifiers = {})
    {
        QHeaderView* header = grid.horizontalHeader();
        // sectionViewportPosition takes the logical index and gives its current place on screen,
        // so a moved section is still hit in its middle.
        const QPoint middle(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                            header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers, middle);
    }

    static QList<int> visualOrder(const ui::DBGrid& grid)
    {
        QList<int> order;
        for (int visual = 0; visual < grid.horizontalHeader()->count(); ++visual)
            order << grid.horizontalHeader()->logicalIndex(visual);
        return order;
    }

    static QList<int> widths(const ui::DBGrid& grid)
    {
        QList<int> list;
        for (int c = 0; c < grid.horizontalHeader()->count(); ++c)
            list << grid.horizontalHeader()->sectionSize(c);
        return list;
    }

    // Adds up only the columns that are not hidden; the tests compare the sum with the viewport's
    // width.
    static int visibleWidth(const ui::DBGrid& grid)
    {
        int total = 0;
        for (int c = 0; c < grid.horizontalHeader()->count(); ++c)
            total += grid.isColumnHidden(c) ? 0 : grid.columnWidth(c);
        return total;
    }

    static std::pair<int, QString> cell(const ui::DBGrid& grid)
    {
        const QModelIndex current = grid.currentIndex();
        // QList::value gives an empty Column for a column index outside the list, so its field is
        // then empty.
        return {current.row(), grid.datasetModel()->columns().value(current.column()).field};
    }

    TempProgramFolder folder;
    db::Connection connection;
    db::Transaction transaction{connection};
    db::Dataset clienti{transaction, SelectClienti, QStringLiteral("TCLIENTI")};
    ScriptedDialogs dialogs;
    // A fourth argument of true marks a column editable. CITTA has none, so it stays read-only,
    // and the Tab-order test skips it.
    QList<Column> colonne{
        {QStringLiteral("RAGIONE_SOCIALE"), QStringLiteral("Ragione Sociale"), Kind::Text, true},
        {QStringLiteral("CITTA"), QStringLiteral("Città")},
        {QStringLiteral("CAP"), QStringLiteral("Cap"), Kind::Text, true},
        {QStringLiteral("PROVINCIA"), QStringLiteral("Prov"), Kind::Text, true},
    };
};

TEST_F(DBGridTest, CurrentRowFollowsTheDatasetAndTheOtherWayRound)
{
    auto grid = showGrid(clienti, colonne);
    // The grid starts on the dataset's current row, 0.
    EXPECT_EQ(grid->currentIndex().row(), 0);

    // A click moves the dataset's record and the selection, and moving the dataset moves the grid
    // back.
    click(*grid, 2, Citta);
    EXPECT_EQ(clienti.recordIndex(), 2);
    EXPECT_EQ(grid->selectedRows(), QList<int>{2});

    clienti.moveTo(1);
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_EQ(grid->selectedRows(), QList<int>{1});

    // Moving with Down in a read-only grid moves the dataset's record.
    QTest::keyClick(grid.get(), Qt::Key_Down);
    EXPECT_EQ(clienti.recordIndex(), 2);

    // A reload as a whole (here the local filter) puts the view on the dataset's new current row.
    clienti.setFilter(QStringLiteral("RAGIONE_SOCIALE LIKE '%ross%'"));
    // The filter keeps the two Rossi rows, as the row count of 2 shows, and the view then follows
    // moveTo(1).
    clienti.setFiltered(true);
    clienti.moveTo(1);
    EXPECT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(DBGridTest, MultiSelectionKeepsSeveralRowsAndTheCursorOnTheLastClicked)
{
    auto grid = showGrid(clienti, colonne);
    grid->setMultiSelection(true);
    click(*grid, 0, RagioneSociale);
    // Ctrl adds row 3 to row 0, and the record follows the last click.
    click(*grid, 3, RagioneSociale, Qt::ControlModifier);
    EXPECT_EQ(grid->selectedRows(), (QList<int>{0, 3}));
    EXPECT_EQ(clienti.recordIndex(), 3);

    grid->setMultiSelection(false);
    // Back in single selection, a Ctrl click replaces the selection instead of adding to it.
    click(*grid, 1, RagioneSociale);
    click(*grid, 2, RagioneSociale, Qt::ControlModifier);
    EXPECT_EQ(grid->selectedRows(), QList<int>{2});
}

TEST_F(DBGridTest, LeavingARowThatCannotBeWrittenShowsTheErrorAndStaysOnIt)
{
    auto grid = showGrid(clienti, colonne, true);
    clienti.setValue(QStringLiteral("CAP"), QStringLiteral("1234567")); // longer than the column
    // Leaving row 0 makes the grid write the edit. The failure is shown once, and the record stays
    // on row 0 in Edit, with the grid's cursor on it too.
    click(*grid, 2, RagioneSociale);
    EXPECT_EQ(dialogs.errors().size(), 1);
    EXPECT_EQ(clienti.recordIndex(), 0);
    EXPECT_EQ(clienti.state(), db::Dataset::State::Edit);
    EXPECT_EQ(grid->currentIndex().row(), 0);
}

TEST_F(DBGridTest, HeaderClicksSortTheDatasetAndShiftAddsAKey)
{
    auto grid = showGrid(clienti, colonne);
    // Name ascending gives Bianchi, Rossi, Rossi, Verdi, and the two Rossi rows keep their fetched
    // order (Roma before Ancona); a second click reverses the order. Shift on Città adds a second
    // key, so the Rossi rows go Ancona, Roma; Shift again turns that key to descending. The
    // indicator stays on the first key. A plain click on Città leaves a single key.
    const struct
    {
        int column;
        Qt::KeyboardModifiers modifiers;
        QStringList cities;
        int indicator;
        Qt::SortOrder order;
    } steps[] = {
        {RagioneSociale, {}, {"Milano", "Roma", "Ancona", "Napoli"}, RagioneSociale, Qt::AscendingOrder},
        {RagioneSociale, {}, {"Napoli", "Roma", "Ancona", "Milano"}, RagioneSociale, Qt::DescendingOrder},
        {RagioneSociale, {}, {"Milano", "Roma", "Ancona", "Napoli"}, RagioneSociale, Qt::AscendingOrder},
        {Citta,
         Qt::ShiftModifier,
         {"Milano", "Ancona", "Roma", "Napoli"},
         RagioneSociale,
         Qt::AscendingOrder},
        {Citta,
         Qt::ShiftModifier,
         {"Milano", "Roma", "Ancona", "Napoli"},
         RagioneSociale,
         Qt::AscendingOrder},
        {Citta, {}, {"Ancona", "Milano", "Napoli", "Roma"}, Citta, Qt::AscendingOrder},
    };
    // The step number goes into the trace, so a failure names its row of the table.
    int step = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(step++);
        clickHeader(*grid, s.column, s.modifiers);
        EXPECT_EQ(values(clienti, QStringLiteral("CITTA")), s.cities);
        EXPECT_EQ(grid->horizontalHeader()->sortIndicatorSection(), s.indicator);
        EXPECT_EQ(grid->horizontalHeader()->sortIndicatorOrder(), s.order);
    }
}

TEST_F(DBGridTest, SortIsAppliedAgainWhenTheDatasetIsOpenedAgain)
{
    auto grid = showGrid(clienti, colonne);
    // On a shown grid the keys sort the dataset at once: Città descending gives Roma, Napoli,
    // Milano, Ancona.
    grid->setSortKeys({{QStringLiteral("CITTA"), Qt::DescendingOrder}});
    EXPECT_EQ(values(clienti, QStringLiteral("CITTA")), (QStringList{"Roma", "Napoli", "Milano", "Ancona"}));

    clienti.close();
    // Reopening fetches the rows by ID again, yet they come back sorted and the first row is
    // current.
    clienti.open();
    EXPECT_EQ(values(clienti, QStringLiteral("CITTA")), (QStringList{"Roma", "Napoli", "Milano", "Ancona"}));
    EXPECT_EQ(clienti.recordIndex(), 0);
    EXPECT_EQ(grid->currentIndex().row(), 0);

    // A refresh finds the same customer again in the sorted rows.
    clienti.moveTo(2);
    clienti.refresh();
    EXPECT_EQ(clienti.value(QStringLiteral("CITTA")).toString(), QStringLiteral("Milano"));
    EXPECT_EQ(grid->currentIndex().row(), 2);
}

// A window builds its hidden pages without sorting their lists: the grid sorts when it comes on screen,
// or when its rows are opened again, whichever is first.
TEST_F(DBGridTest, GridNotOnScreenSortsWhenShownOrReopened)
{
    const QStringList fetched = values(clienti, QStringLiteral("CITTA"));
    const QStringList sorted = {"Roma", "Napoli", "Milano", "Ancona"};
    // The fetched order (Roma, Milano, Napoli, Ancona) must differ from the sorted one, or the
    // check could not tell the two apart.
    ASSERT_NE(fetched, sorted);
    for (const bool reopen : {false, true}) {
        SCOPED_TRACE(reopen ? "reopened" : "shown");
        clienti.close();
        clienti.open();
        ui::DBGrid grid(dialogs);
        grid.setDataset(clienti, colonne);
        // On a grid not yet shown the keys leave the rows as fetched, but the indicator already
        // points at CITTA, logical column 1.
        grid.setSortKeys({{QStringLiteral("CITTA"), Qt::DescendingOrder}});
        EXPECT_EQ(values(clienti, QStringLiteral("CITTA")), fetched);
        EXPECT_EQ(grid.horizontalHeader()->sortIndicatorSection(), 1);
        // Each pass takes one of the two triggers, and either one must apply the sort.
        if (reopen) {
            clienti.close();
            clienti.open();
        } else {
            grid.show();
        }
        EXPECT_EQ(values(clienti, QStringLiteral("CITTA")), sorted);
    }
}

TEST_F(DBGridTest, ColumnsFillTheWidthInProportionAlsoAfterTheUserResizesOne)
{
    auto grid = showGrid(clienti, colonne);
    // Widths of 300, 100, 100, 100 are scaled to fill the viewport. The first takes 300 of 600, so
    // half: on a 600-pixel viewport that is 300. The check allows 1 pixel for rounding.
    grid->setColumnWidths({300, 100, 100, 100});
    const int available = grid->viewport()->width();
    EXPECT_EQ(visibleWidth(*grid), available);
    EXPECT_NEAR(grid->columnWidth(RagioneSociale), available / 2, 1);

    // Dragging a border takes the difference from the next column.
    QHeaderView* header = grid->horizontalHeader();
    const int citta = grid->columnWidth(Citta);
    // Narrowing the first column by 40 gives those 40 to Città, the next one, so the total stays
    // equal to the viewport.
    header->resizeSection(RagioneSociale, grid->columnWidth(RagioneSociale) - 40);
    EXPECT_EQ(grid->columnWidth(Citta), citta + 40);
    EXPECT_EQ(visibleWidth(*grid), available);

    // Once Città is hidden, the visible columns still fill the viewport.
    grid->setColumnVisible(QStringLiteral("CITTA"), false);
    EXPECT_FALSE(grid->isColumnVisible(QStringLiteral("CITTA")));
    EXPECT_EQ(visibleWidth(*grid), grid->viewport()->width());

    const QList<int> before = widths(*grid);
    grid->resize(1280, 320);
    EXPECT_EQ(visibleWidth(*grid), grid->viewport()->width());
    // After widening to 1280 the columns are scaled together: the ratio of Ragione Sociale to Cap
    // stays within 0.05 of what it was.
    EXPECT_NEAR(double(grid->columnWidth(RagioneSociale)) / grid->columnWidth(Cap),
                double(before[RagioneSociale]) / before[Cap], 0.05);
}

TEST_F(DBGridTest, RowsGrowToTheirTextAndShrinkBack)
{
    // A 360-pixel grid is narrow enough for the long name to wrap.
    auto grid = showGrid(clienti, colonne, false, 360);
    const int single = grid->rowHeight(0);
    EXPECT_EQ(grid->rowHeight(1), single);

    clienti.moveTo(1);
    // Only the edited row 1 grows, and cancel brings it back to a single line.
    clienti.setValue(
        QStringLiteral("RAGIONE_SOCIALE"),
        QStringLiteral("Società Cooperativa Agricola dei Produttori Riuniti della Valle del Po"));
    EXPECT_GT(grid->rowHeight(1), single);
    EXPECT_EQ(grid->rowHeight(0), single);

    clienti.cancel();
    EXPECT_EQ(grid->rowHeight(1), single);
}

TEST_F(DBGridTest, ColumnChooserInTheHeaderMenuHidesAndShowsColumns)
{
    auto grid = showGrid(clienti, colonne);
    QHeaderView* header = grid->horizontalHeader();
    // Sends a context-menu event near the left edge of the header and looks for the menu the grid
    // makes as its child, named MenuColonne. Each menu is deleted before the next is opened, so
    // findChild does not return an old one.
    const auto openMenu = [&]() -> QMenu* {
        const QPoint position(10, header->height() / 2);
        QContextMenuEvent event(QContextMenuEvent::Mouse, position,
                                header->viewport()->mapToGlobal(position));
        QApplication::sendEvent(header->viewport(), &event);
        return grid->findChild<QMenu*>(QStringLiteral("MenuColonne"));
    };
    QMenu* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << action->text();
    // A title action comes first, then one per column in design order, so action 2 is Città.
    EXPECT_EQ(texts, (QStringList{"Colonne visibili", "Ragione Sociale", "Città", "Cap", "Prov"}));

    // Triggering Città's entry hides it, and the other columns still fill the viewport.
    menu->actions().at(2)->trigger();
    EXPECT_TRUE(grid->isColumnHidden(Citta));
    EXPECT_EQ(visibleWidth(*grid), grid->viewport()->width());
    delete menu;

    grid->setColumnVisible(QStringLiteral("CAP"), false);
    grid->setColumnVisible(QStringLiteral("PROVINCIA"), false);
    menu = openMenu();
    ASSERT_NE(menu, nullptr);
    // With Cap, Prov and Città hidden, only Ragione Sociale is left, so its entry is disabled;
    // Città's entry then shows it again.
    EXPECT_FALSE(menu->actions().at(1)->isEnabled()) << "the last visible column cannot be hidden";
    menu->actions().at(2)->trigger();
    EXPECT_FALSE(grid->isColumnHidden(Citta));
    delete menu;
}

TEST_F(DBGridTest, EnterAndDoubleClickOpenTheRowOfAReadOnlyGrid)
{
    auto grid = showGrid(clienti, colonne);
    QSignalSpy activated(grid.get(), &QAbstractItemView::activated);
    click(*grid, 2, Citta);
    QTest::keyClick(grid.get(), Qt::Key_Return);
    ASSERT_EQ(activated.size(), 1);
    EXPECT_EQ(activated.at(0).at(0).toModelIndex().row(), 2);
    // Return on row 2 emits activated with row 2 and leaves the record there.
    EXPECT_EQ(clienti.recordIndex(), 2) << "Enter does not move on in a read-only grid";

    // A real double click: press, release, then the double-click press and its release.
    const QPoint middle = grid->visualRect(grid->model()->index(1, RagioneSociale)).center();
    // A click followed by a double click and a release, the events of a real double click,
    // activate row 1 and make it the record.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, middle);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, middle);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, middle);
    ASSERT_EQ(activated.size(), 2);
    EXPECT_EQ(clienti.recordIndex(), 1);
}

TEST_F(DBGridTest, AccessibleNameIsTheObjectNameUnlessACaptionIsGiven)
{
    auto grid = showGrid(clienti, colonne);
    // With no caption, the name is the object name set in showGrid. Once a caption is set it wins,
    // even after the object name changes.
    EXPECT_EQ(grid->accessibleName(), QStringLiteral("DBGClienti"));
    grid->setCaption(QStringLiteral("Clienti"));
    grid->setObjectName(QStringLiteral("DBGridClienti"));
    EXPECT_EQ(grid->accessibleName(), QStringLiteral("Clienti"));
}

// ---- Layout file -----------------------------------------------------------------------------------

TEST_F(DBGridTest, StoredLayoutComesBackOnANewGrid)
{
    // An INI file whose other section holds a key that storing must leave untouched.
    const QString file = folder.file(QStringLiteral("dbgrid"));
    {
        QSettings other(file, QSettings::IniFormat);
        other.setValue(QStringLiteral("dbgridarticoli/CODICE/Width"), 77);
    }
    QList<int> storedWidths;
    {
        auto grid = showGrid(clienti, colonne);
        grid->setColumnWidths({300, 100, 100, 100});
        QHeaderView* header = grid->horizontalHeader();
        // The stored layout puts Cap first, narrows Ragione Sociale by 60, hides Prov and sorts by
        // two keys.
        header->moveSection(header->visualIndex(Cap), 0);
        header->resizeSection(RagioneSociale, grid->columnWidth(RagioneSociale) - 60);
        grid->setColumnVisible(QStringLiteral("PROVINCIA"), false);
        grid->setSortKeys({{QStringLiteral("RAGIONE_SOCIALE"), Qt::DescendingOrder},
                           {QStringLiteral("CITTA"), Qt::AscendingOrder}});
        storedWidths = widths(*grid);
        // Written under the section dbgridclienti; the grid is destroyed at the end of the block.
        grid->storeLayout(file, QStringLiteral("dbgridclienti"));
    }

    // A fresh dataset, unsorted and not yet seen by any grid, so its order can come only from the
    // restored keys.
    db::Dataset fresh(transaction, SelectClienti, QStringLiteral("TCLIENTI"));
    fresh.open();
    auto grid = showGrid(fresh, colonne);
    grid->restoreLayout(file, QStringLiteral("dbgridclienti"));

    EXPECT_EQ(visualOrder(*grid), (QList<int>{Cap, RagioneSociale, Citta, Provincia}));
    EXPECT_TRUE(grid->isColumnHidden(Provincia));
    for (int c : {RagioneSociale, Citta, Cap})
        EXPECT_NEAR(grid->columnWidth(c), storedWidths[c], 1) << "column " << c;
    ASSERT_EQ(grid->sortKeys().size(), 2);
    EXPECT_EQ(grid->sortKeys()[0].field, QStringLiteral("RAGIONE_SOCIALE"));
    EXPECT_EQ(grid->sortKeys()[0].order, Qt::DescendingOrder);
    EXPECT_EQ(grid->sortKeys()[1].field, QStringLiteral("CITTA"));
    EXPECT_EQ(grid->horizontalHeader()->sortIndicatorSection(), RagioneSociale);
    // Name descending, then city ascending: Verdi/Napoli, Rossi/Ancona, Rossi/Roma,
    // Bianchi/Milano.
    EXPECT_EQ(values(fresh, QStringLiteral("CITTA")), (QStringList{"Napoli", "Ancona", "Roma", "Milano"}));

    QSettings ini(file, QSettings::IniFormat);
    EXPECT_EQ(ini.value(QStringLiteral("dbgridarticoli/CODICE/Width")).toInt(), 77) << "other sections stay";
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(DBGridTest, MissingFileOrSectionLeavesTheDesignLayoutSilently)
{
    const QString file = folder.file(QStringLiteral("dbgrid"));
    // Stores a changed layout under the given section. Then the dataset is sorted back by ID, so
    // the next grid starts from the fetched order.
    const auto storeChanged = [&](const QString& section) {
        {
            auto grid = showGrid(clienti, colonne);
            grid->horizontalHeader()->moveSection(0, 3);
            grid->setColumnVisible(QStringLiteral("CAP"), false);
            grid->setSortKeys({{QStringLiteral("CITTA"), Qt::AscendingOrder}});
            grid->storeLayout(file, section);
        }
        clienti.sort({{QStringLiteral("ID"), Qt::AscendingOrder}});
    };
    const struct
    {
        const char* name;
        std::function<void()> prepare;
    } cases[] = {
        {"no file", [] {}},
        {"file deleted",
         [&] {
             storeChanged(QStringLiteral("dbgridclienti"));
             QFile::remove(file);
         }},
        {"section missing", [&] { storeChanged(QStringLiteral("dbgridarticoli")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no file, before its own preparation runs.
        QFile::remove(file);
        c.prepare();
        auto grid = showGrid(clienti, colonne);
        grid->setColumnWidths({300, 100, 100, 100});
        // The design widths are read after setColumnWidths, and restoring must leave them
        // unchanged.
        const QList<int> design = widths(*grid);
        grid->restoreLayout(file, QStringLiteral("dbgridclienti"));
        EXPECT_EQ(visualOrder(*grid), (QList<int>{RagioneSociale, Citta, Cap, Provincia}));
        EXPECT_FALSE(grid->isColumnHidden(Cap));
        EXPECT_EQ(widths(*grid), design);
        EXPECT_TRUE(grid->sortKeys().isEmpty());
        // The fetched order, by ID, shows that no sort came from the file.
        EXPECT_EQ(values(clienti, QStringLiteral("CITTA")),
                  (QStringList{"Roma", "Milano", "Napoli", "Ancona"}));
        EXPECT_TRUE(dialogs.shown().isEmpty());
    }
}

TEST_F(DBGridTest, RestoreIgnoresUnknownFieldsAndKeepsTheDesignOfColumnsNotNamed)
{
    const QString file = folder.file(QStringLiteral("dbgrid"));
    {
        // A section written by hand: an unknown field NONESISTE, Prov placed first, and Città
        // hidden and set as the first sort key, descending.
        QSettings ini(file, QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("dbgridclienti"));
        ini.setValue(QStringLiteral("NONESISTE/Position"), 0);
        ini.setValue(QStringLiteral("NONESISTE/Visible"), 0);
        ini.setValue(QStringLiteral("PROVINCIA/Position"), 0);
        ini.setValue(QStringLiteral("CITTA/Visible"), 0);
        ini.setValue(QStringLiteral("CITTA/Sort"), QStringLiteral("desc"));
        ini.setValue(QStringLiteral("CITTA/SortIndex"), 0);
        ini.endGroup();
    }
    auto grid = showGrid(clienti, colonne);
    // A key set before restoring: Città from the file comes first, and Ragione Sociale stays as
    // the second key.
    grid->setSortKeys({{QStringLiteral("RAGIONE_SOCIALE"), Qt::AscendingOrder}});
    grid->restoreLayout(file, QStringLiteral("dbgridclienti"));

    // Prov moves to the front and the rest keep their design order behind it. Ragione Sociale is
    // not named in the file and stays visible.
    EXPECT_EQ(visualOrder(*grid), (QList<int>{Provincia, RagioneSociale, Citta, Cap}));
    EXPECT_TRUE(grid->isColumnHidden(Citta));
    EXPECT_FALSE(grid->isColumnHidden(RagioneSociale));
    ASSERT_EQ(grid->sortKeys().size(), 2);
    EXPECT_EQ(grid->sortKeys()[0].field, QStringLiteral("CITTA"));
    EXPECT_EQ(grid->sortKeys()[1].field, QStringLiteral("RAGIONE_SOCIALE"));
    // Città descending is the first key: Roma, Napoli, Milano, Ancona.
    EXPECT_EQ(values(clienti, QStringLiteral("CITTA")), (QStringList{"Roma", "Napoli", "Milano", "Ancona"}));
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// ---- Check boxes -----------------------------------------------------------------------------------

TEST_F(DBGridTest, CheckBoxesToggleByClickAndSpaceThroughTheModelsQuestion)
{
    for (const char* values : {"1, 'Rossi', 0", "2, 'Bianchi', 0"})
        db::Query::execute(transaction,
                           QStringLiteral("INSERT INTO TFATTURE (NUMERO, RAGIONE_SOCIALE, SALDATO) "
                                          "VALUES (%1)")
                               .arg(QString::fromUtf8(values)));
    // The invoices are committed and a new transaction is started, so the dataset and committed()
    // both see them.
    transaction.commit();
    transaction.start();
    db::Dataset fatture(
        transaction, QStringLiteral("SELECT ID, NUMERO, RAGIONE_SOCIALE, SALDATO FROM TFATTURE ORDER BY ID"),
        QStringLiteral("TFATTURE"));
    fatture.open();
    auto grid =
        showGrid(fatture, {{QStringLiteral("NUMERO"), QStringLiteral("Numero")},
                           {QStringLiteral("RAGIONE_SOCIALE"), QStringLiteral("Ragione Sociale")},
                           {QStringLiteral("SALDATO"), QStringLiteral("Saldato"), Kind::CheckBox, true}});
    // A toggle is written at once, so saldato() reads it as committed. beforeSet lets it through
    // only on a Yes to the question.
    grid->datasetModel()->postOnChange = true;
    grid->datasetModel()->beforeSet = [&](int, const Column&, QVariant&) {
        return dialogs.ask(QStringLiteral("Cambiare lo stato?")) == ui::Dialogs::Answer::Yes;
    };
    const auto saldato = [&](int numero) {
        return committed(QStringLiteral("SELECT SALDATO FROM TFATTURE WHERE NUMERO = %1").arg(numero))
            .toInt();
    };

    // No to the question: the box stays clear and nothing is written.
    dialogs.queueAnswer(ui::Dialogs::Answer::No);
    click(*grid, 0, 2);
    EXPECT_EQ(saldato(1), 0);
    EXPECT_EQ(grid->model()->index(0, 2).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

    dialogs.queueAnswer(ui::Dialogs::Answer::Yes);
    click(*grid, 0, 2);
    EXPECT_EQ(saldato(1), 1);
    EXPECT_EQ(grid->model()->index(0, 2).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

    // In a read-only grid Space ticks the row's box whatever cell is current.
    click(*grid, 1, 0);
    dialogs.queueAnswer(ui::Dialogs::Answer::Yes);
    QTest::keyClick(grid.get(), Qt::Key_Space);
    EXPECT_EQ(saldato(2), 1);

    // Clicking a text cell asks nothing and changes nothing.
    click(*grid, 0, 1);
    EXPECT_EQ(saldato(1), 1);

    // A double click on a box toggles it once and does not open the row.
    QSignalSpy activated(grid.get(), &QAbstractItemView::activated);
    // Four questions in all: the No, the Yes, the Space and the double click, which toggles
    // invoice 1 back to 0 only once.
    const QPoint box = grid->visualRect(grid->model()->index(0, 2)).center();
    dialogs.queueAnswer(ui::Dialogs::Answer::Yes);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, box);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, box);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, box);
    EXPECT_EQ(saldato(1), 0);
    EXPECT_TRUE(activated.isEmpty());
    EXPECT_EQ(dialogs.questions().size(), 4);
    EXPECT_TRUE(dialogs.allAnswersUsed());
    EXPECT_TRUE(dialogs.errors().isEmpty());
}

TEST_F(DBGridTest, CheckBoxColumnNotDeclaredEditableNeverChanges)
{
    // One invoice, with its SALDATO column shown without the editable flag.
    db::Query::execute(transaction, QStringLiteral("INSERT INTO TFATTURE (NUMERO, SALDATO) VALUES (1, 0)"));
    transaction.commit();
    transaction.start();
    db::Dataset fatture(transaction, QStringLiteral("SELECT ID, NUMERO, SALDATO FROM TFATTURE"),
                        QStringLiteral("TFATTURE"));
    fatture.open();
    auto grid = showGrid(fatture, {{QStringLiteral("NUMERO"), QStringLiteral("Numero")},
                                   {QStringLiteral("SALDATO"), QStringLiteral("Saldato"), Kind::CheckBox}});
    // Neither a click nor Space changes the box, and the dataset never enters Edit.
    click(*grid, 0, 1);
    QTest::keyClick(grid.get(), Qt::Key_Space);
    EXPECT_EQ(fatture.value(QStringLiteral("SALDATO")).toInt(), 0);
    EXPECT_EQ(fatture.state(), db::Dataset::State::Browse);
}

// ---- Editing ---------------------------------------------------------------------------------------

TEST_F(DBGridTest, TabAndEnterMoveToTheNextEditableCellInScreenOrder)
{
    auto grid = showGrid(clienti, colonne, true);
    QHeaderView* header = grid->horizontalHeader();
    header->moveSection(header->visualIndex(Provincia), 1); // Ragione Sociale, Prov, Città, Cap
    grid->setCurrentIndex(grid->model()->index(0, RagioneSociale));

    // Tab follows the screen order and skips the read-only Città, going on to the next row's first
    // editable cell. Return and Enter move as Tab does. Backtab moves back and goes on to the
    // previous row's last editable cell.
    const struct
    {
        Qt::Key key;
        int row;
        const char* field;
    } steps[] = {
        {Qt::Key_Tab, 0, "PROVINCIA"},
        {Qt::Key_Tab, 0, "CAP"}, // Città is read-only
        {Qt::Key_Tab, 1, "RAGIONE_SOCIALE"},
        {Qt::Key_Return, 1, "PROVINCIA"},
        {Qt::Key_Enter, 1, "CAP"},
        {Qt::Key_Backtab, 1, "PROVINCIA"},
        {Qt::Key_Backtab, 1, "RAGIONE_SOCIALE"},
        {Qt::Key_Backtab, 0, "CAP"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.field);
        QTest::keyClick(grid.get(), s.key);
        EXPECT_EQ(cell(*grid), std::make_pair(s.row, QString::fromUtf8(s.field)));
        // The dataset's record follows each move to another row.
        EXPECT_EQ(clienti.recordIndex(), s.row);
    }

    grid->setColumnVisible(QStringLiteral("PROVINCIA"), false);
    // With Prov hidden, Tab from row 0's Cap still lands on row 1's Ragione Sociale.
    QTest::keyClick(grid.get(), Qt::Key_Tab);
    EXPECT_EQ(cell(*grid), std::make_pair(1, QStringLiteral("RAGIONE_SOCIALE")));

    // Without appending, Tab on the last cell stays there.
    grid->setCurrentIndex(grid->model()->index(3, Cap));
    QTest::keyClick(grid.get(), Qt::Key_Tab);
    EXPECT_EQ(cell(*grid), std::make_pair(3, QStringLiteral("CAP")));
    // No row is appended, so the dataset still holds four.
    EXPECT_EQ(clienti.count(), 4);
}

TEST_F(DBGridTest, EnterInACellEditorStoresTheValueAndEditsTheNextCell)
{
    auto grid = showGrid(clienti, colonne, true);
    const QModelIndex first = grid->model()->index(0, RagioneSociale);
    grid->setCurrentIndex(first);
    // Opens a line editor on the cell; Return stores the value and opens an editor on the next
    // editable cell, Cap, since Città is read-only.
    grid->edit(first);
    auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(first));
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Rossi Srl"));
    QTest::keyClick(editor, Qt::Key_Return);

    EXPECT_EQ(clienti.value(QStringLiteral("RAGIONE_SOCIALE")).toString(), QStringLiteral("Rossi Srl"));
    EXPECT_EQ(cell(*grid), std::make_pair(0, QStringLiteral("CAP")));
    EXPECT_NE(qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex())), nullptr)
        << "the next cell is being edited";

    // Tab in the editor of the row's last cell goes on to the next row, which writes the changed one.
    auto* cap = qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
    ASSERT_NE(cap, nullptr);
    // Tab from Cap goes to Prov on the same row. Tab from Prov leaves row 0, which writes it, so
    // committed() finds "Rossi Srl" for Roma.
    QTest::keyClick(cap, Qt::Key_Tab);
    auto* provincia = qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
    ASSERT_NE(provincia, nullptr);
    QTest::keyClick(provincia, Qt::Key_Tab);
    EXPECT_EQ(cell(*grid), std::make_pair(1, QStringLiteral("RAGIONE_SOCIALE")));
    EXPECT_EQ(
        committed(QStringLiteral("SELECT RAGIONE_SOCIALE FROM TCLIENTI WHERE CITTA = 'Roma'")).toString(),
        QStringLiteral("Rossi Srl"));
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(DBGridTest, EscapeCancelsTheRowBeingEdited)
{
    auto grid = showGrid(clienti, colonne, true);
    clienti.setValue(QStringLiteral("CAP"), QStringLiteral("99999"));
    QTest::keyClick(grid.get(), Qt::Key_Escape);
    EXPECT_EQ(clienti.state(), db::Dataset::State::Browse);
    EXPECT_EQ(clienti.value(QStringLiteral("CAP")).toString(), QStringLiteral("00100"));
}

TEST_F(DBGridTest, NewItemRowAppendsPastTheEndAndDropsARowLeftEmpty)
{
    // A new row gets Roma as its city before the user types anything.
    clienti.onNewRecord = [](db::Dataset::Record& r) {
        r.setValue(QStringLiteral("CITTA"), QStringLiteral("Roma"));
    };
    auto grid = showGrid(clienti, colonne, true);
    grid->setAppendRows(true);
    const auto rowsInDatabase = [&] {
        return committed(QStringLiteral("SELECT COUNT(*) FROM TCLIENTI")).toInt();
    };

    click(*grid, 3, RagioneSociale);
    // Down on the last row appends an empty row 4 in Insert, with the cursor on its first editable
    // cell.
    QTest::keyClick(grid.get(), Qt::Key_Down);
    EXPECT_EQ(clienti.count(), 5);
    EXPECT_EQ(clienti.state(), db::Dataset::State::Insert);
    EXPECT_EQ(cell(*grid), std::make_pair(4, QStringLiteral("RAGIONE_SOCIALE")));

    QTest::keyClick(grid.get(), Qt::Key_Down);
    EXPECT_EQ(clienti.count(), 5) << "an empty new row does not make another";

    QTest::keyClick(grid.get(), Qt::Key_Up);
    // Up leaves a row holding only defaults, so the row is dropped and the record goes back to row
    // 3 in Browse.
    EXPECT_EQ(clienti.count(), 4) << "the defaults of a new row are no input of the user";
    EXPECT_EQ(clienti.state(), db::Dataset::State::Browse);
    EXPECT_EQ(clienti.recordIndex(), 3);
    EXPECT_EQ(grid->model()->rowCount(), 4);

    // Tab past the last editable cell appends too; a row the user types in is kept and written.
    grid->setCurrentIndex(grid->model()->index(3, Provincia));
    // Tab from Prov, the last editable cell of the last row, appends as Down does.
    QTest::keyClick(grid.get(), Qt::Key_Tab);
    EXPECT_EQ(clienti.count(), 5);
    EXPECT_EQ(cell(*grid), std::make_pair(4, QStringLiteral("RAGIONE_SOCIALE")));
    grid->edit(grid->currentIndex());
    auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
    ASSERT_NE(editor, nullptr);
    // Tab moves on to the Cap editor, and Escape closes only that editor. The row keeps Gialli and
    // is written when Up leaves it, with the default city Roma.
    QTest::keyClicks(editor, QStringLiteral("Gialli"));
    QTest::keyClick(editor, Qt::Key_Tab);
    QTest::keyClick(grid->indexWidget(grid->currentIndex()), Qt::Key_Escape);
    QTest::keyClick(grid.get(), Qt::Key_Up);
    EXPECT_EQ(clienti.count(), 5);
    EXPECT_EQ(rowsInDatabase(), 5);
    EXPECT_EQ(
        committed(QStringLiteral("SELECT CITTA FROM TCLIENTI WHERE RAGIONE_SOCIALE = 'Gialli'")).toString(),
        QStringLiteral("Roma"));

    // A window saving while an empty new row is current drops it first.
    grid->setCurrentIndex(grid->model()->index(4, Provincia));
    // Down from row 4 appends row 5. discardEmptyNewRow drops it and returns true, and a second
    // call has nothing to drop.
    QTest::keyClick(grid.get(), Qt::Key_Down);
    EXPECT_EQ(clienti.count(), 6);
    EXPECT_TRUE(grid->discardEmptyNewRow());
    EXPECT_EQ(clienti.count(), 5);
    EXPECT_FALSE(grid->discardEmptyNewRow());
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(DBGridTest, NewItemRowOnAnEmptyGridStartsWithDown)
{
    // The filter matches no customer, so the grid starts empty and Down makes its first row.
    clienti.setFilter(QStringLiteral("RAGIONE_SOCIALE = 'nessuno'"));
    clienti.setFiltered(true);
    auto grid = showGrid(clienti, colonne, true);
    grid->setAppendRows(true);
    QTest::keyClick(grid.get(), Qt::Key_Down);
    EXPECT_EQ(clienti.count(), 1);
    EXPECT_EQ(clienti.state(), db::Dataset::State::Insert);
    EXPECT_EQ(grid->currentIndex().row(), 0);
}

// ---- Lookup column ---------------------------------------------------------------------------------

TEST_F(DBGridTest, LookupColumnHandsTheChosenArticlesKeyToTheWindow)
{
    for (const char* values : {"'A1', 'Consulenza', 100", "'B2', 'Manutenzione', 50.5"})
        db::Query::execute(transaction,
                           QStringLiteral("INSERT INTO TARTICOLI (CODICE, DESCRIZIONE, PREZZO) VALUES (%1)")
                               .arg(QString::fromUtf8(values)));
    // Two articles and one free line with no article. They are committed and a new transaction is
    // started.
    db::Query::execute(transaction,
                       QStringLiteral("INSERT INTO TDETTFATTURE (RND_FATTURA, DESCRIZIONE, IMPORTO) "
                                      "VALUES ('R1', 'riga libera', 0)"));
    transaction.commit();
    transaction.start();
    db::Dataset articoli(transaction,
                         QStringLiteral("SELECT ID, CODICE, DESCRIZIONE, PREZZO FROM TARTICOLI ORDER BY ID"),
                         QStringLiteral("TARTICOLI"));
    articoli.open();
    // With autoCommit off, changes to the lines stay in the dataset and are not written at once.
    db::Dataset::Options cached;
    cached.autoCommit = false;
    db::Dataset righe(transaction,
                      QStringLiteral("SELECT ID, ID_ARTICOLO, RND_FATTURA, CODICE, DESCRIZIONE, IMPORTO "
                                     "FROM TDETTFATTURE"),
                      QStringLiteral("TDETTFATTURE"), cached);
    righe.open();

    // A lookup column on ID_ARTICOLO: lookupItems maps each article's ID to its code, so the cell
    // shows B2 rather than the ID.
    Column codice(QStringLiteral("ID_ARTICOLO"), QStringLiteral("CODICE"), Kind::Lookup, true);
    codice.lookupItems = [&] {
        QList<QPair<QVariant, QString>> items;
        for (int row = 0; row < articoli.count(); ++row)
            items.append({articoli.valueAt(row, 0), articoli.valueAt(row, 1).toString()});
        return items;
    };
    auto grid = showGrid(righe,
                         {codice,
                          {QStringLiteral("DESCRIZIONE"), QStringLiteral("DESCRIZIONE"), Kind::Text, true},
                          {QStringLiteral("IMPORTO"), QStringLiteral("PREZZO"), Kind::Money, true}},
                         true);
    // A three-column drop-down list keyed by article ID; the grid is its parent and deletes it.
    auto* lookup = new ui::LookupDelegate(
        {QStringLiteral("CODICE"), QStringLiteral("DESCRIZIONE"), QStringLiteral("PREZZO")},
        [&] {
            QList<ui::LookupDelegate::Item> items;
            for (int row = 0; row < articoli.count(); ++row)
                items.append({articoli.valueAt(row, 0),
                              {articoli.valueAt(row, 1).toString(), articoli.valueAt(row, 2).toString(),
                               db::formatMoney(articoli.valueAt(row, 3).toDouble())}});
            return items;
        },
        grid.get());
    int chosen = 0;
    // The window's side of a choice: the line being edited must be current, and the chosen
    // article's fields are copied onto it. An ASSERT here returns only from this function.
    lookup->onChosen = [&](const QModelIndex& index, const QVariant& key) {
        ++chosen;
        ASSERT_EQ(righe.recordIndex(), index.row());
        ASSERT_TRUE(articoli.locate(QStringLiteral("ID"), key));
        righe.setValue(QStringLiteral("ID_ARTICOLO"), key);
        righe.setValue(QStringLiteral("DESCRIZIONE"), articoli.value(QStringLiteral("DESCRIZIONE")));
        righe.setValue(QStringLiteral("IMPORTO"), articoli.value(QStringLiteral("PREZZO")));
        righe.setValue(QStringLiteral("CODICE"), articoli.value(QStringLiteral("CODICE")));
    };
    grid->setItemDelegateForColumn(0, lookup);
    const QModelIndex code = grid->model()->index(0, 0);
    const auto openCombo = [&]() -> QComboBox* {
        grid->setCurrentIndex(code);
        grid->edit(code);
        return qobject_cast<QComboBox*>(grid->indexWidget(code));
    };
    // The IDs are read back from the dataset because the database assigns them.
    const int idB2 = articoli.valueAt(1, 0).toInt();
    const int idA1 = articoli.valueAt(0, 0).toInt();

    // Picking a row of the list.
    QComboBox* combo = openCombo();
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->model()->columnCount(), 3);
    EXPECT_EQ(combo->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("PREZZO"));
    // formatMoney turns 50.5 into "€ 50,50" in the list.
    EXPECT_EQ(combo->model()->index(1, 2).data().toString(), QStringLiteral("€ 50,50"));
    // The line has no article yet, so the combo shows no code.
    EXPECT_EQ(combo->currentText(), QString()) << "a line without article shows no code";
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    ASSERT_TRUE(list->isVisible());
    // A click on row 1 of the popup chooses B2, closes the list and calls onChosen once.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(1, 1)).center());
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(righe.value(QStringLiteral("ID_ARTICOLO")).toInt(), idB2);
    EXPECT_EQ(righe.value(QStringLiteral("DESCRIZIONE")).toString(), QStringLiteral("Manutenzione"));
    EXPECT_DOUBLE_EQ(righe.value(QStringLiteral("IMPORTO")).toDouble(), 50.5);
    QTest::keyClick(combo, Qt::Key_Escape);
    // After Escape the cell shows the code B2 taken from lookupItems.
    EXPECT_EQ(code.data().toString(), QStringLiteral("B2"));

    // Typing a code (in any letter case) and Enter.
    combo = openCombo();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentText(), QStringLiteral("B2"));
    combo->lineEdit()->clear();
    // "a1" matches A1 whatever the letter case. Enter chooses it and moves the cursor to
    // DESCRIZIONE.
    QTest::keyClicks(combo, QStringLiteral("a1"));
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_EQ(chosen, 2);
    EXPECT_EQ(righe.value(QStringLiteral("ID_ARTICOLO")).toInt(), idA1);
    EXPECT_EQ(righe.value(QStringLiteral("CODICE")).toString(), QStringLiteral("A1"));
    EXPECT_EQ(cell(*grid), std::make_pair(0, QStringLiteral("DESCRIZIONE")));

    // A code that no article has leaves the line as it was.
    QTest::keyClick(grid->indexWidget(grid->currentIndex()), Qt::Key_Escape);
    combo = openCombo();
    ASSERT_NE(combo, nullptr);
    combo->lineEdit()->clear();
    QTest::keyClicks(combo, QStringLiteral("ZZ"));
    QTest::keyClick(combo, Qt::Key_Return);
    // ZZ matches no article, so onChosen is not called and the line keeps A1.
    EXPECT_EQ(chosen, 2);
    EXPECT_EQ(righe.value(QStringLiteral("ID_ARTICOLO")).toInt(), idA1);
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

} // namespace

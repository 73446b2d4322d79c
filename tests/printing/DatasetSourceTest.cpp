// A dataset's rows as the report engine reads them: the visible rows in the dataset's order and filter,
// or its current row with unposted edits, without moving the dataset's own cursor.
#include <memory>

#include <gtest/gtest.h>

#include <QStringList>

#include "db/Dataset.h"
#include "printing/DatasetSource.h"
#include "report/Report.h"
#include "report/ReportTemplate.h"

#include "app/UDM.h"

#include "support/TempProgramFolder.h"

namespace {

// Opens the source and walks it with first(), then next(), until either reports no more rows,
// collecting one field as text per row; with no rows first() returns false at once and the list
// stays empty.
QStringList readAll(report::DataSource& source, const QString& field)
{
    QStringList values;
    source.open();
    for (bool more = source.first(); more; more = source.next())
        values << source.value(field).toString();
    return values;
}

class DatasetSourceTest : public ::testing::Test
{
protected:
    // Appends and posts four customers, three of them in the same city, so the filter below keeps
    // three rows and the order among them is known.
    void SetUp() override
    {
        m_dm = m_folder.startDataModule();
        db::Dataset& clienti = m_dm->TClienti;
        const struct
        {
            const char* name;
            const char* city;
        } rows[] = {{"Bianchi", "Roma"}, {"Rossi", "Milano"}, {"Verdi", "Roma"}, {"Neri", "Roma"}};
        for (const auto& row : rows) {
            clienti.append();
            clienti.setValue(QStringLiteral("RAGIONE_SOCIALE"), QString::fromLatin1(row.name));
            clienti.setValue(QStringLiteral("CITTA"), QString::fromLatin1(row.city));
            clienti.post();
        }
    }

    TempProgramFolder m_folder;
    std::unique_ptr<TDM> m_dm;
};

TEST_F(DatasetSourceTest, ReadsTheVisibleRowsInTheDatasetsOrderWithoutMovingItsCursor)
{
    db::Dataset& clienti = m_dm->TClienti;
    // The filter and the descending sort give the order Verdi, Neri, Bianchi, which differs from
    // insertion order, so the source has to follow the dataset's view rather than the table.
    clienti.setFilter(QStringLiteral("CITTA = 'Roma'"));
    clienti.setFiltered(true);
    clienti.sort({{QStringLiteral("RAGIONE_SOCIALE"), Qt::DescendingOrder}});
    // Puts the cursor on a middle row, so the later checks that recordIndex is unchanged would
    // fail if reading moved it to the first or last row.
    ASSERT_TRUE(clienti.locate(QStringLiteral("RAGIONE_SOCIALE"), QStringLiteral("Neri")));
    const int position = clienti.recordIndex();

    DatasetSource source(clienti);
    EXPECT_EQ(source.count(), 3);
    // The field is named here in lower case and below in mixed case, so field lookup must not
    // depend on case.
    EXPECT_EQ(readAll(source, QStringLiteral("ragione_sociale")), (QStringList{"Verdi", "Neri", "Bianchi"}));
    EXPECT_TRUE(source.hasField(QStringLiteral("Citta")));
    EXPECT_FALSE(source.hasField(QStringLiteral("NOPE")));
    EXPECT_EQ(clienti.recordIndex(), position);

    // A master band prints the same rows, in the same order.
    report::Report r(report::ReportTemplate::fromXml(R"xml(<report>
      <band kind="masterData" height="5" source="DSRepClienti">
        <text width="80" height="5" text="[DSRepClienti.RAGIONE_SOCIALE] ([DSRepClienti.CITTA])"/>
      </band>
    </report>)xml"));
    r.setDataSource(QStringLiteral("DSRepClienti"), std::make_shared<DatasetSource>(clienti));
    EXPECT_EQ(r.prepare().pages.at(0).text(), QStringLiteral("Verdi (Roma)\nNeri (Roma)\nBianchi (Roma)"));
    EXPECT_EQ(clienti.recordIndex(), position);
}

TEST_F(DatasetSourceTest, CurrentRowOnlyIncludesEditsNotYetPosted)
{
    db::Dataset& clienti = m_dm->TClienti;
    ASSERT_TRUE(clienti.locate(QStringLiteral("RAGIONE_SOCIALE"), QStringLiteral("Rossi")));
    clienti.edit();
    clienti.setValue(QStringLiteral("CITTA"), QStringLiteral("Torino"));

    // CurrentOnly exposes just the current record, here read from the edit buffer before post, so
    // the count is one and CITTA shows the unposted value.
    DatasetSource source(clienti, DatasetSource::Rows::CurrentOnly);
    EXPECT_EQ(source.count(), 1);
    EXPECT_EQ(readAll(source, QStringLiteral("CITTA")), QStringList{"Torino"});
    // Cancel drops the edit only after the source has read it, leaving the stored row unchanged.
    clienti.cancel();

    // Once the dataset is closed the same source reports no rows and, when opened again, starts at
    // eof.
    clienti.close();
    EXPECT_EQ(source.count(), 0);
    source.open();
    EXPECT_TRUE(source.eof());
}

} // namespace

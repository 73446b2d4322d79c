// The CSV writer reads back, through a small RFC 4180 reader, exactly what the grid shows.
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QStandardPaths>

#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/DatasetModel.h"
#include "db/DbError.h"
#include "db/Transaction.h"
#include "ui/CsvExport.h"
#include "ui/DBGrid.h"

#include "app/Credenziali.h"

#include "support/CsvReader.h"
#include "support/ScriptedDialogs.h"
#include "support/SqlDiretto.h"
#include "support/StampaQt.h"
#include "support/TempProgramFolder.h"

namespace {

using Column = db::DatasetModel::Column;
using Kind = db::DatasetModel::Column::Kind;

// Quotes, the separator, a line break, an accented letter and the euro sign: all must come back intact.
const QString NomeDifficile = QStringLiteral("Caffè \"Il Punto\"; filiale\nnord €");

// The grid's captions in design order. The file's first record must equal them, except in the
// column-move case, which reorders them.
const QStringList Intestazione = {QStringLiteral("Numero"),          QStringLiteral("Data"),
                                  QStringLiteral("Ragione Sociale"), QStringLiteral("Importo"),
                                  QStringLiteral("Quota"),           QStringLiteral("Saldato")};

// Three invoices are committed through transactions of their own. A dataset with a calculated
// QUOTA column then reads them in the fixture's open transaction, and a grid shows it.
class CsvExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        connection.attach(Credenziali::parametri(folder.databasePath()));
        const QString insert = QStringLiteral("INSERT INTO TFATTURE (NUMERO, DATA, RAGIONE_SOCIALE, IMPORTO, "
                                              "SALDATO) VALUES (:NUMERO, :DATA, :NOME, :IMPORTO, :SALDATO)");
        // Row 1 carries the hard name and a positive amount, row 2 a negative amount and SALDATO
        // 0, and row 3 nulls for date, amount and paid flag.
        const QVariantMap righe[] = {
            {{"NUMERO", 1},
             {"DATA", QDate(2024, 3, 7)},
             {"NOME", NomeDifficile},
             {"IMPORTO", 1234.5},
             {"SALDATO", 1}},
            {{"NUMERO", 2},
             {"DATA", QDate(2023, 12, 31)},
             {"NOME", QStringLiteral("Bianchi")},
             {"IMPORTO", -12.5},
             {"SALDATO", 0}},
            {{"NUMERO", 3},
             {"DATA", QVariant()},
             {"NOME", QStringLiteral("Verdi")},
             {"IMPORTO", QVariant()},
             {"SALDATO", QVariant()}},
        };
        // ASSERT in SetUp stops the fixture at the first insert that fails and prints the engine's
        // message.
        for (const QVariantMap& riga : righe)
            ASSERT_TRUE(SqlDiretto::esegui(connection, insert, riga));

        // The dataset's transaction starts only after the three inserts are committed, so it sees
        // all of them.
        transaction.start();
        // A number column that is no money: many digits, a tiny fraction, a negative half.
        documenti.addCalculatedField(QStringLiteral("QUOTA"));
        // QUOTA is picked by NUMERO: invoice 1 takes index 0, so 1234567.25, and invoice 3 takes
        // -0.5. Only numbers 1 to 3 give a valid index.
        documenti.onCalcFields = [](db::Dataset::Record& r) {
            const double quote[] = {1234567.25, 0.00001, -0.5};
            r.setValue(QStringLiteral("QUOTA"), quote[r.value(QStringLiteral("NUMERO")).toInt() - 1]);
        };
        // The dataset must be open before the grid is built on it in mostraGriglia.
        documenti.open();
        mostraGriglia();
    }

    //! A fresh grid on the dataset as fetched: no sort, no filter, every column in its place.
    void mostraGriglia()
    {
        // The old grid goes first, then the filter is switched off and the rows are fetched again,
        // so one case's filter does not carry into the next.
        grid.reset();
        documenti.setFiltered(false);
        documenti.refresh();
        grid = std::make_unique<ui::DBGrid>(dialogs);
        grid->setDataset(documenti, {Column(QStringLiteral("NUMERO"), Intestazione[0]),
                                     Column(QStringLiteral("DATA"), Intestazione[1], Kind::Date),
                                     Column(QStringLiteral("RAGIONE_SOCIALE"), Intestazione[2]),
                                     Column(QStringLiteral("IMPORTO"), Intestazione[3], Kind::Money),
                                     Column(QStringLiteral("QUOTA"), Intestazione[4], Kind::Number),
                                     Column(QStringLiteral("SALDATO"), Intestazione[5], Kind::CheckBox)});
        grid->resize(640, 320);
        grid->show();
    }

    QString percorso() const { return folder.file(QStringLiteral("Elenco.csv")); }

    TempProgramFolder folder;
    db::Connection connection;
    // Members are built in declaration order (the transaction on the connection, the dataset on
    // the transaction) and destroyed in reverse.
    db::Transaction transaction{connection};
    db::Dataset documenti{transaction,
                          QStringLiteral("SELECT ID, NUMERO, DATA, RAGIONE_SOCIALE, IMPORTO, SALDATO FROM "
                                         "TFATTURE ORDER BY NUMERO"),
                          QStringLiteral("TFATTURE")};
    ScriptedDialogs dialogs;
    // Declared last, so the grid is destroyed before the dataset it shows.
    std::unique_ptr<ui::DBGrid> grid;
};

TEST_F(CsvExportTest, EveryCellReadsBackInTheSpreadsheetForm)
{
    // writeCsv writes straight to the path, with no file dialog.
    ui::writeCsv(*grid, percorso());

    const auto righe = CsvReader::readFile(percorso());
    // readFile gives no value when the BOM is missing or the text breaks RFC 4180.
    ASSERT_TRUE(righe.has_value()) << "no BOM or not RFC 4180";
    // Italian forms: dates as dd/MM/yyyy and a decimal comma. Money always has two decimals and no
    // symbol. Plain numbers keep only their own digits (0,00001, -0,5). Check boxes read "Sì" or
    // "No". A null date or amount is an empty cell, while a null check box reads "No".
    const QList<QStringList> attese = {
        Intestazione,
        {"1", "07/03/2024", NomeDifficile, "1234,50", "1234567,25", "Sì"},
        {"2", "31/12/2023", "Bianchi", "-12,50", "0,00001", "No"},
        {"3", "", "Verdi", "", "-0,5", "No"},
    };
    EXPECT_EQ(*righe, attese);
}

TEST_F(CsvExportTest, BytesAreUtf8WithBomQuotedFieldsSemicolonsAndCrlf)
{
    ui::writeCsv(*grid, percorso());

    QFile file(percorso());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The UTF-8 BOM comes first. Then every field, captions included, sits in double quotes,
    // fields are separated by semicolons and the record ends with CRLF.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF\"Numero\";\"Data\";\"Ragione Sociale\";\"Importo\";\"Quota\";"
                                 "\"Saldato\"\r\n"));
    // The line break inside the name stays as it is, inside its quotes; only records end with CRLF.
    EXPECT_TRUE(
        bytes.contains("\"1\";\"07/03/2024\";\"Caff\xC3\xA8 \"\"Il Punto\"\"; filiale\nnord \xE2\x82\xAC\";"
                       "\"1234,50\";\"1234567,25\";\"S\xC3\xAC\"\r\n"));
    // The last record also ends with CRLF and nothing follows it; empty cells are still written as
    // a pair of quotes.
    EXPECT_TRUE(bytes.endsWith("\"3\";\"\";\"Verdi\";\"\";\"-0,5\";\"No\"\r\n"));
}

TEST_F(CsvExportTest, RowsAndColumnsFollowWhatTheGridShows)
{
    const struct
    {
        const char* caso;
        std::function<void(ui::DBGrid&, db::Dataset&)> prepara;
        QStringList intestazione;
        QStringList numeri; //!< first column of each row, in the file's order
    } casi[] = {
        {"sorted by amount, descending",
         [](ui::DBGrid& g, db::Dataset&) {
             // Descending by amount puts 1234.5 before -12.5 and the row with no amount last, so
             // the numbers read 1, 2, 3.
             g.setSortKeys({{QStringLiteral("IMPORTO"), Qt::DescendingOrder}});
         },
         Intestazione,
         {"1", "2", "3"}},
        {"filtered to the unpaid",
         [](ui::DBGrid&, db::Dataset& d) {
             // Only invoice 2 has SALDATO 0. Row 3's null does not pass the filter.
             d.setFilter(QStringLiteral("SALDATO = 0"));
             d.setFiltered(true);
         },
         Intestazione,
         {"2"}},
        {"a hidden column and a moved one",
         [](ui::DBGrid& g, db::Dataset&) {
             g.setColumnVisible(QStringLiteral("DATA"), false);
             QHeaderView* h = g.horizontalHeader();
             // NUMERO moves from its visual place to the end, so the file must follow the visual
             // order and leave out the hidden DATA.
             h->moveSection(h->visualIndex(g.columnOf(QStringLiteral("NUMERO"))), h->count() - 1);
         },
         {"Ragione Sociale", "Importo", "Quota", "Saldato", "Numero"},
         {"1", "2", "3"}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        // Each case starts from a fresh grid, with the filter off and the rows fetched again.
        mostraGriglia();
        c.prepara(*grid, documenti);

        ui::writeCsv(*grid, percorso());

        const auto righe = CsvReader::readFile(percorso());
        ASSERT_TRUE(righe.has_value());
        ASSERT_FALSE(righe->isEmpty());
        EXPECT_EQ(righe->first(), c.intestazione);
        // Where Numero sits in this case's header: 0 as designed, 4 after the move.
        const int numero = int(c.intestazione.indexOf(QStringLiteral("Numero")));
        QStringList numeri;
        for (qsizetype r = 1; r < righe->size(); ++r) {
            // Each record must have as many fields as the header, hidden columns left out.
            EXPECT_EQ(righe->at(r).size(), c.intestazione.size());
            numeri << righe->at(r).value(numero);
        }
        EXPECT_EQ(numeri, c.numeri);
    }
}

TEST_F(CsvExportTest, AFileThatCannotBeWrittenIsNamedInTheErrorAndNotLeftBehind)
{
    // A folder that is never created, so opening the file for writing fails.
    const QString cartellaMancante = folder.file(QStringLiteral("Manca"));
    const QString destinazione = cartellaMancante + QStringLiteral("/Elenco.csv");
    // The scripted file dialog answers with this path.
    dialogs.queueFile(destinazione);

    ui::exportCsv(*grid, dialogs, QStringLiteral("Elenco.csv"));

    // Exactly one error is shown, and it starts with the destination in native separators, inside
    // quotes.
    ASSERT_EQ(dialogs.errors().size(), 1);
    EXPECT_TRUE(dialogs.errors().first().startsWith(QStringLiteral("Impossibile scrivere il file \"") +
                                                    QDir::toNativeSeparators(destinazione) +
                                                    QLatin1Char('"')))
        << dialogs.errors().first().toStdString();
    EXPECT_FALSE(QFile::exists(destinazione));
    // The export must not create the missing folder either.
    EXPECT_FALSE(QDir(cartellaMancante).exists());
    // The busy cursor must be gone even after a failure.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the busy cursor was left on";
}

TEST_F(CsvExportTest, TheChoiceStartsInTheDocumentsFolderAndACancelWritesNothing)
{
    // No file is queued, so the scripted dialog answers as a cancel.
    ui::exportCsv(*grid, dialogs, QStringLiteral("Elenco.csv"));

    // The proposed file is the given name inside the user's documents folder.
    EXPECT_EQ(dialogs.proposedFiles(),
              QStringList{QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                              .filePath(QStringLiteral("Elenco.csv"))});
    EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(QFile::exists(percorso()));

    // Once a path is queued, the same call writes a file that reads back as valid CSV.
    dialogs.queueFile(percorso());
    ui::exportCsv(*grid, dialogs, QStringLiteral("Elenco.csv"));
    EXPECT_TRUE(CsvReader::readFile(percorso()).has_value());
}

} // namespace

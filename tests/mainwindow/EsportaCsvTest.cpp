// "Esporta CSV" on the documents, customers and articles pages writes what the page's grid shows: its search
// and filters, its sort, its columns.
#include <functional>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDate>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>

#include "db/Dataset.h"
#include "ui/DBGrid.h"

#include "app/UDM.h"
#include "mainwindow/UMain.h"

#include "support/CsvReader.h"
#include "support/ScriptedDialogs.h"
#include "support/SqlDiretto.h"
#include "support/StampaQt.h"
#include "support/TempProgramFolder.h"

namespace {

// The same string is inserted into the database and then expected back from the CSV, so quoting,
// line breaks and encoding must round-trip exactly.
const QString NomeDifficile = QStringLiteral("Caffè \"Il Punto\"; filiale\nnord €");

// Types the text key by key into the named search box, so the page reacts as it would to a user
// typing.
void scrivi(TFMain& main, const char* casella, const QString& testo)
{
    auto* e = main.findChild<QLineEdit*>(QString::fromLatin1(casella));
    ASSERT_NE(e, nullptr) << casella;
    QTest::keyClicks(e, testo);
}

// Clicks the middle of the header section that shows field campo; columnOf gives a negative index
// when the grid has no such column. For a section at x = 120 that is 80 wide, the click lands at x
// = 160, half the header's height down.
void clicIntestazione(TFMain& main, const char* griglia, const QString& campo)
{
    auto* g = main.findChild<ui::DBGrid*>(QString::fromLatin1(griglia));
    ASSERT_NE(g, nullptr) << griglia;
    QHeaderView* h = g->horizontalHeader();
    const int colonna = g->columnOf(campo);
    ASSERT_GE(colonna, 0) << campo.toStdString();
    const QPoint centro(h->sectionViewportPosition(colonna) + h->sectionSize(colonna) / 2, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, centro);
}

//! The columns named \a didascalie of every record after the header, in the file's order.
QList<QStringList> colonne(const QList<QStringList>& righe, const QStringList& didascalie)
{
    // The first record is the header. A caption missing from it gives indexOf = -1, and value(-1)
    // yields an empty cell rather than going out of range.
    QList<QStringList> scelte;
    for (qsizetype r = 1; r < righe.size(); ++r) {
        QStringList riga;
        for (const QString& d : didascalie)
            riga << righe[r].value(righe.first().indexOf(d));
        scelte << riga;
    }
    return scelte;
}

TEST(EsportaCsv, EachListWritesItsFilteredSortedRows)
{
    TempProgramFolder folder;
    auto dm = folder.startDataModule();
    // The documents are dated in the current year, and the expected dates below use the same year.
    const QString anno = QString::number(QDate::currentDate().year());
    ASSERT_TRUE(SqlDiretto::esegui(
        dm->Database,
        QStringLiteral(
            "INSERT INTO TCLIENTI (RAGIONE_SOCIALE, CITTA) VALUES ('Rossi', 'Ancona');\n"
            "INSERT INTO TCLIENTI (RAGIONE_SOCIALE, CITTA) VALUES ('Bianchi', 'Torino');\n"
            "INSERT INTO TCLIENTI (RAGIONE_SOCIALE, CITTA) VALUES ('Verde', 'Bari');\n"
            "INSERT INTO TARTICOLI (CODICE, DESCRIZIONE, PREZZO) VALUES ('A1', 'Consulenza', 150.5);\n"
            "INSERT INTO TARTICOLI (CODICE, DESCRIZIONE, PREZZO) VALUES ('B2', 'Sviluppo software', "
            "1234.5);\n"
            "INSERT INTO TFATTURE (RND, NUMERO, SUFFISSO, DATA, RAGIONE_SOCIALE, IMPORTO, SALDATO, TIPODOC) "
            "VALUES ('1', 1, '', '10.01.%1', 'Rossi', 100, 1, 0);\n"
            "INSERT INTO TFATTURE (RND, NUMERO, SUFFISSO, DATA, RAGIONE_SOCIALE, IMPORTO, SALDATO, TIPODOC) "
            "VALUES ('2', 2, '', '11.01.%1', 'Bianchi', -12.5, 0, 0);\n"
            "INSERT INTO TFATTURE (RND, NUMERO, SUFFISSO, DATA, RAGIONE_SOCIALE, IMPORTO, SALDATO, TIPODOC) "
            "VALUES ('3', 3, '', '12.01.%1', 'Verdi', 1234.5, 0, 0);\n")
            .arg(anno)));
    // Quotes, the separator, a line break, an accented letter and the euro sign in one customer's name;
    // the separator and quotes in an article's.
    ASSERT_TRUE(SqlDiretto::esegui(
        dm->Database, QStringLiteral("INSERT INTO TCLIENTI (RAGIONE_SOCIALE, CITTA) VALUES (:N, 'Lecce')"),
        {{"N", NomeDifficile}}));
    ASSERT_TRUE(SqlDiretto::esegui(
        dm->Database,
        QStringLiteral("INSERT INTO TARTICOLI (CODICE, DESCRIZIONE, PREZZO) VALUES ('C3', :D, -12.5)"),
        {{"D", QStringLiteral("Corso; \"base\"")}}));
    // Refreshed after the direct inserts so the three grids show the new rows.
    for (db::Dataset* d : {&dm->TClienti, &dm->TArticoli, &dm->TFatture})
        d->refresh();
    ScriptedDialogs dialogs;
    TFMain main(*dm, dialogs);
    main.attesaTraSalvataggiMs = 0;
    main.show();

    // Each case names the tab, the export button, the filter action, the grid and the field whose
    // header is clicked to sort. It also gives the file name, the full expected header, the
    // captions to compare and the expected rows for those captions.
    const struct
    {
        int pagina;
        const char* bottone;
        std::function<void()> filtra;
        const char* griglia;
        QString ordinaPer;
        QString file;
        QStringList intestazione;
        QStringList confronta;
        QList<QStringList> attese;
    } casi[] = {
        {1,
         "BEsportaCsv",
         [&] {
             // RBStato2 leaves invoices 2 and 3, which have SALDATO 0, and drops invoice 1, which
             // is paid. Sorted by IMPORTO, -12.5 comes before 1234.5, and amounts are written with
             // a comma and two decimals.
             QTest::mouseClick(main.findChild<QAbstractButton*>(QStringLiteral("RBStato2")), Qt::LeftButton);
         },
         "DBGridFatture",
         QStringLiteral("IMPORTO"),
         QStringLiteral("Documenti.csv"),
         {"Numero", "Tipo", "Data", "Ragione Sociale", "Importo", "Saldato"},
         {"Numero", "Data", "Ragione Sociale", "Importo", "Saldato"},
         {{"2", "11/01/" + anno, "Bianchi", "-12,50", "No"},
          {"3", "12/01/" + anno, "Verdi", "1234,50", "No"}}},
        {2,
         "BEsportaCsvClienti",
         [&] { scrivi(main, "ECercaClienti", QStringLiteral("i")); },
         "DBGClienti",
         QStringLiteral("CITTA"),
         QStringLiteral("Clienti.csv"),
         {"Ragione Sociale", "Indirizzo", "Città", "Prov", "Cap", "Partita Iva", "Codice Fiscale",
          "Telefono 1", "Fax", "E-Mail", "Web"},
         {"Ragione Sociale", "Città"},
         {{"Rossi", "Ancona"}, {NomeDifficile, "Lecce"}, {"Bianchi", "Torino"}}},
        {3,
         "BEsportaCsvArticoli",
         [&] { scrivi(main, "ECercaArticoli", QStringLiteral("so")); },
         "DBGArticoli",
         QStringLiteral("PREZZO"),
         QStringLiteral("Articoli.csv"),
         {"Codice", "Descrizione", "Prezzo"},
         {"Codice", "Descrizione", "Prezzo"},
         {{"C3", "Corso; \"base\"", "-12,50"}, {"B2", "Sviluppo software", "1234,50"}}},
    };
    // All cases share one window. The dialogs are cleared each time, so the errors and proposed
    // files checked belong to the current case only.
    for (const auto& c : casi) {
        SCOPED_TRACE(c.bottone);
        dialogs.clear();
        main.pagine()->setCurrentIndex(c.pagina);
        c.filtra();
        clicIntestazione(main, c.griglia, c.ordinaPer);
        auto* esporta = main.findChild<QPushButton*>(QString::fromLatin1(c.bottone));
        ASSERT_NE(esporta, nullptr);
        EXPECT_EQ(esporta->text(), QStringLiteral("Esporta CSV"));
        // The TabFocus bit means the button can be reached with Tab.
        EXPECT_TRUE(esporta->focusPolicy() & Qt::TabFocus);
        const QString percorso = folder.file(c.file);
        // The queued path answers the next save dialog, so the file is written into the temporary
        // folder rather than the proposed one.
        dialogs.queueFile(percorso);

        // From the keyboard, as a screen-reader user would press it.
        esporta->setFocus();
        QTest::keyClick(esporta, Qt::Key_Space);

        EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join(QLatin1Char('\n')).toStdString();
        // The program must propose exactly one name: the file name inside the user's Documents
        // folder.
        EXPECT_EQ(
            dialogs.proposedFiles(),
            QStringList{
                QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(c.file)});
        const auto righe = CsvReader::readFile(percorso);
        // An empty optional is read as a missing BOM or a file that breaks RFC 4180 quoting.
        ASSERT_TRUE(righe.has_value()) << "no BOM or not RFC 4180";
        ASSERT_FALSE(righe->isEmpty());
        // The whole header is compared, including the columns left out of confronta.
        EXPECT_EQ(righe->first(), c.intestazione);
        EXPECT_EQ(colonne(*righe, c.confronta), c.attese);
    }
    main.close();
}

} // namespace

// "Esporta XML" of the document list: enabled on invoices and credit notes, it exports the current row's
// stored document into the folder the user chooses, and does nothing when the choice is cancelled.
#include <memory>

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "db/Dataset.h"
#include "ui/DateEdit.h"

#include "app/TipiDocumento.h"
#include "app/UDM.h"
#include "documents/UFattura.h"
#include "mainwindow/UMain.h"

#include "support/ScriptedDialogs.h"
#include "support/SqlDiretto.h"
#include "support/TempProgramFolder.h"

namespace {

// The sender's settings go into TIMPOSTAZIONI. Its PIVA, prefixed with IT, is the first part of
// the exported file name.
const QString kMittente = QStringLiteral(
    "RAGIONE_SOCIALE = 'Studio Bianchi', INDIRIZZO = 'Via Roma 1', CAP = '20121', CITTA = 'Milano', "
    "PROVINCIA = 'MI', PIVA = '01234567890', CFISCALE = '01234567890', REGIME_FISCALE = 'RF01', "
    "TIPO_RITENUTA = 'RT01', CAUSALE_PAGAMENTO = 'A'");

// Each test gets a fresh program folder, the settings, one customer, three documents and a main
// window showing the documents page.
class EsportaXml : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SqlDiretto::impostazioni(*m_dm, kMittente));
        ASSERT_TRUE(SqlDiretto::esegui(
            m_dm->Database, QStringLiteral("INSERT INTO TCLIENTI (RAGIONE_SOCIALE, CODICE_DESTINATARIO) "
                                           "VALUES ('Verdi Spa', 'ABC1234')")));
        // This year's documents of three kinds, each with one line of 100 at 22 %.
        documento(QStringLiteral("1"), TipiDocumento::Fattura, 7, 1);
        documento(QStringLiteral("2"), TipiDocumento::Proforma, 8, 1);
        // With segno -1 the credit note's stored amounts become -100, -22 and -122. Its single
        // line keeps 100 and 122, as for the other two documents.
        documento(QStringLiteral("3"), TipiDocumento::NotaCredito, 9, -1);
        m_dm->TFatture.refresh();
        // The temporary folder must exist before a test hands its path to the folder dialog.
        ASSERT_TRUE(m_cartella.isValid());

        // The window is created only after the data is in place, so the list opens with all three
        // documents.
        m_window = std::make_unique<TFMain>(*m_dm, m_dialogs);
        m_window->attesaTraSalvataggiMs = 0;
        m_window->show();
        m_window->pagine()->setCurrentIndex(1);
        m_esporta = m_window->findChild<QPushButton*>(QStringLiteral("BEsportaXml"));
        ASSERT_NE(m_esporta, nullptr);
    }

    // Every answer a test queues must be consumed; an answer left over means a dialog the test
    // expected was never shown.
    void TearDown() override { EXPECT_TRUE(m_dialogs.allAnswersUsed()); }

    void documento(const QString& rnd, int tipo, int numero, int segno)
    {
        // ID_CLIENTE takes the highest customer ID, which here is the only customer, inserted in
        // SetUp. The date is 10 January of the current year.
        ASSERT_TRUE(SqlDiretto::esegui(
            m_dm->Database,
            QStringLiteral(
                "INSERT INTO TFATTURE (RND, NUMERO, SUFFISSO, DATA, TIPODOC, ID_CLIENTE, RAGIONE_SOCIALE, "
                "INDIRIZZO, CITTA, PROVINCIA, CAP, PIVA, MOD_PAGAMENTO, IMPOSTAPERC, SALDATO, RIVALSACK, "
                "RITENUTAACCCK, TRATTENUTACK, SPESEANTICIPATECK, BOLLOCK, IMPONIBILE, IMPOSTA, "
                "IMPORTOTOTALE, "
                "IMPORTO) VALUES (:RND, :NUMERO, '', :DATA, :TIPO, (SELECT MAX(ID) FROM TCLIENTI), 'Verdi "
                "Spa', "
                "'Via Po 2', 'Torino', 'TO', '10121', '09876543210', 'Contanti', '22', 0, 0, 0, 0, 0, 0, "
                ":IMPONIBILE, :IMPOSTA, :TOTALE, :TOTALE)"),
            {{"RND", rnd},
             {"NUMERO", numero},
             {"DATA", QDate(QDate::currentDate().year(), 1, 10)},
             {"TIPO", tipo},
             {"IMPONIBILE", 100.0 * segno},
             {"IMPOSTA", 22.0 * segno},
             {"TOTALE", 122.0 * segno}}));
        ASSERT_TRUE(SqlDiretto::esegui(
            m_dm->Database,
            QStringLiteral("INSERT INTO TDETTFATTURE (RND_FATTURA, DESCRIZIONE, QTA, IMPORTO, IMPORTO_NETTO) "
                           "VALUES (:RND, 'Consulenza', 1, 100, 122)"),
            {{"RND", rnd}}));
    }

    QStringList fileXml() const
    {
        return QDir(m_cartella.path()).entryList({QStringLiteral("*.xml")}, QDir::Files);
    }

    // COALESCE turns a never-set counter into 0, so before any export this reads 0.
    int progressivo() const
    {
        return SqlDiretto::leggi(m_dm->Database,
                                 QStringLiteral("SELECT COALESCE(PROGRESSIVO_INVIO, 0) FROM TIMPOSTAZIONI"))
            .toInt();
    }

    TempProgramFolder m_folder;
    // m_folder is declared first, so it is constructed before this initializer uses it.
    std::unique_ptr<TDM> m_dm = m_folder.startDataModule();
    ScriptedDialogs m_dialogs;
    QTemporaryDir m_cartella;
    std::unique_ptr<TFMain> m_window;
    QPushButton* m_esporta = nullptr;
};

} // namespace

TEST_F(EsportaXml, EnabledOnInvoicesAndCreditNotesOnly)
{
    const struct
    {
        const char* rnd;
        bool abilitato;
    } casi[] = {{"1", true}, {"2", false}, {"3", true}};
    ASSERT_EQ(m_dm->TFatture.count(), 3);
    for (const auto& c : casi) {
        SCOPED_TRACE(c.rnd);
        // locate moves the current row, and the button's enabled state follows the row that is
        // current.
        ASSERT_TRUE(m_dm->TFatture.locate(QStringLiteral("RND"), QString::fromLatin1(c.rnd)));
        EXPECT_EQ(m_esporta->isEnabled(), c.abilitato);
    }

    // A list that shows nothing has nothing to export.
    m_window->inizioPeriodo()->setDate(QDate(2001, 1, 1));
    m_window->finePeriodo()->setDate(QDate(2001, 12, 31));
    ASSERT_TRUE(m_dm->TFatture.isEmpty());
    EXPECT_FALSE(m_esporta->isEnabled());
}

TEST_F(EsportaXml, ExportsTheCurrentRowsStoredDocument)
{
    // The credit note, numbered 9, is expected as TD04, and the counter starts it at 1.
    ASSERT_TRUE(m_dm->TFatture.locate(QStringLiteral("RND"), QStringLiteral("3")));
    m_dialogs.queueFile(m_cartella.path());
    QTest::mouseClick(m_esporta, Qt::LeftButton);

    // The name is IT, then the sender's PIVA 01234567890, then _00001 for the first value of the
    // counter.
    ASSERT_EQ(fileXml(), QStringList{QStringLiteral("IT01234567890_00001.xml")});
    QFile file(QDir(m_cartella.path()).filePath(fileXml().first()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray xml = file.readAll();
    EXPECT_TRUE(xml.contains("<TipoDocumento>TD04</TipoDocumento>"));
    EXPECT_TRUE(xml.contains("<Numero>9</Numero>"));
    // The confirmation shows the saved file's path with the platform's native separators.
    EXPECT_EQ(m_dialogs.shown().last(),
              QStringLiteral("Fattura elettronica salvata in ") + QDir::toNativeSeparators(file.fileName()));
    EXPECT_EQ(progressivo(), 1);
    EXPECT_TRUE(m_dialogs.errors().isEmpty());
}

TEST_F(EsportaXml, CancellingTheFolderChoiceDoesNothing)
{
    ASSERT_TRUE(m_dm->TFatture.locate(QStringLiteral("RND"), QStringLiteral("1")));
    // No folder is queued, so the folder choice comes back cancelled.
    QTest::mouseClick(m_esporta, Qt::LeftButton);

    EXPECT_EQ(m_dialogs.proposedFolders().size(), 1) << "the folder was asked for";
    EXPECT_EQ(m_dialogs.shown().size(), 1) << "and nothing else was shown";
    EXPECT_TRUE(fileXml().isEmpty());
    // The counter is left untouched when nothing is exported.
    EXPECT_EQ(progressivo(), 0);
}

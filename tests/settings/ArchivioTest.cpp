// Export and restore of the database file on a real program folder: the proposed name and the dialogs,
// the exported file being a whole database with every committed row while the program carries on, and
// restores that bring an older file up to date, keep the replaced file, or put the previous database back
// when the chosen file cannot be used.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "ui/Dialogs.h"

#include "app/Credenziali.h"
#include "app/FormaBase.h"
#include "app/UDM.h"
#include "settings/Archivio.h"
#include "settings/ListaImpostazioni.h"

#include "support/ScriptedDialogs.h"
#include "support/SqlDiretto.h"
#include "support/TempProgramFolder.h"

namespace {

// These are the exact messages and dialog titles that the export and the restore show; the tests
// compare them as whole strings.
const QString kEsportato = QStringLiteral("Esportazione eseguita correttamente!");
const QString kRipristinato = QStringLiteral("Ripristino eseguito correttamente!");
const QString kNonRipristinato = QStringLiteral("Non è stato possibile ripristinare l'archivio!");
const QString kTitoloEsporta = QStringLiteral("Selezionare la cartella dove salvare il backup");
const QString kTitoloImporta = QStringLiteral("Selezionare la cartella dove caricare il backup");
// The same filter is passed to both the save dialog and the open dialog.
const QString kFiltro = QStringLiteral("BackupBrevora (*.FDB)");

// Converting to std::string lets gtest print both sides readably when a comparison fails.
std::string s(const QString& testo)
{
    return testo.toStdString();
}

//! Scripted dialogs that also keep what each file dialog was given.
class DialogsFile final : public ui::Dialogs
{
public:
    // Records one file-dialog call. The third argument is whatever that call received: the start
    // folder for openFile, or the proposed path for saveFile.
    struct Richiesta
    {
        QString titolo, filtro, percorso;
    };

    void info(const QString& text) override { script.info(text); }
    void error(const QString& text) override { script.error(text); }
    Answer ask(const QString& text, bool withCancel) override { return script.ask(text, withCancel); }
    // openFile and saveFile record their arguments before forwarding them, so tests can check the
    // title, filter and proposed path. The other calls only forward to the script.
    QString openFile(const QString& title, const QString& filter, const QString& dir) override
    {
        richieste.append({title, filter, dir});
        return script.openFile(title, filter, dir);
    }
    QString saveFile(const QString& title, const QString& filter, const QString& proposed) override
    {
        richieste.append({title, filter, proposed});
        return script.saveFile(title, filter, proposed);
    }
    QString chooseFolder(const QString& title, const QString& dir) override
    {
        return script.chooseFolder(title, dir);
    }
    QString askText(const QString& title, const QString& label, const QString& initial) override
    {
        return script.askText(title, label, initial);
    }
    void openUrl(const QString& url) override { script.openUrl(url); }

    //! The messages shown, without the dialog titles.
    QStringList messaggi() const
    {
        // Both file-dialog titles are taken out of the shown texts, so tests compare only the
        // messages.
        QStringList m = script.shown();
        m.removeAll(kTitoloEsporta);
        m.removeAll(kTitoloImporta);
        return m;
    }

    ScriptedDialogs script;
    QList<Richiesta> richieste;
};

//! A database file of its own, attached beside the program's, as another copy of the program would.
class AltroDatabase
{
public:
    // Attaches a connection of its own to the file, using the parameters Credenziali builds. It is
    // separate from the data module's connection, so it reads the file as a second client would.
    explicit AltroDatabase(const QString& percorso)
    {
        m_connessione.attach(Credenziali::parametri(percorso));
    }

    QVariant leggi(const QString& sql) { return SqlDiretto::leggi(m_connessione, sql); }
    testing::AssertionResult esegui(const QString& sql) { return SqlDiretto::esegui(m_connessione, sql); }
    //! The customer names, in order.
    QString clienti()
    {
        // Each read runs in a transaction started just for it.
        db::Transaction t(m_connessione);
        t.start();
        db::Query q(t, QStringLiteral("SELECT RAGIONE_SOCIALE FROM TCLIENTI ORDER BY RAGIONE_SOCIALE"));
        q.exec();
        QStringList nomi;
        while (q.next())
            nomi << q.value(0).toString();
        // Joining the names with '|' lets a whole list compare as one string; two customers A and
        // B give 'A|B'.
        return nomi.join(QLatin1Char('|'));
    }

private:
    db::Connection m_connessione;
};

class ArchivioTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Every test starts from a fresh program folder. Its data module then receives 'Prima Srl'
        // through direct SQL, and refresh makes the shared customer dataset show that row, which
        // clientiMostrati relies on.
        dm = folder.startDataModule();
        ASSERT_TRUE(SqlDiretto::esegui(
            dm->Database, QStringLiteral("INSERT INTO TCLIENTI (RAGIONE_SOCIALE) VALUES ('Prima Srl')")));
        dm->TClienti.refresh();
    }

    void TearDown() override
    {
        // A file queued but never requested means the code under test stopped before reaching its
        // file dialog.
        EXPECT_TRUE(dialogs.script.allAnswersUsed()) << "a queued file was never asked for";
    }

    //! A base-form database, as an older version of the program left it, with one customer and one document.
    QString backupVecchio(const QString& nome, const QString& cliente)
    {
        const QString percorso = folder.file(nome);
        // creaDatabase builds only the base form. A restore of this file must then apply the
        // upgrades, which the restore tests detect through a new column and the seed rows.
        FormaBase::creaDatabase(percorso);
        AltroDatabase backup(percorso);
        // The document uses the same customer name, and the settings row takes 'Ditta di ' plus
        // that name. A restored file can therefore be recognized by any of the three rows.
        EXPECT_TRUE(backup.esegui(
            QStringLiteral("INSERT INTO TCLIENTI (RAGIONE_SOCIALE) VALUES ('%1');\n"
                           "INSERT INTO TFATTURE (RND, NUMERO, DATA, RAGIONE_SOCIALE, SUFFISSO) "
                           "VALUES ('77', 7, '2012/05/03', '%1', '');\n"
                           "UPDATE TIMPOSTAZIONI SET RAGIONE_SOCIALE = 'Ditta di %1';")
                .arg(cliente)));
        return percorso;
    }

    QString clientiMostrati()
    {
        QStringList nomi;
        // Reads the rows held by the shared dataset rather than the table, so it shows what the
        // program displays after a restore. Sorting makes the row order irrelevant.
        const int campo = dm->TClienti.fieldIndex(QStringLiteral("RAGIONE_SOCIALE"));
        for (int riga = 0; riga < dm->TClienti.count(); ++riga)
            nomi << dm->TClienti.valueAt(riga, campo).toString();
        nomi.sort();
        return nomi.join(QLatin1Char('|'));
    }

    //! A customer written through the shared dataset, as the customer window does.
    testing::AssertionResult scriviCliente(const QString& nome)
    {
        // A failure to post, for instance on a connection or transaction left unusable by an
        // export or restore, becomes a failed assertion carrying the engine's message instead of
        // an uncaught exception.
        try {
            dm->TClienti.append();
            dm->TClienti.setValue(QStringLiteral("RAGIONE_SOCIALE"), nome);
            dm->TClienti.post();
        } catch (const db::DbError& e) {
            return testing::AssertionFailure() << s(e.message());
        }
        return testing::AssertionSuccess();
    }

    bool importa(const QString& percorso)
    {
        // Queues the path as the answer to the open-file dialog, then runs the restore and returns
        // what importaDatabase reports.
        dialogs.script.queueFile(percorso);
        return Archivio::importaDatabase(*dm, dialogs);
    }

    // Declared before dm so the folder outlives the data module that uses its files: members are
    // destroyed in reverse order of declaration.
    TempProgramFolder folder;
    std::unique_ptr<TDM> dm;
    DialogsFile dialogs;
};

} // namespace

TEST(NomeBackup, DayAndMonthWithoutLeadingZerosTimeWithDots)
{
    // The date is day-month-year with no leading zeros, then the time with zero-padded hours,
    // minutes and seconds separated by dots. 5 March 2013 at 9:05:07 gives '5-3-2013 09.05.07'.
    const struct
    {
        QDateTime quando;
        const char* nome;
    } casi[] = {
        {QDateTime(QDate(2013, 3, 5), QTime(9, 5, 7)), "5-3-2013 09.05.07 Brevora.FDB"},
        {QDateTime(QDate(2024, 12, 31), QTime(23, 59, 0)), "31-12-2024 23.59.00 Brevora.FDB"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(s(Archivio::nomeBackupProposto(c.quando)), c.nome);
    }
}

TEST_F(ArchivioTest, ExportProposesTheNameInTheBackupFolderCreatedWhenMissing)
{
    // No file is queued, and the test treats the save dialog as cancelled. Even so, the Backup
    // folder must have been created, and it must be left empty.
    const QString cartella = folder.file(QStringLiteral("Backup"));
    ASSERT_FALSE(QFileInfo::exists(cartella));
    // The fixed time passed in decides the proposed file name checked below.
    Archivio::esportaDatabase(*dm, dialogs, QDateTime(QDate(2013, 3, 5), QTime(9, 5, 7)));

    EXPECT_TRUE(QFileInfo(cartella).isDir());
    ASSERT_EQ(dialogs.richieste.size(), 1);
    EXPECT_EQ(s(dialogs.richieste[0].titolo), s(kTitoloEsporta));
    EXPECT_EQ(s(dialogs.richieste[0].filtro), s(kFiltro));
    EXPECT_EQ(s(dialogs.richieste[0].percorso),
              s(cartella + QStringLiteral("/5-3-2013 09.05.07 Brevora.FDB")));
    EXPECT_TRUE(dialogs.messaggi().isEmpty()) << "cancelled: nothing to say";
    EXPECT_TRUE(QDir(cartella).isEmpty());
}

TEST_F(ArchivioTest, ExportedFileIsAWholeDatabaseWithWhatWasCommittedJustBefore)
{
    {
        // Another transaction of the program commits a document just before the export.
        db::Transaction altra(dm->Database);
        altra.start();
        db::Query::execute(
            altra, QStringLiteral("INSERT INTO TFATTURE (RND, NUMERO, DATA, RAGIONE_SOCIALE, SUFFISSO) "
                                  "VALUES ('4242', 1, '2013/03/05', 'Prima Srl', '')"));
        // The commit comes before the export starts. The copy, read through its own connection,
        // must therefore hold this document.
        altra.commit();
    }
    const QString copia = folder.file(QStringLiteral("copia.FDB"));
    dialogs.script.queueFile(copia);
    Archivio::esportaDatabase(*dm, dialogs);

    EXPECT_EQ(dialogs.messaggi(), QStringList{kEsportato});
    AltroDatabase esportato(copia);
    // The copy must contain the committed document and the single customer.
    EXPECT_EQ(esportato.leggi(QStringLiteral("SELECT COUNT(*) FROM TFATTURE WHERE RND = '4242'")).toInt(), 1);
    EXPECT_EQ(s(esportato.clienti()), "Prima Srl");
    // The full form goes with it.
    EXPECT_EQ(esportato.leggi(QStringLiteral("SELECT COUNT(*) FROM TPAGAMENTI")).toInt(), 6);
}

TEST_F(ArchivioTest, ExportLeavesTheProgramWorkingWithItsDatasetsAndPendingEdits)
{
    // The settings window may have changes not saved yet when it exports.
    dm->TOpzioni.setValue(QStringLiteral("RAGIONE_SOCIALE"), QStringLiteral("Ditta in corso"));
    // The edit left pending in TOpzioni must survive the export. Afterwards the dataset is still
    // in Edit, and posting it writes the pending company name.
    dialogs.script.queueFile(folder.file(QStringLiteral("copia.FDB")));
    Archivio::esportaDatabase(*dm, dialogs);
    ASSERT_EQ(dialogs.messaggi(), QStringList{kEsportato});

    EXPECT_TRUE(dm->Database.isConnected());
    // Each transaction listed here must still be active after the export.
    for (db::Transaction* t : {&dm->TSDatabase, &dm->TSClienti, &dm->TSTFatture, &dm->TSTOpzioni})
        EXPECT_TRUE(t->isActive());
    EXPECT_EQ(dm->TOpzioni.state(), db::Dataset::State::Edit);
    ASSERT_NO_THROW(dm->TOpzioni.post());
    EXPECT_EQ(s(SqlDiretto::leggi(dm->Database, QStringLiteral("SELECT RAGIONE_SOCIALE FROM TIMPOSTAZIONI"))
                    .toString()),
              "Ditta in corso");
    EXPECT_TRUE(scriviCliente(QStringLiteral("Dopo Spa")));
    // Two customers: the one from SetUp and the one just posted.
    EXPECT_EQ(SqlDiretto::leggi(dm->Database, QStringLiteral("SELECT COUNT(*) FROM TCLIENTI")).toInt(), 2);
}

TEST_F(ArchivioTest, ExportReplacesAnExistingFileWithoutAskingAndAddsTheExtension)
{
    const struct
    {
        const char* scelto;
        const char* scritto;
    } casi[] = {{"vecchio.FDB", "vecchio.FDB"}, {"senza", "senza.FDB"}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.scelto);
        const QString scritto = folder.file(QString::fromUtf8(c.scritto));
        QFile esistente(scritto);
        ASSERT_TRUE(esistente.open(QIODevice::WriteOnly));
        esistente.write("un backup di prima");
        esistente.close();
        // Clearing the script between rows keeps the messages and questions of the first row out
        // of the second row's checks.
        dialogs.script.clear();
        dialogs.script.queueFile(folder.file(QString::fromUtf8(c.scelto)));

        Archivio::esportaDatabase(*dm, dialogs);

        EXPECT_EQ(dialogs.messaggi(), QStringList{kEsportato});
        // No question was shown, so the overwrite was never put to the user.
        EXPECT_TRUE(dialogs.script.questions().isEmpty());
        AltroDatabase esportato(scritto);
        EXPECT_EQ(s(esportato.clienti()), "Prima Srl");
    }
}

TEST_F(ArchivioTest, FailedExportSaysWhyAndChangesNothing)
{
    // The folder 'manca' does not exist and, unlike the Backup folder, is not created, so writing
    // the copy fails.
    dialogs.script.queueFile(folder.file(QStringLiteral("manca/copia.FDB")));
    Archivio::esportaDatabase(*dm, dialogs);

    ASSERT_EQ(dialogs.messaggi().size(), 1);
    EXPECT_TRUE(dialogs.messaggi()[0].startsWith(QStringLiteral("Esportazione non riuscita: ")))
        << s(dialogs.messaggi()[0]);
    // The message must carry a reason after the prefix, not the prefix alone.
    EXPECT_GT(dialogs.messaggi()[0].size(), QStringLiteral("Esportazione non riuscita: ").size());
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("manca"))));
    EXPECT_TRUE(scriviCliente(QStringLiteral("Dopo Spa")));
}

TEST_F(ArchivioTest, RestoringAnOldBackupBringsItToTheFullFormAndShowsItsData)
{
    // The backup is a base-form database holding one customer, one document and a settings row
    // naming that customer.
    const QString backup = backupVecchio(QStringLiteral("vecchio.FDB"), QStringLiteral("Ripristinata Snc"));
    EXPECT_TRUE(importa(backup));

    ASSERT_EQ(dialogs.richieste.size(), 1);
    EXPECT_EQ(s(dialogs.richieste[0].titolo), s(kTitoloImporta));
    EXPECT_EQ(s(dialogs.richieste[0].filtro), s(kFiltro));
    // The restore shows exactly one message, the success text, and none about the upgrade.
    EXPECT_EQ(dialogs.messaggi(), QStringList{kRipristinato});

    EXPECT_EQ(s(clientiMostrati()), "Ripristinata Snc");
    ASSERT_EQ(dm->TFatture.count(), 1);
    EXPECT_EQ(s(dm->TFatture.value(QStringLiteral("RND")).toString()), "77");
    EXPECT_EQ(s(dm->TOpzioni.value(QStringLiteral("RAGIONE_SOCIALE")).toString()),
              "Ditta di Ripristinata Snc");
    // A column that only the upgrade adds must now be readable through the settings dataset.
    EXPECT_GE(dm->TOpzioni.fieldIndex(QStringLiteral("SUFFISSINUM")), 0)
        << "the settings row reads the new columns";
    // The last step of the upgrade list ran, and the seed rows of an earlier one are there.
    EXPECT_EQ(SqlDiretto::leggi(dm->Database, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE "
                                                             "RDB$RELATION_NAME = 'TDETTFATTURE' AND "
                                                             "RDB$FIELD_NAME = 'IMPORTO_NETTO'"))
                  .toInt(),
              1);
    // A count of 1 in the catalog query means the IMPORTO_NETTO column of TDETTFATTURE exists. Six
    // payment rows mean the seed rows of an earlier upgrade step were inserted.
    EXPECT_EQ(SqlDiretto::leggi(dm->Database, QStringLiteral("SELECT COUNT(*) FROM TPAGAMENTI")).toInt(), 6);
    // The shared dataset must still post after the restore.
    EXPECT_TRUE(scriviCliente(QStringLiteral("Nuovo Cliente")));

    // The replaced database is kept beside it.
    AltroDatabase precedente(folder.file(QStringLiteral("Database/Database.fdb.old")));
    // The file that was replaced is renamed to Database.fdb.old and still holds the customer from
    // SetUp.
    EXPECT_EQ(s(precedente.clienti()), "Prima Srl");
}

TEST_F(ArchivioTest, RestoringAnExportBringsBackItsSettingsRowAndKindNames)
{
    // TIPODOC is 1 when the export is taken and 0 afterwards, when the names read 'Fattura'. The
    // restore must bring back the exported settings row, and with it the names that go with 1.
    ASSERT_TRUE(
        SqlDiretto::impostazioni(*dm, QStringLiteral("TIPODOC = 1, RAGIONE_SOCIALE = 'Studio Bianchi'")));
    const QString copia = folder.file(QStringLiteral("studio.FDB"));
    dialogs.script.queueFile(copia);
    Archivio::esportaDatabase(*dm, dialogs);
    ASSERT_TRUE(
        SqlDiretto::impostazioni(*dm, QStringLiteral("TIPODOC = 0, RAGIONE_SOCIALE = 'Altra Ditta'")));
    ASSERT_EQ(s(dm->NomeFattura), "Fattura");

    EXPECT_TRUE(importa(copia));

    EXPECT_EQ(s(dm->TOpzioni.value(QStringLiteral("RAGIONE_SOCIALE")).toString()), "Studio Bianchi");
    EXPECT_EQ(s(dm->NomeFattura), "Parcella");
    EXPECT_EQ(s(dm->NomeProforma), "Preannuncio di Parcella");
}

TEST_F(ArchivioTest, CancelledRestoreChangesNoFileAndLeavesTheProgramWorking)
{
    // With no file queued, the open dialog yields nothing. importaDatabase then returns false,
    // shows no message, renames nothing and leaves the connection open.
    EXPECT_FALSE(Archivio::importaDatabase(*dm, dialogs));

    EXPECT_TRUE(dialogs.messaggi().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("Database/Database.fdb.old"))));
    EXPECT_TRUE(dm->Database.isConnected());
    EXPECT_EQ(s(clientiMostrati()), "Prima Srl");
    EXPECT_EQ(SqlDiretto::leggi(dm->Database, QStringLiteral("SELECT COUNT(*) FROM TPAGAMENTI")).toInt(), 6);
    EXPECT_TRUE(scriviCliente(QStringLiteral("Dopo Spa")));
}

TEST_F(ArchivioTest, SecondRestoreKeepsTheDatabaseCurrentBeforeIt)
{
    // Each restore renames the current database to Database.fdb.old. After two restores, the .old
    // file holds what the first restore brought in, not the original database.
    ASSERT_TRUE(importa(backupVecchio(QStringLiteral("a.FDB"), QStringLiteral("Cliente A"))));
    ASSERT_TRUE(importa(backupVecchio(QStringLiteral("b.FDB"), QStringLiteral("Cliente B"))));

    EXPECT_EQ(s(clientiMostrati()), "Cliente B");
    AltroDatabase precedente(folder.file(QStringLiteral("Database/Database.fdb.old")));
    EXPECT_EQ(s(precedente.clienti()), "Cliente A");
}

TEST_F(ArchivioTest, UnusableBackupLeavesTheProgramOnItsPreviousData)
{
    // Four kinds of unusable backup: plain text, an empty file, a path with no file behind it, and
    // half of a real database.
    const struct
    {
        const char* nome;
        const char* contenuto; //!< nullptr: the file is not there
        // Whether the message must carry a second line from the database engine. For a missing
        // file the program alone reports the failure.
        bool conMessaggioMotore;
        //! Instead of contenuto, the first half of a real database: a copy cut short.
        bool troncato = false;
    } casi[] = {
        {"testo.FDB", "Questo non è un database.\n", true},
        {"vuoto.FDB", "", true},
        {"sparito.FDB", nullptr, false},
        {"troncato.FDB", nullptr, true, true},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        const QString percorso = folder.file(QString::fromUtf8(c.nome));
        // A file is written only for rows that have content or are truncated, so 'sparito.FDB' is
        // never created.
        if (c.contenuto || c.troncato) {
            QByteArray dati = c.contenuto;
            if (c.troncato) {
                // The truncated copy is the first half of the program's own database file, read as
                // raw bytes.
                QFile intero(dm->percorsoDatabase());
                ASSERT_TRUE(intero.open(QIODevice::ReadOnly));
                dati = intero.readAll();
                dati.truncate(dati.size() / 2);
            }
            // The QFile is destroyed at the end of this block, which closes the file before the
            // restore opens it.
            QFile file(percorso);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(dati);
        }
        dialogs.script.clear();

        EXPECT_FALSE(importa(percorso));

        ASSERT_EQ(dialogs.messaggi().size(), 1);
        // The message is split on newlines. The first line is the fixed text, and the engine's
        // message, when there is one, follows as the second.
        const QStringList righe = dialogs.messaggi()[0].split(QLatin1Char('\n'));
        EXPECT_EQ(s(righe[0]), s(kNonRipristinato));
        if (c.conMessaggioMotore)
            EXPECT_TRUE(righe.size() > 1 && !righe[1].isEmpty()) << "the engine's message follows";
        else
            EXPECT_EQ(righe.size(), 1);
        // After each failure the previous database must be back: connected, showing the SetUp
        // customer, and accepting a new customer. Later rows also see the customers that earlier
        // rows wrote, which is why this check uses contains.
        EXPECT_TRUE(dm->Database.isConnected());
        EXPECT_TRUE(clientiMostrati().contains(QStringLiteral("Prima Srl"))) << s(clientiMostrati());
        EXPECT_TRUE(scriviCliente(QStringLiteral("Ancora qui")));
    }
}

TEST_F(ArchivioTest, SettingsListsReadTheRestoredFileWhenReopened)
{
    // Before the restore, the current database has an extra suffix '/X' and a default payment
    // method. The old backup has neither, so after riapri the lists must show its contents rather
    // than the ones read at the first opening.
    ASSERT_TRUE(SqlDiretto::esegui(dm->Database,
                                   QStringLiteral("INSERT INTO TSUFFISSI (DESCRIZIONE) VALUES ('/X')")));
    ASSERT_TRUE(
        SqlDiretto::impostazioni(*dm, QStringLiteral("MODPAGAMENTO = 'Contanti', SUFFISSINUM = '/X'")));
    ListaImpostazioni pagamenti(*dm, dialogs, dm->TOpzioni, ListaImpostazioni::pagamenti());
    ListaImpostazioni suffissi(*dm, dialogs, dm->TOpzioni, ListaImpostazioni::suffissi());
    pagamenti.apri();
    suffissi.apri();
    // The combos are looked up once and kept across riapri, so the checks below see the same
    // widgets refilled.
    auto* predefinitoPagamento = pagamenti.findChild<QComboBox*>(QStringLiteral("CBModPagamento"));
    auto* predefinitoSuffisso = suffissi.findChild<QComboBox*>(QStringLiteral("CBSuffissi"));
    ASSERT_TRUE(predefinitoPagamento && predefinitoSuffisso);
    ASSERT_EQ(s(predefinitoPagamento->currentText()), "Contanti");

    ASSERT_TRUE(importa(backupVecchio(QStringLiteral("vecchio.FDB"), QStringLiteral("Ripristinata Snc"))));
    pagamenti.riapri();
    suffissi.riapri();

    EXPECT_EQ(pagamenti.elenco().count(), 6);
    EXPECT_EQ(suffissi.elenco().count(), 0);
    EXPECT_EQ(predefinitoSuffisso->count(), 0);
    // Seven entries: the empty entry plus the six seeded payment methods. The suffix combo has
    // none at all, not even the empty entry, because its table is empty.
    EXPECT_EQ(predefinitoPagamento->count(), 7);
    EXPECT_EQ(predefinitoPagamento->currentIndex(), 0) << "the restored file has no default";
    // The lists keep writing into the restored file.
    pagamenti.elenco().append();
    // The post must land in the restored file, whose six payment rows become seven.
    pagamenti.elenco().setValue(QStringLiteral("DESCRIZIONE"), QStringLiteral("Bonifico"));
    ASSERT_NO_THROW(pagamenti.elenco().post());
    EXPECT_EQ(SqlDiretto::leggi(dm->Database, QStringLiteral("SELECT COUNT(*) FROM TPAGAMENTI")).toInt(), 7);
}

TEST(ArchivioSuServer, ExportAndRestoreAreLeftToTheServersOwnTools)
{
    // The check comes before anything touches the connection: here there is none to touch.
    TempProgramFolder cartella;
    TDM dm(cartella.path());
    // The server part before the colon makes suServer true, as the assertion checks.
    dm.setPercorsoDatabase(QStringLiteral("ufficio/3050:/var/lib/firebird/3.0/data/brevora.fdb"));
    ASSERT_TRUE(dm.suServer());
    ScriptedDialogs dialogs;
    // No connection was ever opened here, so both calls must stop at the server check. Each shows
    // one message mentioning gbak, and neither asks for a file.
    Archivio::esportaDatabase(dm, dialogs);
    EXPECT_FALSE(Archivio::importaDatabase(dm, dialogs));
    ASSERT_EQ(dialogs.shown().size(), 2);
    for (const QString& detto : dialogs.shown())
        EXPECT_TRUE(detto.contains(QStringLiteral("gbak"))) << detto.toStdString();
    EXPECT_TRUE(dialogs.proposedFiles().isEmpty()) << "no file was asked for";
    // On a server the export does not even create the Backup folder.
    EXPECT_FALSE(QFileInfo::exists(cartella.file(QStringLiteral("Backup"))));
}

// Several workstations on one archive through a real Firebird server of the test's own: the data module runs
// on it, two connections saving one numbering series at once never store a number twice, and a document
// changed by one workstation is not overwritten by another's save.
#include <atomic>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QPlainTextEdit>

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/Transaction.h"

#include "app/ElencoAggiornamenti.h"
#include "app/UDM.h"
#include "documents/Numerazione.h"
#include "documents/StatoEditore.h"
#include "documents/UFattura.h"

#include "support/ScriptedDialogs.h"
#include "support/ServerFirebird.h"
#include "support/SqlDiretto.h"
#include "support/TempProgramFolder.h"

namespace {

class ArchivioSulServer : public ServerConArchivio
{
protected:
    //! A workstation's data module on the server's archive, after the start-up steps 1 to 8.
    std::unique_ptr<TDM> postazione()
    {
        auto dm = std::make_unique<TDM>(cartella.path());
        dm->setPercorsoDatabase(server.indirizzo(archivio));
        dm->setCredenzialiServer(server.utente(), server.password());
        dm->DataModuleCreate();
        return dm;
    }

    TempProgramFolder cartella{false};
};

//! Saves one document of the series of \a data as the editor does: the next number, then the row in a
//! transaction of its own; a number another workstation took meanwhile is tried again with the next one.
int salvaDocumento(db::Connection& connessione, const QString& rnd, const QDate& data)
{
    db::Transaction lettura(connessione);
    for (;;) {
        lettura.ensureActive();
        const int numero = ProssimoNumero(lettura, data, QString(), 0);
        lettura.commit();
        db::Transaction scrittura(connessione);
        scrittura.start();
        try {
            db::Query::execute(scrittura, QStringLiteral("INSERT INTO TFATTURE (RND, NUMERO, SUFFISSO, DATA, TIPODOC) "
                                                         "VALUES ('%1', %2, '', '%3', 0)")
                                              .arg(rnd, QString::number(numero), data.toString(Qt::ISODate)));
            scrittura.commit();
            return numero;
        } catch (const db::DbError& e) {
            scrittura.rollback();
            if (e.kind() != db::DbError::Kind::Duplicate)
                throw;
        }
    }
}

} // namespace

TEST_F(ArchivioSulServer, TheDataModuleStartsOnTheServersArchive)
{
    const auto dm = postazione();
    EXPECT_TRUE(dm->suServer());
    EXPECT_TRUE(dm->Database.isConnected());
    EXPECT_EQ(dm->TOpzioni.count(), 1);
    EXPECT_TRUE(dm->Aggiornamenti.numeriDoppi().isEmpty());
    EXPECT_EQ(SqlDiretto::leggi(dm->Database, QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE "
                                                              "RDB$INDEX_NAME = '%1'").arg(ElencoAggiornamenti::kIndiceSerie))
                  .toInt(),
              1);
    // Nothing of the archive is written into the workstation's own folder.
    EXPECT_FALSE(QFileInfo::exists(cartella.databasePath()));
}

TEST_F(ArchivioSulServer, TwoWorkstationsSavingOneSeriesAtOnceNeverStoreANumberTwice)
{
    postazione(); // the upgrade list adds the series index
    constexpr int kPerPostazione = 150;
    const QDate data(2026, 6, 15);
    std::atomic<int> errori = 0;
    std::vector<std::thread> postazioni;
    for (const char* nome : {"A", "B"}) {
        postazioni.emplace_back([&, nome] {
            try {
                db::Connection connessione;
                connessione.attach(server.parametri(archivio));
                for (int i = 0; i < kPerPostazione; ++i)
                    salvaDocumento(connessione, QStringLiteral("%1%2").arg(QLatin1String(nome)).arg(i), data);
            } catch (const std::exception&) {
                ++errori;
            }
        });
    }
    for (std::thread& t : postazioni)
        t.join();
    ASSERT_EQ(errori, 0);

    db::Connection controllo;
    controllo.attach(server.parametri(archivio));
    EXPECT_EQ(SqlDiretto::leggi(controllo, QStringLiteral("SELECT COUNT(*) FROM TFATTURE")).toInt(), 2 * kPerPostazione);
    EXPECT_EQ(SqlDiretto::leggi(controllo, QStringLiteral("SELECT COUNT(DISTINCT NUMERO) FROM TFATTURE")).toInt(),
              2 * kPerPostazione);
    EXPECT_EQ(SqlDiretto::leggi(controllo, QStringLiteral("SELECT MAX(NUMERO) FROM TFATTURE")).toInt(),
              2 * kPerPostazione)
        << "no number was skipped";
}

TEST_F(ArchivioSulServer, ADocumentChangedByAnotherWorkstationIsNotOverwritten)
{
    const auto dm = postazione();
    ASSERT_TRUE(SqlDiretto::esegui(
        dm->Database,
        QStringLiteral("INSERT INTO TCLIENTI (RAGIONE_SOCIALE) VALUES ('Bianchi Snc');\n"
                       "INSERT INTO TFATTURE (RND, NUMERO, SUFFISSO, DATA, TIPODOC, ID_CLIENTE, RAGIONE_SOCIALE, "
                       "IMPOSTAPERC, SALDATO, RIVALSACK, RITENUTAACCCK, TRATTENUTACK, SPESEANTICIPATECK, NOTE) "
                       "SELECT 'DOC1', 1, '', CURRENT_DATE, 0, ID, RAGIONE_SOCIALE, '22', 0, 0, 0, 0, 0, 'Prima' "
                       "FROM TCLIENTI;\n"
                       "INSERT INTO TDETTFATTURE (RND_FATTURA, DESCRIZIONE, QTA, IMPORTO, IMPORTO_NETTO) "
                       "VALUES ('DOC1', 'Consulenza', 1, 100, 100);")));
    dm->TClienti.refresh();
    ScriptedDialogs dialogs;
    StatoEditore stato;
    auto editor = std::make_unique<TFFattura>(*dm, dialogs, stato);
    editor->preparaDocumento(QStringLiteral("DOC1"), 0);
    editor->show();
    editor->findChild<QPlainTextEdit*>(QStringLiteral("MNote"))->setPlainText(QStringLiteral("Di questa postazione"));

    // The other workstation saves first, through the server.
    const auto altra = postazione();
    ASSERT_TRUE(SqlDiretto::esegui(altra->Database,
                                   QStringLiteral("UPDATE TFATTURE SET NOTE = 'Dell''altra' WHERE RND = 'DOC1'")));

    dialogs.queueAnswer(ui::Dialogs::Answer::No);
    EXPECT_FALSE(editor->SalvaDocumento());
    ASSERT_EQ(dialogs.questions().size(), 1);
    EXPECT_TRUE(dialogs.questions().first().startsWith(
        QStringLiteral("Il documento è stato modificato da un'altra postazione")));
    EXPECT_EQ(SqlDiretto::leggi(altra->Database, QStringLiteral("SELECT NOTE FROM TFATTURE WHERE RND = 'DOC1'")).toString(),
              QStringLiteral("Dell'altra"));
    editor->hide();
}

// Two workstations on one archive, here two connections of one process: the numbering series cannot hold
// a number twice, and a save that meets the work of the other one asks the user instead of overwriting it.
#include <thread>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QThread>

#include "db/Connection.h"
#include "db/Query.h"

#include "app/Credenziali.h"
#include "app/ElencoAggiornamenti.h"

#include "EditorFattura.h"

namespace {

//! The other workstation: a connection of its own to the same file.
class AltraPostazione
{
public:
    explicit AltraPostazione(const QString& percorso) { m_connessione.attach(Credenziali::parametri(percorso)); }
    db::Connection& connessione() { return m_connessione; }

private:
    db::Connection m_connessione;
};

} // namespace

class Postazioni : public EditorFattura
{
protected:
    //! Stores a document straight, as a bare insert; the engine's refusal comes back as the error.
    void inserisci(db::Connection& connessione, int numero, const QString& suffisso, const QString& data, int tipo)
    {
        db::Transaction tr(connessione);
        tr.start();
        db::Query::execute(tr, QStringLiteral("INSERT INTO TFATTURE (RND, NUMERO, SUFFISSO, DATA, TIPODOC) "
                                              "VALUES ('%1', %2, %3, '%4', %5)")
                                   .arg(QString::number(++m_chiavi), QString::number(numero), suffisso, data,
                                        QString::number(tipo)));
        tr.commit();
    }

private:
    int m_chiavi = 7000;
};

TEST_F(Postazioni, ASeriesHoldsANumberOnceWhateverTheConnection)
{
    inserisci(dm().Database, 5, QStringLiteral("'A'"), QStringLiteral("2026-03-01"), 0);
    const struct
    {
        const char* caso;
        QString suffisso;
        QString data;
        int tipo;
        bool rifiutato;
    } casi[] = {
        {"the same series", QStringLiteral("'A'"), QStringLiteral("2026-11-30"), 0, true},
        {"the same suffix with a trailing blank", QStringLiteral("'A '"), QStringLiteral("2026-05-01"), 0, true},
        {"another suffix", QStringLiteral("'B'"), QStringLiteral("2026-03-01"), 0, false},
        {"another year", QStringLiteral("'A'"), QStringLiteral("2025-12-31"), 0, false},
        {"another kind", QStringLiteral("'A'"), QStringLiteral("2026-03-01"), 4, false},
        {"no suffix: no series", QStringLiteral("NULL"), QStringLiteral("2026-03-01"), 0, false},
        {"no suffix a second time", QStringLiteral("NULL"), QStringLiteral("2026-03-02"), 0, false},
    };
    AltraPostazione altra(dm().percorsoDatabase());
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        try {
            inserisci(altra.connessione(), 5, c.suffisso, c.data, c.tipo);
            EXPECT_FALSE(c.rifiutato) << "stored twice";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(c.rifiutato) << e.message().toStdString();
            EXPECT_EQ(e.kind(), db::DbError::Kind::Duplicate) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(ElencoAggiornamenti::kIndiceSerie));
        }
    }
}

TEST_F(Postazioni, NumbersAlreadyStoredTwiceAreReportedAndTheIndexWaitsForThem)
{
    ASSERT_TRUE(esegui(QStringLiteral("DROP INDEX TFATTURE_SERIE")));
    documento(3, QDate(2026, 2, 1), 0, QStringLiteral("A"));
    documento(3, QDate(2026, 9, 1), 0, QStringLiteral("A"));
    documento(3, QDate(2026, 9, 1), 0, QStringLiteral("B"));
    ElencoAggiornamenti& aggiornamenti = dm().Aggiornamenti;
    aggiornamenti.esegui();
    EXPECT_EQ(aggiornamenti.numeriDoppi(), QStringList{QStringLiteral("Fattura n. 3A del 2026 (2 documenti)")});
    EXPECT_EQ(conta(QStringLiteral("RDB$INDICES WHERE RDB$INDEX_NAME = 'TFATTURE_SERIE'")), 0);

    // Once the user has corrected the number, the next start adds the index.
    ASSERT_TRUE(esegui(QStringLiteral("UPDATE TFATTURE SET NUMERO = 4 WHERE DATA = '2026-09-01' AND SUFFISSO = 'A'")));
    aggiornamenti.esegui();
    EXPECT_TRUE(aggiornamenti.numeriDoppi().isEmpty());
    EXPECT_EQ(conta(QStringLiteral("RDB$INDICES WHERE RDB$INDEX_NAME = 'TFATTURE_SERIE'")), 1);
    // On an archive that has it, the step changes nothing.
    EXPECT_FALSE(aggiornamenti.eseguiPasso(14));
}

TEST_F(Postazioni, TheNumberTakenByAnotherWorkstationWhileSavingGetsTheNumberQuestion)
{
    nuovaFatturaCompleta();
    TFFattura& finestra = editor();
    ASSERT_EQ(finestra.documento().value(QStringLiteral("NUMERO")).toInt(), 1);

    // The other workstation stores the same number and commits while this one waits on it.
    AltraPostazione altra(dm().percorsoDatabase());
    db::Transaction suaTransazione(altra.connessione());
    suaTransazione.start();
    db::Query::execute(suaTransazione,
                       QStringLiteral("INSERT INTO TFATTURE (RND, NUMERO, SUFFISSO, DATA, TIPODOC) VALUES "
                                      "('ALTRA', 1, '', CURRENT_DATE, 0)"));
    std::thread conferma([&] {
        QThread::msleep(300);
        suaTransazione.commit();
    });
    dialogs().queueAnswer(Answer::Yes);
    const bool salvato = finestra.SalvaDocumento();
    conferma.join();

    EXPECT_FALSE(salvato);
    EXPECT_EQ(dialogs().questions(), QStringList{DomandaNumero});
    EXPECT_EQ(controllo<QLineEdit>("ENumero")->text(), QStringLiteral("2"));
    EXPECT_EQ(conta(QStringLiteral("TFATTURE WHERE NUMERO = 1")), 1) << "nothing of this save was stored";

    // The next save stores the document with the new number and its line.
    EXPECT_TRUE(finestra.SalvaDocumento());
    EXPECT_EQ(conta(QStringLiteral("TFATTURE WHERE NUMERO = 2")), 1);
    EXPECT_EQ(conta(QStringLiteral("TDETTFATTURE D JOIN TFATTURE F ON F.RND = D.RND_FATTURA WHERE F.NUMERO = 2")), 1);
}

TEST_F(Postazioni, ADocumentChangedByAnotherWorkstationIsNeverOverwritten)
{
    for (const auto risposta : {Answer::No, Answer::Yes}) {
        SCOPED_TRACE(risposta == Answer::Yes ? "reload" : "keep");
        const QString rnd = documento(7 + int(risposta == Answer::Yes), QDate::currentDate());
        TFFattura& finestra = apri(0, rnd);
        controllo<QPlainTextEdit>("MNote")->setPlainText(QStringLiteral("Nota di questa postazione"));

        AltraPostazione altra(dm().percorsoDatabase());
        ASSERT_TRUE(SqlDiretto::esegui(altra.connessione(),
                                       QStringLiteral("UPDATE TFATTURE SET NOTE = 'Nota dell''altra' WHERE RND = '%1'").arg(rnd)));

        dialogs().clear();
        dialogs().queueAnswer(risposta);
        EXPECT_FALSE(finestra.SalvaDocumento());
        ASSERT_EQ(dialogs().questions().size(), 1);
        EXPECT_TRUE(dialogs().questions().first().startsWith(
            QStringLiteral("Il documento è stato modificato da un'altra postazione")));
        EXPECT_EQ(letto(QStringLiteral("SELECT NOTE FROM TFATTURE WHERE RND = '%1'").arg(rnd)).toString(),
                  QStringLiteral("Nota dell'altra"));
        if (risposta == Answer::Yes) {
            // Reloaded: the other workstation's note, nothing left to save, and a save now goes through.
            EXPECT_EQ(controllo<QPlainTextEdit>("MNote")->toPlainText(), QStringLiteral("Nota dell'altra"));
            EXPECT_FALSE(modificato());
            EXPECT_EQ(conta(QStringLiteral("TDETTFATTURE WHERE RND_FATTURA = '%1'").arg(rnd)), 1);
            EXPECT_TRUE(finestra.SalvaDocumento());
        } else {
            EXPECT_EQ(controllo<QPlainTextEdit>("MNote")->toPlainText(), QStringLiteral("Nota di questa postazione"));
        }
    }
}

/*
 * Upgrades the invoicing database's schema through seventeen ordered steps, kept as closures in
 * m_passi that the constructor builds from SQL scripts and statements. esegui() first asks the
 * catalogue which of the steps' first additions exist, then calls eseguiPasso() for each missing
 * one; eseguiPasso() makes sure the transaction is active, runs the closure and turns a
 * db::DbError into false. All steps share one transaction: istruzione(), scriptEConferma() and
 * commitERiavvia() commit it and start it again, while script() leaves its work pending for a
 * later commit. Step 14 may instead collect duplicate document numbers in m_numeriDoppi and leave
 * its index out.
 */
#include "app/ElencoAggiornamenti.h"

#include "db/DbError.h"
#include "db/Query.h"
#include "db/SqlLiteral.h"
#include "db/Transaction.h"

#include "app/TipiDocumento.h"

namespace {

// Builds a before-insert trigger that fills a NULL ID from the generator: TPAGAMENTI with
// GEN_TPAGAMENTI_ID gives trigger TPAGAMENTI_BI calling GEN_ID(GEN_TPAGAMENTI_ID,1). The SET TERM
// lines make ^ end the trigger statement, so the semicolons inside its body stay part of it.
QString trigger(const QString& tabella, const QString& generatore)
{
    return QStringLiteral("SET TERM ^ ;\n"
                          "CREATE TRIGGER %1_BI FOR %1 ACTIVE BEFORE INSERT POSITION 0 AS BEGIN IF (NEW.ID IS NULL) "
                          "THEN NEW.ID = GEN_ID(%2,1); END^\n"
                          "SET TERM ; ^\n")
        .arg(tabella, generatore);
}

// What each step's first action adds, in step order; a step whose addition exists has run before, so its
// first action would fail and stop it.
const QStringList kPrimeAggiunte = {
    QStringLiteral("TFATTURE.TIPODOC"),          QStringLiteral("TIMPOSTAZIONI.TIPODOC"),
    QStringLiteral("TPAGAMENTI"),                QStringLiteral("TIMPOSTAZIONI.MODPAGAMENTO"),
    QStringLiteral("TDETTFATTURE.QTA"),          QStringLiteral("TIMPOSTAZIONI.TIPO_REPORT"),
    QStringLiteral("TIMPOSTAZIONI.NOTE_DOC0"),   QStringLiteral("TSUFFISSI"),
    QStringLiteral("TIMPOSTAZIONI.TRATTENUTA_DICITURA"), QStringLiteral("TDETTFATTURE.IMPORTO_NETTO"),
    QStringLiteral("TCLIENTI.CODICE_DESTINATARIO"), QStringLiteral("TIMPOSTAZIONI.REGIME_FISCALE"),
    QStringLiteral("TFATTURE.NATURA"),           QStringLiteral("TFATTURE_SERIE"),
    QStringLiteral("TFATTURE_DATA"),             QStringLiteral("TFATTURE_RND"),
    QStringLiteral("TDETTFATTURE_RND_FATTURA"),
};

} // namespace

// The numbers in the member names do not follow the step numbers: pFIBScripter4 belongs to step 6
// (passo6), and pFIBScripter5 to 8 belong to steps 7 to 10. m_TSDatabase is only stored here;
// nothing touches the database until a step runs.
ElencoAggiornamenti::ElencoAggiornamenti(db::Transaction& TSDatabase)
    : pFIBScripter1(QStringLiteral("CREATE TABLE TPAGAMENTI (ID INTEGER,DESCRIZIONE  VARCHAR(250));\n"
                                   "CREATE GENERATOR GEN_TPAGAMENTI_ID;\n")
                    + trigger(QStringLiteral("TPAGAMENTI"), QStringLiteral("GEN_TPAGAMENTI_ID")))
    , pFIBScripter2(QStringLiteral("INSERT INTO TPAGAMENTI (ID, DESCRIZIONE) VALUES (2, 'Carta di Credito');\n"
                                   "INSERT INTO TPAGAMENTI (ID, DESCRIZIONE) VALUES (3, 'Contanti');\n"
                                   "INSERT INTO TPAGAMENTI (ID, DESCRIZIONE) VALUES (4, 'Contrassegno');\n"
                                   "INSERT INTO TPAGAMENTI (ID, DESCRIZIONE) VALUES (5, 'Ri.Ba. 30/60gg');\n"
                                   "INSERT INTO TPAGAMENTI (ID, DESCRIZIONE) VALUES (6, 'Ri.Ba. 60/90gg');\n"
                                   "INSERT INTO TPAGAMENTI (ID, DESCRIZIONE) VALUES (7, 'Rimessa Diretta');\n"))
    , pFIBScripter3(QStringLiteral("ALTER TABLE TDETTFATTURE ADD QTA NUMERIC(9,2) DEFAULT 1;\n"
                                   "UPDATE TDETTFATTURE SET QTA = 1;\n"
                                   "CREATE TABLE TPROMEMORIA (ID INTEGER NOT NULL PRIMARY KEY, DESCRIZIONE "
                                   "VARCHAR(250), DATA DATE);\n"
                                   "CREATE GENERATOR GEN_TPROMEMORIA_ID;\n")
                    + trigger(QStringLiteral("TPROMEMORIA"), QStringLiteral("GEN_TPROMEMORIA_ID"))
                    + QStringLiteral("ALTER TABLE TPROMEMORIA ADD COMPLETATO SMALLINT DEFAULT 0;\n"
                                     "ALTER TABLE TFATTURE ALTER COLUMN DATA TYPE DATE;\n"))
    , pFIBScripter4(QStringLiteral("ALTER TABLE TIMPOSTAZIONI ADD TIPO_REPORT SMALLINT DEFAULT 0;\n"))
    , pFIBScripter5(QStringLiteral("ALTER TABLE TIMPOSTAZIONI ADD NOTE_DOC0 VARCHAR(1000);\n"
                                   "ALTER TABLE TIMPOSTAZIONI ADD NOTE_DOC1 VARCHAR(1000);\n"
                                   "ALTER TABLE TIMPOSTAZIONI ADD NOTE_DOC2 VARCHAR(1000);\n"
                                   "ALTER TABLE TIMPOSTAZIONI ADD NOTE_DOC3 VARCHAR(1000);\n"
                                   "ALTER TABLE TIMPOSTAZIONI ADD NOTE_DOC4 VARCHAR(1000);\n"))
    , pFIBScripter6(QStringLiteral("CREATE TABLE TSUFFISSI (ID INTEGER NOT NULL, DESCRIZIONE VARCHAR(10), CONSTRAINT "
                                   "PK_TSUFFISSI PRIMARY KEY (ID), UNIQUE (DESCRIZIONE));\n"
                                   "CREATE GENERATOR GEN_TSUFFISSI_ID;\n")
                    + trigger(QStringLiteral("TSUFFISSI"), QStringLiteral("GEN_TSUFFISSI_ID"))
                    + QStringLiteral("ALTER TABLE TIMPOSTAZIONI ADD SUFFISSINUM VARCHAR(10);\n"))
    , pFIBScripter7(QStringLiteral("ALTER TABLE TIMPOSTAZIONI ADD TRATTENUTA_DICITURA SMALLINT;\n"
                                   "ALTER TABLE TIMPOSTAZIONI ADD TRATTENUTAPERSONALIZZATA VARCHAR(60);\n"
                                   "ALTER TABLE TIMPOSTAZIONI ADD TRATTENUTAPERCENTUALE FLOAT DEFAULT 6.75;\n"
                                   "ALTER TABLE TIMPOSTAZIONI ADD TRATTENUTASUIMPONIBILE FLOAT DEFAULT 50;\n"
                                   "ALTER TABLE TFATTURE ADD TRATTENUTACK SMALLINT DEFAULT 0 NOT NULL;\n"
                                   "ALTER TABLE TFATTURE ADD TRATTENUTPERC FLOAT;\n"
                                   "ALTER TABLE TFATTURE ADD TRATTENUTASUL FLOAT;\n"
                                   "ALTER TABLE TFATTURE ADD TRATTENUTATOTALE FLOAT;\n"
                                   "ALTER TABLE TIMPOSTAZIONI ADD RITENUTAACCONTOPREDDOC SMALLINT DEFAULT 0 NOT NULL;\n"
                                   "ALTER TABLE TIMPOSTAZIONI ADD TRATTENUTAPREDDOC SMALLINT DEFAULT 0 NOT NULL;\n"
                                   "ALTER TABLE TDETTFATTURE ALTER COLUMN DESCRIZIONE TYPE VARCHAR(5000);\n"))
    , pFIBScripter8(QStringLiteral("ALTER TABLE TDETTFATTURE ADD IMPORTO_NETTO DOUBLE PRECISION;\n"))
    , scriptClientiFatturaPA(QStringLiteral("ALTER TABLE TCLIENTI ADD CODICE_DESTINATARIO VARCHAR(7);\n"
                                            "ALTER TABLE TCLIENTI ADD PEC VARCHAR(250);\n"
                                            "ALTER TABLE TCLIENTI ADD NAZIONE VARCHAR(2) DEFAULT 'IT';\n"
                                            "UPDATE TCLIENTI SET NAZIONE = 'IT';\n"))
    , scriptImpostazioniFatturaPA(
          QStringLiteral("ALTER TABLE TIMPOSTAZIONI ADD REGIME_FISCALE VARCHAR(4) DEFAULT 'RF01';\n"
                         "ALTER TABLE TIMPOSTAZIONI ADD TIPO_RITENUTA VARCHAR(4) DEFAULT 'RT01';\n"
                         "ALTER TABLE TIMPOSTAZIONI ADD CAUSALE_PAGAMENTO VARCHAR(2) DEFAULT 'A';\n"
                         "ALTER TABLE TIMPOSTAZIONI ADD IBAN VARCHAR(34);\n"
                         "ALTER TABLE TIMPOSTAZIONI ADD PROGRESSIVO_INVIO INTEGER DEFAULT 0;\n"
                         "UPDATE TIMPOSTAZIONI SET REGIME_FISCALE = 'RF01', TIPO_RITENUTA = 'RT01', "
                         "CAUSALE_PAGAMENTO = 'A', PROGRESSIVO_INVIO = 0;\n"))
    , scriptDocumentiFatturaPA(QStringLiteral("ALTER TABLE TFATTURE ADD NATURA VARCHAR(4);\n"
                                              "ALTER TABLE TFATTURE ADD BOLLOCK SMALLINT DEFAULT 0;\n"
                                              "UPDATE TFATTURE SET BOLLOCK = 0;\n"))
    , pFIBQuery1(QStringLiteral("UPDATE TFATTURE SET TFATTURE.ID_CLIENTE = (SELECT ID FROM TCLIENTI WHERE "
                                "TCLIENTI.RAGIONE_SOCIALE = TFATTURE.RAGIONE_SOCIALE);"))
    , pFIBQuery2(QStringLiteral("UPDATE TFATTURE SET TFATTURE.ID_CLIENTE = 0;"))
    , m_TSDatabase(TSDatabase)
{
    // A closure's position is its step number minus one, and it must match the same position in
    // kPrimeAggiunte, which names what that step's first action adds. Inserting or reordering a
    // step without changing both lists makes esegui() skip the wrong steps, and kNumeroPassi has
    // to stay equal to the count (17).
    m_passi = {
        [this] { istruzione(QStringLiteral("ALTER TABLE TFATTURE ADD TIPODOC SMALLINT DEFAULT 0 NOT NULL;")); },
        [this] { istruzione(QStringLiteral("ALTER TABLE TIMPOSTAZIONI ADD TIPODOC SMALLINT DEFAULT 0 NOT NULL;")); },
        [this] {
            // The seed rows stay uncommitted here; the next commit (normally step 4's) writes them.
            script(pFIBScripter1);
            // The inserts rely on pFIBScripter1 having just created TPAGAMENTI; on a database that
            // already has the table, the first script fails and the seed rows are not inserted a
            // second time.
            script(pFIBScripter2);
        },
        [this] { istruzione(QStringLiteral("ALTER TABLE TIMPOSTAZIONI ADD MODPAGAMENTO VARCHAR(250);")); },
        [this] { script(pFIBScripter3); },
        [this] { passo6(); },
        [this] {
            // script() commits nothing, so the commit below is what writes this step's columns
            // before the next step begins.
            script(pFIBScripter5);
            commitERiavvia();
        },
        [this] {
            // The TIMPOSTAZIONI column is added after the TSUFFISSI table and its trigger, so a
            // database that holds TSUFFISSI skips the whole step, that column included.
            script(pFIBScripter6);
            commitERiavvia();
        },
        [this] {
            // The script's first statement adds TRATTENUTA_DICITURA, the name kPrimeAggiunte lists
            // for step 9; reordering its statements requires changing that entry too.
            script(pFIBScripter7);
            commitERiavvia();
        },
        [this] {
            // One column only: IMPORTO_NETTO, which is both the whole step and its entry in
            // kPrimeAggiunte.
            script(pFIBScripter8);
            commitERiavvia();
        },
        // The steps of the electronic invoice. Rows that exist already get the defaults written out, so
        // a file upgraded today reads like a file made after the columns were there; the columns stay
        // nullable because the datasets insert every column they select.
        [this] { scriptEConferma(scriptClientiFatturaPA); },
        [this] { scriptEConferma(scriptImpostazioniFatturaPA); },
        [this] { scriptEConferma(scriptDocumentiFatturaPA); },
        [this] { passo14(); },
        // The lists, the chart and the numbering read documents by date ranges.
        [this] { istruzione(QStringLiteral("CREATE INDEX TFATTURE_DATA ON TFATTURE (DATA)")); },
        // A document is opened, saved and deleted by its key, and its lines by the document's key: without
        // these every one of those reads the whole table.
        [this] { istruzione(QStringLiteral("CREATE INDEX TFATTURE_RND ON TFATTURE (RND)")); },
        [this] { istruzione(QStringLiteral("CREATE INDEX TDETTFATTURE_RND_FATTURA ON TDETTFATTURE (RND_FATTURA)")); },
    };
}

void ElencoAggiornamenti::esegui()
{
    // Stays empty when the catalogue cannot be read, so contains() is false for every step and
    // none is skipped.
    QSet<QString> presenti;
    try {
        m_TSDatabase.ensureActive();
        presenti = catalogo();
    } catch (const db::DbError&) {
        // Without the catalogue every step tries its first action, as it always could.
    }
    // Steps run in ascending order because later ones use what earlier ones add; for example, step
    // 14's index reads TIPODOC, which step 1 adds. A step that fails does not stop the loop, and
    // eseguiPasso()'s result is not used.
    for (int numero = 1; numero <= kNumeroPassi; ++numero) {
        // On a database already upgraded through step 13, presenti holds the first thirteen names
        // and only steps 14 to 17 run. Step 14 keeps running at each start for as long as
        // duplicates keep its index out.
        if (!presenti.contains(primaAggiunta(numero)))
            eseguiPasso(numero);
    }
}

// QStringList::value() gives a default-constructed QString for numbers outside 1 to 17 instead of
// reading past the list.
QString ElencoAggiornamenti::primaAggiunta(int numero)
{
    return kPrimeAggiunte.value(numero - 1);
}

// Each entry is split at its dot: "TFATTURE.TIPODOC" gives table TFATTURE and column TIPODOC,
// while entries without a dot, such as "TPAGAMENTI" or "TFATTURE_DATA", go to nomi, which the
// query matches both as relation names and as index names.
QSet<QString> ElencoAggiornamenti::catalogo() const
{
    // Only the names the steps add are looked up, through the catalogue's indexes on them.
    QStringList nomi;
    // The table and column filters are separate IN lists, so the query can return pairs that
    // kPrimeAggiunte does not hold, such as a TIMPOSTAZIONI.QTA column if one existed. esegui()
    // only looks up exact names, so such extra rows skip no step.
    QStringList tabelle;
    QStringList colonne;
    for (const QString& aggiunta : kPrimeAggiunte) {
        const qsizetype punto = aggiunta.indexOf(QLatin1Char('.'));
        if (punto < 0) {
            nomi << db::SqlLiteral::quote(aggiunta);
            continue;
        }
        tabelle << db::SqlLiteral::quote(aggiunta.left(punto));
        colonne << db::SqlLiteral::quote(aggiunta.mid(punto + 1));
    }
    // The list is taken by value, so removeDuplicates() works on a copy: TIMPOSTAZIONI appears
    // five times in tabelle but only once in the IN list.
    const auto elenco = [](QStringList valori) {
        valori.removeDuplicates();
        return QLatin1Char('(') + valori.join(QLatin1Char(',')) + QLatin1Char(')');
    };
    // TRIM is needed because the system tables keep names as blank-padded CHAR; without it, a
    // stored name would not equal the names built from kPrimeAggiunte. The list %1 is used twice,
    // once for tables and once for indexes.
    db::Query q(m_TSDatabase,
                QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME IN %1 "
                               "UNION ALL SELECT TRIM(RDB$RELATION_NAME) || '.' || TRIM(RDB$FIELD_NAME) "
                               "FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME IN %2 AND RDB$FIELD_NAME IN %3 "
                               "UNION ALL SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE RDB$INDEX_NAME IN %1")
                    .arg(elenco(nomi), elenco(tabelle), elenco(colonne)));
    q.exec();
    QSet<QString> presenti;
    while (q.next())
        presenti.insert(q.value(0).toString());
    return presenti;
}

// The bound is checked against m_passi's size rather than kNumeroPassi, so it follows the list
// actually built; 0 or 18 returns false without touching the transaction.
bool ElencoAggiornamenti::eseguiPasso(int numero)
{
    if (numero < 1 || numero > m_passi.size())
        return false;
    try {
        // Each step starts with a running transaction, whatever the previous step left behind.
        m_TSDatabase.ensureActive();
        m_passi[numero - 1]();
        return true;
    } catch (const db::DbError&) {
        // A step whose first action fails has been applied on an earlier start: nothing to tell the user.
        return false;
    }
}

// Each single statement is committed at once, so a step made only of istruzione() is complete when
// it returns.
void ElencoAggiornamenti::istruzione(const QString& sql)
{
    db::Query::execute(m_TSDatabase, sql);
    commitERiavvia();
}

// No commit happens here: the script's work stays pending in m_TSDatabase until a later commit.
// This is why step 3's rows and step 5's changes wait for the next step that commits.
void ElencoAggiornamenti::script(const db::Script& script)
{
    script.run(m_TSDatabase);
    m_TSDatabase.ensureActive();
}

void ElencoAggiornamenti::scriptEConferma(const db::Script& script)
{
    this->script(script);
    commitERiavvia();
}

// The order matters: commit ends the transaction, and start opens a new one on the same object, so
// the statements that follow have one to run in.
void ElencoAggiornamenti::commitERiavvia()
{
    m_TSDatabase.commit();
    m_TSDatabase.start();
}

// pFIBScripter4 runs first because its TIPO_REPORT column is step 6's entry in kPrimeAggiunte, so
// the customer-link updates only run on databases that lack that column.
void ElencoAggiornamenti::passo6()
{
    script(pFIBScripter4);
    // When two customers share a document's customer name the deriving update fails after the
    // clearing one; the savepoint gives every document back the customer link it had.
    db::Savepoint savepoint(m_TSDatabase, QStringLiteral("PASSO6"));
    db::Query::execute(m_TSDatabase, pFIBQuery2);
    // Every row is rewritten with the subquery's result, so a document whose customer name matches
    // no customer ends with NULL in ID_CLIENTE, not with the 0 written just before.
    db::Query::execute(m_TSDatabase, pFIBQuery1);
    // This line is reached only when both updates succeeded; the release keeps their changes in
    // the transaction for the commit that follows.
    savepoint.release();
    commitERiavvia();
}

void ElencoAggiornamenti::passo14()
{
    // Cleared first, so that on a later run the list shows only the duplicates that are still
    // there.
    m_numeriDoppi.clear();
    // The existence check is the step's own first action: throwing here when the index exists ends
    // the step the way another step's failing DDL would, and eseguiPasso() returns false.
    db::Query presente(m_TSDatabase, QStringLiteral("SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = '") +
                                         kIndiceSerie + QLatin1Char('\''));
    presente.exec();
    if (presente.next())
        throw db::DbError(QStringLiteral("L'indice %1 esiste già.").arg(kIndiceSerie));
    // Numbers stored twice would make the index fail; they are reported, and the step runs again at every
    // start until they are corrected. A NULL suffix, date or number puts a row in no series.
    db::Query doppi(m_TSDatabase,
                    QStringLiteral("SELECT TIPODOC, EXTRACT(YEAR FROM DATA), SUFFISSO, NUMERO, COUNT(*) FROM TFATTURE "
                                   "WHERE SUFFISSO IS NOT NULL AND DATA IS NOT NULL AND NUMERO IS NOT NULL "
                                   "GROUP BY 1, 2, 3, 4 HAVING COUNT(*) > 1 ORDER BY 2, 1, 3, 4"));
    doppi.exec();
    while (doppi.next()) {
        // The suffix is trimmed for the message, just as the index trims trailing blanks from
        // SUFFISSO in its key.
        const QString suffisso = doppi.value(2).toString().trimmed();
        m_numeriDoppi << QStringLiteral("%1 n. %2 del %3 (%4 documenti)")
                             .arg(TipiDocumento::nomeLista(doppi.value(0), 0),
                                  TipiDocumento::numeroConSuffisso(doppi.value(3), suffisso),
                                  doppi.value(1).toString(), doppi.value(4).toString());
    }
    // Returning here lets eseguiPasso() report true even though the index is missing; the
    // duplicates reach callers only through numeriDoppi(), and since TFATTURE_SERIE stays absent,
    // esegui() runs the step again at the next start.
    if (!m_numeriDoppi.isEmpty())
        return;
    // The '/' separators keep different series apart: without them, suffix "A1" with number 2 and
    // suffix "A" with number 12 would both give A12. With them, TIPODOC 1, a 2026 date, suffix "B
    // " and number 7 give the key 1/2026/B/7.
    istruzione(QStringLiteral("CREATE UNIQUE INDEX ") + kIndiceSerie +
               QStringLiteral(" ON TFATTURE COMPUTED BY (TIPODOC || '/' || EXTRACT(YEAR FROM DATA) || '/' || "
                              "TRIM(TRAILING FROM SUFFISSO) || '/' || NUMERO)"));
}

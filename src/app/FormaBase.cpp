/*
 * Builds a new, empty database file in its starting form. script() joins the fixed CREATE TABLE
 * text with a generator-and-trigger block for each numbered table. creaDatabase refuses an
 * existing path, creates the file, and runs that script and the single settings-row insert inside
 * one transaction. It then commits and detaches. The transaction lives in an inner block, so it is
 * destroyed before the connection lets go of the file.
 */
#include "app/FormaBase.h"

#include <QFileInfo>

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/Script.h"
#include "db/Transaction.h"
#include "platform/LoginCipher.h"

#include "app/Credenziali.h"

namespace FormaBase {

namespace {

// Amounts that the program reads and writes as doubles are declared DOUBLE PRECISION.
const char* const kTabelle = R"SQL(
CREATE TABLE TCLIENTI (
    ID INTEGER NOT NULL PRIMARY KEY,
    RAGIONE_SOCIALE VARCHAR(250),
    INDIRIZZO VARCHAR(250),
    CITTA VARCHAR(250),
    PROVINCIA VARCHAR(10),
    CAP VARCHAR(5),
    PIVA VARCHAR(11),
    CFISCALE VARCHAR(16),
    FAX VARCHAR(20),
    TEL1 VARCHAR(20),
    TEL2 VARCHAR(20),
    EMAIL VARCHAR(250),
    WEB VARCHAR(500),
    NOTE VARCHAR(1000)
);

CREATE TABLE TARTICOLI (
    ID INTEGER NOT NULL PRIMARY KEY,
    CODICE VARCHAR(50),
    DESCRIZIONE VARCHAR(500),
    IVA SMALLINT,
    PREZZO DOUBLE PRECISION
);

CREATE TABLE TFATTURE (
    ID INTEGER NOT NULL PRIMARY KEY,
    RND VARCHAR(20),
    ID_CLIENTE INTEGER,
    NUMERO INTEGER,
    SUFFISSO VARCHAR(10),
    DATA DATE,
    RAGIONE_SOCIALE VARCHAR(250),
    INDIRIZZO VARCHAR(250),
    CITTA VARCHAR(250),
    PROVINCIA VARCHAR(10),
    CAP VARCHAR(5),
    PIVA VARCHAR(11),
    CFISCALE VARCHAR(16),
    NOTE VARCHAR(1000),
    BANCA VARCHAR(250),
    MOD_PAGAMENTO VARCHAR(250),
    IMPONIBILE DOUBLE PRECISION,
    IMPOSTAPERC VARCHAR(25),
    IMPOSTA DOUBLE PRECISION,
    IMPORTO DOUBLE PRECISION,
    SALDATO SMALLINT,
    RIVALSACK SMALLINT,
    RIVALSAVATOT DOUBLE PRECISION,
    RIVALSAPERC INTEGER,
    SPESEANTICIPATECK SMALLINT,
    SPESEANTICIPATE DOUBLE PRECISION,
    RITENUTAACCCK SMALLINT,
    RITENUTAACCPERC INTEGER,
    RITENUTAACCSUL INTEGER,
    RITENUTATOTALE DOUBLE PRECISION,
    LEGGEESENZIONE VARCHAR(200),
    IMPORTOTOTALE DOUBLE PRECISION
);

CREATE TABLE TDETTFATTURE (
    ID INTEGER NOT NULL PRIMARY KEY,
    ID_ARTICOLO INTEGER,
    RND_FATTURA VARCHAR(25),
    CODICE VARCHAR(50),
    DESCRIZIONE VARCHAR(1000),
    IMPORTO DOUBLE PRECISION
);

CREATE TABLE TIMPOSTAZIONI (
    ID INTEGER NOT NULL PRIMARY KEY,
    PSW VARCHAR(250),
    RAGIONE_SOCIALE VARCHAR(250),
    CITTA VARCHAR(250),
    INDIRIZZO VARCHAR(250),
    CAP VARCHAR(250),
    PROVINCIA VARCHAR(250),
    PIVA VARCHAR(11),
    CFISCALE VARCHAR(16),
    TEL1 VARCHAR(20),
    TEL2 VARCHAR(20),
    FAX VARCHAR(20),
    EMAIL VARCHAR(250),
    WEB VARCHAR(500),
    LOGO BLOB SUB_TYPE 0,
    RIVALSA_DICITURA SMALLINT,
    RIVALSAPERSONALIZZATA VARCHAR(60),
    ALIQUOTARIVALSA SMALLINT,
    RIVALSARITENUTAACCONTO SMALLINT,
    RIVALSAESENTEIVA SMALLINT,
    IVAPREDEFINITA VARCHAR(25),
    RITENUTAACCONTOPERCENTUALE INTEGER,
    RITENUTAACCONTOSUIMPONIBILE INTEGER,
    TIPOSTAMPA SMALLINT,
    MARGINESUPERIORE INTEGER,
    MARGINEINFERIORE INTEGER,
    MARGINEDESTRO INTEGER,
    MARGINESINISTRO INTEGER,
    NOMELOGO VARCHAR(250)
);

CREATE TABLE TCONFIGURAZIONE (
    ID INTEGER NOT NULL PRIMARY KEY,
    PERCORSOWEB VARCHAR(250)
);
)SQL";

// Each numbered table gets a counter and a trigger that fills ID when a row is inserted with NULL.
QString contatore(const QString& tabella)
{
    // SET TERM switches the statement terminator to ^, so the semicolon inside the trigger body
    // does not end the CREATE TRIGGER statement; the last line switches it back. For TCLIENTI the
    // result is generator GEN_TCLIENTI_ID and trigger TCLIENTI_BI. The trigger takes the next
    // generator value, step 1, only when NEW.ID is NULL, so an insert that supplies its own ID
    // leaves the generator untouched.
    return QStringLiteral("CREATE GENERATOR GEN_%1_ID;\n"
                          "SET TERM ^ ;\n"
                          "CREATE TRIGGER %1_BI FOR %1 ACTIVE BEFORE INSERT POSITION 0 AS\n"
                          "BEGIN\n"
                          "  IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(GEN_%1_ID,1);\n"
                          "END^\n"
                          "SET TERM ; ^\n")
        .arg(tabella);
}

} // namespace

QString script()
{
    // TIMPOSTAZIONI is not in the loop below, so it gets no generator or trigger; its one row is
    // inserted with an explicit ID of 1.
    QString text = QString::fromLatin1(kTabelle);
    for (const char* tabella : {"TCLIENTI", "TARTICOLI", "TFATTURE", "TDETTFATTURE", "TCONFIGURAZIONE"})
        text += contatore(QString::fromLatin1(tabella));
    return text;
}

void creaDatabase(const QString& path)
{
    // Checked before create(), so an existing file is refused before anything is written; the
    // DbError message carries the path.
    if (QFileInfo::exists(path))
        throw db::DbError(QStringLiteral("Il file %1 esiste già.").arg(path));
    db::Connection connection;
    connection.create(Credenziali::parametri(path));
    {
        // The script and the settings row run in this one transaction and are committed only after
        // both have gone through.
        db::Transaction transaction(connection);
        transaction.start();
        db::Script(script()).run(transaction);

        // The settings row: no company name yet, so the first start asks for it; sensible tax defaults.
        db::Query impostazioni(transaction,
                               QStringLiteral("INSERT INTO TIMPOSTAZIONI (ID, PSW, RAGIONE_SOCIALE, RIVALSA_DICITURA, "
                                              "ALIQUOTARIVALSA, RIVALSARITENUTAACCONTO, RIVALSAESENTEIVA, "
                                              "IVAPREDEFINITA, RITENUTAACCONTOPERCENTUALE, "
                                              "RITENUTAACCONTOSUIMPONIBILE, TIPOSTAMPA, MARGINESUPERIORE, "
                                              "MARGINEINFERIORE, MARGINEDESTRO, MARGINESINISTRO) "
                                              "VALUES (1, :PSW, NULL, 0, 4, 0, 0, '22', 20, 100, 0, 10, 10, 10, "
                                              "10)"));
        // Bound as a named parameter rather than spliced into the SQL text; PSW starts from the
        // default verifier instead of NULL.
        impostazioni.setParam(QStringLiteral("PSW"), platform::LoginCipher::defaultVerifier());
        impostazioni.exec();
        // Committed inside the block, so the Transaction object is destroyed while the connection
        // is still attached.
        transaction.commit();
    }
    // detach() comes last, after the inner block has released the transaction.
    connection.detach();
}

} // namespace FormaBase

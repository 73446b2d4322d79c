// The upgrade list on real database files in the base form, and the brevora-db tool that creates such
// files and runs the same list on them from outside the program.
#include <algorithm>
#include <memory>
#include <ostream>

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "platform/LoginCipher.h"

#include "app/Credenziali.h"
#include "app/ElencoAggiornamenti.h"
#include "app/FormaBase.h"

#include "support/TempProgramFolder.h"
#include "support/StampaQt.h"

// Readable failure messages for texts and lists of texts.
namespace {

// The full form, as the system tables describe it: every column in table order with its declared type,
// default and NOT NULL, then keys, counters and insert triggers. Base columns read and written as doubles
// are DOUBLE PRECISION; TDETTFATTURE.QTA follows IMPORTO because columns added later go to the end.
const QStringList kFullForm = {
    "TARTICOLI.ID INTEGER NOT NULL",
    "TARTICOLI.CODICE VARCHAR(50)",
    "TARTICOLI.DESCRIZIONE VARCHAR(500)",
    "TARTICOLI.IVA SMALLINT",
    "TARTICOLI.PREZZO DOUBLE PRECISION",
    "TCLIENTI.ID INTEGER NOT NULL",
    "TCLIENTI.RAGIONE_SOCIALE VARCHAR(250)",
    "TCLIENTI.INDIRIZZO VARCHAR(250)",
    "TCLIENTI.CITTA VARCHAR(250)",
    "TCLIENTI.PROVINCIA VARCHAR(10)",
    "TCLIENTI.CAP VARCHAR(5)",
    "TCLIENTI.PIVA VARCHAR(11)",
    "TCLIENTI.CFISCALE VARCHAR(16)",
    "TCLIENTI.FAX VARCHAR(20)",
    "TCLIENTI.TEL1 VARCHAR(20)",
    "TCLIENTI.TEL2 VARCHAR(20)",
    "TCLIENTI.EMAIL VARCHAR(250)",
    "TCLIENTI.WEB VARCHAR(500)",
    "TCLIENTI.NOTE VARCHAR(1000)",
    "TCLIENTI.CODICE_DESTINATARIO VARCHAR(7)",
    "TCLIENTI.PEC VARCHAR(250)",
    "TCLIENTI.NAZIONE VARCHAR(2) DEFAULT 'IT'",
    "TCONFIGURAZIONE.ID INTEGER NOT NULL",
    "TCONFIGURAZIONE.PERCORSOWEB VARCHAR(250)",
    "TDETTFATTURE.ID INTEGER NOT NULL",
    "TDETTFATTURE.ID_ARTICOLO INTEGER",
    "TDETTFATTURE.RND_FATTURA VARCHAR(25)",
    "TDETTFATTURE.CODICE VARCHAR(50)",
    "TDETTFATTURE.DESCRIZIONE VARCHAR(5000)",
    "TDETTFATTURE.IMPORTO DOUBLE PRECISION",
    "TDETTFATTURE.QTA NUMERIC(9,2) DEFAULT 1",
    "TDETTFATTURE.IMPORTO_NETTO DOUBLE PRECISION",
    "TFATTURE.ID INTEGER NOT NULL",
    "TFATTURE.RND VARCHAR(20)",
    "TFATTURE.ID_CLIENTE INTEGER",
    "TFATTURE.NUMERO INTEGER",
    "TFATTURE.SUFFISSO VARCHAR(10)",
    "TFATTURE.DATA DATE",
    "TFATTURE.RAGIONE_SOCIALE VARCHAR(250)",
    "TFATTURE.INDIRIZZO VARCHAR(250)",
    "TFATTURE.CITTA VARCHAR(250)",
    "TFATTURE.PROVINCIA VARCHAR(10)",
    "TFATTURE.CAP VARCHAR(5)",
    "TFATTURE.PIVA VARCHAR(11)",
    "TFATTURE.CFISCALE VARCHAR(16)",
    "TFATTURE.NOTE VARCHAR(1000)",
    "TFATTURE.BANCA VARCHAR(250)",
    "TFATTURE.MOD_PAGAMENTO VARCHAR(250)",
    "TFATTURE.IMPONIBILE DOUBLE PRECISION",
    "TFATTURE.IMPOSTAPERC VARCHAR(25)",
    "TFATTURE.IMPOSTA DOUBLE PRECISION",
    "TFATTURE.IMPORTO DOUBLE PRECISION",
    "TFATTURE.SALDATO SMALLINT",
    "TFATTURE.RIVALSACK SMALLINT",
    "TFATTURE.RIVALSAVATOT DOUBLE PRECISION",
    "TFATTURE.RIVALSAPERC INTEGER",
    "TFATTURE.SPESEANTICIPATECK SMALLINT",
    "TFATTURE.SPESEANTICIPATE DOUBLE PRECISION",
    "TFATTURE.RITENUTAACCCK SMALLINT",
    "TFATTURE.RITENUTAACCPERC INTEGER",
    "TFATTURE.RITENUTAACCSUL INTEGER",
    "TFATTURE.RITENUTATOTALE DOUBLE PRECISION",
    "TFATTURE.LEGGEESENZIONE VARCHAR(200)",
    "TFATTURE.IMPORTOTOTALE DOUBLE PRECISION",
    "TFATTURE.TIPODOC SMALLINT DEFAULT 0 NOT NULL",
    "TFATTURE.TRATTENUTACK SMALLINT DEFAULT 0 NOT NULL",
    "TFATTURE.TRATTENUTPERC FLOAT",
    "TFATTURE.TRATTENUTASUL FLOAT",
    "TFATTURE.TRATTENUTATOTALE FLOAT",
    "TFATTURE.NATURA VARCHAR(4)",
    "TFATTURE.BOLLOCK SMALLINT DEFAULT 0",
    "TIMPOSTAZIONI.ID INTEGER NOT NULL",
    "TIMPOSTAZIONI.PSW VARCHAR(250)",
    "TIMPOSTAZIONI.RAGIONE_SOCIALE VARCHAR(250)",
    "TIMPOSTAZIONI.CITTA VARCHAR(250)",
    "TIMPOSTAZIONI.INDIRIZZO VARCHAR(250)",
    "TIMPOSTAZIONI.CAP VARCHAR(250)",
    "TIMPOSTAZIONI.PROVINCIA VARCHAR(250)",
    "TIMPOSTAZIONI.PIVA VARCHAR(11)",
    "TIMPOSTAZIONI.CFISCALE VARCHAR(16)",
    "TIMPOSTAZIONI.TEL1 VARCHAR(20)",
    "TIMPOSTAZIONI.TEL2 VARCHAR(20)",
    "TIMPOSTAZIONI.FAX VARCHAR(20)",
    "TIMPOSTAZIONI.EMAIL VARCHAR(250)",
    "TIMPOSTAZIONI.WEB VARCHAR(500)",
    "TIMPOSTAZIONI.LOGO BLOB",
    "TIMPOSTAZIONI.RIVALSA_DICITURA SMALLINT",
    "TIMPOSTAZIONI.RIVALSAPERSONALIZZATA VARCHAR(60)",
    "TIMPOSTAZIONI.ALIQUOTARIVALSA SMALLINT",
    "TIMPOSTAZIONI.RIVALSARITENUTAACCONTO SMALLINT",
    "TIMPOSTAZIONI.RIVALSAESENTEIVA SMALLINT",
    "TIMPOSTAZIONI.IVAPREDEFINITA VARCHAR(25)",
    "TIMPOSTAZIONI.RITENUTAACCONTOPERCENTUALE INTEGER",
    "TIMPOSTAZIONI.RITENUTAACCONTOSUIMPONIBILE INTEGER",
    "TIMPOSTAZIONI.TIPOSTAMPA SMALLINT",
    "TIMPOSTAZIONI.MARGINESUPERIORE INTEGER",
    "TIMPOSTAZIONI.MARGINEINFERIORE INTEGER",
    "TIMPOSTAZIONI.MARGINEDESTRO INTEGER",
    "TIMPOSTAZIONI.MARGINESINISTRO INTEGER",
    "TIMPOSTAZIONI.NOMELOGO VARCHAR(250)",
    "TIMPOSTAZIONI.TIPODOC SMALLINT DEFAULT 0 NOT NULL",
    "TIMPOSTAZIONI.MODPAGAMENTO VARCHAR(250)",
    "TIMPOSTAZIONI.TIPO_REPORT SMALLINT DEFAULT 0",
    "TIMPOSTAZIONI.NOTE_DOC0 VARCHAR(1000)",
    "TIMPOSTAZIONI.NOTE_DOC1 VARCHAR(1000)",
    "TIMPOSTAZIONI.NOTE_DOC2 VARCHAR(1000)",
    "TIMPOSTAZIONI.NOTE_DOC3 VARCHAR(1000)",
    "TIMPOSTAZIONI.NOTE_DOC4 VARCHAR(1000)",
    "TIMPOSTAZIONI.SUFFISSINUM VARCHAR(10)",
    "TIMPOSTAZIONI.TRATTENUTA_DICITURA SMALLINT",
    "TIMPOSTAZIONI.TRATTENUTAPERSONALIZZATA VARCHAR(60)",
    "TIMPOSTAZIONI.TRATTENUTAPERCENTUALE FLOAT DEFAULT 6.75",
    "TIMPOSTAZIONI.TRATTENUTASUIMPONIBILE FLOAT DEFAULT 50",
    "TIMPOSTAZIONI.RITENUTAACCONTOPREDDOC SMALLINT DEFAULT 0 NOT NULL",
    "TIMPOSTAZIONI.TRATTENUTAPREDDOC SMALLINT DEFAULT 0 NOT NULL",
    "TIMPOSTAZIONI.REGIME_FISCALE VARCHAR(4) DEFAULT 'RF01'",
    "TIMPOSTAZIONI.TIPO_RITENUTA VARCHAR(4) DEFAULT 'RT01'",
    "TIMPOSTAZIONI.CAUSALE_PAGAMENTO VARCHAR(2) DEFAULT 'A'",
    "TIMPOSTAZIONI.IBAN VARCHAR(34)",
    "TIMPOSTAZIONI.PROGRESSIVO_INVIO INTEGER DEFAULT 0",
    "TPAGAMENTI.ID INTEGER",
    "TPAGAMENTI.DESCRIZIONE VARCHAR(250)",
    "TPROMEMORIA.ID INTEGER NOT NULL",
    "TPROMEMORIA.DESCRIZIONE VARCHAR(250)",
    "TPROMEMORIA.DATA DATE",
    "TPROMEMORIA.COMPLETATO SMALLINT DEFAULT 0",
    "TSUFFISSI.ID INTEGER NOT NULL",
    "TSUFFISSI.DESCRIZIONE VARCHAR(10)",
    "KEY TARTICOLI PRIMARY KEY (ID)",
    "KEY TCLIENTI PRIMARY KEY (ID)",
    "KEY TCONFIGURAZIONE PRIMARY KEY (ID)",
    "KEY TDETTFATTURE PRIMARY KEY (ID)",
    "KEY TFATTURE PRIMARY KEY (ID)",
    "KEY TIMPOSTAZIONI PRIMARY KEY (ID)",
    "KEY TPROMEMORIA PRIMARY KEY (ID)",
    "KEY TSUFFISSI PRIMARY KEY PK_TSUFFISSI (ID)",
    "KEY TSUFFISSI UNIQUE (DESCRIZIONE)",
    "GENERATOR GEN_TARTICOLI_ID",
    "GENERATOR GEN_TCLIENTI_ID",
    "GENERATOR GEN_TCONFIGURAZIONE_ID",
    "GENERATOR GEN_TDETTFATTURE_ID",
    "GENERATOR GEN_TFATTURE_ID",
    "GENERATOR GEN_TPAGAMENTI_ID",
    "GENERATOR GEN_TPROMEMORIA_ID",
    "GENERATOR GEN_TSUFFISSI_ID",
    "TRIGGER TARTICOLI_BI ON TARTICOLI BEFORE INSERT POSITION 0 ACTIVE",
    "TRIGGER TCLIENTI_BI ON TCLIENTI BEFORE INSERT POSITION 0 ACTIVE",
    "TRIGGER TCONFIGURAZIONE_BI ON TCONFIGURAZIONE BEFORE INSERT POSITION 0 ACTIVE",
    "TRIGGER TDETTFATTURE_BI ON TDETTFATTURE BEFORE INSERT POSITION 0 ACTIVE",
    "TRIGGER TFATTURE_BI ON TFATTURE BEFORE INSERT POSITION 0 ACTIVE",
    "TRIGGER TPAGAMENTI_BI ON TPAGAMENTI BEFORE INSERT POSITION 0 ACTIVE",
    "TRIGGER TPROMEMORIA_BI ON TPROMEMORIA BEFORE INSERT POSITION 0 ACTIVE",
    "TRIGGER TSUFFISSI_BI ON TSUFFISSI BEFORE INSERT POSITION 0 ACTIVE",
};

//! Equal lists of lines; a failure names the lines missing, the lines too many, and the first line out of
//! place.
testing::AssertionResult sameLines(const QStringList& actual, const QStringList& expected)
{
    // Equal lists pass at once; otherwise all three kinds of difference are gathered into a single
    // message.
    if (actual == expected)
        return testing::AssertionSuccess();
    testing::AssertionResult result = testing::AssertionFailure();
    // The missing and unexpected checks ignore order. If both find nothing, the lists hold the
    // same lines in a different order, and only the loop at 617 reports it.
    for (const QString& line : expected)
        if (!actual.contains(line))
            result << "\n  missing:    " << line.toStdString();
    for (const QString& line : actual)
        if (!expected.contains(line))
            result << "\n  unexpected: " << line.toStdString();
    for (qsizetype i = 0; i < std::min(actual.size(), expected.size()); ++i) {
        if (actual[i] != expected[i]) {
            result << "\n  first difference at line " << i << ": " << actual[i].toStdString()
                   << " instead of " << expected[i].toStdString();
            break;
        }
    }
    return result;
}

// Rows as column() gives them, ID and DESCRIZIONE joined by '|'.
const QStringList kSeedRows = {"2|Carta di Credito", "3|Contanti",       "4|Contrassegno",
                               "5|Ri.Ba. 30/60gg",   "6|Ri.Ba. 60/90gg", "7|Rimessa Diretta"};

// A null comes out as NULL, so a null and an empty text compare as different.
QString text(const QVariant& value)
{
    return value.isNull() ? QStringLiteral("NULL") : value.toString();
}

// Turns a column's catalogue type code, subtype, length, precision and scale into the declared
// type text kFullForm uses.
QString columnType(int type, int subType, int length, int precision, int scale)
{
    switch (type) {
    case 7:
    case 8:
    case 16:
        // Integer codes 7, 8 and 16 hold scaled numbers too. A negative scale or subtype 1 or 2
        // makes the column exact: code 8 with precision 9 and scale -2 becomes NUMERIC(9,2).
        if (scale < 0 || subType == 1 || subType == 2)
            return QStringLiteral("%1(%2,%3)")
                .arg(subType == 2 ? QStringLiteral("DECIMAL") : QStringLiteral("NUMERIC"))
                .arg(precision)
                .arg(-scale);
        return type == 7 ? QStringLiteral("SMALLINT")
                         : (type == 8 ? QStringLiteral("INTEGER") : QStringLiteral("BIGINT"));
    case 10:
        return QStringLiteral("FLOAT");
    case 27:
        return QStringLiteral("DOUBLE PRECISION");
    case 12:
        return QStringLiteral("DATE");
    case 13:
        return QStringLiteral("TIME");
    case 35:
        return QStringLiteral("TIMESTAMP");
    case 14:
        return QStringLiteral("CHAR(%1)").arg(length);
    case 37:
        return QStringLiteral("VARCHAR(%1)").arg(length);
    case 261:
        return subType == 1 ? QStringLiteral("BLOB SUB_TYPE TEXT") : QStringLiteral("BLOB");
    // An unmapped code shows as TYPE n, so it makes a visible difference instead of matching
    // anything.
    default:
        return QStringLiteral("TYPE %1").arg(type);
    }
}

// Every row of sql as a list of values, in the order the query returns them.
QList<QList<QVariant>> rows(db::Transaction& transaction, const QString& sql)
{
    db::Query query(transaction, sql);
    query.exec();
    QList<QList<QVariant>> result;
    while (query.next())
        result << query.row();
    return result;
}

//! The user tables of the database, in name order.
QStringList tables(db::Transaction& transaction)
{
    QStringList names;
    for (const auto& row :
         rows(transaction, QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                                          "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1")))
        names << row[0].toString();
    return names;
}

//! Columns, keys, counters and insert triggers, one line each, in the form of kFullForm.
QStringList schema(db::Transaction& transaction)
{
    // Columns first, then keys, counters and triggers, each section in the order its query gives.
    QStringList lines;
    for (const auto& r :
         rows(transaction,
              QStringLiteral("SELECT TRIM(rf.RDB$RELATION_NAME), TRIM(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE, "
                             "COALESCE(f.RDB$FIELD_SUB_TYPE, 0), "
                             "COALESCE(f.RDB$CHARACTER_LENGTH, f.RDB$FIELD_LENGTH), "
                             "COALESCE(f.RDB$FIELD_PRECISION, 0), COALESCE(f.RDB$FIELD_SCALE, 0), "
                             "COALESCE(rf.RDB$DEFAULT_SOURCE, f.RDB$DEFAULT_SOURCE), "
                             "COALESCE(rf.RDB$NULL_FLAG, f.RDB$NULL_FLAG, 0) "
                             "FROM RDB$RELATION_FIELDS rf "
                             "JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
                             "JOIN RDB$RELATIONS r ON r.RDB$RELATION_NAME = rf.RDB$RELATION_NAME "
                             "WHERE COALESCE(r.RDB$SYSTEM_FLAG, 0) = 0 "
                             "ORDER BY rf.RDB$RELATION_NAME, rf.RDB$FIELD_POSITION"))) {
        QString line = r[0].toString() + QLatin1Char('.') + r[1].toString() + QLatin1Char(' ') +
                       columnType(r[2].toInt(), r[3].toInt(), r[4].toInt(), r[5].toInt(), r[6].toInt());
        // Defaults are stored as their source text, e.g. default 'IT', which becomes DEFAULT 'IT'
        // once spaces are folded and letters raised.
        if (!r[7].isNull())
            line += QLatin1Char(' ') + QString::fromLatin1(r[7].toByteArray()).simplified().toUpper();
        // A NOT NULL set on either the column or its domain counts, as the COALESCE in the query
        // reads both.
        if (r[8].toInt() == 1)
            line += QStringLiteral(" NOT NULL");
        lines << line;
    }
    // Joined with the index segments, so a key on several columns gives one line per column.
    for (const auto& r : rows(
             transaction, QStringLiteral("SELECT TRIM(rc.RDB$RELATION_NAME), TRIM(rc.RDB$CONSTRAINT_TYPE), "
                                         "TRIM(rc.RDB$CONSTRAINT_NAME), TRIM(s.RDB$FIELD_NAME) "
                                         "FROM RDB$RELATION_CONSTRAINTS rc "
                                         "JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = rc.RDB$INDEX_NAME "
                                         "JOIN RDB$RELATIONS r ON r.RDB$RELATION_NAME = rc.RDB$RELATION_NAME "
                                         "WHERE rc.RDB$CONSTRAINT_TYPE IN ('PRIMARY KEY', 'UNIQUE') "
                                         "AND COALESCE(r.RDB$SYSTEM_FLAG, 0) = 0 "
                                         "ORDER BY 1, 2, s.RDB$FIELD_POSITION"))) {
        // Names the engine makes up (INTEG_nn) change from file to file; only chosen names count.
        const QString name = r[2].toString();
        // An engine-named key gives KEY TARTICOLI PRIMARY KEY (ID); a chosen name is kept, as in
        // KEY TSUFFISSI PRIMARY KEY PK_TSUFFISSI (ID).
        lines << QStringLiteral("KEY %1 %2%3 (%4)")
                     .arg(r[0].toString(), r[1].toString(),
                          name.startsWith(QLatin1String("INTEG_")) ? QString() : QLatin1Char(' ') + name,
                          r[3].toString());
    }
    for (const auto& r :
         rows(transaction, QStringLiteral("SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS "
                                          "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1")))
        lines << QStringLiteral("GENERATOR ") + r[0].toString();
    for (const auto& r :
         rows(transaction,
              QStringLiteral("SELECT TRIM(RDB$TRIGGER_NAME), TRIM(RDB$RELATION_NAME), RDB$TRIGGER_TYPE, "
                             "RDB$TRIGGER_SEQUENCE, COALESCE(RDB$TRIGGER_INACTIVE, 0) "
                             "FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"))) {
        // Type 1 is written as BEFORE INSERT and any other as TYPE n; the trigger sequence is the
        // position.
        lines << QStringLiteral("TRIGGER %1 ON %2 %3 POSITION %4 %5")
                     .arg(r[0].toString(), r[1].toString(),
                          r[2].toInt() == 1 ? QStringLiteral("BEFORE INSERT")
                                            : QStringLiteral("TYPE ") + text(r[2]),
                          text(r[3]),
                          r[4].toInt() == 0 ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE"));
    }
    return lines;
}

//! Every row of every user table and every counter's value, one line each.
QStringList contents(db::Transaction& transaction)
{
    // Ordering by the first two columns keeps the line order fixed even where an ID appears twice,
    // as it can in TPAGAMENTI.
    QStringList lines;
    for (const QString& table : tables(transaction)) {
        for (const auto& row :
             rows(transaction, QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2").arg(table))) {
            QStringList values;
            for (const QVariant& v : row)
                values << text(v);
            lines << table + QLatin1Char(' ') + values.join(QLatin1Char('|'));
        }
    }
    for (const auto& r :
         rows(transaction, QStringLiteral("SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS "
                                          "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"))) {
        const QString name = r[0].toString();
        // GEN_ID with step 0 reads a counter's value without moving it.
        lines << QStringLiteral("GENERATOR %1 = %2")
                     .arg(name, text(db::Query::scalar(
                                    transaction,
                                    QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(name))));
    }
    return lines;
}

bool hasColumn(db::Transaction& transaction, const QString& table, const QString& column)
{
    // The catalogue query returns no row, and so a null, when the column is absent; names must be
    // given in the catalogue's upper case.
    return !db::Query::scalar(transaction,
                              QStringLiteral("SELECT 1 FROM RDB$RELATION_FIELDS WHERE "
                                             "RDB$RELATION_NAME = '%1' AND RDB$FIELD_NAME = '%2'")
                                  .arg(table, column))
                .isNull();
}

//! An attachment to a database file with one started transaction, in which the upgrade list runs.
//! Ending it rolls back what is still open, so a reattach shows only what was committed.
class Database
{
public:
    // m_connection is declared before m_transaction, so it is built first and the transaction can
    // refer to it; the attach comes before the transaction starts.
    explicit Database(const QString& path) : m_transaction(m_connection)
    {
        m_connection.attach(Credenziali::parametri(path));
        m_transaction.start();
    }

    db::Transaction& transaction() { return m_transaction; }

    // Statements run in the held transaction and stay uncommitted until commit().
    void execute(const QString& sql) { db::Query::execute(m_transaction, sql); }
    QVariant scalar(const QString& sql) { return db::Query::scalar(m_transaction, sql); }
    QStringList column(const QString& sql)
    {
        QStringList values;
        for (const auto& row : rows(m_transaction, sql)) {
            QStringList fields;
            for (const QVariant& v : row)
                fields << text(v);
            values << fields.join(QLatin1Char('|'));
        }
        return values;
    }
    // A new transaction starts right after the commit, so transaction() always returns a started
    // one.
    void commit()
    {
        m_transaction.commit();
        m_transaction.start();
    }

    // The ID is left NULL for the table to fill in, and RETURNING reads it back; -1 when no row
    // comes back.
    int addCustomer(const QString& name)
    {
        db::Query q(
            m_transaction,
            QStringLiteral("INSERT INTO TCLIENTI (ID, RAGIONE_SOCIALE) VALUES (NULL, :NOME) RETURNING ID"));
        q.setParam(QStringLiteral("NOME"), name);
        q.exec();
        return q.next() ? q.value(0).toInt() : -1;
    }

    //! A document of the base form (no kind column yet) with its customer name and link.
    void addDocument(const QString& rnd, const QVariant& customerName, const QVariant& customerId)
    {
        // Writes only base-form columns, with an empty suffix and a fixed date; customerName and
        // customerId may be null QVariants.
        db::Query q(m_transaction,
                    QStringLiteral("INSERT INTO TFATTURE (ID, RND, NUMERO, DATA, RAGIONE_SOCIALE, "
                                   "ID_CLIENTE, SUFFISSO) VALUES (NULL, :RND, :NUMERO, :DATA, :NOME, :ID, '')"));
        q.setParam(QStringLiteral("RND"), rnd);
        // Each its own number, the key's when it is one: a series holds a number once.
        bool numerico = false;
        const int numero = rnd.toInt(&numerico);
        // For example, "100" gets number 100, and a key that is not a number gets 1, 2, … from
        // m_numeri.
        q.setParam(QStringLiteral("NUMERO"), numerico ? numero : ++m_numeri);
        q.setParam(QStringLiteral("DATA"), QDate(2012, 5, 3));
        q.setParam(QStringLiteral("NOME"), customerName);
        q.setParam(QStringLiteral("ID"), customerId);
        q.exec();
    }

    // No QTA is written: the base form has no such column, and after the upgrade the column
    // default fills it in.
    void addLine(const QString& rnd, const QString& description)
    {
        db::Query q(m_transaction,
                    QStringLiteral("INSERT INTO TDETTFATTURE (ID, RND_FATTURA, DESCRIZIONE, IMPORTO) "
                                   "VALUES (NULL, :RND, :DESCRIZIONE, 10.5)"));
        q.setParam(QStringLiteral("RND"), rnd);
        q.setParam(QStringLiteral("DESCRIZIONE"), description);
        q.exec();
    }

private:
    db::Connection m_connection;
    db::Transaction m_transaction;
    // The last number given to a document whose key is not a number.
    int m_numeri = 0;
};

// Each test starts from a fresh base-form database in its own temporary program folder.
class UpgradeList : public testing::Test
{
protected:
    Database& db() { return *m_db; }

    //! Drops the attachment (rolling back whatever the list left uncommitted) and attaches again.
    void reattach()
    {
        // The old attachment is dropped first, rolling back what is uncommitted, before the file
        // is attached again.
        m_db.reset();
        m_db = std::make_unique<Database>(m_folder.databasePath());
    }

    void upgrade()
    {
        // The list runs in the fixture's transaction, so what it leaves uncommitted disappears on
        // reattach().
        ElencoAggiornamenti list(db().transaction());
        list.esegui();
    }

    //! Runs the steps one by one; returns which of them ran to their end.
    QList<bool> upgradeStepByStep()
    {
        ElencoAggiornamenti list(db().transaction());
        QList<bool> completed;
        // Steps are numbered from 1; the result for step n sits at index n - 1.
        for (int step = 1; step <= ElencoAggiornamenti::kNumeroPassi; ++step)
            completed << list.eseguiPasso(step);
        return completed;
    }

    TempProgramFolder m_folder;
    // m_folder is declared first, so its database path exists when this member is built.
    std::unique_ptr<Database> m_db = std::make_unique<Database>(m_folder.databasePath());
};

const QList<bool> kAllStepsComplete(ElencoAggiornamenti::kNumeroPassi, true);
const QList<bool> kNoStepCompletes(ElencoAggiornamenti::kNumeroPassi, false);

} // namespace

// Since reattach drops anything uncommitted, the full form has to be what the list itself
// committed.
TEST_F(UpgradeList, BaseFormReachesFullFormWithEveryStepCompleting)
{
    EXPECT_EQ(upgradeStepByStep(), kAllStepsComplete);
    reattach();
    EXPECT_TRUE(sameLines(schema(db().transaction()), kFullForm));
}

// The start skips a step whose first addition the catalogue holds, so each step must name exactly what its
// first action adds: absent before the step runs on the base form, present after.
TEST_F(UpgradeList, EachStepAddsTheObjectItIsSkippedFor)
{
    ElencoAggiornamenti list(db().transaction());
    QSet<QString> named;
    for (int step = 1; step <= ElencoAggiornamenti::kNumeroPassi; ++step) {
        const QString added = ElencoAggiornamenti::primaAggiunta(step);
        ASSERT_FALSE(added.isEmpty()) << step;
        // Two steps naming the same object would make the start skip one because of the other.
        EXPECT_FALSE(named.contains(added)) << step;
        named.insert(added);
        EXPECT_FALSE(list.catalogo().contains(added)) << step;
        ASSERT_TRUE(list.eseguiPasso(step)) << step;
        EXPECT_TRUE(list.catalogo().contains(added)) << step;
    }
    // One past the last step names nothing.
    EXPECT_TRUE(ElencoAggiornamenti::primaAggiunta(ElencoAggiornamenti::kNumeroPassi + 1).isEmpty());
}

TEST_F(UpgradeList, SeedsSixPaymentMethodsWithIdsTwoToSeven)
{
    upgrade();
    reattach();
    EXPECT_EQ(db().column(QStringLiteral("SELECT ID, DESCRIZIONE FROM TPAGAMENTI ORDER BY ID")), kSeedRows);
}

TEST_F(UpgradeList, ExistingLinesGetQuantityOne)
{
    // Lines written in the base form, before the quantity column exists.
    db().addDocument(QStringLiteral("100"), QStringLiteral("Rossi Srl"), QVariant());
    for (const char* description : {"Consulenza", "Trasferta", "Materiale"})
        db().addLine(QStringLiteral("100"), QString::fromLatin1(description));
    db().commit();

    upgrade();
    reattach();
    EXPECT_EQ(db().column(QStringLiteral("SELECT DESCRIZIONE, QTA FROM TDETTFATTURE ORDER BY ID")),
              (QStringList{"Consulenza|1", "Trasferta|1", "Materiale|1"}));
    // A line written after the upgrade without a quantity gets the column's default.
    db().addLine(QStringLiteral("100"), QStringLiteral("Nuova"));
    // Read in the same transaction as the insert, so no commit is needed.
    EXPECT_EQ(text(db().scalar(QStringLiteral("SELECT QTA FROM TDETTFATTURE WHERE DESCRIZIONE = 'Nuova'"))),
              QStringLiteral("1"));
}

// The upgrade sets each document's link to the customer with exactly the same name, replacing any
// old link, and clears it when no name matches.
TEST_F(UpgradeList, CustomerLinkDerivedFromTheCustomerOfTheSameName)
{
    const int rossi = db().addCustomer(QStringLiteral("Rossi Srl"));
    const int bianchi = db().addCustomer(QStringLiteral("Bianchi & Figli"));
    const struct
    {
        const char* rnd;
        QVariant name;
        QVariant linkBefore;
        QVariant linkAfter;
    } cases[] = {
        {"1", QStringLiteral("Rossi Srl"), 999, rossi},
        {"2", QStringLiteral("Bianchi & Figli"), QVariant(), bianchi},
        {"3", QStringLiteral("Rossi Srl"), bianchi, rossi},
        {"4", QStringLiteral("rossi srl"), rossi, QVariant()}, // the name must match exactly
        {"5", QStringLiteral("Verdi"), rossi, QVariant()},
        {"6", QVariant(), 7, QVariant()},
    };
    for (const auto& c : cases)
        db().addDocument(QString::fromLatin1(c.rnd), c.name, c.linkBefore);
    db().commit();

    upgrade();
    reattach();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rnd);
        EXPECT_EQ(
            text(db().scalar(QStringLiteral("SELECT ID_CLIENTE FROM TFATTURE WHERE RND = '%1'").arg(c.rnd))),
            text(c.linkAfter));
    }
}

TEST_F(UpgradeList, SecondRunChangesNothing)
{
    const int rossi = db().addCustomer(QStringLiteral("Rossi Srl"));
    db().addDocument(QStringLiteral("100"), QStringLiteral("Rossi Srl"), QVariant());
    db().addLine(QStringLiteral("100"), QStringLiteral("Consulenza"));
    db().commit();
    upgrade();
    reattach();
    ASSERT_EQ(text(db().scalar(QStringLiteral("SELECT ID_CLIENTE FROM TFATTURE"))), QString::number(rossi));

    // Values a rerun of steps 5 and 6 would overwrite.
    db().execute(QStringLiteral("UPDATE TDETTFATTURE SET QTA = 3"));
    db().execute(QStringLiteral("UPDATE TFATTURE SET ID_CLIENTE = 42"));
    db().commit();
    const QStringList schemaBefore = schema(db().transaction());
    const QStringList contentsBefore = contents(db().transaction());

    // On a file already in the full form every step is skipped, so none reports that it ran to its
    // end.
    EXPECT_EQ(upgradeStepByStep(), kNoStepCompletes);
    reattach();
    EXPECT_TRUE(sameLines(schema(db().transaction()), schemaBefore));
    EXPECT_TRUE(sameLines(contents(db().transaction()), contentsBefore));
    EXPECT_EQ(db().column(QStringLiteral("SELECT ID, DESCRIZIONE FROM TPAGAMENTI ORDER BY ID")), kSeedRows);
    EXPECT_EQ(text(db().scalar(QStringLiteral("SELECT QTA FROM TDETTFATTURE"))), QStringLiteral("3"));
    EXPECT_EQ(text(db().scalar(QStringLiteral("SELECT ID_CLIENTE FROM TFATTURE"))), QStringLiteral("42"));
}

// A file brought to the full form by the ten steps of before the electronic invoice, with rows in it: only
// the three later steps run, and the rows that exist get the defaults of the new columns.
TEST_F(UpgradeList, FullFormOfTheTenStepsGetsTheElectronicInvoiceColumnsWithDefaults)
{
    {
        // The first ten steps run in a scope of their own, so their list is gone before rows are
        // added.
        ElencoAggiornamenti list(db().transaction());
        for (int step = 1; step <= 10; ++step)
            ASSERT_TRUE(list.eseguiPasso(step)) << step;
    }
    const int rossi = db().addCustomer(QStringLiteral("Rossi Srl"));
    db().addDocument(QStringLiteral("100"), QStringLiteral("Rossi Srl"), rossi);
    db().addLine(QStringLiteral("100"), QStringLiteral("Consulenza"));
    db().commit();
    const QStringList contentsBefore = contents(db().transaction());

    // Only steps 11 onwards are expected to run.
    QList<bool> expected(ElencoAggiornamenti::kNumeroPassi, false);
    for (int step = 11; step <= ElencoAggiornamenti::kNumeroPassi; ++step)
        expected[step - 1] = true;
    EXPECT_EQ(upgradeStepByStep(), expected);
    reattach();
    EXPECT_TRUE(sameLines(schema(db().transaction()), kFullForm));
    EXPECT_EQ(db().column(
                  QStringLiteral("SELECT RAGIONE_SOCIALE, CODICE_DESTINATARIO, PEC, NAZIONE FROM TCLIENTI")),
              QStringList{"Rossi Srl|NULL|NULL|IT"});
    EXPECT_EQ(db().column(QStringLiteral("SELECT REGIME_FISCALE, TIPO_RITENUTA, CAUSALE_PAGAMENTO, IBAN, "
                                         "PROGRESSIVO_INVIO FROM TIMPOSTAZIONI")),
              QStringList{"RF01|RT01|A|NULL|0"});
    EXPECT_EQ(db().column(QStringLiteral("SELECT RND, NATURA, BOLLOCK FROM TFATTURE")),
              QStringList{"100|NULL|0"});
    EXPECT_EQ(db().column(QStringLiteral("SELECT RND_FATTURA, DESCRIZIONE, QTA FROM TDETTFATTURE")),
              QStringList{"100|Consulenza|1"});

    // What the ten steps had written is still there, apart from the new columns.
    const QStringList contentsAfter = contents(db().transaction());
    // The upgrade adds no rows and removes none, and TPAGAMENTI gains no new column, so its lines
    // must read the same.
    EXPECT_EQ(contentsAfter.size(), contentsBefore.size());
    EXPECT_TRUE(sameLines(contentsAfter.filter(QStringLiteral("TPAGAMENTI ")),
                          contentsBefore.filter(QStringLiteral("TPAGAMENTI "))));

    // A new customer or document inserted without the columns gets the same defaults.
    db().addCustomer(QStringLiteral("Bianchi"));
    db().addDocument(QStringLiteral("200"), QStringLiteral("Bianchi"), QVariant());
    EXPECT_EQ(
        text(db().scalar(QStringLiteral("SELECT NAZIONE FROM TCLIENTI WHERE RAGIONE_SOCIALE = 'Bianchi'"))),
        QStringLiteral("IT"));
    EXPECT_EQ(text(db().scalar(QStringLiteral("SELECT BOLLOCK FROM TFATTURE WHERE RND = '200'"))),
              QStringLiteral("0"));
}

// A TPAGAMENTI table made beforehand stops step 3 at its first statement; the seed rows never go
// in, while steps 4 and later still run.
TEST_F(UpgradeList, ExistingPaymentTableGetsNoSeedRowsButStepFourStillRuns)
{
    ElencoAggiornamenti list(db().transaction());
    ASSERT_TRUE(list.eseguiPasso(1));
    ASSERT_TRUE(list.eseguiPasso(2));
    db().execute(QStringLiteral("CREATE TABLE TPAGAMENTI (ID INTEGER, DESCRIZIONE VARCHAR(250))"));
    db().commit();

    upgrade();
    reattach();
    // The table made by hand stays empty.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM TPAGAMENTI")).toInt(), 0);
    EXPECT_TRUE(
        hasColumn(db().transaction(), QStringLiteral("TIMPOSTAZIONI"), QStringLiteral("MODPAGAMENTO")));
    // Step 3 stopped at its first statement, before its counter.
    EXPECT_FALSE(schema(db().transaction()).contains(QStringLiteral("GENERATOR GEN_TPAGAMENTI_ID")));
    EXPECT_TRUE(
        hasColumn(db().transaction(), QStringLiteral("TDETTFATTURE"), QStringLiteral("IMPORTO_NETTO")));
}

// A TIPO_REPORT column made beforehand means step 6, at index 5, does not complete, and the
// document links are left exactly as they were, wrong ones too.
TEST_F(UpgradeList, ExistingReportColumnKeepsCustomerLinks)
{
    db().execute(QStringLiteral("ALTER TABLE TIMPOSTAZIONI ADD TIPO_REPORT SMALLINT DEFAULT 0"));
    db().commit();
    const int rossi = db().addCustomer(QStringLiteral("Rossi Srl"));
    db().addDocument(QStringLiteral("1"), QStringLiteral("Rossi Srl"), rossi + 50);
    db().addDocument(QStringLiteral("2"), QStringLiteral("Verdi"), 78);
    db().commit();

    const QList<bool> completed = upgradeStepByStep();
    EXPECT_FALSE(completed[5]);
    reattach();
    EXPECT_EQ(db().column(QStringLiteral("SELECT RND, ID_CLIENTE FROM TFATTURE ORDER BY RND")),
              (QStringList{QStringLiteral("1|%1").arg(rossi + 50), "2|78"}));
    // A column added after step 6 shows that the later steps still ran.
    EXPECT_TRUE(hasColumn(db().transaction(), QStringLiteral("TIMPOSTAZIONI"), QStringLiteral("NOTE_DOC4")));
}

// Step 5 stops at its third statement here: the column it added and the quantities it set before that
// stay (the quantities are committed by step 6), and the rest of the step never happens.
TEST_F(UpgradeList, StepFailingHalfwayKeepsWhatRanBeforeTheFailure)
{
    // TPROMEMORIA without COMPLETATO, so the step that adds that column meets a table it did not
    // expect.
    db().execute(
        QStringLiteral("CREATE TABLE TPROMEMORIA (ID INTEGER NOT NULL PRIMARY KEY, DESCRIZIONE VARCHAR(250), "
                       "DATA DATE)"));
    db().commit();
    // A line written before the upgrade, to show the quantity set before the failure is kept.
    db().addLine(QStringLiteral("100"), QStringLiteral("Consulenza"));
    db().commit();

    const QList<bool> completed = upgradeStepByStep();
    EXPECT_EQ(completed,
              (QList<bool>{true, true, true, true, false, true, true, true, true, true, true, true, true, true, true, true, true}));
    reattach();
    EXPECT_EQ(db().column(QStringLiteral("SELECT DESCRIZIONE, QTA FROM TDETTFATTURE")),
              QStringList{"Consulenza|1"});
    // The rest of step 5 never ran: no COMPLETATO and no counter for TPROMEMORIA.
    EXPECT_FALSE(hasColumn(db().transaction(), QStringLiteral("TPROMEMORIA"), QStringLiteral("COMPLETATO")));
    const QStringList form = schema(db().transaction());
    EXPECT_FALSE(form.contains(QStringLiteral("GENERATOR GEN_TPROMEMORIA_ID")));
    EXPECT_TRUE(form.contains(QStringLiteral("TIMPOSTAZIONI.TIPO_REPORT SMALLINT DEFAULT 0")));
    EXPECT_TRUE(form.contains(QStringLiteral("TDETTFATTURE.IMPORTO_NETTO DOUBLE PRECISION")));
}

// Two customers with one name make the deriving update fail after the clearing one has run; the step then
// gives every document back the link it had instead of leaving them all at 0.
TEST_F(UpgradeList, AmbiguousCustomerNameLeavesEveryLinkAsItWas)
{
    db().addCustomer(QStringLiteral("Rossi Srl"));
    db().addCustomer(QStringLiteral("Rossi Srl"));
    const int bianchi = db().addCustomer(QStringLiteral("Bianchi & Figli"));
    db().addDocument(QStringLiteral("1"), QStringLiteral("Rossi Srl"), 11);
    db().addDocument(QStringLiteral("2"), QStringLiteral("Bianchi & Figli"), 12);
    db().addDocument(QStringLiteral("3"), QStringLiteral("Verdi"), QVariant());
    db().commit();
    // Document 2's old link must differ from the ID the name would give, or putting the old value
    // back could not be told apart from deriving a new one.
    ASSERT_NE(bianchi, 12);

    const QList<bool> completed = upgradeStepByStep();
    EXPECT_EQ(completed,
              (QList<bool>{true, true, true, true, true, false, true, true, true, true, true, true, true, true, true, true, true}));
    reattach();
    EXPECT_EQ(db().column(QStringLiteral("SELECT RND, ID_CLIENTE FROM TFATTURE ORDER BY RND")),
              (QStringList{"1|11", "2|12", "3|NULL"}));
    // The failed step does not stop the later steps from reaching the full form.
    EXPECT_TRUE(sameLines(schema(db().transaction()), kFullForm));
}

// The seed rows take IDs 2 to 7 by hand, so the counter still starts at 1 and the user's second method
// shares ID 2 with "Carta di Credito"; rows are named by ID and text together, so both stay usable.
TEST_F(UpgradeList, PaymentMethodsAddedLaterShareIdsWithSeedRowsAndStayUsable)
{
    // The Dataset names TPAGAMENTI as the table to write, and it works in the transaction the
    // upgrade left open.
    upgrade();
    db::Dataset pagamenti(db().transaction(), QStringLiteral("SELECT ID, DESCRIZIONE FROM TPAGAMENTI"),
                          QStringLiteral("TPAGAMENTI"));
    pagamenti.open();
    // No ID is given, so the counter numbers the two rows 1 and 2, and 2 clashes with a seed row.
    for (const char* description : {"Bonifico", "Assegno"}) {
        pagamenti.append();
        pagamenti.setValue(QStringLiteral("DESCRIZIONE"), QString::fromLatin1(description));
        pagamenti.post();
    }
    pagamenti.close();
    pagamenti.open();
    EXPECT_EQ(db().column(QStringLiteral("SELECT ID, DESCRIZIONE FROM TPAGAMENTI WHERE ID IN (1, 2) "
                                         "ORDER BY ID, DESCRIZIONE")),
              (QStringList{"1|Bonifico", "2|Assegno", "2|Carta di Credito"}));

    // The change and the removal must touch only the located row, although another row has the
    // same ID.
    ASSERT_TRUE(pagamenti.locate(QStringLiteral("DESCRIZIONE"), QStringLiteral("Assegno")));
    pagamenti.setValue(QStringLiteral("DESCRIZIONE"), QStringLiteral("Assegno bancario"));
    pagamenti.post();
    ASSERT_TRUE(pagamenti.locate(QStringLiteral("DESCRIZIONE"), QStringLiteral("Carta di Credito")));
    pagamenti.remove();
    EXPECT_EQ(db().column(QStringLiteral("SELECT ID, DESCRIZIONE FROM TPAGAMENTI WHERE ID IN (1, 2) "
                                         "ORDER BY ID, DESCRIZIONE")),
              (QStringList{"1|Bonifico", "2|Assegno bancario"}));
}

// After the upgrade, each table numbers rows inserted with a NULL ID from 1, and its counter then
// holds the last number given.
TEST_F(UpgradeList, RowsInsertedWithoutIdAreNumberedByTheirTablesCounter)
{
    upgrade();
    const struct
    {
        const char* table;
        const char* counter;
    } cases[] = {
        {"TCLIENTI", "GEN_TCLIENTI_ID"},     {"TARTICOLI", "GEN_TARTICOLI_ID"},
        {"TFATTURE", "GEN_TFATTURE_ID"},     {"TDETTFATTURE", "GEN_TDETTFATTURE_ID"},
        {"TPAGAMENTI", "GEN_TPAGAMENTI_ID"}, {"TPROMEMORIA", "GEN_TPROMEMORIA_ID"},
        {"TSUFFISSI", "GEN_TSUFFISSI_ID"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        QStringList ids;
        for (int i = 0; i < 2; ++i) {
            db::Query insert(db().transaction(),
                             QStringLiteral("INSERT INTO %1 (ID) VALUES (NULL) RETURNING ID").arg(c.table));
            insert.exec();
            ASSERT_TRUE(insert.next());
            ids << text(insert.value(0));
        }
        // Two inserts per table: IDs 1 and 2, and the counter left at 2.
        EXPECT_EQ(ids, (QStringList{"1", "2"}));
        EXPECT_EQ(text(db().scalar(QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(c.counter))),
                  QStringLiteral("2"));
    }
}

TEST_F(UpgradeList, SuffixTextIsUnique)
{
    upgrade();
    // The first suffix goes in; the same text a second time must be refused by the unique key.
    db().execute(QStringLiteral("INSERT INTO TSUFFISSI (ID, DESCRIZIONE) VALUES (NULL, '/A')"));
    EXPECT_THROW(db().execute(QStringLiteral("INSERT INTO TSUFFISSI (ID, DESCRIZIONE) VALUES (NULL, '/A')")),
                 db::DbError);
}

// ---- brevora-db -------------------------------------------------------------------------------------

namespace {

struct ToolRun
{
    // Stays -1 when the tool did not finish in time or did not exit normally, and output then
    // holds the reason.
    int exitCode = -1;
    QString output;
};

ToolRun runProcess(const QString& program, const QStringList& arguments)
{
    QProcess process;
    // Standard output and error are read together, so any message the tool prints counts.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    ToolRun run;
    // Waits up to 120 seconds.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
        run.output = QStringLiteral("%1 did not finish: %2").arg(program, process.errorString());
        return run;
    }
    run.exitCode = process.exitCode();
    run.output = QString::fromLocal8Bit(process.readAll());
    return run;
}

ToolRun brevoraDb(const QString& command, const QString& path)
{
    // The tool takes a command and a database path as its two arguments.
    return runProcess(QStringLiteral(BREVORA_BIN_DIR "/brevora-db"), {command, path});
}

QByteArray fileDigest(const QString& path)
{
    QFile file(path);
    // An empty result for a file that cannot be opened.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

struct Snapshot
{
    QStringList schema;
    QStringList contents;
};

Snapshot snapshot(const QString& path)
{
    // The attachment lasts only while this function runs, so the file is free again for the tool
    // or the next snapshot.
    Database db(path);
    return {schema(db.transaction()), contents(db.transaction())};
}

QString sqlLiteral(const QString& value)
{
    // Doubles every single quote so the path can go inside a SQL string, e.g. it's becomes
    // 'it''s'.
    return QLatin1Char('\'') + QString(value).replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

} // namespace

// The reference folder's database is the base form, so create must make the same schema.
TEST(BrevoraDb, CreateMakesTheBaseFormOfTheProgramFolder)
{
    const TempProgramFolder reference;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("NUOVO.FDB"));
    const ToolRun run = brevoraDb(QStringLiteral("create"), path);
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(sameLines(snapshot(path).schema, snapshot(reference.databasePath()).schema));
}

TEST(BrevoraDb, CreateRefusesAnExistingFileAndLeavesItAlone)
{
    const TempProgramFolder folder;
    const QString path = folder.databasePath();
    const QByteArray digest = fileDigest(path);
    const QDateTime modified = QFileInfo(path).lastModified();
    // An unreadable file would give two empty digests that match.
    ASSERT_FALSE(digest.isEmpty());

    const ToolRun run = brevoraDb(QStringLiteral("create"), path);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_FALSE(run.output.trimmed().isEmpty());
    // Neither the bytes nor the modification time may change.
    EXPECT_EQ(fileDigest(path), digest);
    EXPECT_EQ(QFileInfo(path).lastModified(), modified);
}

TEST(BrevoraDb, UpgradeOfAMissingFileFailsWithoutCreatingIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("MANCANTE.FDB"));
    const ToolRun run = brevoraDb(QStringLiteral("upgrade"), path);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_FALSE(run.output.trimmed().isEmpty());
    // The failed upgrade must not leave a new file behind.
    EXPECT_FALSE(QFileInfo::exists(path));
}

// A file written by the engine's own command-line tool, not by our data layer, so the tool is shown to
// work on any base-form file.
TEST(BrevoraDb, UpgradeTurnsABaseFormFileFromIsqlIntoTheFullForm)
{
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    ASSERT_FALSE(isql.isEmpty()) << "isql-fb (firebird3.0-utils) is needed";
    // Both processes must use the lock folder of this one.
    db::Connection::ensureLockFolder();

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("DATABASE.FDB"));
    const QString sqlPath = dir.filePath(QStringLiteral("crea.sql"));
    {
        QFile sql(sqlPath);
        ASSERT_TRUE(sql.open(QIODevice::WriteOnly | QIODevice::Text));
        // The script creates the file, runs the base-form script, adds the settings row and a
        // document whose link 99 matches no customer, then commits.
        const QString text =
            QStringLiteral("CREATE DATABASE %1 USER 'SYSDBA' PASSWORD 'x' PAGE_SIZE 8192;\n")
                .arg(sqlLiteral(path)) +
            FormaBase::script() +
            QStringLiteral("INSERT INTO TIMPOSTAZIONI (ID, PSW, RAGIONE_SOCIALE) VALUES (1, %1, NULL);\n")
                .arg(sqlLiteral(platform::LoginCipher::defaultVerifier())) +
            QStringLiteral(
                "INSERT INTO TCLIENTI (ID, RAGIONE_SOCIALE) VALUES (NULL, 'Rossi Srl');\n"
                "INSERT INTO TFATTURE (ID, RND, NUMERO, RAGIONE_SOCIALE, ID_CLIENTE) "
                "VALUES (NULL, '100', 1, 'Rossi Srl', 99);\n"
                "INSERT INTO TDETTFATTURE (ID, RND_FATTURA, DESCRIZIONE) VALUES (NULL, '100', 'Riga');\n"
                "COMMIT;\n");
        sql.write(text.toLatin1());
    }
    const ToolRun created =
        runProcess(isql, {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-i"), sqlPath});
    ASSERT_EQ(created.exitCode, 0) << created.output.toStdString();
    // Checks the file starts short of the full form, so the upgrade has real work to do.
    ASSERT_NE(snapshot(path).schema, kFullForm);

    const ToolRun upgraded = brevoraDb(QStringLiteral("upgrade"), path);
    ASSERT_EQ(upgraded.exitCode, 0) << upgraded.output.toStdString();

    Database db(path);
    EXPECT_TRUE(sameLines(schema(db.transaction()), kFullForm));
    EXPECT_EQ(db.column(QStringLiteral("SELECT ID, DESCRIZIONE FROM TPAGAMENTI ORDER BY ID")), kSeedRows);
    EXPECT_EQ(db.column(QStringLiteral("SELECT RND_FATTURA, QTA FROM TDETTFATTURE")), QStringList{"100|1"});
    // The link 99 is replaced by the ID of the customer whose name matches.
    EXPECT_EQ(
        db.column(QStringLiteral("SELECT RND, ID_CLIENTE, TIPODOC FROM TFATTURE")),
        QStringList{
            QStringLiteral("100|%1|0").arg(text(db.scalar(QStringLiteral("SELECT ID FROM TCLIENTI"))))});
    EXPECT_EQ(db.column(QStringLiteral("SELECT ID, TIPODOC, TIPO_REPORT FROM TIMPOSTAZIONI")),
              QStringList{"1|0|NULL"});
}

// Makes a full-form file with data changed by hand, then checks the tool's upgrade changes neither
// its schema nor its rows.
TEST(BrevoraDb, UpgradeLeavesAFullFormFileUntouched)
{
    const TempProgramFolder folder;
    const QString path = folder.databasePath();
    {
        Database db(path);
        ElencoAggiornamenti(db.transaction()).esegui();
        const int rossi = db.addCustomer(QStringLiteral("Rossi Srl"));
        db.addDocument(QStringLiteral("100"), QStringLiteral("Rossi Srl"), rossi + 1);
        db.addLine(QStringLiteral("100"), QStringLiteral("Consulenza"));
        // A quantity of 3 and a payment method the user added: a rerun of the steps would
        // overwrite or reseed them.
        db.execute(QStringLiteral("UPDATE TDETTFATTURE SET QTA = 3"));
        db.execute(QStringLiteral("INSERT INTO TPAGAMENTI (ID, DESCRIZIONE) VALUES (NULL, 'Bonifico')"));
        db.commit();
    }
    const Snapshot before = snapshot(path);
    ASSERT_TRUE(sameLines(before.schema, kFullForm));

    const ToolRun run = brevoraDb(QStringLiteral("upgrade"), path);
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const Snapshot after = snapshot(path);
    EXPECT_TRUE(sameLines(after.schema, before.schema));
    EXPECT_TRUE(sameLines(after.contents, before.contents));
}

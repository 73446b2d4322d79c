// The data module: its start-up on a real program folder, the shared datasets and the document names
// they compute, and its two file services.
#include <algorithm>
#include <iterator>
#include <memory>
#include <ostream>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "platform/Version.h"

#include "app/Credenziali.h"
#include "app/TipiDocumento.h"
#include "app/UDM.h"

#include "support/TempProgramFolder.h"
#include "support/StampaQt.h"

// Readable failure messages for texts and lists of texts.
namespace {

// Gives the text "NULL" for a null value and the plain text otherwise, so a null and an empty
// string compare differently: a null NUMEROSUFF reads "NULL", while an empty suffix gives "12".
QString text(const QVariant& value)
{
    return value.isNull() ? QStringLiteral("NULL") : value.toString();
}

//! The columns of a table in table order.
QStringList tableColumns(db::Transaction& transaction, const QString& table)
{
    // Reads the engine's catalogue of columns for the table, ordered by position. Names there are
    // stored at a fixed width, hence the TRIM, and the table name must match the stored name
    // exactly, so callers pass it in capitals. A table with no catalogue rows gives an empty list.
    db::Query query(transaction,
                    QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS "
                                   "WHERE RDB$RELATION_NAME = :TABELLA ORDER BY RDB$FIELD_POSITION"));
    query.setParam(QStringLiteral("TABELLA"), table);
    query.exec();
    QStringList columns;
    while (query.next())
        columns << query.value(0).toString();
    return columns;
}

// Each test gets its own program folder through m_folder, so no test sees another's database;
// start() builds and starts a data module on it and returns its only owner, so the module ends
// when that pointer leaves scope.
class DataModule : public testing::Test
{
protected:
    std::unique_ptr<TDM> start() { return m_folder.startDataModule(); }

    //! Runs statements on an upgraded database and leaves it, so the next start reads them.
    void prepare(const QStringList& statements)
    {
        // The commit has to come before dm leaves scope at the end of this method, because the
        // next start works through a new module of its own.
        const std::unique_ptr<TDM> dm = start();
        for (const QString& sql : statements)
            db::Query::execute(dm->TSDatabase, sql);
        dm->TSDatabase.commit();
    }

    // Inserts one document in the data module's transaction without committing, so callers commit
    // and reopen TFatture before reading it back; number and suffix are variants so a test can
    // store NULL in either, and ID is passed as NULL for every row.
    static void addDocument(TDM& dm, const QString& rnd, const QDate& date, int kind, const QVariant& number,
                            const QVariant& suffix, const QString& customer)
    {
        db::Query q(
            dm.TSDatabase,
            QStringLiteral("INSERT INTO TFATTURE (ID, RND, DATA, TIPODOC, NUMERO, SUFFISSO, RAGIONE_SOCIALE) "
                           "VALUES (NULL, :RND, :DATA, :TIPODOC, :NUMERO, :SUFFISSO, :RAGIONE_SOCIALE)"));
        q.setParam(QStringLiteral("RND"), rnd);
        q.setParam(QStringLiteral("DATA"), date);
        q.setParam(QStringLiteral("TIPODOC"), kind);
        q.setParam(QStringLiteral("NUMERO"), number);
        q.setParam(QStringLiteral("SUFFISSO"), suffix);
        q.setParam(QStringLiteral("RAGIONE_SOCIALE"), customer);
        q.exec();
    }

    //! Sets the profession mode through the settings dataset, as the settings window does.
    static void setMode(TDM& dm, int mode)
    {
        // ASSERT_TRUE here ends only this helper on failure, not the calling test; the settings
        // row must already exist. The kind-name test reopens TFatture after each change of mode.
        ASSERT_TRUE(dm.TOpzioni.first());
        dm.TOpzioni.setValue(QStringLiteral("TIPODOC"), mode);
        dm.TOpzioni.post();
    }

    TempProgramFolder m_folder;
};

} // namespace

// Neither folder exists in a fresh program folder; starting the module creates both as
// directories.
TEST_F(DataModule, StartupCreatesTheTempAndWebFolders)
{
    ASSERT_FALSE(QFileInfo::exists(m_folder.file(QStringLiteral("temp"))));
    ASSERT_FALSE(QFileInfo::exists(m_folder.file(QStringLiteral("web"))));
    const auto dm = start();
    EXPECT_TRUE(QFileInfo(m_folder.file(QStringLiteral("temp"))).isDir());
    EXPECT_TRUE(QFileInfo(m_folder.file(QStringLiteral("web"))).isDir());
}

// Writes a file into each folder before the start, creating the folder with mkpath; after the
// start each file still holds its bytes, so the start leaves existing folders and their contents
// alone.
TEST_F(DataModule, StartupKeepsExistingFoldersWithTheirFiles)
{
    for (const char* name : {"temp/vecchia.pdf", "web/index.html"}) {
        const QString path = m_folder.file(QString::fromLatin1(name));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("contenuto");
    }
    const auto dm = start();
    for (const char* name : {"temp/vecchia.pdf", "web/index.html"}) {
        QFile file(m_folder.file(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        EXPECT_EQ(file.readAll(), QByteArray("contenuto")) << name;
    }
}

// The folder is built with false and has no database file. The engine's own message for that path
// is taken first by attaching directly, and the module's start must throw a DbError carrying
// exactly that text, which names DATABASE.FDB, without creating the file.
TEST(DataModuleStartup, MissingDatabaseFailsWithTheEnginesMessageBeforeAnyWindow)
{
    const TempProgramFolder folder(false);
    QString engineMessage;
    try {
        db::Connection connection;
        connection.attach(Credenziali::parametri(folder.databasePath()));
    } catch (const db::DbError& e) {
        engineMessage = e.message();
    }
    ASSERT_FALSE(engineMessage.isEmpty());

    // Each of the four window steps only counts its calls, so windowSteps stays 0 only if the
    // start fails before any of them runs.
    TDM dm(folder.path());
    int windowSteps = 0;
    const auto step = [&windowSteps] { ++windowSteps; };
    try {
        // If DataModuleCreate returns instead of throwing, ADD_FAILURE records it and the checks
        // below still run.
        dm.DataModuleCreate(TDM::PassiFinestre{step, step, step, step});
        ADD_FAILURE() << "the start-up went on without a database";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.message(), engineMessage);
        EXPECT_TRUE(e.message().contains(QStringLiteral("DATABASE.FDB"))) << e.message().toStdString();
    }
    EXPECT_EQ(windowSteps, 0);
    // Besides the steps, no top-level widget may exist and the connection must be closed after the
    // failure.
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
    EXPECT_FALSE(dm.Database.isConnected());
    EXPECT_FALSE(QFileInfo::exists(folder.databasePath()));
    // The folders come first and are there even though the start failed.
    EXPECT_TRUE(QFileInfo(folder.file(QStringLiteral("temp"))).isDir());
    EXPECT_TRUE(QFileInfo(folder.file(QStringLiteral("web"))).isDir());
}

// Four damaged database files are tried: plain text, an empty file, and two truncated copies of a
// good database. Each start must fail with a non-empty engine message, run no window step and
// leave the file byte for byte as it was.
TEST(DataModuleStartup, ADatabaseFileThatIsNoneOrIsCutShortFailsWithTheEnginesMessageAndStaysAsItWas)
{
    QByteArray intero;
    {
        const TempProgramFolder modello;
        QFile file(modello.databasePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The good bytes are read from a template folder made with a database; only the bytes are
        // kept once the block ends.
        intero = file.readAll();
    }
    const struct
    {
        const char* caso;
        QByteArray contenuto;
    } casi[] = {
        {"text", QByteArrayLiteral("Questo non è un archivio.\n")},
        {"empty", QByteArray()},
        {"cut to its first half", intero.left(intero.size() / 2)},
        {"first page only", intero.left(4096)},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        // Each case gets its own folder without a database, and the damaged bytes are written
        // where the database belongs.
        const TempProgramFolder folder(false);
        {
            QFile file(folder.databasePath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.contenuto);
        }
        TDM dm(folder.path());
        int windowSteps = 0;
        const auto step = [&windowSteps] { ++windowSteps; };
        try {
            dm.DataModuleCreate(TDM::PassiFinestre{step, step, step, step});
            ADD_FAILURE() << "the start-up went on with a damaged database";
        } catch (const db::DbError& e) {
            EXPECT_FALSE(e.message().isEmpty());
        }
        EXPECT_EQ(windowSteps, 0);
        EXPECT_FALSE(dm.Database.isConnected());
        QFile file(folder.databasePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Comparing whole contents shows the start neither repaired, extended nor replaced the
        // file; in the empty case the file must still be zero bytes long.
        EXPECT_TRUE(file.readAll() == c.contenuto) << "the file was changed";
    }
}

// Builds the module by hand to pass named steps. Each step records its name and checks, when
// called, that the document and settings datasets are open and the invoice name is computed,
// "Fattura" in the default mode. The expected list fixes the order: main window, splash, update,
// login.
TEST_F(DataModule, WindowStepsRunInOrderOnceTheDataIsReady)
{
    TDM dm(m_folder.path());
    QStringList calls;
    // Returns a new step for each name; the name is captured by value, while dm and calls are
    // captured by reference and outlive DataModuleCreate.
    const auto step = [&](const char* name) {
        return [&dm, &calls, name] {
            calls << QString::fromLatin1(name);
            EXPECT_TRUE(dm.TFatture.isOpen() && dm.TOpzioni.isOpen()) << name;
            EXPECT_EQ(dm.NomeFattura, QStringLiteral("Fattura")) << name;
        };
    };
    dm.DataModuleCreate(TDM::PassiFinestre{step("finestra principale"), step("splash"), step("aggiornamento"),
                                           step("login")});
    EXPECT_EQ(calls, (QStringList{"finestra principale", "splash", "aggiornamento", "login"}));
}

TEST_F(DataModule, SharedDatasetsAreOpenWithTheirColumns)
{
    const auto dm = start();
    db::Transaction& tr = dm->TSDatabase;

    // The document list reads neither the second withholding nor the electronic invoice's columns.
    QStringList documentColumns;
    // The columns left out are those starting with TRATTENUT plus NATURA and BOLLOCK; the
    // assertion fails if the table gains or loses any such column. The three computed fields
    // follow the table's columns, in this order.
    const QStringList tableDocumentColumns = tableColumns(tr, QStringLiteral("TFATTURE"));
    for (const QString& column : tableDocumentColumns)
        if (!column.startsWith(QLatin1String("TRATTENUT")) && column != QLatin1String("NATURA") &&
            column != QLatin1String("BOLLOCK"))
            documentColumns << column;
    ASSERT_EQ(tableDocumentColumns.size() - documentColumns.size(), 6);
    documentColumns << QStringLiteral("NUMEROSUFF") << QStringLiteral("CLC_NUM")
                    << QStringLiteral("CLC_NOMEDOCUMENTO");

    // Each case holds a reference to the module's dataset; field names must match in content and
    // in order.
    const struct
    {
        const char* name;
        db::Dataset& dataset;
        QStringList fields;
    } cases[] = {
        {"TClienti", dm->TClienti, tableColumns(tr, QStringLiteral("TCLIENTI"))},
        {"TArticoli", dm->TArticoli, tableColumns(tr, QStringLiteral("TARTICOLI"))},
        {"TFatture", dm->TFatture, documentColumns},
        {"TOpzioni", dm->TOpzioni, tableColumns(tr, QStringLiteral("TIMPOSTAZIONI"))},
        {"TConfigurazione", dm->TConfigurazione, {"ID", "PERCORSOWEB"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.dataset.isOpen());
        // Being open is not enough: each shared dataset must also sit on an active transaction.
        EXPECT_TRUE(c.dataset.transaction().isActive());
        EXPECT_EQ(c.dataset.fieldNames(), c.fields);
    }
    // The settings table holds exactly one row.
    EXPECT_EQ(dm->TOpzioni.count(), 1);
}

TEST_F(DataModule, DocumentsAreOrderedByDateKindNumberAndCustomer)
{
    const auto dm = start();
    const QDate day(2013, 1, 10);
    // Inserted out of order; numbers compare as numbers (2 before 10). The same number twice on one day,
    // which only an archive without the series index holds, is ordered by customer.
    db::Query::execute(dm->TSDatabase, QStringLiteral("DROP INDEX TFATTURE_SERIE"));
    // The dropped index is committed on its own; start then opens a new transaction for the
    // inserts that follow.
    dm->TSDatabase.commit();
    dm->TSDatabase.start();
    addDocument(*dm, QStringLiteral("a"), day, 0, 1, QString(), QStringLiteral("Zeta"));
    addDocument(*dm, QStringLiteral("b"), day, 0, 1, QString(), QStringLiteral("Alfa"));
    addDocument(*dm, QStringLiteral("c"), day, 0, 10, QString(), QStringLiteral("Alfa"));
    addDocument(*dm, QStringLiteral("d"), day, 0, 2, QString(), QStringLiteral("Alfa"));
    addDocument(*dm, QStringLiteral("e"), day, 3, 1, QString(), QStringLiteral("Alfa"));
    addDocument(*dm, QStringLiteral("f"), QDate(2012, 12, 31), 4, 99, QString(), QStringLiteral("Zeta"));
    addDocument(*dm, QStringLiteral("g"), QDate(2013, 2, 1), 0, 1, QString(), QStringLiteral("Alfa"));
    dm->TSDatabase.commit();

    // Closing and opening again reloads the dataset, so it sees the rows committed after the
    // module started.
    dm->TFatture.close();
    dm->TFatture.open();
    QStringList order;
    for (int row = 0; row < dm->TFatture.count(); ++row)
        order << dm->TFatture.valueAt(row, dm->TFatture.fieldIndex(QStringLiteral("RND"))).toString();
    // Traced: f has the earliest date; on 10 January kind 0 comes before kind 3 (e); within kind
    // 0, number 1 precedes 2 (d) and 10 (c), and the two number-1 rows go Alfa (b) before Zeta
    // (a); g has the latest date.
    EXPECT_EQ(order, (QStringList{"f", "b", "a", "d", "c", "e", "g"}));
}

// The document list writes its dates day first into the filter; 05/01 is the fifth of January.
TEST_F(DataModule, DocumentFilterReadsDatesDayFirstAndIgnoresCase)
{
    const auto dm = start();
    addDocument(*dm, QStringLiteral("gennaio"), QDate(2013, 1, 5), 0, 1, QString(),
                QStringLiteral("Rossi Srl"));
    addDocument(*dm, QStringLiteral("maggio"), QDate(2013, 5, 1), 0, 2, QString(),
                QStringLiteral("Rossi Srl"));
    addDocument(*dm, QStringLiteral("altro"), QDate(2013, 1, 6), 0, 3, QString(), QStringLiteral("Bianchi"));
    dm->TSDatabase.commit();
    dm->TFatture.close();
    dm->TFatture.open();

    // AND binds before OR. Read day first, 05/01/2013 is 5 January, so gennaio (5 January) is in
    // range and maggio (1 May) is not; read month first, 1 May would fall inside and maggio would
    // show. altro is outside the dates but matches BIANCHI against Bianchi.
    dm->TFatture.setFilter(
        QStringLiteral("DATA >= '01/01/2013' AND DATA <= '05/01/2013' OR RAGIONE_SOCIALE LIKE "
                       "'%BIANCHI%'"));
    dm->TFatture.setFiltered(true);
    QStringList shown;
    for (int row = 0; row < dm->TFatture.count(); ++row)
        shown << dm->TFatture.valueAt(row, dm->TFatture.fieldIndex(QStringLiteral("RND"))).toString();
    EXPECT_EQ(shown, (QStringList{"gennaio", "altro"}));
}

TEST_F(DataModule, NewSettingsRowStartsInInvoiceModeWithTheStandardLayout)
{
    const auto dm = start();
    // A new, unposted row already carries 0 in both fields; cancel drops it, so the single
    // settings row stays alone.
    dm->TOpzioni.append();
    EXPECT_EQ(text(dm->TOpzioni.value(QStringLiteral("TIPODOC"))), QStringLiteral("0"));
    EXPECT_EQ(text(dm->TOpzioni.value(QStringLiteral("TIPO_REPORT"))), QStringLiteral("0"));
    dm->TOpzioni.cancel();
}

TEST_F(DataModule, KindNamesFollowTheProfessionModeOfTheSettingsRow)
{
    const struct
    {
        int mode;
        const char* invoice;
        const char* proforma;
    } cases[] = {
        {0, "Fattura", "Fattura Proforma"},
        {1, "Parcella", "Preannuncio di Parcella"},
        {2, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // prepare starts and closes a module of its own, so this start reads the mode from the
        // database; mode 2 gives empty names for both kinds.
        prepare({QStringLiteral("UPDATE TIMPOSTAZIONI SET TIPODOC = %1").arg(c.mode)});
        const auto dm = start();
        EXPECT_EQ(dm->NomeFattura, QString::fromLatin1(c.invoice));
        EXPECT_EQ(dm->NomeProforma, QString::fromLatin1(c.proforma));
    }
}

namespace {

// One expected CLC_NOMEDOCUMENTO for a document kind in a profession mode.
struct NomeLista
{
    int kind;
    int mode;
    const char* name;
};

// Every kind, and one kind outside the list, in both modes and in a mode the settings window never offers.
constexpr NomeLista kNomiLista[] = {
    {0, 0, "Fattura"},
    {1, 0, "Fattura proforma"},
    {2, 0, "Ricevuta Fiscale"},
    {3, 0, "Preventivo"},
    {4, 0, "Nota di credito"},
    {7, 0, ""},
    {0, 1, "Parcella"},
    {1, 1, "Preannuncio di Parcella"},
    {2, 1, "Ricevuta Fiscale"},
    {3, 1, "Preventivo"},
    {4, 1, "Nota di credito"},
    {7, 1, ""},
    {0, 2, ""},
    {1, 2, ""},
    {2, 2, "Ricevuta Fiscale"},
    {3, 2, "Preventivo"},
    {4, 2, "Nota di credito"},
    {7, 2, ""},
};
constexpr int kModi[] = {0, 1, 2};
constexpr int kTipoSconosciuto = 7;
// With three modes and 18 rows this holds only when kNumeroTipi is 5: (5 + 1) × 3 = 18, one row
// for each kind 0 to 4 and the unknown kind 7 in each mode.
static_assert(std::size(kNomiLista) == (TipiDocumento::kNumeroTipi + 1) * std::size(kModi),
              "one row per kind (and the unknown one) and mode");

} // namespace

// The count alone could hide a missing kind behind a repeated one; this checks that every kind
// below kNumeroTipi has a row in each mode.
TEST(NomiLista, TableCoversEveryKindInEveryMode)
{
    for (const int mode : kModi) {
        for (int kind = 0; kind < TipiDocumento::kNumeroTipi; ++kind)
            EXPECT_TRUE(std::any_of(std::begin(kNomiLista), std::end(kNomiLista),
                                    [&](const NomeLista& n) { return n.kind == kind && n.mode == mode; }))
                << "kind " << kind << " mode " << mode;
    }
}

TEST_F(DataModule, DocumentNameFollowsKindAndModeWhenTheListIsLoaded)
{
    const auto dm = start();
    // Kinds 0 to 7 each get a document named tipo plus the kind, each with its own number; kinds 5
    // and 6 are inserted but have no row in the table and are not checked.
    for (int kind = 0; kind <= kTipoSconosciuto; ++kind)
        addDocument(*dm, QStringLiteral("tipo%1").arg(kind), QDate(2013, 1, 10), kind, kind + 1, QString(),
                    QStringLiteral("Rossi"));
    dm->TSDatabase.commit();

    for (const int mode : kModi) {
        // The mode is changed through the settings dataset and TFatture reopened, so the names are
        // read again under each mode.
        setMode(*dm, mode);
        dm->TFatture.close();
        dm->TFatture.open();
        for (const NomeLista& c : kNomiLista) {
            if (c.mode != mode)
                continue;
            SCOPED_TRACE(testing::Message() << "kind " << c.kind << " mode " << c.mode);
            // locate makes that document the current row, which value() then reads.
            ASSERT_TRUE(dm->TFatture.locate(QStringLiteral("RND"), QStringLiteral("tipo%1").arg(c.kind)));
            EXPECT_EQ(dm->TFatture.value(QStringLiteral("CLC_NOMEDOCUMENTO")).toString(),
                      QString::fromUtf8(c.name));
        }
    }
}

TEST_F(DataModule, NumberWithSuffixComputedAndSelected)
{
    // CLC_NUM joins number and suffix with a missing part read as empty, so 7 with no suffix gives
    // "7" and no number with "/B" gives "/B"; the database's concatenation is NULL whenever either
    // side is NULL, as the first and last rows expect.
    const struct
    {
        const char* rnd;
        QVariant number;
        QVariant suffix;
        const char* clcNum;
        const char* numeroSuff; // the database's NUMERO || '' || SUFFISSO
    } cases[] = {
        {"senza suffisso", 7, QVariant(), "7", "NULL"},
        {"con suffisso", 12, QStringLiteral("/A"), "12/A", "12/A"},
        {"suffisso vuoto", 12, QString(""), "12", "12"},
        {"senza numero", QVariant(), QStringLiteral("/B"), "/B", "NULL"},
    };
    const auto dm = start();
    for (const auto& c : cases)
        addDocument(*dm, QString::fromLatin1(c.rnd), QDate(2013, 1, 10), 0, c.number, c.suffix,
                    QStringLiteral("Rossi"));
    dm->TSDatabase.commit();
    dm->TFatture.close();
    dm->TFatture.open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rnd);
        ASSERT_TRUE(dm->TFatture.locate(QStringLiteral("RND"), QString::fromLatin1(c.rnd)));
        EXPECT_EQ(dm->TFatture.value(QStringLiteral("CLC_NUM")).toString(), QString::fromLatin1(c.clcNum));
        EXPECT_EQ(text(dm->TFatture.value(QStringLiteral("NUMEROSUFF"))), QString::fromLatin1(c.numeroSuff));
    }
}

TEST_F(DataModule, EmptyTextsStayEmptyInDocumentsAndBecomeNullElsewhere)
{
    // Writes an empty text through each shared dataset, on insert where the table allows it and
    // then on update, and reads the stored value with SQL in the module's transaction: documents
    // keep "" while the other tables store NULL.
    const auto dm = start();
    const struct
    {
        const char* name;
        db::Dataset& dataset;
        const char* table;
        const char* field;
        bool emptyIsNull;
        bool canAppend;                      // the settings table has its one row and numbers nothing
        const char* requiredField = nullptr; // written as 0 on a new row (the editor always sets the kind)
    } cases[] = {
        {"TFatture", dm->TFatture, "TFATTURE", "NOTE", false, true, "TIPODOC"},
        {"TClienti", dm->TClienti, "TCLIENTI", "NOTE", true, true},
        {"TArticoli", dm->TArticoli, "TARTICOLI", "DESCRIZIONE", true, true},
        {"TOpzioni", dm->TOpzioni, "TIMPOSTAZIONI", "RAGIONE_SOCIALE", true, false},
        {"TConfigurazione", dm->TConfigurazione, "TCONFIGURAZIONE", "PERCORSOWEB", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString field = QString::fromLatin1(c.field);
        // Returns "NULL", the value in brackets, or "no row", so an empty string shows as "[]" and
        // cannot be mistaken for NULL or for a missing row.
        const auto stored = [&](const QVariant& id) {
            db::Query q(dm->TSDatabase,
                        QStringLiteral("SELECT %1 FROM %2 WHERE ID = :ID").arg(field, c.table));
            q.setParam(QStringLiteral("ID"), id);
            q.exec();
            return q.next() ? (q.value(0).isNull() ? QStringLiteral("NULL")
                                                   : QStringLiteral("[%1]").arg(q.value(0).toString()))
                            : QStringLiteral("no row");
        };
        const QString expected = c.emptyIsNull ? QStringLiteral("NULL") : QStringLiteral("[]");

        if (c.canAppend) {
            c.dataset.append();
            if (c.requiredField)
                c.dataset.setValue(QString::fromLatin1(c.requiredField), 0);
            c.dataset.setValue(field, QString(""));
            c.dataset.post();
            EXPECT_EQ(stored(c.dataset.value(QStringLiteral("ID"))), expected) << "insert";
        } else {
            ASSERT_TRUE(c.dataset.first());
        }

        // Writing "testo" first proves the field is stored at all, so the empty value that follows
        // is a real change from text to empty.
        c.dataset.setValue(field, QStringLiteral("testo"));
        c.dataset.post();
        ASSERT_EQ(stored(c.dataset.value(QStringLiteral("ID"))), QStringLiteral("[testo]"));
        c.dataset.setValue(field, QString(""));
        c.dataset.post();
        EXPECT_EQ(stored(c.dataset.value(QStringLiteral("ID"))), expected) << "update";
    }
}

// ---- file services ----------------------------------------------------------------------------------

TEST(ElencoFile, ListsTheFilesOfAFolderButNotItsSubFolders)
{
    // Each case makes plain files, and sub-folders holding a file, in a new temporary folder; the
    // listing must name the plain files, hidden ones included, and leave out the sub-folders and
    // what they hold.
    const struct
    {
        const char* name;
        QStringList files;
        QStringList folders;
        QStringList listed;
    } cases[] = {
        {"empty folder", {}, {}, {}},
        {"archive and sub-folder", {"temp.zip"}, {"sotto"}, {"temp.zip"}},
        {"hidden file", {"temp.zip", ".nascosto"}, {}, {".nascosto", "temp.zip"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        // The folder is passed with a trailing slash, and each expected entry is that text with
        // the file name appended.
        const QString folder = dir.path() + QLatin1Char('/');
        for (const QString& name : c.files) {
            QFile file(folder + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        for (const QString& name : c.folders) {
            ASSERT_TRUE(QDir(folder).mkpath(name));
            QFile inside(folder + name + QStringLiteral("/interno.txt"));
            ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
        }

        // The list is appended to, never cleared.
        QStringList list{QStringLiteral("già presente")};
        TDM::ElencoFile(folder, list);
        ASSERT_FALSE(list.isEmpty());
        // takeFirst removes the entry that was there before; the rest is sorted because the
        // listing's order is not checked, and ".nascosto" then sorts before "temp.zip".
        EXPECT_EQ(list.takeFirst(), QStringLiteral("già presente"));
        list.sort();
        QStringList expected;
        for (const QString& name : c.listed)
            expected << folder + name;
        EXPECT_EQ(list, expected);
    }
}

TEST(VersioneFile, ProgramFileCarriesTheProjectVersion)
{
    // BREVORA_BIN_DIR and BREVORA_VERSION come from the build, so the built program must report
    // the project's own version.
    const QString program = QStringLiteral(BREVORA_BIN_DIR "/brevora");
    ASSERT_TRUE(QFileInfo::exists(program)) << "build the brevora target first";
    EXPECT_EQ(TDM::VersioneFile(program), QStringLiteral(BREVORA_VERSION));
}

TEST(VersioneFile, FileWithoutVersionGivesEmptyText)
{
    // A text file that only contains something shaped like a version, and a file that does not
    // exist, both give an empty text.
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("leggimi.txt"));
    QFile file(plain);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("solo testo, nessuna versione 1.2.3.4\n");
    file.close();
    EXPECT_EQ(TDM::VersioneFile(plain), QString());
    EXPECT_EQ(TDM::VersioneFile(dir.filePath(QStringLiteral("mancante.exe"))), QString());
}

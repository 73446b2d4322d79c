// The start's choices that come before any window: the command line, where the data lives and where the
// templates are found. The command line is also checked on the real program, started as a process.
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "app/Cartelle.h"
#include "app/Connessione.h"
#include "app/LineaComando.h"
#include "app/UDM.h"

#include "support/ProgrammaInAttesa.h"
#include "support/TempProgramFolder.h"

namespace {

QString programma()
{
    return QStringLiteral(BREVORA_BIN_DIR "/brevora");
}

//! Runs the real program with \a argomenti and no screen at all; its exit status, standard output and error.
struct Uscita
{
    int codice = -1;
    QString out;
    QString err;
};

Uscita esegui(const QStringList& argomenti)
{
    QProcess processo;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.remove(QStringLiteral("DISPLAY"));
    ambiente.remove(QStringLiteral("WAYLAND_DISPLAY"));
    ambiente.remove(QStringLiteral("QT_QPA_PLATFORM"));
    processo.setProcessEnvironment(ambiente);
    processo.start(programma(), argomenti);
    if (!processo.waitForFinished(30000)) {
        processo.kill();
        processo.waitForFinished();
        return {};
    }
    return {processo.exitStatus() == QProcess::NormalExit ? processo.exitCode() : -1,
            QString::fromLocal8Bit(processo.readAllStandardOutput()),
            QString::fromLocal8Bit(processo.readAllStandardError())};
}

//! \a radice with the sub-folders \a cartelle made in it.
QDir conCartelle(const QTemporaryDir& radice, const QStringList& cartelle)
{
    const QDir r(radice.path());
    for (const QString& c : cartelle)
        r.mkpath(c);
    return r;
}

} // namespace

// Each case runs LineaComando::leggi on one argument list and checks the five fields of its Esito;
// a case with no expected text or path expects an empty one.
TEST(LineaComando, ReadsOptionsAndRefusesWhatItDoesNotKnow)
{
    // Per case: the arguments after the program name, whether the start goes on, the exit code, a
    // piece of text the message must contain, and the database path that should be read.
    const struct
    {
        QStringList argomenti;
        bool avvia;
        int codice;
        QString nelTesto;
        QString database;
    } casi[] = {
        {{}, true, 0, {}, {}},
        {{QStringLiteral("--database"), QStringLiteral("/dati/ditta2.fdb")}, true, 0, {}, QStringLiteral("/dati/ditta2.fdb")},
        {{QStringLiteral("--database=copia.fdb")}, true, 0, {}, QStringLiteral("copia.fdb")},
        {{QStringLiteral("--help")}, false, 0, QStringLiteral("--database <percorso>"), {}},
        {{QStringLiteral("-h")}, false, 0, QStringLiteral("Mostra questo aiuto."), {}},
        {{QStringLiteral("--version")}, false, 0, QStringLiteral("Brevora 9.8.7.6\n"), {}},
        {{QStringLiteral("--sconosciuta")}, false, 2, QStringLiteral("'sconosciuta'"), {}},
        {{QStringLiteral("--database")}, false, 2, QStringLiteral("--database"), {}},
        {{QStringLiteral("--database=")}, false, 2, QStringLiteral("Manca il percorso del database"), {}},
        {{QStringLiteral("fattura.fdb")}, false, 2, QStringLiteral("Argomento non previsto: fattura.fdb"), {}},
    };
    // The application's name and version are global to the test process, and leggi prints them for
    // --version, so they are replaced here and put back at the end for the tests that follow.
    const QString nome = QCoreApplication::applicationName();
    const QString versione = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationName(QStringLiteral("Brevora"));
    QCoreApplication::setApplicationVersion(QStringLiteral("9.8.7.6"));
    for (const auto& c : casi) {
        SCOPED_TRACE(c.argomenti.join(QLatin1Char(' ')).toStdString());
        // The program name goes first, as in a real argv, so leggi sees the same list the program
        // gets at start.
        const LineaComando::Esito esito = LineaComando::leggi(QStringList{QStringLiteral("brevora")} + c.argomenti);
        EXPECT_EQ(esito.avvia, c.avvia);
        EXPECT_EQ(esito.codice, c.codice);
        EXPECT_TRUE(esito.testo.contains(c.nelTesto)) << esito.testo.toStdString();
        EXPECT_EQ(esito.database, c.database);
        // Every refusal, whatever the option, must also print the usage, which is recognised by
        // its --database line.
        if (esito.codice != 0) {
            EXPECT_TRUE(esito.testo.contains(QStringLiteral("--database <percorso>"))) << "a refusal shows the usage";
        }
    }
    QCoreApplication::setApplicationName(nome);
    QCoreApplication::setApplicationVersion(versione);
}

// Starts the built program three times with no display variables, so each answer must come before
// any window.
TEST(LineaComando, TheRealProgramAnswersWithoutAScreen)
{
    const Uscita versione = esegui({QStringLiteral("--version")});
    EXPECT_EQ(versione.codice, 0) << versione.err.toStdString();
    EXPECT_EQ(versione.out, QStringLiteral("Brevora 1.0.0.0\n"));

    const Uscita aiuto = esegui({QStringLiteral("--help")});
    EXPECT_EQ(aiuto.codice, 0) << aiuto.err.toStdString();
    EXPECT_TRUE(aiuto.out.contains(QStringLiteral("--database <percorso>"))) << aiuto.out.toStdString();

    // Qt's own platform options still reach Qt; only unknown ones are refused, with the usage.
    const Uscita ignota = esegui({QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--colore")});
    // An unknown option exits with code 2, names the option on standard error with the usage, and
    // writes nothing to standard output.
    EXPECT_EQ(ignota.codice, 2);
    EXPECT_TRUE(ignota.err.contains(QStringLiteral("colore"))) << ignota.err.toStdString();
    EXPECT_TRUE(ignota.err.contains(QStringLiteral("Utilizzo:"))) << ignota.err.toStdString();
    EXPECT_TRUE(ignota.out.isEmpty());
}

// Checks erroreDatabase's two messages, then that the real program reports a missing file instead
// of creating it.
TEST(LineaComando, AMissingDatabaseIsNamedAndTheProgramOpensNothing)
{
    QTemporaryDir cartella;
    const QString mancante = cartella.filePath(QStringLiteral("ditta2.fdb"));
    EXPECT_EQ(LineaComando::erroreDatabase(mancante),
              QStringLiteral("Il database \"%1\" non esiste.").arg(mancante));
    EXPECT_EQ(LineaComando::erroreDatabase(cartella.path()),
              QStringLiteral("\"%1\" non è un file di database.").arg(cartella.path()));

    // The real program says so on its standard error and in a message box, which the test closes.
    QProcess processo;
    // The offscreen platform lets the program build its message box with no screen.
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    processo.setProcessEnvironment(ambiente);
    // Makes waitForReadyRead and peek work on standard error, where the message is written.
    processo.setReadChannel(QProcess::StandardError);
    processo.start(programma(), {QStringLiteral("--database"), mancante});
    ASSERT_TRUE(processo.waitForStarted(10000));
    // Polls for up to 30 seconds; peek reads without consuming, so readAllStandardError below
    // still gets the whole text.
    const bool detto = ProgrammaInAttesa::attendi(
        [&] {
            processo.waitForReadyRead(50);
            return processo.peek(4096).contains("non esiste");
        },
        30000);
    const QString err = QString::fromLocal8Bit(processo.readAllStandardError());
    // The message box keeps the program running, so it is killed once the text has been read.
    processo.kill();
    processo.waitForFinished(10000);
    EXPECT_TRUE(detto) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("Il database \"%1\" non esiste.").arg(mancante))) << err.toStdString();
    EXPECT_FALSE(QFile::exists(mancante)) << "no database is made in its place";
}

// Checks through /proc that the running program holds open the database file named on its command
// line.
TEST(LineaComando, TheRealProgramOpensTheDatabaseItIsGiven)
{
    // A copy of the program in a folder of its own, so the database it opens can only be the one given.
    TempProgramFolder programmaCopia(false);
    TempProgramFolder altra;
    const QString copia = programmaCopia.file(QStringLiteral("brevora"));
    ASSERT_TRUE(QFile::copy(programma(), copia));

    QProcess processo;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    processo.setProcessEnvironment(ambiente);
    processo.setProcessChannelMode(QProcess::MergedChannels);
    processo.start(copia, {QStringLiteral("--database"), altra.databasePath()});
    ASSERT_TRUE(processo.waitForStarted(10000));
    // The program holds the file given open once it has attached it.
    const QString atteso = QFileInfo(altra.databasePath()).canonicalFilePath();
    QStringList aperti;
    const bool aperto = ProgrammaInAttesa::attendi(
        [&] {
            aperti.clear();
            // Each entry in /proc/<pid>/fd is a link to what the descriptor has open; this only
            // works on Linux.
            const QDir fd(QStringLiteral("/proc/%1/fd").arg(processo.processId()));
            for (const QFileInfo& f : fd.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
                aperti << f.symLinkTarget();
            // Stops waiting as soon as the file is open, or if the program has exited, so an early
            // exit does not cost the full 60 seconds.
            return aperti.contains(atteso) || processo.state() != QProcess::Running;
        },
        60000);
    processo.kill();
    processo.waitForFinished(10000);
    // aperto is also true when the program exited, so the list is checked again; the merged output
    // helps explain a failure.
    EXPECT_TRUE(aperto && aperti.contains(atteso)) << processo.readAll().toStdString();
    EXPECT_FALSE(QFile::exists(programmaCopia.databasePath())) << "the program folder's own database was made";
}

// cartellaDati keeps the data in the program folder unless that folder is a bin folder with
// ../share/brevora beside it, is missing, or cannot be written.
TEST(Cartelle, TheDataStaysBesideTheProgramUnlessItIsInstalled)
{
    QTemporaryDir radice;
    const QDir r = conCartelle(radice, {QStringLiteral("portatile"), QStringLiteral("installato/bin"),
                                        QStringLiteral("installato/share/brevora"), QStringLiteral("solo/bin")});
    // The fallback for an installed or unusable program folder: the user's writable application
    // data folder.
    const QString utente = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const struct
    {
        const char* caso;
        QString cartellaProgramma;
        QString dati;
    } casi[] = {
        {"a build folder or a portable copy", r.filePath(QStringLiteral("portatile")), r.filePath(QStringLiteral("portatile"))},
        {"a bin folder with no installed data beside it", r.filePath(QStringLiteral("solo/bin")), r.filePath(QStringLiteral("solo/bin"))},
        {"an installed program", r.filePath(QStringLiteral("installato/bin")), utente},
        {"a folder that is not there", r.filePath(QStringLiteral("sparito")), utente},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        EXPECT_EQ(Cartelle::cartellaDati(c.cartellaProgramma), c.dati);
    }
    if (::geteuid() != 0) {
        // The administrator writes everywhere, so only another user sees a read-only folder as one.
        r.mkpath(QStringLiteral("solalettura"));
        // Owner read and execute only, so the folder cannot be written.
        QFile::setPermissions(r.filePath(QStringLiteral("solalettura")), QFile::ReadOwner | QFile::ExeOwner);
        EXPECT_EQ(Cartelle::cartellaDati(r.filePath(QStringLiteral("solalettura"))), utente);
        // Write permission is given back so QTemporaryDir can delete the folder.
        QFile::setPermissions(r.filePath(QStringLiteral("solalettura")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

// cartelleModelli lists the data folder, the program folder, then ../share/brevora next to the
// program folder.
TEST(Cartelle, ATemplateIsTakenFromTheDataFolderFirstThenTheInstalledOne)
{
    QTemporaryDir radice;
    const QDir r = conCartelle(radice, {QStringLiteral("dati"), QStringLiteral("usr/bin"),
                                        QStringLiteral("usr/share/brevora")});
    EXPECT_EQ(Cartelle::cartelleModelli(r.filePath(QStringLiteral("dati")), r.filePath(QStringLiteral("usr/bin"))),
              (QStringList{r.filePath(QStringLiteral("dati")), r.filePath(QStringLiteral("usr/bin")),
                           r.filePath(QStringLiteral("usr/share/brevora"))}));
    // A portable copy keeps its data beside the program: that folder is looked in once.
    EXPECT_EQ(Cartelle::cartelleModelli(r.filePath(QStringLiteral("dati")), r.filePath(QStringLiteral("dati"))),
              (QStringList{r.filePath(QStringLiteral("dati")), QDir::cleanPath(r.filePath(QStringLiteral("share/brevora")))}));

    // The data module finds a template of the data folder, and says nothing of one that is nowhere.
    TempProgramFolder cartella;
    TDM dm(cartella.path());
    QFile modello(cartella.file(QStringLiteral("rep_pers.ffr")));
    ASSERT_TRUE(modello.open(QIODevice::WriteOnly));
    modello.close();
    // percorsoModello returns the full path of the file found in the data folder, and an empty
    // string when no folder has it.
    EXPECT_EQ(dm.percorsoModello(QStringLiteral("rep_pers.ffr")), modello.fileName());
    EXPECT_TRUE(dm.percorsoModello(QStringLiteral("rep_nessuno.ffr")).isEmpty());
}

// suServer treats host:path, host/port:path and inet URLs as server addresses; absolute paths,
// bare names, paths starting with ./ or ../ (even with a colon later on), and the empty text are
// files.
TEST(Connessione, AServersAddressIsToldFromAFilesPath)
{
    const struct
    {
        const char* testo;
        bool server;
    } casi[] = {
        {"ufficio:/var/lib/firebird/3.0/data/brevora.fdb", true},
        {"192.168.1.10/3051:/dati/brevora.fdb", true},
        {"server.studio.local/gds_db:brevora", true},
        {"inet://ufficio:3050//dati/brevora.fdb", true},
        {"inet4://127.0.0.1/dati/brevora.fdb", true},
        {"/home/anna/ditta2.fdb", false},
        {"ditta2.fdb", false},
        {"./copie/ditta:2.fdb", false},
        {"../ditta:2.fdb", false},
        {"copie/ditta 2.fdb", false},
        {"", false},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.testo);
        EXPECT_EQ(Connessione::suServer(QString::fromUtf8(c.testo)), c.server);
    }
}

// Sources of the connection: the path given on the command line wins over the settings file; the
// user comes from the BREVORA_DB_USER variable, then the file, then SYSDBA.
TEST(Connessione, TheTargetComesFromTheCommandLineThenTheSettingsFile)
{
    QTemporaryDir dati;
    // Unset first, so a value in the environment cannot hide the default user.
    qunsetenv("BREVORA_DB_USER");
    EXPECT_EQ(Connessione::leggi(dati.path(), QString()).percorso, QString()) << "no file: the data folder's own";
    EXPECT_EQ(Connessione::leggi(dati.path(), QString()).utente, QStringLiteral("SYSDBA"));
    {
        // QSettings writes the file when it is destroyed, hence the inner scope before leggi reads
        // it.
        QSettings file(Connessione::fileImpostazioni(dati.path()), QSettings::IniFormat);
        file.setValue(QStringLiteral("Database/Percorso"), QStringLiteral("ufficio:brevora"));
        file.setValue(QStringLiteral("Database/Utente"), QStringLiteral("ANNA"));
    }
    EXPECT_EQ(Connessione::leggi(dati.path(), QString()).percorso, QStringLiteral("ufficio:brevora"));
    EXPECT_EQ(Connessione::leggi(dati.path(), QString()).utente, QStringLiteral("ANNA"));
    // A command-line path replaces the file's path.
    EXPECT_EQ(Connessione::leggi(dati.path(), QStringLiteral("/tmp/copia.fdb")).percorso, QStringLiteral("/tmp/copia.fdb"));
    qputenv("BREVORA_DB_USER", "MARCO");
    EXPECT_EQ(Connessione::leggi(dati.path(), QString()).utente, QStringLiteral("MARCO"));
    // Unset again so tests that run later in this process read no user from the environment.
    qunsetenv("BREVORA_DB_USER");

    // The data module takes a server's address as it is, and a file's path made whole.
    TDM dm(dati.path());
    // A server address is stored as given; a file path is made absolute against the current
    // directory.
    dm.setPercorsoDatabase(QStringLiteral("ufficio:brevora"));
    EXPECT_TRUE(dm.suServer());
    EXPECT_EQ(dm.percorsoDatabase(), QStringLiteral("ufficio:brevora"));
    dm.setPercorsoDatabase(QStringLiteral("copia.fdb"));
    EXPECT_FALSE(dm.suServer());
    EXPECT_EQ(dm.percorsoDatabase(), QDir::current().absoluteFilePath(QStringLiteral("copia.fdb")));
}

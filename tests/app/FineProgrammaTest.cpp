// The real program ends in order when the system asks it to: it is started on a program folder of its
// own, sent SIGTERM, SIGINT or SIGHUP during the start or while the login waits for the user, and must
// exit with status 0 having stored its grid layouts and left its database whole.
#include <csignal>

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QThread>

#include "db/Connection.h"

#include "app/Credenziali.h"

#include "support/ProgrammaInAttesa.h"
#include "support/SqlDiretto.h"
#include "support/TempProgramFolder.h"

TEST(FineProgramma, EachEndSignalEndsTheProgramInOrder)
{
    const struct
    {
        const char* nome;
        int segnale;
        //! How long after the program is up the signal comes: during the splash's pause, or at the login.
        int dopoMs;
    } casi[] = {{"SIGTERM during the splash", SIGTERM, 0},
                {"SIGINT at the login", SIGINT, ProgrammaInAttesa::kDopoSplashMs},
                {"SIGHUP at the login", SIGHUP, ProgrammaInAttesa::kDopoSplashMs}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        TempProgramFolder cartella;
        {
            db::Connection database;
            database.attach(Credenziali::parametri(cartella.databasePath()));
            ASSERT_TRUE(SqlDiretto::esegui(database, QStringLiteral("INSERT INTO TCLIENTI (RAGIONE_SOCIALE) "
                                                                    "VALUES ('Studio Rossi')")));
        }
        // The program finds its database beside its own file, so it runs from a copy in the folder.
        const QString programma = cartella.file(QStringLiteral("brevora"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(BREVORA_BIN_DIR "/brevora"), programma));

        QProcess processo;
        processo.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        processo.setProcessEnvironment(ambiente);
        processo.start(programma, {});
        ASSERT_TRUE(processo.waitForStarted(10000)) << processo.errorString().toStdString();
        const bool pronto = ProgrammaInAttesa::attendiInAttesa(processo);
        if (!pronto) {
            processo.kill();
            processo.waitForFinished(10000);
            FAIL() << "the program did not come up:\n" << processo.readAll().toStdString();
        }

        QThread::msleep(c.dopoMs);
        ASSERT_EQ(processo.state(), QProcess::Running) << processo.readAll().toStdString();
        EXPECT_TRUE(ProgrammaInAttesa::terminaConSegnale(processo, c.segnale));

        const QSettings layout(cartella.file(QStringLiteral("dbgrid")), QSettings::IniFormat);
        EXPECT_TRUE(layout.childGroups().contains(QStringLiteral("dbgridochome")))
            << "the grid layouts were not stored";
        db::Connection database;
        ASSERT_NO_THROW(database.attach(Credenziali::parametri(cartella.databasePath())));
        EXPECT_EQ(
            SqlDiretto::leggi(database, QStringLiteral("SELECT RAGIONE_SOCIALE FROM TCLIENTI")).toString(),
            QStringLiteral("Studio Rossi"));
    }
}

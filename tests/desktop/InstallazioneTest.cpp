// The program as a package installs it: `cmake --install` into a fresh prefix lays out the programs, their
// read-only data, the launcher, the icon and the AppStream metainfo in their usual folders; the launcher and
// the metainfo pass the desktop validators; and the installed program keeps its data in the user's data
// folder and writes nothing into the prefix.
#include <csignal>

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "db/Connection.h"

#include "app/Credenziali.h"

#include "support/ProgrammaInAttesa.h"

namespace {

const QString kLauncher = QStringLiteral("share/applications/it.brevora.Brevora.desktop");
const QString kMetainfo = QStringLiteral("share/metainfo/it.brevora.Brevora.metainfo.xml");

//! Runs \a programma with \a argomenti; success when it ends with status 0 and, if \a muto, prints nothing.
//! The failure carries what it printed.
testing::AssertionResult esegui(const QString& programma, const QStringList& argomenti, bool muto = false)
{
    QProcess processo;
    processo.setProcessChannelMode(QProcess::MergedChannels);
    processo.start(programma, argomenti);
    if (!processo.waitForFinished(120000)) {
        processo.kill();
        processo.waitForFinished();
        return testing::AssertionFailure() << programma.toStdString() << " did not end: "
                                           << processo.errorString().toStdString();
    }
    const QString uscita = QString::fromLocal8Bit(processo.readAll());
    if (processo.exitStatus() != QProcess::NormalExit || processo.exitCode() != 0 || (muto && !uscita.isEmpty()))
        return testing::AssertionFailure() << programma.toStdString() << " " << argomenti.join(' ').toStdString()
                                           << " ended with " << processo.exitCode() << ":\n"
                                           << uscita.toStdString();
    return testing::AssertionSuccess();
}

//! Every file and folder under \a cartella, relative to it, sorted.
QStringList contenuto(const QString& cartella)
{
    QStringList voci;
    QDirIterator it(cartella, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        voci << QDir(cartella).relativeFilePath(it.next());
    voci.sort();
    return voci;
}

//! Every file under \a cartella with its size and time of change, so that any write shows.
QStringList impronta(const QString& cartella)
{
    QStringList voci;
    for (const QString& voce : contenuto(cartella)) {
        const QFileInfo info(QDir(cartella).filePath(voce));
        voci << QStringLiteral("%1 %2 %3").arg(voce).arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch());
    }
    return voci;
}

//! The value of \a chiave in the [Desktop Entry] group of the launcher \a percorso.
QString valoreLauncher(const QString& percorso, const QString& chiave)
{
    QFile file(percorso);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    const QStringList righe = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString& riga : righe) {
        if (riga.startsWith(chiave + QLatin1Char('=')))
            return riga.mid(chiave.size() + 1);
    }
    return QString();
}

//! The build installed with `cmake --install` into a fresh prefix, removed with everything in it.
class Installazione : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_prefisso.isValid());
        ASSERT_TRUE(esegui(QStringLiteral(BREVORA_CMAKE_COMMAND),
                           {QStringLiteral("--install"), QStringLiteral(BREVORA_BUILD_DIR), QStringLiteral("--prefix"),
                            m_prefisso.path()}));
    }

    QString prefisso() const { return m_prefisso.path(); }
    QString percorso(const QString& relativo) const { return QDir(m_prefisso.path()).filePath(relativo); }

private:
    QTemporaryDir m_prefisso{QDir::tempPath() + QStringLiteral("/brevora-prefisso-XXXXXX")};
};

} // namespace

TEST_F(Installazione, ProgramsAndReadOnlyDataGoToTheirFolders)
{
    QStringList attesi = {QStringLiteral("bin"),
                          QStringLiteral("bin/brevora"),
                          QStringLiteral("bin/brevora-db"),
                          QStringLiteral("share"),
                          QStringLiteral("share/applications"),
                          kLauncher,
                          QStringLiteral("share/brevora"),
                          QStringLiteral("share/brevora/rep_1.ffr"),
                          QStringLiteral("share/brevora/rep_2.ffr"),
                          QStringLiteral("share/brevora/schemas"),
                          QStringLiteral("share/brevora/schemas/fatturapa"),
                          QStringLiteral("share/doc"),
                          QStringLiteral("share/doc/brevora"),
                          QStringLiteral("share/doc/brevora/copyright"),
                          QStringLiteral("share/icons"),
                          QStringLiteral("share/icons/hicolor"),
                          QStringLiteral("share/icons/hicolor/scalable"),
                          QStringLiteral("share/icons/hicolor/scalable/apps"),
                          QStringLiteral("share/icons/hicolor/scalable/apps/it.brevora.Brevora.svg"),
                          QStringLiteral("share/metainfo"),
                          kMetainfo};
    // Every schema the program validates with, and the catalog that lets xmllint find the imported one.
    const QStringList schemi = QDir(QStringLiteral(BREVORA_SOURCE_DIR "/schemas/fatturapa"))
                                   .entryList({QStringLiteral("*.xsd"), QStringLiteral("catalog.xml")}, QDir::Files);
    ASSERT_FALSE(schemi.isEmpty());
    for (const QString& schema : schemi)
        attesi << QStringLiteral("share/brevora/schemas/fatturapa/") + schema;
    attesi.sort();

    // Nothing else: above all no Database folder, and no test or crash-test program.
    EXPECT_EQ(contenuto(prefisso()), attesi);
    for (const char* programma : {"bin/brevora", "bin/brevora-db"}) {
        SCOPED_TRACE(programma);
        EXPECT_TRUE(QFileInfo(percorso(QString::fromLatin1(programma))).isExecutable());
    }
}

TEST_F(Installazione, LauncherStartsTheInstalledProgramWithTheInstalledIcon)
{
    const QString launcher = percorso(kLauncher);
    const QString comando = valoreLauncher(launcher, QStringLiteral("Exec")).section(QLatin1Char(' '), 0, 0);
    EXPECT_TRUE(QFileInfo(percorso(QStringLiteral("bin/") + comando)).isExecutable()) << comando.toStdString();

    const QString icona = valoreLauncher(launcher, QStringLiteral("Icon"));
    QImageReader svg(percorso(QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(icona)));
    EXPECT_FALSE(svg.read().isNull()) << icona.toStdString() << ": " << svg.errorString().toStdString();
}

TEST_F(Installazione, LauncherAndMetainfoPassTheValidators)
{
    // Not even a hint: the validator still exits 0 on warnings, so its silence is the test.
    EXPECT_TRUE(esegui(QStringLiteral("desktop-file-validate"), {percorso(kLauncher)}, true));
    // The tree's check validates the metainfo and finds the launcher it names in the prefix.
    EXPECT_TRUE(esegui(QStringLiteral("appstreamcli"),
                       {QStringLiteral("validate-tree"), QStringLiteral("--no-net"), QStringLiteral("--strict"),
                        prefisso()}));
}

TEST_F(Installazione, InstalledProgramKeepsItsDataInTheUserDataFolder)
{
    const QTemporaryDir casa(QDir::tempPath() + QStringLiteral("/brevora-casa-XXXXXX"));
    ASSERT_TRUE(casa.isValid());
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    ambiente.insert(QStringLiteral("HOME"), casa.path());
    ambiente.insert(QStringLiteral("XDG_DATA_HOME"), casa.filePath(QStringLiteral("dati")));
    ambiente.insert(QStringLiteral("XDG_CONFIG_HOME"), casa.filePath(QStringLiteral("config")));
    ambiente.insert(QStringLiteral("XDG_CACHE_HOME"), casa.filePath(QStringLiteral("cache")));
    const QString database = casa.filePath(QStringLiteral("dati/Brevora/Database/DATABASE.FDB"));
    const QStringList prima = impronta(prefisso());

    QProcess processo;
    processo.setProcessChannelMode(QProcess::MergedChannels);
    processo.setProcessEnvironment(ambiente);
    processo.start(percorso(QStringLiteral("bin/brevora")), {});
    ASSERT_TRUE(processo.waitForStarted(10000)) << processo.errorString().toStdString();
    // The first start writes the database, then shows the splash and, after its pause, the login.
    const bool pronto = ProgrammaInAttesa::attendi([&] { return QFileInfo::exists(database); }, 60000) &&
                        ProgrammaInAttesa::attendiInAttesa(processo);
    if (!pronto) {
        processo.kill();
        processo.waitForFinished(10000);
        FAIL() << "the installed program did not come up:\n" << processo.readAll().toStdString();
    }
    QThread::msleep(ProgrammaInAttesa::kDopoSplashMs);
    ASSERT_EQ(processo.state(), QProcess::Running) << processo.readAll().toStdString();
    EXPECT_TRUE(ProgrammaInAttesa::terminaConSegnale(processo, SIGTERM));

    EXPECT_EQ(impronta(prefisso()), prima) << "the program wrote into its installation";
    // The new database is one the login opens, not a file cut short by the signal.
    db::Connection connessione;
    EXPECT_NO_THROW(connessione.attach(Credenziali::parametri(database)));
}

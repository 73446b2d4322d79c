#include "support/ServerFirebird.h"

#include <csignal>
#include <sys/prctl.h>

#include <firebird/Interface.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QStandardPaths>
#include <QTcpServer>
#include <QUuid>

#include "db/DbError.h"
#include "db/FbApi.h"

#include "app/FormaBase.h"

#include "support/ProgrammaInAttesa.h"

namespace {

constexpr int kAttesaAvvioMs = 30000;
// A normal stop takes a fraction of a second; some starts of the server lose the signal for good (its
// signal thread can end before the handler is in place), and those are killed after this wait.
constexpr int kAttesaArrestoMs = 2000;

// The installed package's program first, since it always matches the installed engine; otherwise the one
// scripts/install-deps.sh unpacks for the tests without installing a service.
QString programmaServer()
{
    for (const QString& programma :
         {QStringLiteral("/usr/sbin/firebird"), QStringLiteral(BREVORA_SERVER_FIREBIRD_ESTRATTO)}) {
        if (QFileInfo(programma).isExecutable())
            return programma;
    }
    return {};
}

int portaLibera()
{
    QTcpServer prova;
    if (!prova.listen(QHostAddress::LocalHost, 0))
        return 0;
    return prova.serverPort();
}

QString letterale(QString testo)
{
    return QLatin1Char('\'') + testo.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

} // namespace

ServerFirebird::ServerFirebird()
    : m_radice(QDir::tempPath() + QStringLiteral("/brevora-server-XXXXXX")),
      m_password(QUuid::createUuid().toString(QUuid::Id128).left(16))
{
    m_errore = avvia();
}

ServerFirebird::~ServerFirebird()
{
    if (m_processo.state() == QProcess::NotRunning)
        return;
    m_processo.terminate();
    if (!m_processo.waitForFinished(kAttesaArrestoMs)) {
        m_processo.kill();
        m_processo.waitForFinished();
    }
}

QString ServerFirebird::percorsoDatabase(const QString& nome) const
{
    return cartella() + QStringLiteral("/data/") + nome;
}

QString ServerFirebird::indirizzo(const QString& percorsoFile) const
{
    return QStringLiteral("127.0.0.1/%1:%2").arg(m_porta).arg(percorsoFile);
}

db::Connection::Params ServerFirebird::parametri(const QString& percorsoFile) const
{
    db::Connection::Params p;
    p.path = indirizzo(percorsoFile);
    p.user = utente();
    p.password = m_password;
    return p;
}

QString ServerFirebird::creaDatabase(const QString& nome) const
{
    const QString percorso = percorsoDatabase(nome);
    FormaBase::creaDatabase(percorso);
    return percorso;
}

QString ServerFirebird::avvia()
{
    if (!m_radice.isValid())
        return QStringLiteral("no temporary folder: ") + m_radice.errorString();
    const QString programma = programmaServer();
    if (programma.isEmpty())
        return QStringLiteral("the Firebird server program is missing: neither /usr/sbin/firebird (package "
                              "firebird3.0-server) nor %1 exists; run scripts/install-deps.sh")
            .arg(QStringLiteral(BREVORA_SERVER_FIREBIRD_ESTRATTO));
    m_porta = portaLibera();
    if (m_porta == 0)
        return QStringLiteral("no free port on 127.0.0.1");
    if (QString fallito = scriviConfigurazione(); !fallito.isEmpty())
        return fallito;
    if (QString fallito = creaDatabaseSicurezza(); !fallito.isEmpty())
        return fallito;

    m_processo.setProgram(programma);
    m_processo.setProcessEnvironment(ambiente());
    m_processo.setWorkingDirectory(cartella());
    m_processo.setStandardInputFile(QProcess::nullDevice());
    m_processo.setProcessChannelMode(QProcess::MergedChannels);
    m_processo.setStandardOutputFile(cartella() + QStringLiteral("/server.log"));
    // A test process that dies without its destructors takes its server with it.
    m_processo.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_processo.start();
    if (!m_processo.waitForStarted())
        return programma + QStringLiteral(" did not start: ") + m_processo.errorString();
    return attendiConnessioni();
}

QString ServerFirebird::scriviConfigurazione() const
{
    const QDir radice(cartella());
    for (const QString& sotto : {QStringLiteral("lock"), QStringLiteral("tmp"), QStringLiteral("data")}) {
        if (!radice.mkpath(sotto))
            return QStringLiteral("cannot create %1 in %2").arg(sotto, cartella());
    }
    // Plugins are found in the folder the engine was built with; the messages, the plugin list and the
    // character sets (whose list names them under the root) are looked for in the root, so they are linked
    // there from the installed engine's folders.
    Firebird::IConfigManager* config = db::fb::master()->getConfigManager();
    const auto cartellaMotore = [config](unsigned codice) {
        return QFile::decodeName(config->getDirectory(codice));
    };
    const struct
    {
        QString origine;
        QString nome;
    } collegamenti[] = {
        {cartellaMotore(Firebird::IConfigManager::DIR_MSG) + QStringLiteral("/firebird.msg"),
         QStringLiteral("firebird.msg")},
        {cartellaMotore(Firebird::IConfigManager::DIR_CONF) + QStringLiteral("/plugins.conf"),
         QStringLiteral("plugins.conf")},
        {cartellaMotore(Firebird::IConfigManager::DIR_INTL), QStringLiteral("intl")},
    };
    for (const auto& c : collegamenti) {
        if (!QFile::link(c.origine, radice.filePath(c.nome)))
            return QStringLiteral("cannot link %1 into %2").arg(c.origine, cartella());
    }

    QFile firebirdConf(radice.filePath(QStringLiteral("firebird.conf")));
    QFile databasesConf(radice.filePath(QStringLiteral("databases.conf")));
    if (!firebirdConf.open(QIODevice::WriteOnly) || !databasesConf.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write the configuration in ") + cartella();
    firebirdConf.write(QStringLiteral("RemoteServicePort = %1\n"
                                      "RemoteBindAddress = 127.0.0.1\n"
                                      "ServerMode = Super\n"
                                      "AuthServer = Srp\n"
                                      "UserManager = Srp\n"
                                      "WireCrypt = Enabled\n"
                                      "SecurityDatabase = %2\n")
                           .arg(m_porta)
                           .arg(radice.filePath(QStringLiteral("security3.fdb")))
                           .toUtf8());
    return {};
}

// The engine in embedded mode on the server's own configuration makes the security database, and the
// user manager writes SYSDBA into it, as Debian's package does for the machine's server.
QString ServerFirebird::creaDatabaseSicurezza() const
{
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (isql.isEmpty())
        return QStringLiteral("isql-fb (package firebird3.0-utils) is missing; run scripts/install-deps.sh");
    const QString script =
        QStringLiteral("CREATE DATABASE %1;\n"
                       "CREATE USER %2 PASSWORD %3 USING PLUGIN Srp;\n"
                       "COMMIT;\n")
            .arg(letterale(cartella() + QStringLiteral("/security3.fdb")), utente(), letterale(m_password));
    QProcess processo;
    processo.setProcessEnvironment(ambiente());
    processo.setProcessChannelMode(QProcess::MergedChannels);
    processo.start(isql, {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-user"), utente()});
    processo.write(script.toUtf8());
    processo.closeWriteChannel();
    if (!processo.waitForFinished(kAttesaAvvioMs) || processo.exitStatus() != QProcess::NormalExit ||
        processo.exitCode() != 0)
        return QStringLiteral("the security database was not made:\n") +
               QString::fromLocal8Bit(processo.readAll());
    return {};
}

// Ready means an attachment through the port with the chosen password works: a port that merely accepts
// could belong to someone else.
QString ServerFirebird::attendiConnessioni()
{
    const db::Connection::Params prova = parametri(cartella() + QStringLiteral("/security3.fdb"));
    QString ultimoErrore;
    const bool pronto = ProgrammaInAttesa::attendi(
        [&] {
            if (m_processo.state() != QProcess::Running)
                return true;
            try {
                db::Connection connessione;
                connessione.attach(prova);
                connessione.detach();
                return true;
            } catch (const db::DbError& e) {
                ultimoErrore = e.message();
                return false;
            }
        },
        kAttesaAvvioMs);
    if (m_processo.state() != QProcess::Running)
        return QStringLiteral("the server ended at its start:\n") + uscitaServer();
    if (!pronto)
        return QStringLiteral("the server took no connection on port %1: %2\n%3")
            .arg(m_porta)
            .arg(ultimoErrore, uscitaServer());
    return {};
}

QString ServerFirebird::uscitaServer() const
{
    QFile log(cartella() + QStringLiteral("/server.log"));
    return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString();
}

QProcessEnvironment ServerFirebird::ambiente() const
{
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("FIREBIRD"), cartella());
    ambiente.insert(QStringLiteral("FIREBIRD_LOCK"), cartella() + QStringLiteral("/lock"));
    ambiente.insert(QStringLiteral("FIREBIRD_TMP"), cartella() + QStringLiteral("/tmp"));
    return ambiente;
}

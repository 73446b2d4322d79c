#include "app/Connessione.h"

#include <QDir>
#include <QRegularExpression>
#include <QSettings>

namespace Connessione {

bool suServer(const QString& destinazione)
{
    if (destinazione.startsWith(QLatin1String("inet://")) || destinazione.startsWith(QLatin1String("inet4://")) ||
        destinazione.startsWith(QLatin1String("inet6://")))
        return true;
    // A host name or address, an optional port or service after a slash, then the colon before the path.
    // A path that starts with a dot or a slash, or has a slash before its first colon, is a file.
    static const QRegularExpression server(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_.\\-]*(/[A-Za-z0-9_]+)?:"));
    return server.match(destinazione).hasMatch();
}

QString fileImpostazioni(const QString& cartellaDati)
{
    return QDir(cartellaDati).filePath(QStringLiteral("connessione.ini"));
}

Destinazione leggi(const QString& cartellaDati, const QString& daLineaComando)
{
    const QSettings impostazioni(fileImpostazioni(cartellaDati), QSettings::IniFormat);
    Destinazione d;
    d.percorso = daLineaComando.isEmpty()
                     ? impostazioni.value(QStringLiteral("Database/Percorso")).toString().trimmed()
                     : daLineaComando;
    d.utente = qEnvironmentVariable("BREVORA_DB_USER").trimmed();
    if (d.utente.isEmpty())
        d.utente = impostazioni.value(QStringLiteral("Database/Utente")).toString().trimmed();
    if (d.utente.isEmpty())
        d.utente = QStringLiteral("SYSDBA");
    return d;
}

QString passwordDaAmbiente()
{
    return qEnvironmentVariable("BREVORA_DB_PASSWORD");
}

} // namespace Connessione

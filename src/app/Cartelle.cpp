/*
 * Decides where the data lives and where templates are searched, from the program's own folder.
 * The program folder holds the data only when it is writable and is not a bin/ folder with an
 * installed share/brevora beside it; otherwise the user's application data folder is used, and
 * created if needed.
 */
#include "app/Cartelle.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace Cartelle {

QString datiInstallati(const QString& cartellaProgramma)
{
    // The relative path is resolved against the program folder and then cleaned: "/usr/bin" gives
    // "/usr/share/brevora".
    return QDir::cleanPath(QDir(cartellaProgramma).absoluteFilePath(QStringLiteral("../share/brevora")));
}

bool datiNellaCartellaProgramma(const QString& cartellaProgramma)
{
    const QFileInfo cartella(cartellaProgramma);
    // A missing or read-only program folder always sends the data to the user's location.
    if (!cartella.isDir() || !cartella.isWritable())
        return false;
    // An administrator may write /usr/bin, yet an installed program must not keep invoices there.
    return !(cartella.fileName() == QLatin1String("bin") && QFileInfo(datiInstallati(cartellaProgramma)).isDir());
}

QString cartellaDati(const QString& cartellaProgramma)
{
    if (datiNellaCartellaProgramma(cartellaProgramma))
        return QDir(cartellaProgramma).absolutePath();
    const QString utente = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Created here so that callers can write into it at once.
    QDir().mkpath(utente);
    return utente;
}

QStringList cartelleModelli(const QString& cartellaDati, const QString& cartellaProgramma)
{
    QStringList cartelle;
    for (const QString& c : {QDir(cartellaDati).absolutePath(), QDir(cartellaProgramma).absolutePath(),
                             datiInstallati(cartellaProgramma)}) {
        // Duplicates are dropped, so a portable copy, where data and program share a folder, gets
        // two entries.
        if (!cartelle.contains(c))
            cartelle << c;
    }
    return cartelle;
}

} // namespace Cartelle

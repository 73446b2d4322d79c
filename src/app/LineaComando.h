#pragma once

#include <QString>
#include <QStringList>

//! The program's command line: --help, --version and --database PATH.
namespace LineaComando {

struct Esito
{
    //! False when the program ends at once, printing testo with exit status codice.
    bool avvia = true;
    int codice = 0;
    //! Help or version (standard output, status 0) or the error and the usage text (standard error).
    QString testo;
    //! --database, as given; empty for the data folder's own file.
    QString database;
};

//! Reads \a argomenti (the program's name first). The application's name and version must be set.
Esito leggi(const QStringList& argomenti);

//! True when the command line asks only for help or the version, which need no screen.
bool soloTesto(const QStringList& argomenti);

//! Why the database file \a percorso cannot be opened; empty when it is there.
QString erroreDatabase(const QString& percorso);

} // namespace LineaComando

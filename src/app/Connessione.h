#pragma once

#include <QString>

//! Where the archive is: a database file the program attaches itself (the default), or a database on a
//! Firebird server that several workstations share, written "host:path", "host/port:path" or
//! "inet://host[:port]/path" as the engine's client takes it.
namespace Connessione {

//! True for a server's address, false for a file's path.
bool suServer(const QString& destinazione);

//! The settings file beside the grid layouts: section [Database], keys Percorso and Utente.
QString fileImpostazioni(const QString& cartellaDati);

struct Destinazione
{
    //! Empty for the data folder's own file.
    QString percorso;
    //! The server's user; SYSDBA when none is given.
    QString utente;
};

//! The target of this start: \a daLineaComando when given, else the settings file's, else the data folder's
//! own file. The user comes from the environment variable BREVORA_DB_USER, else the settings file.
Destinazione leggi(const QString& cartellaDati, const QString& daLineaComando);

//! The server's password from the environment variable BREVORA_DB_PASSWORD, for starts nobody attends;
//! empty when it is not set. It is never written anywhere.
QString passwordDaAmbiente();

} // namespace Connessione

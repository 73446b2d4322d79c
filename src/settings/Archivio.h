#pragma once

#include <QDateTime>
#include <QString>

class TDM;

namespace ui {
class Dialogs;
}

//! Export and restore of the archive, the database file, from the "Backup" tab of the settings window.
namespace Archivio {

//! The name the export proposes: day-month-year without leading zeros, the time with "." between its
//! parts, then " Brevora.FDB" ("5-3-2013 09.05.07 Brevora.FDB").
QString nomeBackupProposto(const QDateTime& quando);

//! The folder under the program folder where the export dialog starts.
QString cartellaBackup(const TDM& dm);

//! The copy of the database file that a restore keeps: Database/Database.fdb.old.
QString copiaPrecedente(const TDM& dm);

//! "Esporta Database": asks where to save, in the Backup folder (created when missing) under the proposed
//! name, and copies the database file there, replacing a file of that name. The database lets go of the
//! file during the copy so that the copy is a whole database, and carries on afterwards with the same
//! datasets and transactions, pending edits included. Throws db::DbError only when the database cannot
//! be attached again after the copy.
void esportaDatabase(TDM& dm, ui::Dialogs& dialogs, const QDateTime& adesso = QDateTime::currentDateTime());

//! "Importa Database": asks for a backup and puts it in place of the database file, keeping the replaced
//! file as Database.fdb.old; then, chosen or not, attaches the database again, runs the upgrade list and
//! reopens the shared datasets. A file the program cannot open is taken back out and the previous
//! database put back. Returns true when the chosen backup is now the database, so that the caller
//! reopens what it shows of it. Throws db::DbError only when no database can be attached at all.
[[nodiscard]] bool importaDatabase(TDM& dm, ui::Dialogs& dialogs);

} // namespace Archivio

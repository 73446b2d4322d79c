#pragma once

#include <QString>
#include <QStringList>

//! Where the program keeps its data and finds its read-only files. A build folder or a portable copy keeps
//! everything beside the program; an installed program (a bin/ folder with ../share/brevora beside it, or a
//! folder the user may not write) keeps the data in the user's data location and reads its templates from
//! the installed data folder.
namespace Cartelle {

//! The installed read-only data folder of a program in \a cartellaProgramma: <prefix>/share/brevora.
QString datiInstallati(const QString& cartellaProgramma);

//! True when the data lives beside the program in \a cartellaProgramma: the folder is writable and is not
//! an installed program's bin/ folder.
bool datiNellaCartellaProgramma(const QString& cartellaProgramma);

//! The folder for Database/, temp/, web/, Backup/, the grid layouts and a custom template: the program
//! folder, or else QStandardPaths::AppDataLocation (created when missing).
QString cartellaDati(const QString& cartellaProgramma);

//! The folders a template file is looked up in, in order: the data folder, the program folder, the
//! installed data folder; each once.
QStringList cartelleModelli(const QString& cartellaDati, const QString& cartellaProgramma);

} // namespace Cartelle

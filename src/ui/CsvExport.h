#pragma once

#include <QString>

class QPushButton;

namespace ui {

class DBGrid;
class Dialogs;

//! Writes what \a grid shows to \a path as the spreadsheets of Italian users read it: UTF-8 with a BOM,
//! ";" between fields, CRLF line ends, every field in double quotes (quotes inside doubled); the visible
//! columns in their on-screen order under their captions, the rows in the grid's order and filter.
//! Money and numbers carry a decimal comma and nothing else ("1234,50", "-12,50"), dates read dd/MM/yyyy,
//! check boxes "Sì" or "No". The file appears only once it is complete; a failure throws db::DbError
//! naming the file.
void writeCsv(const DBGrid& grid, const QString& path);

//! "Esporta CSV" of a list: asks where to save, proposing \a fileName in the user's documents folder, and
//! writes the grid there under a busy cursor. A cancelled choice does nothing; an error is shown through
//! \a dialogs.
void exportCsv(const DBGrid& grid, Dialogs& dialogs, const QString& fileName);

//! The "Esporta CSV" command button of a list page, named \a objectName; the page connects its click.
QPushButton* csvExportButton(const QString& objectName);

} // namespace ui

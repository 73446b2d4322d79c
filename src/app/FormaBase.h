#pragma once

#include <QString>

namespace db {
class Connection;
}

//! The base form of the database: the six first tables, the counters and insert triggers of the four
//! tables whose rows the program numbers, and the settings row. The upgrade list builds the rest.
namespace FormaBase {

//! The creation script (statements separated by ";", triggers inside SET TERM blocks).
QString script();

//! Creates a new database file at \a path in the base form. Throws DbError; an existing file is refused.
void creaDatabase(const QString& path);

} // namespace FormaBase

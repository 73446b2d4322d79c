#pragma once

#include <QByteArray>
#include <QString>

namespace db {

//! The Windows-1252 bytes the database stores for \a text, after the typographic equivalents of
//! platform::Cp1252::withEquivalents. A character that still has no byte is refused with a DbError naming
//! it and \a field (the column or parameter; empty for the text of a statement), never stored as '?'.
QByteArray storedText(const QString& text, const QString& field);

} // namespace db

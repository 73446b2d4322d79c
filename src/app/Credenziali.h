#pragma once

#include "db/Connection.h"

//! How the program attaches its database file.
namespace Credenziali {

//! User, administrator password and empty role of the program's connection for the file at \a path.
db::Connection::Params parametri(const QString& path);

} // namespace Credenziali

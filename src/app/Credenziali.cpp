/*
 * Builds the connection parameters for a database file: the caller's path, a fixed administrator
 * user and password, no role.
 */
#include "app/Credenziali.h"

namespace Credenziali {

db::Connection::Params parametri(const QString& path)
{
    db::Connection::Params p;
    p.path = path;
    p.user = QStringLiteral("SYSDBA");
    p.password = QStringLiteral("PLUMBGATE");
    p.role = QString();
    return p;
}

} // namespace Credenziali

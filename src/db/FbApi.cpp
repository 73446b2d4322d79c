#include "db/FbApi.h"

#include "db/Connection.h"

namespace db::fb {

Firebird::IMaster* master()
{
    static Firebird::IMaster* instance = [] {
        Connection::ensureLockFolder();
        return Firebird::fb_get_master_interface();
    }();
    return instance;
}

Firebird::IUtil* util()
{
    static Firebird::IUtil* instance = master()->getUtilInterface();
    return instance;
}

QString message(const Firebird::FbException& e)
{
    char buffer[2048];
    util()->formatStatus(buffer, sizeof(buffer), e.getStatus());
    return QString::fromLocal8Bit(buffer).trimmed();
}

} // namespace db::fb

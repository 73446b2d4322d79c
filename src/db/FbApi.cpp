/*
 * Gives process-wide access to the Firebird client's master and utility interfaces, each created
 * once on first call. It also turns a caught FbException into readable text and a failure kind,
 * which the header's run template packs into a DbError.
 */
#include "db/FbApi.h"

#include <ibase.h>
#include <iberror.h>

#include "db/Connection.h"

namespace db::fb {

Firebird::IMaster* master()
{
    // The lambda runs once, so the lock folder is prepared before the client library is first
    // asked for its master interface.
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

DbError::Kind kind(const Firebird::FbException& e)
{
    // The error vector holds (isc_arg_gds, code) pairs among arguments of other kinds.
    for (const intptr_t* v = e.getStatus()->getErrors(); v && *v != isc_arg_end; v += 2) {
        if (v[0] != isc_arg_gds)
            continue;
        // The first recognized code decides; a vector with none of these codes counts as Other.
        switch (v[1]) {
        case isc_update_conflict:
        case isc_deadlock:
        case isc_lock_conflict:
        case isc_lock_timeout:
            return DbError::Kind::Conflict;
        case isc_no_dup:
        case isc_unique_key_violation:
            return DbError::Kind::Duplicate;
        default:
            break;
        }
    }
    return DbError::Kind::Other;
}

} // namespace db::fb

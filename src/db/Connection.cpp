/*
 * Manages one embedded Firebird attachment through the engine's OO interfaces. attach() and
 * create() share open(), which builds the parameter block and asks the dispatcher provider for the
 * attachment. Transactions made on the connection are kept in a registry that Transaction, as a
 * friend, reaches, and forget() takes one out. disconnect() and reconnect() work as a pair: the
 * first ends active transactions, detaches and remembers what it ended, and the second attaches
 * with the saved parameters and restarts them. attachment() throws when not connected, so callers
 * never receive a null handle.
 */
#include "db/Connection.h"

#include <unistd.h>

#include <QDir>

#include "db/FbApi.h"
#include "db/Transaction.h"

using namespace Firebird;

namespace db {

Connection::~Connection()
{
    // A transaction that outlives its connection must not reach back into it.
    for (Transaction* t : m_transactions)
        t->m_orphaned = true;
    if (!m_attachment)
        return;
    // Errors cannot leave a destructor; a failed detach still releases the handle and clears it.
    try {
        detach();
    } catch (const DbError&) {
        m_attachment->release();
        m_attachment = nullptr;
    }
}

void Connection::ensureLockFolder()
{
    // A folder the user already set is kept; otherwise a folder under the temp path is named with
    // the user id (uid 1000 gives a name ending in -1000), created, and exported before the engine
    // reads the variable.
    if (!qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"))
        return;
    const QString folder = QDir::tempPath() + QStringLiteral("/brevora-firebird-%1").arg(getuid());
    QDir().mkpath(folder);
    qputenv("FIREBIRD_LOCK", QFile::encodeName(folder));
}

void Connection::attach(const Params& params)
{
    open(params, false);
}

void Connection::create(const Params& params)
{
    open(params, true);
}

void Connection::open(const Params& params, bool createNew)
{
    // A second attach or create throws rather than replacing or leaking the current attachment.
    if (m_attachment)
        throw DbError(QStringLiteral("Il database è già connesso."));
    // Saved before the attempt, so reconnect() uses the parameters of the last attach or create
    // even if it failed.
    m_params = params;
    const QByteArray path = QFile::encodeName(QDir::toNativeSeparators(params.path));
    m_attachment = fb::run(QString(), [&](ThrowStatusWrapper* st) {
        fb::Disposed<IXpbBuilder> dpb{fb::util()->getXpbBuilder(st, IXpbBuilder::DPB, nullptr, 0)};
        dpb->insertString(st, isc_dpb_user_name, params.user.toUtf8().constData());
        dpb->insertString(st, isc_dpb_password, params.password.toUtf8().constData());
        // The role goes into the block only when one is given; user name and password always do.
        if (!params.role.isEmpty())
            dpb->insertString(st, isc_dpb_sql_role_name, params.role.toUtf8().constData());
        IProvider* provider = fb::master()->getDispatcher();
        IAttachment* att = nullptr;
        try {
            if (createNew) {
                // Dialect 3 and an 8192-byte page apply only to a newly created file.
                dpb->insertInt(st, isc_dpb_sql_dialect, 3);
                dpb->insertInt(st, isc_dpb_page_size, 8192);
                att = provider->createDatabase(st, path.constData(), dpb->getBufferLength(st), dpb->getBuffer(st));
            } else {
                att = provider->attachDatabase(st, path.constData(), dpb->getBufferLength(st), dpb->getBuffer(st));
            }
        } catch (...) {
            provider->release();
            throw;
        }
        provider->release();
        return att;
    });
}

void Connection::detach()
{
    if (!m_attachment)
        return;
    // The pointer is cleared only after the engine accepts the detach, so a failed detach leaves
    // the connection attached.
    fb::run(QString(), [&](ThrowStatusWrapper* st) { m_attachment->detach(st); });
    m_attachment = nullptr;
}

void Connection::disconnect()
{
    if (!m_attachment)
        return;
    std::vector<Transaction*> ended;
    try {
        for (Transaction* t : m_transactions) {
            // Only active transactions are ended; a failed commit falls back to rollback, and
            // either way the transaction is recorded for restart.
            if (!t->isActive())
                continue;
            try {
                t->commit();
            } catch (const DbError&) {
                t->rollback();
            }
            ended.push_back(t);
        }
        detach();
    } catch (const DbError&) {
        // Still attached: the owners find their transactions as they left them.
        for (Transaction* t : ended)
            t->start();
        throw;
    }
    // The ended transactions are remembered only after the detach succeeded.
    m_interrupted = std::move(ended);
}

void Connection::reconnect()
{
    if (m_attachment)
        return;
    // If attach() throws, m_interrupted is untouched, so a later reconnect() restarts the same
    // transactions.
    attach(m_params);
    const std::vector<Transaction*> interrupted = std::move(m_interrupted);
    m_interrupted.clear();
    for (Transaction* t : interrupted)
        t->ensureActive();
}

void Connection::forget(Transaction* transaction)
{
    // Removed from both lists, so neither the destructor nor reconnect() reaches a transaction
    // that is gone.
    std::erase(m_transactions, transaction);
    std::erase(m_interrupted, transaction);
}

IAttachment* Connection::attachment() const
{
    if (!m_attachment)
        throw DbError(QStringLiteral("Il database non è connesso."));
    return m_attachment;
}

} // namespace db

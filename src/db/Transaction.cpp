/*
 * Each transaction registers with its connection when built and unregisters when destroyed, unless
 * the connection has marked it orphaned. start() builds a parameter block from the isolation and
 * lock timeout, and commit() or rollback() drops the handle. TransactionGuard and Savepoint undo
 * work when destroyed unless commit() or release() was reached, and they swallow DbError there.
 */
#include "db/Transaction.h"

#include "db/Connection.h"
#include "db/FbApi.h"
#include "db/Query.h"

using namespace Firebird;

namespace db {

Transaction::Transaction(Connection& connection, Isolation isolation, int lockTimeoutSeconds)
    : m_connection(connection)
    , m_isolation(isolation)
    , m_lockTimeout(lockTimeoutSeconds)
{
    m_connection.m_transactions.push_back(this);
}

Transaction::~Transaction()
{
    // An orphaned transaction skips forget() because its connection no longer exists.
    if (!m_orphaned)
        m_connection.forget(this);
    if (!m_handle)
        return;
    // If the rollback fails, the handle is released without ending the transaction, so the
    // destructor never throws a DbError.
    try {
        rollback();
    } catch (const DbError&) {
        m_handle->release();
        m_handle = nullptr;
    }
}

void Transaction::start()
{
    if (m_handle)
        throw DbError(QStringLiteral("La transazione è già attiva."));
    m_handle = fb::run(QString(), [&](ThrowStatusWrapper* st) {
        fb::Disposed<IXpbBuilder> tpb{fb::util()->getXpbBuilder(st, IXpbBuilder::TPB, nullptr, 0)};
        // ReadCommitted adds record versions; any other isolation becomes a concurrency
        // transaction.
        if (m_isolation == Isolation::ReadCommitted) {
            tpb->insertTag(st, isc_tpb_read_committed);
            tpb->insertTag(st, isc_tpb_rec_version);
        } else {
            tpb->insertTag(st, isc_tpb_concurrency);
        }
        tpb->insertTag(st, isc_tpb_write);
        tpb->insertTag(st, isc_tpb_wait);
        // Waiting for a lock ends with an error after m_lockTimeout seconds.
        tpb->insertInt(st, isc_tpb_lock_timeout, m_lockTimeout);
        return m_connection.attachment()->startTransaction(st, tpb->getBufferLength(st), tpb->getBuffer(st));
    });
}

void Transaction::commit()
{
    if (!m_handle)
        throw DbError(QStringLiteral("La transazione non è attiva."));
    fb::run(QString(), [&](ThrowStatusWrapper* st) { m_handle->commit(st); });
    // When fb::run throws, this line is skipped and the handle stays, so the transaction still
    // counts as active and can be rolled back.
    m_handle = nullptr; // a successful commit releases the interface
}

void Transaction::rollback()
{
    // Rolling back an inactive transaction does nothing, so destructors can call it freely.
    if (!m_handle)
        return;
    fb::run(QString(), [&](ThrowStatusWrapper* st) { m_handle->rollback(st); });
    m_handle = nullptr;
}

void Transaction::ensureActive()
{
    if (!m_handle)
        start();
}

TransactionGuard::TransactionGuard(Transaction& transaction)
    : m_transaction(transaction)
{
    m_transaction.ensureActive();
}

TransactionGuard::~TransactionGuard()
{
    if (m_done)
        return;
    try {
        m_transaction.rollback();
    } catch (const DbError&) {
        // Nothing more can be done here; the engine discards the work when the attachment ends.
    }
}

void TransactionGuard::commit()
{
    m_transaction.commit();
    // Set only after the commit succeeds, so a failed commit is still rolled back by the
    // destructor.
    m_done = true;
}

Savepoint::Savepoint(Transaction& transaction, const QString& name)
    : m_transaction(transaction)
    , m_name(name)
{
    // The name is pasted into the statement text as it is, without quoting.
    Query::execute(m_transaction, QStringLiteral("SAVEPOINT ") + m_name);
}

Savepoint::~Savepoint()
{
    if (m_done)
        return;
    try {
        rollback();
    } catch (const DbError&) {
    }
}

void Savepoint::release()
{
    Query::execute(m_transaction, QStringLiteral("RELEASE SAVEPOINT ") + m_name);
    m_done = true;
}

void Savepoint::rollback()
{
    // Marked done before the statement, so the destructor does not retry a failed rollback. The
    // statement is skipped when the transaction has already ended.
    m_done = true;
    if (m_transaction.isActive())
        Query::execute(m_transaction, QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_name);
}

} // namespace db

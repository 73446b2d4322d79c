#pragma once

#include <QString>

namespace Firebird {
class ITransaction;
}

namespace db {

class Connection;

//! A transaction on a connection; one connection carries several at once. Every transaction waits for
//! locks at most a few seconds, so a conflicting lock turns into an error instead of a frozen window.
//! The connection knows its transactions, so that it can end them and start them again around a
//! disconnect().
class Transaction
{
public:
    enum class Isolation { ReadCommitted, Snapshot };

    explicit Transaction(Connection& connection, Isolation isolation = Isolation::ReadCommitted,
                         int lockTimeoutSeconds = 5);
    ~Transaction(); //!< rolls back when still active
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void start();
    void commit();
    void rollback();
    bool isActive() const { return m_handle != nullptr; }
    //! Starts the transaction when it is not active.
    void ensureActive();

    Connection& connection() const { return m_connection; }
    Firebird::ITransaction* handle() const { return m_handle; }

private:
    friend class Connection;

    Connection& m_connection;
    Isolation m_isolation;
    int m_lockTimeout;
    Firebird::ITransaction* m_handle = nullptr;
    bool m_orphaned = false; //!< the connection has gone
};

//! Rolls back the work of one all-or-nothing unit unless commit() was reached.
class TransactionGuard
{
public:
    //! Starts \a transaction when it is not active yet.
    explicit TransactionGuard(Transaction& transaction);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;

    void commit();

private:
    Transaction& m_transaction;
    bool m_done = false;
};

//! A savepoint inside an open transaction: undoes the statements run since it was taken unless released.
class Savepoint
{
public:
    Savepoint(Transaction& transaction, const QString& name);
    ~Savepoint(); //!< rolls back to the savepoint when not released
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;

    void release();
    void rollback();

private:
    Transaction& m_transaction;
    QString m_name;
    bool m_done = false;
};

} // namespace db

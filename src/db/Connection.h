#pragma once

#include <vector>

#include <QString>

namespace Firebird {
class IAttachment;
class IMaster;
class IUtil;
} // namespace Firebird

namespace db {

class Transaction;

//! One attachment to a database file in embedded mode. Text travels as Windows-1252 bytes:
//! no character set is named, so the engine stores exactly the bytes the program sends.
class Connection
{
public:
    struct Params
    {
        QString path;
        QString user = QStringLiteral("SYSDBA");
        QString password;
        QString role;
    };

    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    //! Attaches the file; throws DbError with the engine's message (missing file, file in use...).
    void attach(const Params& params);
    //! Creates a new, empty database file in SQL dialect 3 and stays attached to it.
    void create(const Params& params);
    //! Detaches; transactions still open on this connection must have ended.
    void detach();
    //! Lets go of the file so that it can be copied or replaced: every transaction still active on this
    //! connection is committed (rolled back if the commit fails), then the connection detaches. Nothing
    //! happens when it is not connected.
    void disconnect();
    //! Attaches the file of the last attach again and starts the transactions that disconnect() ended, so
    //! their owners carry on as before. Throws DbError and stays detached when the engine refuses; it can
    //! then be tried again. Nothing happens when it is connected.
    void reconnect();
    bool isConnected() const { return m_attachment != nullptr; }
    const Params& params() const { return m_params; }

    Firebird::IAttachment* attachment() const;

    //! The engine's lock folder defaults to a shared folder that root creates unreadable for everyone
    //! else, so unless the user chose one, each user gets a folder of their own. Runs before every attach.
    static void ensureLockFolder();

private:
    friend class Transaction;
    void open(const Params& params, bool createNew);
    //! A transaction going away leaves the registry.
    void forget(Transaction* transaction);

    Params m_params;
    Firebird::IAttachment* m_attachment = nullptr;
    std::vector<Transaction*> m_transactions; //!< every transaction made on this connection
    std::vector<Transaction*> m_interrupted;  //!< ended by disconnect(), started again by reconnect()
};

} // namespace db

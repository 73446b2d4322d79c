/*
 * Starts database servers with ServerFirebird and attaches to them through a TCP port. The tests
 * check reads and writes, password refusal, and that two servers keep separate ports, folders and
 * users. A server going away must close its port and remove its folder, even with a client still
 * attached. rifiuto turns an attach into the engine's error text, or an empty string on success.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QHostAddress>
#include <QTcpSocket>

#include "db/Connection.h"
#include "db/DbError.h"

#include "support/ServerFirebird.h"
#include "support/SqlDiretto.h"

namespace {

// This query reads the protocol of the current attachment, which shows whether the connection went
// through the network.
const QString kProtocollo = QStringLiteral("SELECT MON$REMOTE_PROTOCOL FROM MON$ATTACHMENTS "
                                           "WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION");

//! The engine's message when \a params are refused; empty when the attachment worked.
std::string rifiuto(const db::Connection::Params& params)
{
    // The connection lives only inside the try block, so a successful attach is dropped before
    // returning.
    try {
        db::Connection connessione;
        connessione.attach(params);
    } catch (const db::DbError& e) {
        return e.message().toStdString();
    }
    return {};
}

} // namespace

TEST_F(ServerConArchivio, AConnectionThroughThePortReadsAndWritesTheArchive)
{
    db::Connection connessione;
    connessione.attach(server.parametri(archivio));

    // TCPv4 shows that the attachment went through the server's port.
    EXPECT_EQ(SqlDiretto::leggi(connessione, kProtocollo).toString().trimmed(), QStringLiteral("TCPv4"));
    EXPECT_EQ(SqlDiretto::leggi(connessione, QStringLiteral("SELECT COUNT(*) FROM TIMPOSTAZIONI")).toInt(),
              1);
    ASSERT_TRUE(
        SqlDiretto::esegui(connessione, QStringLiteral("INSERT INTO TARTICOLI (ID, CODICE, DESCRIZIONE) "
                                                       "VALUES (1, 'A1', 'Consulenza')")));
    EXPECT_EQ(
        SqlDiretto::leggi(connessione, QStringLiteral("SELECT DESCRIZIONE FROM TARTICOLI WHERE ID = 1")),
        QVariant(QStringLiteral("Consulenza")));
}

TEST_F(ServerConArchivio, AWrongPasswordIsRefusedWithTheEnginesMessage)
{
    db::Connection::Params sbagliati = server.parametri(archivio);
    sbagliati.password = QStringLiteral("sbagliata");

    EXPECT_THAT(rifiuto(sbagliati), testing::HasSubstr("Your user name and password are not defined"));
}

TEST(ServerFirebird, TwoServersAtOnceHaveTheirOwnPortsFoldersAndUsers)
{
    ServerFirebird primo;
    ServerFirebird secondo;
    ASSERT_TRUE(primo.avviato()) << primo.errore().toStdString();
    ASSERT_TRUE(secondo.avviato()) << secondo.errore().toStdString();
    EXPECT_NE(primo.porta(), secondo.porta());
    EXPECT_NE(primo.cartella(), secondo.cartella());

    // The second server gets its own database. The first server's password is refused there, so
    // each server has its own users.
    const QString archivio = secondo.creaDatabase(QStringLiteral("brevora.fdb"));
    db::Connection::Params conPasswordAltrui = secondo.parametri(archivio);
    conPasswordAltrui.password = primo.password();
    EXPECT_THAT(rifiuto(conPasswordAltrui),
                testing::HasSubstr("Your user name and password are not defined"));
    // An empty message means the second server's own parameters attach without error.
    EXPECT_EQ(rifiuto(secondo.parametri(archivio)), "");
}

TEST(ServerFirebird, WhenItGoesThePortClosesAndTheFolderIsRemovedEvenWithAClientAttached)
{
    int porta = 0;
    QString cartella;
    {
        // The client outlives the server, as one a test forgot to detach would.
        db::Connection cliente;
        // The server is declared after the client, so it is destroyed first while the client is
        // still attached.
        ServerFirebird server;
        ASSERT_TRUE(server.avviato()) << server.errore().toStdString();
        porta = server.porta();
        cartella = server.cartella();
        cliente.attach(server.parametri(server.creaDatabase(QStringLiteral("brevora.fdb"))));
    }

    // Once the block ends, the folder must be gone and connecting to the old port must be refused.
    EXPECT_FALSE(QFileInfo::exists(cartella));
    QTcpSocket sonda;
    sonda.connectToHost(QHostAddress::LocalHost, quint16(porta));
    EXPECT_FALSE(sonda.waitForConnected());
    EXPECT_EQ(sonda.error(), QAbstractSocket::ConnectionRefusedError);
}

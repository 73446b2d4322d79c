#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include "db/Connection.h"

//! A Firebird 3 SuperServer of one test's own: the engine's server program on 127.0.0.1 with a free port, in
//! a temporary root that holds its configuration, lock folder, security database (SYSDBA with a password
//! chosen here) and a data folder. It is stopped and the root removed when the object goes. The machine's
//! own server, its configuration and its security database are never used, so several run side by side.
class ServerFirebird
{
public:
    //! Starts the server at once and returns when it accepts connections; check avviato().
    ServerFirebird();
    ~ServerFirebird();
    ServerFirebird(const ServerFirebird&) = delete;
    ServerFirebird& operator=(const ServerFirebird&) = delete;

    bool avviato() const { return m_errore.isEmpty(); }
    //! Why the server could not start, with what the tools printed; empty once it runs.
    QString errore() const { return m_errore; }
    int porta() const { return m_porta; }
    QString utente() const { return QStringLiteral("SYSDBA"); }
    QString password() const { return m_password; }
    //! The temporary root, removed with the object.
    QString cartella() const { return m_radice.path(); }

    //! The path of the file \a nome in the data folder, which the server may write.
    QString percorsoDatabase(const QString& nome) const;
    //! The client's connection string for \a percorsoFile through this server: "127.0.0.1/<port>:<path>".
    QString indirizzo(const QString& percorsoFile) const;
    //! Address, user and password of \a percorsoFile through this server, for db::Connection.
    db::Connection::Params parametri(const QString& percorsoFile) const;
    //! Creates a base-form database \a nome in the data folder with the embedded engine, as `brevora-db
    //! create` does, and returns its path on the server. Call it before anything attaches that file through
    //! the server: the server and this process must never have one file open at once. Throws DbError.
    QString creaDatabase(const QString& nome) const;

private:
    //! The steps of the start; the failure's text, empty when the server runs.
    QString avvia();
    QString scriviConfigurazione() const;
    QString creaDatabaseSicurezza() const;
    QString attendiConnessioni();
    //! What the server printed, for a failure's text.
    QString uscitaServer() const;
    //! Settings for the server and the tools run on its root: they read its configuration, not the machine's.
    QProcessEnvironment ambiente() const;

    QTemporaryDir m_radice;
    QProcess m_processo;
    int m_porta = 0;
    QString m_password;
    QString m_errore;
};

//! A private server with a base-form archive in its data folder.
class ServerConArchivio : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.avviato()) << server.errore().toStdString();
        archivio = server.creaDatabase(QStringLiteral("brevora.fdb"));
    }

    ServerFirebird server;
    QString archivio;
};

#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

//! A small HTTP/1.1 server on 127.0.0.1 with a free port, answering from the event loop of the thread
//! that made it: each path has a scripted answer, and every request is recorded. Each answer carries
//! "Connection: close", and the connection ends after it.
class LocalHttpServer
{
public:
    struct Answer
    {
        int status = 200;
        QByteArray body;
        //! Not sent when empty.
        QByteArray contentType = QByteArrayLiteral("text/html");
        //! Further header lines, each "Name: value".
        QList<QByteArray> headers;
        //! False sends the body without Content-Length, ended by closing the connection.
        bool contentLength = true;
        //! True accepts the request and never answers.
        bool silent = false;
    };

    //! One request as the server saw it; header names are lower case.
    struct Request
    {
        QByteArray method;
        //! The path with its query, as sent ("/swupdate/lastvers.php?idsw=5").
        QString target;
        QHash<QByteArray, QByteArray> headers;

        QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    };

    //! Listens at once; check isListening().
    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    bool isListening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }
    //! "http://127.0.0.1:<port>/" followed by \a path (a leading "/" is allowed).
    QUrl url(const QString& path) const;

    //! Answers requests for \a path: with its query when it has one, otherwise for the path with any
    //! query. A request nobody scripted gets 404.
    void answer(const QString& path, const Answer& answer);
    void answer(const QString& path, int status, const QByteArray& body);
    //! Answers \a path with a redirect (302) to \a location, sent as given, with a short page as body.
    void redirect(const QString& path, const QByteArray& location);
    //! Accepts requests for \a path and never answers them.
    void silence(const QString& path);

    const QList<Request>& requests() const { return m_requests; }
    //! How many connections were accepted, requests or not.
    int connections() const { return m_connections; }

private:
    void accept();
    void read(QTcpSocket* socket);
    void respond(QTcpSocket* socket, const Answer& answer);
    const Answer* find(const QString& target) const;
    static QString normalised(const QString& path);

    QTcpServer m_server;
    QHash<QString, Answer> m_answers;
    QHash<QTcpSocket*, QByteArray> m_pending;
    QList<Request> m_requests;
    int m_connections = 0;
};

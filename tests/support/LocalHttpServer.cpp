/*
 * Serves scripted HTTP answers on a loopback port from the owning thread's event loop. The
 * constructor hooks newConnection to accept(), which counts each connection and wires its
 * readyRead to read(). read() gathers bytes per socket in m_pending until the blank line that ends
 * the headers, records the request, looks up an answer and hands it to respond(), which writes the
 * response and closes. Each socket's disconnected handler drops its buffer and schedules its
 * deletion.
 */
#include "support/LocalHttpServer.h"

#include <QHostAddress>
#include <QTcpSocket>

LocalHttpServer::LocalHttpServer()
{
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { accept(); });
    // Port 0 lets the system pick a free port, which port() reports afterwards; a failed listen
    // shows only through isListening().
    m_server.listen(QHostAddress::LocalHost, 0);
}

LocalHttpServer::~LocalHttpServer()
{
    m_server.close();
    // The sockets go first, without telling anyone, while the members their handlers use still exist.
    for (QTcpSocket* socket : m_server.findChildren<QTcpSocket*>()) {
        socket->disconnect();
        delete socket;
    }
}

QUrl LocalHttpServer::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(normalised(path)));
}

void LocalHttpServer::answer(const QString& path, const Answer& answer)
{
    // A second answer for the same normalised path replaces the first.
    m_answers.insert(normalised(path), answer);
}

void LocalHttpServer::answer(const QString& path, int status, const QByteArray& body)
{
    Answer scripted;
    scripted.status = status;
    scripted.body = body;
    answer(path, scripted);
}

void LocalHttpServer::redirect(const QString& path, const QByteArray& location)
{
    Answer scripted;
    scripted.status = 302;
    scripted.body = QByteArrayLiteral("moved");
    scripted.headers << "Location: " + location;
    answer(path, scripted);
}

void LocalHttpServer::silence(const QString& path)
{
    Answer scripted;
    scripted.silent = true;
    answer(path, scripted);
}

QString LocalHttpServer::normalised(const QString& path)
{
    // "x?y=1" and "/x?y=1" end up as the same key.
    return path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path;
}

const LocalHttpServer::Answer* LocalHttpServer::find(const QString& target) const
{
    // The exact target is tried first, so a script for "/p?a=1" beats one for "/p"; then the text
    // before the first "?" is tried, so "/p" answers both "/p?a=1" and "/p?b=2".
    auto exact = m_answers.constFind(target);
    if (exact != m_answers.constEnd())
        return &exact.value();
    auto byPath = m_answers.constFind(target.section(QLatin1Char('?'), 0, 0));
    return byPath != m_answers.constEnd() ? &byPath.value() : nullptr;
}

void LocalHttpServer::accept()
{
    // Drains every pending connection, since one newConnection signal can stand for several.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        ++m_connections;
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
            m_pending.remove(socket);
            // deleteLater rather than delete, because the signal is being emitted by this very
            // socket.
            socket->deleteLater();
        });
    }
}

void LocalHttpServer::read(QTcpSocket* socket)
{
    // operator[] creates an empty buffer the first time a socket sends data.
    QByteArray& buffer = m_pending[socket];
    buffer += socket->readAll();
    // Nothing is parsed until the header block is complete; partial reads just wait for more data.
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;

    // Only the request line and the headers matter here; the requests under test carry no body.
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    // Anything after the blank line is dropped along with the headers.
    buffer.clear();
    // trimmed() strips the CR left by splitting on LF, so "GET /p?x=1 HTTP/1.1" gives method "GET"
    // and target "/p?x=1"; missing parts come out empty through value().
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    Request request;
    request.method = requestLine.value(0);
    request.target = QString::fromUtf8(requestLine.value(1));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // colon > 0 skips lines without a colon or without a name; names are lowered so
        // Request::header matches in any case.
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                   lines[i].mid(colon + 1).trimmed());
    }
    // Recorded before the lookup, so requests that get 404 or no answer also appear in requests().
    m_requests << request;

    const Answer* scripted = find(request.target);
    if (!scripted) {
        Answer missing;
        missing.status = 404;
        missing.body = QByteArrayLiteral("not found");
        respond(socket, missing);
        return;
    }
    // A silent answer leaves the socket open with no reply, and its buffer stays in m_pending
    // until the client disconnects.
    if (!scripted->silent)
        respond(socket, *scripted);
}

void LocalHttpServer::respond(QTcpSocket* socket, const Answer& answer)
{
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(answer.status) + (answer.status == 200 ? " OK" : " Answer");
    head += "\r\nConnection: close\r\n";
    // Without Content-Length, the client finds the end of the body through the close that
    // disconnectFromHost brings.
    if (answer.contentLength)
        head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    if (!answer.contentType.isEmpty())
        head += "Content-Type: " + answer.contentType + "\r\n";
    for (const QByteArray& header : answer.headers)
        head += header + "\r\n";
    socket->write(head + "\r\n" + answer.body);
    socket->disconnectFromHost();
}

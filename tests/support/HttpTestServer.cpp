/*
 * Answers HTTP requests with canned replies, driven wholly by socket signals and timers, so the
 * event loop must run for a request to progress. Bytes gather per socket in m_buffers until a
 * whole request is there; it is then recorded, signalled and answered. The answer comes from the
 * path's own entry, then the default, then a 404, and is written in one go or piece by piece by
 * sendChunks.
 */
#include "HttpTestServer.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace GwTest {

QUrl HttpTestServer::Request::url() const
{
    // The URL holds no port: it is there for reading the path and query of the target.
    return QUrl(QString::fromLatin1("http://127.0.0.1") + QString::fromLatin1(target));
}

HttpTestServer::HttpTestServer(QObject* parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &HttpTestServer::onNewConnection);
    // Port 0 lets the system pick a free port, which port() can tell from here on.
    m_server.listen(QHostAddress::LocalHost, 0);
}

HttpTestServer::~HttpTestServer()
{
    m_server.close();
}

quint16 HttpTestServer::port() const
{
    return m_server.serverPort();
}

QString HttpTestServer::address(const QString& path) const
{
    // The path goes in last, so an escape in it such as %20 is not taken for a place marker by a
    // later arg().
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
}

void HttpTestServer::setAnswer(const QString& path, const Answer& answer)
{
    // Replaces an earlier answer for the path. Lookup drops the query, so a key containing '?'
    // never matches.
    m_answers.insert(path, answer);
}

void HttpTestServer::setBody(const QString& path, const QByteArray& body, int status)
{
    Answer a;
    a.body = body;
    a.status = status;
    setAnswer(path, a);
}

void HttpTestServer::setDefaultAnswer(const Answer& answer)
{
    m_default = answer;
    // The flag is needed because an untouched Answer is itself a valid reply: status 200 with an
    // empty body.
    m_hasDefault = true;
}

void HttpTestServer::onNewConnection()
{
    // One signal may stand for several waiting connections, so take them until none is left.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            // Deferred, as the socket is still emitting its signal here.
            socket->deleteLater();
        });
    }
}

void HttpTestServer::onReadyRead(QTcpSocket* socket)
{
    // A request may arrive in any number of pieces, or several in one read; the loop below takes
    // out each complete one and leaves the remainder for the next call.
    m_buffers[socket] += socket->readAll();
    for (;;) {
        // Answering may close the socket at once, which drops its buffer: look it up afresh.
        if (!m_buffers.contains(socket))
            return;
        QByteArray& buffer = m_buffers[socket];
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        // Splitting at the line feed leaves a carriage return on the lines, which trimmed() takes
        // off.
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        Request request;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(
                    lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        // Without the header this is 0, meaning no body. With end at 50 and a length of 10, the
        // request is complete at 64 bytes; the body is dropped, not recorded.
        const int length = request.headers.value("content-length").toInt();
        if (buffer.size() < end + 4 + length)
            return;
        buffer.remove(0, end + 4 + length);
        // Recorded before the signal, so a slot connected to it already finds the request in
        // requests().
        m_requests << request;
        emit requestReceived(request.target);
        answer(socket, request);
    }
}

static QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

void HttpTestServer::answer(QTcpSocket* socket, const Request& request)
{
    const QString path = QString::fromLatin1(request.target).section(QLatin1Char('?'), 0, 0);
    Answer a;
    if (m_answers.contains(path)) {
        a = m_answers.value(path);
    } else if (m_hasDefault) {
        a = m_default;
    } else {
        a.status = 404;
        a.body = "not found";
    }

    switch (a.mode) {
    case Mode::Hang:
        return;
    case Mode::Close:
        socket->disconnectFromHost();
        return;
    case Mode::Body: {
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(a.status) + ' ' + reason(a.status) + "\r\n";
        reply += "Content-Type: " + a.contentType + "\r\n";
        reply += "Content-Length: " + QByteArray::number(a.body.size()) + "\r\n";
        reply += "Connection: close\r\n\r\n";
        reply += a.body;
        socket->write(reply);
        socket->flush();
        socket->disconnectFromHost();
        return;
    }
    case Mode::Chunked: {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(a.status) + ' ' + reason(a.status) + "\r\n";
        head += "Content-Type: " + a.contentType + "\r\n";
        head += "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
        socket->write(head);
        // At least one byte a step, or the rest would never shrink and the timers would never end.
        sendChunks(socket, a.body, qMax(1, a.chunkSize), a.chunkDelayMs);
        return;
    }
    case Mode::Trickle: {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(a.status) + ' ' + reason(a.status) + "\r\n";
        head += "Content-Type: " + a.contentType + "\r\n";
        head += "Content-Length: " + QByteArray::number(a.body.size()) + "\r\n";
        head += "Connection: close\r\n\r\n";
        socket->write(head);
        sendChunks(socket, a.body, qMax(1, a.chunkSize), a.chunkDelayMs, false);
        return;
    }
    }
}

void HttpTestServer::sendChunks(QTcpSocket* socket, QByteArray rest, int chunkSize, int delayMs, bool chunked)
{
    // The socket may be deleted between two steps; the guard then turns null and the sending
    // stops. Ten bytes in steps of 4 go out as 4, 4 and 2, and a fourth call with nothing left
    // ends the reply.
    QPointer<QTcpSocket> guard(socket);
    if (rest.isEmpty()) {
        if (chunked)
            socket->write("0\r\n\r\n");
        socket->flush();
        socket->disconnectFromHost();
        return;
    }
    const QByteArray chunk = rest.left(chunkSize);
    rest.remove(0, chunk.size());
    if (chunked)
        socket->write(QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n");
    else
        socket->write(chunk);
    socket->flush();
    QTimer::singleShot(delayMs, this, [this, guard, rest, chunkSize, delayMs, chunked] {
        if (guard)
            sendChunks(guard, rest, chunkSize, delayMs, chunked);
    });
}

quint16 refusedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    // Read before close(), since a server that is not listening reports port 0.
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace GwTest

#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

namespace GwTest {

// A small HTTP/1.1 server on 127.0.0.1 (port 0) with canned answers, for tests
// of everything that downloads. Answers are chosen by path (without query);
// a path without an answer gets 404.
class HttpTestServer : public QObject {
    Q_OBJECT
public:
    enum class Mode {
        Body, // status line, headers, the body with Content-Length
        Chunked, // the body in chunked transfer encoding, a few bytes at a time
        Hang, // reads the request and never answers
        Close, // closes the connection without answering
        Trickle // the body with Content-Length, written a few bytes at a time
    };

    struct Answer {
        Mode mode = Mode::Body;
        int status = 200;
        QByteArray body;
        QByteArray contentType = "text/plain";
        int chunkSize = 4; // Chunked and Trickle
        int chunkDelayMs = 5; // Chunked and Trickle
    };

    struct Request {
        QByteArray method;
        QByteArray target; // path and query as sent
        QHash<QByteArray, QByteArray> headers; // lower-case names
        QUrl url() const;
    };

    explicit HttpTestServer(QObject* parent = nullptr);
    ~HttpTestServer() override;

    quint16 port() const;
    // "http://127.0.0.1:<port>" followed by path.
    QString address(const QString& path = QString()) const;

    void setAnswer(const QString& path, const Answer& answer);
    void setBody(const QString& path, const QByteArray& body, int status = 200);
    void setDefaultAnswer(const Answer& answer);

    QList<Request> requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

signals:
    void requestReceived(const QByteArray& target);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const Request& request);
    void sendChunks(QTcpSocket* socket, QByteArray rest, int chunkSize, int delayMs, bool chunked = true);

    QTcpServer m_server;
    QHash<QString, Answer> m_answers;
    Answer m_default;
    bool m_hasDefault = false;
    QList<Request> m_requests;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

// A port on 127.0.0.1 that nothing listens on (bound, then released).
quint16 refusedPort();

} // namespace GwTest

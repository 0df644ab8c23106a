#pragma once

#include <QObject>
#include <QSharedMemory>
#include <QString>
#include <functional>

class QLocalServer;
class QLocalSocket;

namespace QMRequest {

// Tells a second instance of a program that one already runs and lets it pass
// one text to the first over a local socket. The first instance holds a
// 1-byte shared-memory segment and listens under the key.
//
// The key is made per user (the user id is appended). The socket lives in a
// folder only the user can enter (the user's runtime folder, or a private
// folder under the temporary folder whose owner and mode are checked), and
// both ends check that the other runs as the same user: another user can
// neither take the name nor read what is sent. A segment or socket file left
// behind by a crashed first instance does not count: an instance that
// attaches but finds no server of its user answering takes over.
//
// One connection carries one message: the bytes sent until the sender
// closes. Messages are read as they arrive; a connection that stays silent
// or sends more than a message can hold is dropped and delivers nothing.
// Received text comes from another process: treat it as untrusted input.
class SingleAppCheck : public QObject {
    Q_OBJECT
public:
    // No real message (a command and a few paths) comes near this.
    static constexpr int maximumMessageBytes = 1024 * 1024;
    // A sender writes its message at once; one that has not closed by then
    // is dropped.
    static constexpr int messageTimeoutMs = 3000;

    explicit SingleAppCheck(const QString& key);
    ~SingleAppCheck() override;

    // Another instance of this user runs and takes messages.
    bool isRunning() const { return m_running; }
    // This is the first instance and waits for messages.
    bool isListening() const;
    // Why the guard is neither running nor listening; empty otherwise.
    QString errorString() const { return m_error; }

    bool sendMessage(const QString& message);

    // The name under which segment and server live for this user.
    static QString userKey(const QString& key);
    // The socket's full path, in a folder only this user can enter; empty
    // when no such folder can be had.
    static QString socketPath(const QString& key);

    // Answers the user id of the process at the other end of a connected
    // local socket, or -1. Tests run as one user: they put their own answer
    // in place of the system's to present a peer of another user. An empty
    // function brings the system's answer back.
    using PeerUserLookup = std::function<qint64(qintptr socketDescriptor)>;
    static void setPeerUserLookup(const PeerUserLookup& lookup);

signals:
    void messageAvailable(QString message);

public slots:
    void slotReceiveMessage();

private:
    bool serverAnswers() const;
    void becomeServer();
    void readMessage(QLocalSocket* socket);
    void fail(const QString& error);

    bool m_running = false;
    QString m_key;
    QSharedMemory m_sharedMemory;
    QLocalServer* m_server = nullptr;
    QString m_socketPath;
    QString m_error;
};

} // namespace QMRequest

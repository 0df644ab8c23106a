#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;
class QLocalSocket;

namespace QMRequest {

// Tells a second instance of a program that one already runs and lets it pass
// one text to the first over a local socket. The first instance holds a lock
// on a file beside the socket (flock: the system lets go of it when the
// process ends, however it ends) and listens under the key.
//
// Lock and socket live in a folder only the user can enter, so that another
// user can neither hold the lock, take the socket's name nor read what is
// sent: the user's runtime folder when it is private; else a folder named
// after the user under the temporary folder, whose owner and mode are
// checked; and when another user has taken that name, a folder in the
// user's own cache folder. Every instance of the user takes the same
// choice, so the second finds the first. Both ends of a connection check
// that the other runs as the same user. A socket file left behind by a
// crashed first instance does not count: the lock is free then, and the
// next instance takes over.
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

    // The name under which lock and server live for this user.
    static QString userKey(const QString& key);
    // The socket's full path, in a folder only this user can enter; empty
    // when no such folder can be had. The lock file is beside it, with
    // ".lock" appended.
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
    void releaseLock();
    void becomeServer();
    void readMessage(QLocalSocket* socket);
    void fail(const QString& error);

    bool m_running = false;
    QString m_key;
    // The open lock file while this instance holds the lock; -1 otherwise.
    int m_lockDescriptor = -1;
    QLocalServer* m_server = nullptr;
    QString m_socketPath;
    QString m_error;
};

} // namespace QMRequest

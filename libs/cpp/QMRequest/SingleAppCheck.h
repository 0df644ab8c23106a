#pragma once

#include <QObject>
#include <QSharedMemory>
#include <QString>

class QLocalServer;

namespace QMRequest {

// Tells a second instance of a program that one already runs and lets it pass
// one text to the first over a local socket. The first instance holds a
// 1-byte shared-memory segment and listens under the key.
//
// The key is made per user (the user id is appended), and the socket only
// admits that user. A segment or socket file left behind by a crashed first
// instance does not count: an instance that attaches but finds no server
// answering takes over. Received text comes from another process: treat it
// as untrusted input.
class SingleAppCheck : public QObject {
    Q_OBJECT
public:
    explicit SingleAppCheck(const QString& key);
    ~SingleAppCheck() override;

    bool isRunning() const { return m_running; }
    bool sendMessage(const QString& message);

    // The name under which segment and server live for this user.
    static QString userKey(const QString& key);

signals:
    void messageAvailable(QString message);

public slots:
    void slotReceiveMessage();

private:
    bool serverAnswers() const;
    void becomeServer();

    bool m_running = false;
    QString m_key;
    QSharedMemory m_sharedMemory;
    QLocalServer* m_server = nullptr;
};

} // namespace QMRequest

#include "SingleAppCheck.h"

#include <QDebug>
#include <QLocalServer>
#include <QLocalSocket>
#include <memory>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace QMRequest {

namespace {
const int waitMs = 1000;
}

QString SingleAppCheck::userKey(const QString& key)
{
#ifdef Q_OS_UNIX
    return key + QLatin1Char('-') + QString::number(qulonglong(::getuid()));
#else
    return key + QLatin1Char('-') + qEnvironmentVariable("USERNAME");
#endif
}

SingleAppCheck::SingleAppCheck(const QString& key)
    : m_key(userKey(key))
{
    m_sharedMemory.setKey(m_key);
    if (m_sharedMemory.attach(QSharedMemory::ReadWrite)) {
        // A crashed first instance leaves its segment behind on Unix; only a
        // server that answers proves that one runs.
        if (serverAnswers()) {
            m_running = true;
            return;
        }
        becomeServer();
        return;
    }
    m_running = false;
    if (m_sharedMemory.create(1, QSharedMemory::ReadWrite)) {
        becomeServer();
        return;
    }
    qDebug() << "Unable to create single instance.";
}

SingleAppCheck::~SingleAppCheck()
{
    delete m_server;
    m_server = nullptr;
    if (m_sharedMemory.isAttached())
        m_sharedMemory.detach();
}

bool SingleAppCheck::serverAnswers() const
{
    QLocalSocket probe;
    probe.connectToServer(m_key, QIODevice::WriteOnly);
    if (!probe.waitForConnected(waitMs))
        return false;
    probe.disconnectFromServer();
    return true;
}

void SingleAppCheck::becomeServer()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleAppCheck::slotReceiveMessage);
    // A socket file of a crashed instance would make listen fail.
    QLocalServer::removeServer(m_key);
    if (!m_server->listen(m_key))
        qDebug() << m_server->errorString();
}

bool SingleAppCheck::sendMessage(const QString& message)
{
    if (!m_running)
        return false;
    std::unique_ptr<QLocalSocket> socket(new QLocalSocket(this));
    socket->connectToServer(m_key, QIODevice::WriteOnly);
    if (!socket->waitForConnected(waitMs)) {
        qDebug() << socket->errorString();
        return false;
    }
    socket->write(message.toUtf8());
    if (!socket->waitForBytesWritten(waitMs)) {
        qDebug() << socket->errorString();
        return false;
    }
    socket->disconnectFromServer();
    return true;
}

void SingleAppCheck::slotReceiveMessage()
{
    if (!m_server)
        return;
    QLocalSocket* socket = m_server->nextPendingConnection();
    if (!socket)
        return;
    if (!socket->bytesAvailable() && !socket->waitForReadyRead(waitMs)) {
        qDebug() << socket->errorString();
        return;
    }
    QByteArray data = socket->readAll();
    const int zero = data.indexOf('\0');
    if (zero >= 0)
        data.truncate(zero);
    emit messageAvailable(QString::fromUtf8(data));
    socket->disconnectFromServer();
}

} // namespace QMRequest

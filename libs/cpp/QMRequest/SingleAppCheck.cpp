#include "SingleAppCheck.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <memory>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace QMRequest {

namespace {

const int waitMs = 1000;

SingleAppCheck::PeerUserLookup& peerUserLookup()
{
    static SingleAppCheck::PeerUserLookup lookup;
    return lookup;
}

#ifdef Q_OS_UNIX
qint64 systemPeerUser(qintptr socketDescriptor)
{
#ifdef Q_OS_LINUX
    struct ucred credentials { };
    socklen_t length = sizeof credentials;
    if (::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return -1;
    return qint64(credentials.uid);
#else
    uid_t uid = 0;
    gid_t gid = 0;
    if (::getpeereid(int(socketDescriptor), &uid, &gid) != 0)
        return -1;
    return qint64(uid);
#endif
}

// Only a real folder of this user that nobody else may enter will do: in any
// other, another user could put a socket of their own under our name.
bool isPrivateFolder(const QByteArray& path)
{
    struct stat info { };
    return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid()
        && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}
#endif

bool isPeerTheUser(const QLocalSocket& socket)
{
#ifdef Q_OS_UNIX
    const qintptr descriptor = socket.socketDescriptor();
    const SingleAppCheck::PeerUserLookup& lookup = peerUserLookup();
    const qint64 peer = lookup ? lookup(descriptor) : systemPeerUser(descriptor);
    return peer >= 0 && peer == qint64(::getuid());
#else
    // The named pipe admits only this user (UserAccessOption).
    Q_UNUSED(socket)
    return true;
#endif
}

#ifdef Q_OS_UNIX
// Made by us or found: either way it must pass the same check, since
// another user may have made it first.
bool ownPrivateFolder(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return false;
    return isPrivateFolder(path);
}

// A socket's address holds a path of at most this many bytes.
bool fitsSocketAddress(const QString& folder, const QString& name)
{
    struct sockaddr_un address { };
    return QFile::encodeName(folder + QLatin1Char('/') + name).size() < qsizetype(sizeof address.sun_path);
}
#endif

// Every instance of the user walks the same list and stops at the same
// folder, so the second finds the first; nothing in the list can be held by
// another user.
QString privateSocketFolder(const QString& name)
{
#ifdef Q_OS_UNIX
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/') && isPrivateFolder(runtime)
        && fitsSocketAddress(QFile::decodeName(runtime), name))
        return QFile::decodeName(runtime);
    const QString shared
        = QDir::tempPath() + QLatin1Char('/') + SingleAppCheck::userKey(QStringLiteral("qmrequest"));
    if (ownPrivateFolder(shared) && fitsSocketAddress(shared, name))
        return shared;
    // Another user may make the folder under the temporary folder first; the
    // user's own cache folder is out of their reach.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (!cache.startsWith(QLatin1Char('/')) || !QDir().mkpath(cache))
        return QString();
    const QString own = cache + QStringLiteral("/qmrequest");
    if (ownPrivateFolder(own) && fitsSocketAddress(own, name))
        return own;
    return QString();
#else
    Q_UNUSED(name)
    return QDir::tempPath();
#endif
}

// What arrived on one connection so far.
struct Incoming {
    QByteArray data;
    bool dropped = false;
};

} // namespace

QString SingleAppCheck::userKey(const QString& key)
{
#ifdef Q_OS_UNIX
    return key + QLatin1Char('-') + QString::number(qulonglong(::getuid()));
#else
    return key + QLatin1Char('-') + qEnvironmentVariable("USERNAME");
#endif
}

QString SingleAppCheck::socketPath(const QString& key)
{
    const QString name = userKey(key);
    const QString folder = privateSocketFolder(name);
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
}

void SingleAppCheck::setPeerUserLookup(const PeerUserLookup& lookup)
{
    peerUserLookup() = lookup;
}

SingleAppCheck::SingleAppCheck(const QString& key)
    : m_key(userKey(key))
    , m_socketPath(socketPath(key))
{
    if (m_socketPath.isEmpty()) {
        fail(QStringLiteral("No folder of this user alone for the socket under %1").arg(QDir::tempPath()));
        return;
    }
#ifdef Q_OS_UNIX
    const QByteArray lockPath = QFile::encodeName(m_socketPath + QStringLiteral(".lock"));
    m_lockDescriptor = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (m_lockDescriptor < 0) {
        fail(QStringLiteral("Unable to open the lock file: %1")
                 .arg(QString::fromLocal8Bit(::strerror(errno))));
        return;
    }
    struct stat info { };
    if (::fstat(m_lockDescriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        fail(QStringLiteral("The lock file is no regular file"));
        return;
    }
    if (::flock(m_lockDescriptor, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        releaseLock();
        if (error != EWOULDBLOCK) {
            fail(QStringLiteral("Unable to lock: %1").arg(QString::fromLocal8Bit(::strerror(error))));
            return;
        }
        // The holder is alive (the lock goes with its process) and listens
        // as soon as it has the lock.
        m_running = serverAnswers();
        if (!m_running)
            fail(QStringLiteral("The running instance does not answer"));
        return;
    }
#endif
    becomeServer();
}

SingleAppCheck::~SingleAppCheck()
{
    // The server goes first: closing it removes the socket file, which must
    // not be one that a next instance made once the lock was free.
    delete m_server;
    m_server = nullptr;
    releaseLock();
}

void SingleAppCheck::releaseLock()
{
#ifdef Q_OS_UNIX
    // Closing lets go of the lock. The file stays: removing it would let two
    // later instances lock two different files of one name.
    if (m_lockDescriptor >= 0)
        ::close(m_lockDescriptor);
#endif
    m_lockDescriptor = -1;
}

bool SingleAppCheck::isListening() const
{
    return m_server && m_server->isListening();
}

void SingleAppCheck::fail(const QString& error)
{
    qDebug() << error;
    m_error = error;
    m_running = false;
    delete m_server;
    m_server = nullptr;
    // Held without a server, the lock would only make later instances
    // probe in vain.
    releaseLock();
}

bool SingleAppCheck::serverAnswers() const
{
    // The holder of the lock may be between taking it and listening.
    QDeadlineTimer deadline(waitMs);
    for (;;) {
        QLocalSocket probe;
        probe.connectToServer(m_socketPath, QIODevice::WriteOnly);
        if (probe.waitForConnected(int(qMax<qint64>(0, deadline.remainingTime())))) {
            const bool ours = isPeerTheUser(probe);
            probe.abort();
            return ours;
        }
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
}

void SingleAppCheck::becomeServer()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleAppCheck::slotReceiveMessage);
    // A socket file of a crashed instance would make listen fail; in the
    // private folder nothing but ours can be there.
    QLocalServer::removeServer(m_socketPath);
    if (!m_server->listen(m_socketPath))
        fail(m_server->errorString());
}

bool SingleAppCheck::sendMessage(const QString& message)
{
    if (!m_running)
        return false;
    const QByteArray data = message.toUtf8();
    if (data.size() > maximumMessageBytes) {
        qDebug() << "The message is too long to send.";
        return false;
    }
    std::unique_ptr<QLocalSocket> socket(new QLocalSocket(this));
    socket->connectToServer(m_socketPath, QIODevice::WriteOnly);
    if (!socket->waitForConnected(waitMs)) {
        qDebug() << socket->errorString();
        return false;
    }
    if (!isPeerTheUser(*socket)) {
        qDebug() << "The server answering runs as another user.";
        socket->abort();
        return false;
    }
    socket->write(data);
    // The receiver takes what came until the close as the message: all of it
    // must be out before the socket closes.
    while (socket->bytesToWrite() > 0) {
        if (!socket->waitForBytesWritten(waitMs)) {
            qDebug() << socket->errorString();
            return false;
        }
    }
    socket->disconnectFromServer();
    return true;
}

void SingleAppCheck::slotReceiveMessage()
{
    if (!m_server)
        return;
    while (QLocalSocket* socket = m_server->nextPendingConnection())
        readMessage(socket);
}

void SingleAppCheck::readMessage(QLocalSocket* socket)
{
    if (!isPeerTheUser(*socket)) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    auto incoming = std::make_shared<Incoming>();
    const auto drop = [socket, incoming] {
        incoming->dropped = true;
        incoming->data.clear();
        socket->abort();
        socket->deleteLater();
    };
    // Reads no more than one byte past the cap, so a flood costs nothing.
    const auto take = [socket, incoming, drop] {
        if (incoming->dropped || socket->bytesAvailable() <= 0)
            return;
        const qint64 room = qint64(maximumMessageBytes) + 1 - incoming->data.size();
        incoming->data.append(socket->read(qMin(room, socket->bytesAvailable())));
        if (incoming->data.size() > maximumMessageBytes)
            drop();
    };
    socket->setReadBufferSize(qint64(maximumMessageBytes) + 1);
    QTimer::singleShot(messageTimeoutMs, socket, [incoming, drop] {
        if (!incoming->dropped)
            drop();
    });
    const auto finish = [this, socket, incoming, take] {
        take();
        if (incoming->dropped)
            return;
        incoming->dropped = true;
        socket->deleteLater();
        // A probe (or a sender with nothing to say) closes without a word.
        if (incoming->data.isEmpty())
            return;
        QByteArray data = incoming->data;
        const int zero = data.indexOf('\0');
        if (zero >= 0)
            data.truncate(zero);
        emit messageAvailable(QString::fromUtf8(data));
    };
    connect(socket, &QLocalSocket::readyRead, socket, take);
    connect(socket, &QLocalSocket::disconnected, this, finish);
    // A quick sender may have written and closed already.
    take();
    if (socket->state() == QLocalSocket::UnconnectedState)
        finish();
}

} // namespace QMRequest

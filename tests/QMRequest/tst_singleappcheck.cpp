#include "SingleAppCheck.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSharedMemory>
#include <QTemporaryDir>
#include <QUuid>
#include <atomic>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using QMRequest::SingleAppCheck;

class TestSingleAppCheck : public QObject {
    Q_OBJECT
private slots:
    void keyNamesTheUser();
    void secondInstanceSendsToFirst();
    void zeroByteEndsMessage();
    void firstInstanceSendsNothing();
    void staleSegmentIsTakenOver();
    void staleSocketFileIsReplaced();
    void socketAdmitsOnlyTheUser();
    void keyIsFreeAfterFirstEnds();
    void serverOfAnotherUserIsNotTrusted();
    void serverOfAnotherUserIsTakenOver();
    void senderOfAnotherUserIsRefused();
    void socketFolder_data();
    void socketFolder();
    void failedListenIsReported();
    void silentConnectionsDoNotHoldMessagesBack();
    void silentConnectionIsDropped();
    void messageSize_data();
    void messageSize();
    void messageSentInPiecesArrivesWhole();

    void cleanup() { SingleAppCheck::setPeerUserLookup({}); }

private:
    static QString uniqueKey() { return "gwtest-" + QUuid::createUuid().toString(QUuid::WithoutBraces); }
};

void TestSingleAppCheck::keyNamesTheUser()
{
    const QString key = SingleAppCheck::userKey("app");
    QVERIFY(key.startsWith("app-"));
    QVERIFY(key.length() > 4);
}

void TestSingleAppCheck::secondInstanceSendsToFirst()
{
    const QString key = uniqueKey();
    SingleAppCheck first(key);
    QVERIFY(!first.isRunning());
    QSignalSpy received(&first, &SingleAppCheck::messageAvailable);
    SingleAppCheck second(key);
    QVERIFY(second.isRunning());
    QVERIFY(second.sendMessage(QString::fromUtf8("open /tmp/фото.jpg")));
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 5000);
    QCOMPARE(received.at(0).at(0).toString(), QString::fromUtf8("open /tmp/фото.jpg"));
    QVERIFY(second.sendMessage("again"));
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 2, 5000);
    QCOMPARE(received.at(1).at(0).toString(), QString("again"));
}

void TestSingleAppCheck::zeroByteEndsMessage()
{
    const QString key = uniqueKey();
    SingleAppCheck first(key);
    QSignalSpy received(&first, &SingleAppCheck::messageAvailable);
    SingleAppCheck second(key);
    QVERIFY(second.sendMessage(QString::fromLatin1("a\0b", 3)));
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 5000);
    QCOMPARE(received.at(0).at(0).toString(), QString("a"));
}

void TestSingleAppCheck::firstInstanceSendsNothing()
{
    SingleAppCheck first(uniqueKey());
    QVERIFY(!first.sendMessage("x"));
}

void TestSingleAppCheck::staleSegmentIsTakenOver()
{
    const QString key = uniqueKey();
    // A segment whose owner never listened stands for a crashed first instance.
    QSharedMemory stale(SingleAppCheck::userKey(key));
    QVERIFY(stale.create(1));
    SingleAppCheck guard(key);
    QVERIFY(!guard.isRunning());
    QSignalSpy received(&guard, &SingleAppCheck::messageAvailable);
    SingleAppCheck later(key);
    QVERIFY(later.isRunning());
    QVERIFY(later.sendMessage("hello"));
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 5000);
}

void TestSingleAppCheck::staleSocketFileIsReplaced()
{
    const QString key = uniqueKey();
    const QString path = SingleAppCheck::socketPath(key);
    {
        QFile leftOver(path);
        QVERIFY(leftOver.open(QIODevice::WriteOnly));
    }
    SingleAppCheck first(key);
    QVERIFY(!first.isRunning());
    QSignalSpy received(&first, &SingleAppCheck::messageAvailable);
    SingleAppCheck second(key);
    QVERIFY(second.isRunning());
    QVERIFY(second.sendMessage("through"));
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 5000);
}

void TestSingleAppCheck::socketAdmitsOnlyTheUser()
{
    const QString key = uniqueKey();
    SingleAppCheck first(key);
    const QString path = SingleAppCheck::socketPath(key);
    const QFile::Permissions perms = QFile::permissions(path);
    QVERIFY(perms & QFile::WriteOwner);
    QVERIFY(!(perms & QFile::WriteGroup));
    QVERIFY(!(perms & QFile::WriteOther));
}

void TestSingleAppCheck::keyIsFreeAfterFirstEnds()
{
    const QString key = uniqueKey();
    {
        SingleAppCheck first(key);
        QVERIFY(!first.isRunning());
    }
    SingleAppCheck next(key);
    QVERIFY(!next.isRunning());
}

namespace {

// Every connection seems to come from, or lead to, a process of another user.
qint64 anotherUser(qintptr)
{
    return qint64(::getuid()) + 1;
}

// An impostor listening where the guard's socket lives, as another user
// could where the folder is not private. Counts every byte it is sent.
struct Impostor {
    explicit Impostor(const QString& path)
    {
        QLocalServer::removeServer(path);
        server.setSocketOptions(QLocalServer::WorldAccessOption);
        ok = server.listen(path);
        QObject::connect(&server, &QLocalServer::newConnection, [this] {
            while (QLocalSocket* socket = server.nextPendingConnection())
                QObject::connect(
                    socket, &QLocalSocket::readyRead, [this, socket] { received += socket->readAll(); });
        });
    }
    QLocalServer server;
    QByteArray received;
    bool ok = false;
};

// Puts an environment variable back as it was (set or not) when it goes.
struct KeptVariable {
    explicit KeptVariable(const char* name)
        : name(name)
        , wasSet(qEnvironmentVariableIsSet(name))
        , value(qgetenv(name))
    {
    }
    ~KeptVariable()
    {
        if (wasSet)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    const char* name;
    bool wasSet;
    QByteArray value;
};

// Writes raw bytes from a thread of its own, as another process would: the
// guard reads on this thread while the writer waits for room.
void writeFromThread(const QString& path, const QByteArray& data, int pieces = 1)
{
    std::atomic<bool> done { false };
    std::thread writer([path, data, pieces, &done] {
        QLocalSocket socket;
        socket.connectToServer(path, QIODevice::WriteOnly);
        if (socket.waitForConnected(2000)) {
            const int piece = (data.size() + pieces - 1) / pieces;
            for (int at = 0; at < data.size() && socket.state() == QLocalSocket::ConnectedState;
                 at += piece) {
                socket.write(data.mid(at, piece));
                while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(5000)) { }
                if (pieces > 1)
                    QThread::msleep(50);
            }
            socket.disconnectFromServer();
            if (socket.state() != QLocalSocket::UnconnectedState)
                socket.waitForDisconnected(5000);
        }
        done = true;
    });
    const bool finished = QTest::qWaitFor([&done] { return done.load(); }, 20000);
    // The writer's own waits are bounded: the join ends either way.
    writer.join();
    QVERIFY(finished);
}

} // namespace

void TestSingleAppCheck::serverOfAnotherUserIsNotTrusted()
{
    const QString key = uniqueKey();
    auto first = std::make_unique<SingleAppCheck>(key);
    SingleAppCheck second(key);
    QVERIFY(second.isRunning());
    first.reset();
    Impostor impostor(SingleAppCheck::socketPath(key));
    QVERIFY(impostor.ok);
    SingleAppCheck::setPeerUserLookup(anotherUser);
    QVERIFY(!second.sendMessage("open /home/victim/secret-photo.jpg"));
    QTest::qWait(100);
    QCOMPARE(impostor.received, QByteArray());
}

void TestSingleAppCheck::serverOfAnotherUserIsTakenOver()
{
    const QString key = uniqueKey();
    // The segment says an instance runs; the server answering is not ours.
    QSharedMemory segment(SingleAppCheck::userKey(key));
    QVERIFY(segment.create(1));
    Impostor impostor(SingleAppCheck::socketPath(key));
    QVERIFY(impostor.ok);
    SingleAppCheck::setPeerUserLookup(anotherUser);
    SingleAppCheck guard(key);
    QVERIFY(!guard.isRunning());
    QVERIFY(guard.isListening());
    QVERIFY(guard.errorString().isEmpty());
}

void TestSingleAppCheck::senderOfAnotherUserIsRefused()
{
    const QString key = uniqueKey();
    SingleAppCheck first(key);
    QSignalSpy received(&first, &SingleAppCheck::messageAvailable);
    SingleAppCheck::setPeerUserLookup(anotherUser);
    QLocalSocket stranger;
    stranger.connectToServer(SingleAppCheck::socketPath(key));
    QVERIFY(stranger.waitForConnected(2000));
    stranger.write("open /tmp/planted.jpg");
    stranger.flush();
    QTRY_COMPARE_WITH_TIMEOUT(stranger.state(), QLocalSocket::UnconnectedState, 5000);
    QCOMPARE(received.count(), 0);
}

void TestSingleAppCheck::socketFolder_data()
{
    QTest::addColumn<QString>("runtimeMode");
    QTest::addColumn<QString>("privateFolder");
    QTest::addColumn<bool>("usable");
    QTest::addColumn<bool>("inRuntimeFolder");
    QTest::newRow("runtime folder of the user alone") << "0700"
                                                      << "absent" << true << true;
    QTest::newRow("runtime folder open to others: own folder made") << "0755"
                                                                    << "absent" << true << false;
    QTest::newRow("no runtime folder: own folder made") << "none"
                                                        << "absent" << true << false;
    QTest::newRow("own folder of the user alone is used") << "none"
                                                          << "0700" << true << false;
    QTest::newRow("own folder open to others is refused") << "none"
                                                          << "0777" << false << false;
    QTest::newRow("own folder as a link is refused") << "none"
                                                     << "link" << false << false;
}

void TestSingleAppCheck::socketFolder()
{
    QFETCH(QString, runtimeMode);
    QFETCH(QString, privateFolder);
    QFETCH(bool, usable);
    QFETCH(bool, inRuntimeFolder);

    QTemporaryDir runtime;
    QTemporaryDir temp;
    QVERIFY(runtime.isValid() && temp.isValid());
    const KeptVariable keptRuntime("XDG_RUNTIME_DIR");
    const KeptVariable keptTemp("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    if (runtimeMode == "none") {
        qunsetenv("XDG_RUNTIME_DIR");
    } else {
        QVERIFY(::chmod(QFile::encodeName(runtime.path()).constData(), runtimeMode.toUInt(nullptr, 8)) == 0);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    }
    const QString own = temp.path() + "/" + SingleAppCheck::userKey("qmrequest");
    if (privateFolder == "link") {
        QVERIFY(QFile::link(runtime.path(), own));
    } else if (privateFolder != "absent") {
        QVERIFY(QDir().mkdir(own));
        QVERIFY(::chmod(QFile::encodeName(own).constData(), privateFolder.toUInt(nullptr, 8)) == 0);
    }

    const QString key = uniqueKey();
    const QString path = SingleAppCheck::socketPath(key);
    {
        SingleAppCheck first(key);
        SingleAppCheck second(key);
        if (usable) {
            QCOMPARE(QFileInfo(path).absolutePath(), inRuntimeFolder ? runtime.path() : own);
            QVERIFY(first.isListening());
            QVERIFY(second.isRunning());
            struct stat info { };
            if (!inRuntimeFolder) {
                QVERIFY(::lstat(QFile::encodeName(own).constData(), &info) == 0);
                QCOMPARE(int(info.st_mode & 0777), 0700);
            }
        } else {
            QVERIFY(path.isEmpty());
            QVERIFY(!first.isListening());
            QVERIFY(!first.isRunning());
            QVERIFY(!first.errorString().isEmpty());
            QVERIFY(!second.isRunning());
            QVERIFY(!second.sendMessage("x"));
        }
    }
}

void TestSingleAppCheck::failedListenIsReported()
{
    const QString key = uniqueKey();
    // A folder where the socket belongs can be neither removed nor replaced.
    QVERIFY(QDir().mkpath(SingleAppCheck::socketPath(key) + "/inside"));
    SingleAppCheck guard(key);
    QVERIFY(!guard.isRunning());
    QVERIFY(!guard.isListening());
    QVERIFY(!guard.errorString().isEmpty());
    // The segment is let go, so a later instance can try again.
    QSharedMemory segment(SingleAppCheck::userKey(key));
    QVERIFY(segment.create(1));
}

void TestSingleAppCheck::silentConnectionsDoNotHoldMessagesBack()
{
    const QString key = uniqueKey();
    SingleAppCheck first(key);
    QSignalSpy received(&first, &SingleAppCheck::messageAvailable);
    std::vector<std::unique_ptr<QLocalSocket>> silent;
    for (int i = 0; i < 20; ++i) {
        silent.push_back(std::make_unique<QLocalSocket>());
        silent.back()->connectToServer(SingleAppCheck::socketPath(key));
        QVERIFY(silent.back()->waitForConnected(2000));
    }
    SingleAppCheck second(key);
    QVERIFY(second.sendMessage("open /tmp/a.jpg"));
    // Waiting a second on each silent connection would take 20.
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 2500);
    QCOMPARE(received.at(0).at(0).toString(), QString("open /tmp/a.jpg"));
}

void TestSingleAppCheck::silentConnectionIsDropped()
{
    const QString key = uniqueKey();
    SingleAppCheck first(key);
    QSignalSpy received(&first, &SingleAppCheck::messageAvailable);
    QLocalSocket silent;
    silent.connectToServer(SingleAppCheck::socketPath(key));
    QVERIFY(silent.waitForConnected(2000));
    silent.write("never ended");
    QTRY_COMPARE_WITH_TIMEOUT(
        silent.state(), QLocalSocket::UnconnectedState, SingleAppCheck::messageTimeoutMs + 3000);
    QCOMPARE(received.count(), 0);
}

void TestSingleAppCheck::messageSize_data()
{
    QTest::addColumn<int>("bytes");
    QTest::addColumn<bool>("delivered");
    QTest::newRow("message at the cap arrives whole") << SingleAppCheck::maximumMessageBytes << true;
    QTest::newRow("message one byte past the cap is dropped")
        << SingleAppCheck::maximumMessageBytes + 1 << false;
    QTest::newRow("flood is dropped") << 16 * SingleAppCheck::maximumMessageBytes << false;
}

void TestSingleAppCheck::messageSize()
{
    QFETCH(int, bytes);
    QFETCH(bool, delivered);
    const QString key = uniqueKey();
    SingleAppCheck first(key);
    QSignalSpy received(&first, &SingleAppCheck::messageAvailable);
    QByteArray data(bytes, 'p');
    data[bytes - 1] = 'z';
    writeFromThread(SingleAppCheck::socketPath(key), data);
    if (delivered) {
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 5000);
        QCOMPARE(received.at(0).at(0).toString().toLatin1(), data);
    } else {
        QTest::qWait(300);
        QCOMPARE(received.count(), 0);
    }
    if (!delivered) {
        // The sender refuses what the receiver would drop.
        SingleAppCheck second(key);
        QVERIFY(!second.sendMessage(QString(bytes, QLatin1Char('p'))));
    }
}

void TestSingleAppCheck::messageSentInPiecesArrivesWhole()
{
    const QString key = uniqueKey();
    SingleAppCheck first(key);
    QSignalSpy received(&first, &SingleAppCheck::messageAvailable);
    const QByteArray data = QByteArray("open /tmp/") + QByteArray(300000, 'q') + ".jpg";
    writeFromThread(SingleAppCheck::socketPath(key), data, 4);
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 5000);
    QCOMPARE(received.at(0).at(0).toString().toLatin1(), data);
}

// The guard needs no GUI: a core application keeps the test clear of the
// platform plugin.
int main(int argc, char** argv)
{
    GwTest::setUpSandboxHome();
    QCoreApplication app(argc, argv);
    TestSingleAppCheck tc;
    return GwTest::runTests(&tc, argc, argv);
}
#include "tst_singleappcheck.moc"

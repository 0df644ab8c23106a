/*
 * Tests a guard that lets the first instance under a key listen on a local socket, while later
 * instances find it and send it text. Two guards with the same key in one process stand for two
 * instances: the one built first takes the lock beside the socket path, and messages reach it as
 * messageAvailable while the event loop runs. Other users are mostly imitated by replacing the
 * lookup of a connection's user, which is shared by all guards and reset after each test. Raw
 * sockets play senders that stay silent, send too much or send in pieces.
 */
#include "SingleAppCheck.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSharedMemory>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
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
    void staleLockFileIsTakenOver();
    void staleSocketFileIsReplaced();
    void socketAdmitsOnlyTheUser();
    void keyIsFreeAfterFirstEnds();
    void serverOfAnotherUserIsNotTrusted();
    void serverOfAnotherUserIsTakenOver();
    void senderOfAnotherUserIsRefused();
    void socketFolder_data();
    void socketFolder();
    void oldStyleSegmentOfAnotherUser_data();
    void oldStyleSegmentOfAnotherUser();
    void childInstancesFindEachOther();
    void failedListenIsReported();
    void silentConnectionsDoNotHoldMessagesBack();
    void silentConnectionIsDropped();
    void messageSize_data();
    void messageSize();
    void messageSentInPiecesArrivesWhole();

    // The lookup is static, so one left in place would make later tests see their own connections
    // as another user's. Qt Test calls cleanup() even after a failed test, which a reset at the
    // end of the test body would not survive.
    void cleanup() { SingleAppCheck::setPeerUserLookup({}); }

private:
    // A new random key for each test keeps it away from the lock and socket files of other tests
    // and of runs going on at the same time.
    static QString uniqueKey() { return "gwtest-" + QUuid::createUuid().toString(QUuid::WithoutBraces); }
};

void TestSingleAppCheck::keyNamesTheUser()
{
    const QString key = SingleAppCheck::userKey("app");
    QVERIFY(key.startsWith("app-"));
    // "app-" alone is 4 characters long, so something must follow the dash.
    QVERIFY(key.length() > 4);
}

void TestSingleAppCheck::secondInstanceSendsToFirst()
{
    const QString key = uniqueKey();
    SingleAppCheck first(key);
    // isRunning() tells whether another instance holds the key, so it is false for the first guard
    // and true for the second. The order of construction decides which is which.
    QVERIFY(!first.isRunning());
    QSignalSpy received(&first, &SingleAppCheck::messageAvailable);
    SingleAppCheck second(key);
    QVERIFY(second.isRunning());
    // The Cyrillic name shows that text outside Latin-1 survives being turned into bytes and back.
    QVERIFY(second.sendMessage(QString::fromUtf8("open /tmp/фото.jpg")));
    // Both guards live on this thread, so the first can handle the connection only when the event
    // loop runs, as it does in this wait.
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 60000);
    QCOMPARE(received.at(0).at(0).toString(), QString::fromUtf8("open /tmp/фото.jpg"));
    // A sender is not used up by one message: the same guard can send again.
    QVERIFY(second.sendMessage("again"));
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 2, 60000);
    QCOMPARE(received.at(1).at(0).toString(), QString("again"));
}

void TestSingleAppCheck::zeroByteEndsMessage()
{
    const QString key = uniqueKey();
    SingleAppCheck first(key);
    QSignalSpy received(&first, &SingleAppCheck::messageAvailable);
    SingleAppCheck second(key);
    // The length of 3 keeps the zero character inside the string. The send still reports success,
    // though only the "a" before the zero comes out.
    QVERIFY(second.sendMessage(QString::fromLatin1("a\0b", 3)));
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 60000);
    QCOMPARE(received.at(0).at(0).toString(), QString("a"));
}

void TestSingleAppCheck::firstInstanceSendsNothing()
{
    SingleAppCheck first(uniqueKey());
    // The first instance has nobody to send to. It gets false rather than its own message back.
    QVERIFY(!first.sendMessage("x"));
}

void TestSingleAppCheck::staleLockFileIsTakenOver()
{
    const QString key = uniqueKey();
    // A lock file whose owner is gone stands for a crashed first instance.
    {
        // The file exists but no process holds a lock on it: the lock decides who is first, not
        // the presence of the file.
        QFile stale(SingleAppCheck::socketPath(key) + ".lock");
        QVERIFY(stale.open(QIODevice::WriteOnly));
    }
    SingleAppCheck guard(key);
    QVERIFY(!guard.isRunning());
    QVERIFY(guard.isListening());
    QSignalSpy received(&guard, &SingleAppCheck::messageAvailable);
    // After the takeover the guard must do the full work of a first instance: be found by a later
    // one and receive its message.
    SingleAppCheck later(key);
    QVERIFY(later.isRunning());
    QVERIFY(later.sendMessage("hello"));
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 60000);
}

void TestSingleAppCheck::staleSocketFileIsReplaced()
{
    const QString key = uniqueKey();
    const QString path = SingleAppCheck::socketPath(key);
    {
        // An ordinary file in the socket's place is enough for the test, since any existing file
        // at the path makes binding a socket there fail until it is removed.
        QFile leftOver(path);
        QVERIFY(leftOver.open(QIODevice::WriteOnly));
    }
    SingleAppCheck first(key);
    QVERIFY(!first.isRunning());
    QSignalSpy received(&first, &SingleAppCheck::messageAvailable);
    SingleAppCheck second(key);
    QVERIFY(second.isRunning());
    QVERIFY(second.sendMessage("through"));
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 60000);
}

void TestSingleAppCheck::socketAdmitsOnlyTheUser()
{
    const QString key = uniqueKey();
    SingleAppCheck first(key);
    const QString path = SingleAppCheck::socketPath(key);
    const QFile::Permissions perms = QFile::permissions(path);
    // On Linux, connecting to a local socket needs write permission on its file, so these bits
    // decide who can reach the guard.
    QVERIFY(perms & QFile::WriteOwner);
    QVERIFY(!(perms & QFile::WriteGroup));
    QVERIFY(!(perms & QFile::WriteOther));
}

void TestSingleAppCheck::keyIsFreeAfterFirstEnds()
{
    const QString key = uniqueKey();
    {
        // The guard goes at the end of this block, and its destructor has to give the key back
        // before the next one is built.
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
    // One more than the real id differs from this user's whichever that is. The descriptor passed
    // in is ignored, so the answer is the same for servers and for clients.
    return qint64(::getuid()) + 1;
}

// An impostor listening where the guard's socket lives, as another user
// could where the folder is not private. Counts every byte it is sent.
struct Impostor {
    explicit Impostor(const QString& path)
    {
        // Listening fails while a file is in the way, so whatever lies at the path is removed
        // first.
        QLocalServer::removeServer(path);
        server.setSocketOptions(QLocalServer::WorldAccessOption);
        // Kept for the test to check: a QVERIFY in here would leave only this constructor and let
        // the test go on.
        ok = server.listen(path);
        QObject::connect(&server, &QLocalServer::newConnection, [this] {
            // One signal may stand for several waiting connections, hence the loop. Bytes from all
            // of them add up in the same array.
            while (QLocalSocket* socket = server.nextPendingConnection())
                QObject::connect(
                    socket, &QLocalSocket::readyRead, [this, socket] { received += socket->readAll(); });
        });
    }
    QLocalServer server;
    QByteArray received;
    bool ok = false;
};

// Whether the other end has closed the connection by now, as the socket
// itself tells without waiting: a socket Qt has already closed counts too.
bool closedByPeer(const QLocalSocket& socket)
{
    char byte;
    // MSG_PEEK leaves any byte in the queue, so the check takes no data away, and MSG_DONTWAIT
    // makes it return at once.
    const ssize_t got = ::recv(int(socket.socketDescriptor()), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    // A result of 0 is an orderly close. EAGAIN or EWOULDBLOCK means open but quiet. Any other
    // error counts as closed, such as the bad descriptor of a socket that Qt has closed already.
    return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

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
    // Only the pointer is kept, so the name must outlive this object. The callers pass string
    // literals.
    const char* name;
    // Needed besides the value, because qgetenv() gives an empty array both for an unset variable
    // and for one set to nothing.
    bool wasSet;
    QByteArray value;
};

// Writes raw bytes from a thread of its own, as another process would: the
// guard reads on this thread while the writer waits for room.
void writeFromThread(const QString& path, const QByteArray& data, int pieces = 1)
{
    // Atomic because the writer thread sets it while this thread polls it. The lambda holds it by
    // reference, which stays valid because the thread is joined before this function returns.
    std::atomic<bool> done { false };
    std::thread writer([path, data, pieces, &done] {
        // Made inside the thread that uses it, as Qt requires. With no event loop there, the
        // waitFor calls drive the connection.
        QLocalSocket socket;
        socket.connectToServer(path, QIODevice::WriteOnly);
        if (socket.waitForConnected(60000)) {
            // Rounded up, so the given number of pieces is enough for all the data: 10 bytes in 4
            // pieces gives 13 / 4 = 3, sent as 3, 3, 3 and 1.
            const int piece = (data.size() + pieces - 1) / pieces;
            // The state is checked before each piece, so the writer stops when the guard has
            // closed the connection on it.
            for (int at = 0; at < data.size() && socket.state() == QLocalSocket::ConnectedState;
                 at += piece) {
                socket.write(data.mid(at, piece));
                // Pushes Qt's own buffer out to the socket. The wait returns false on a timeout or
                // a closed connection, which ends the loop even if bytes remain.
                while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(5000)) { }
                // The pause gives the guard a chance to read one piece before the next arrives. A
                // single piece needs none.
                if (pieces > 1)
                    QThread::msleep(50);
            }
            socket.disconnectFromServer();
            // Closing may already be complete, and Qt warns when asked to wait on a socket that is
            // not connected.
            if (socket.state() != QLocalSocket::UnconnectedState)
                socket.waitForDisconnected(5000);
        }
        // Set even when the connection failed, so the other thread does not wait its full minute
        // for nothing.
        done = true;
    });
    // Runs the event loop while waiting, so the guard on this thread can accept and read. Joining
    // right away would block it, and the writer would stall once the socket's buffer is full.
    const bool finished = QTest::qWaitFor([&done] { return done.load(); }, 60000);
    // The writer's own waits are bounded: the join ends either way.
    writer.join();
    QVERIFY(finished);
}

} // namespace

void TestSingleAppCheck::serverOfAnotherUserIsNotTrusted()
{
    const QString key = uniqueKey();
    // Held by pointer so that it can end in the middle of the test, while the second guard goes on
    // believing that a first instance runs.
    auto first = std::make_unique<SingleAppCheck>(key);
    SingleAppCheck second(key);
    QVERIFY(second.isRunning());
    first.reset();
    Impostor impostor(SingleAppCheck::socketPath(key));
    QVERIFY(impostor.ok);
    // Set only now, so that the second guard was built while the lookup still told the truth.
    SingleAppCheck::setPeerUserLookup(anotherUser);
    QVERIFY(!second.sendMessage("open /home/victim/secret-photo.jpg"));
    // Gives anything sent by mistake time to arrive, without which the empty result below would
    // prove little.
    QTest::qWait(100);
    // A false return is not enough: the other end's user has to be checked before the first byte
    // is written.
    QCOMPARE(impostor.received, QByteArray());
}

void TestSingleAppCheck::serverOfAnotherUserIsTakenOver()
{
    const QString key = uniqueKey();
    // Nobody holds the lock; the server answering is not ours.
    Impostor impostor(SingleAppCheck::socketPath(key));
    QVERIFY(impostor.ok);
    SingleAppCheck::setPeerUserLookup(anotherUser);
    SingleAppCheck guard(key);
    // The impostor accepts connections at the right path, yet must not pass for a running first
    // instance. The guard takes the free lock and puts its own socket there.
    QVERIFY(!guard.isRunning());
    QVERIFY(guard.isListening());
    QVERIFY(guard.errorString().isEmpty());
}

void TestSingleAppCheck::senderOfAnotherUserIsRefused()
{
    const QString key = uniqueKey();
    SingleAppCheck first(key);
    QSignalSpy received(&first, &SingleAppCheck::messageAvailable);
    // In place before the connection is made, since the guard looks up the user of the connection
    // it accepts.
    SingleAppCheck::setPeerUserLookup(anotherUser);
    // A plain socket, because a SingleAppCheck sender would itself refuse to send under this
    // lookup.
    QLocalSocket stranger;
    stranger.connectToServer(SingleAppCheck::socketPath(key));
    QVERIFY(stranger.waitForConnected(60000));
    stranger.write("open /tmp/planted.jpg");
    stranger.flush();
    QTRY_COMPARE_WITH_TIMEOUT(stranger.state(), QLocalSocket::UnconnectedState, 60000);
    // The guard has closed the connection by now, so a message accepted before the close would
    // have shown up.
    QCOMPARE(received.count(), 0);
}

void TestSingleAppCheck::socketFolder_data()
{
    // The runtime folder's mode in octal, or "none" to leave its variable unset. The second column
    // is what lies at the shared folder's place beforehand: nothing, a folder of that mode, a
    // link, or a folder of another user. The third is the folder that must be chosen.
    QTest::addColumn<QString>("runtimeMode");
    QTest::addColumn<QString>("sharedFolder");
    QTest::addColumn<QString>("where");
    QTest::newRow("runtime folder of the user alone") << "0700"
                                                      << "absent"
                                                      << "runtime";
    // Others could only read here, not write, but that is enough for the runtime folder to be
    // passed over.
    QTest::newRow("runtime folder open to others: shared folder made") << "0755"
                                                                       << "absent"
                                                                       << "temp";
    QTest::newRow("no runtime folder: shared folder made") << "none"
                                                           << "absent"
                                                           << "temp";
    QTest::newRow("shared folder of the user alone is used") << "none"
                                                             << "0700"
                                                             << "temp";
    QTest::newRow("shared folder open to others: cache folder") << "none"
                                                                << "0777"
                                                                << "cache";
    // The link leads to a folder of the user's own, and is refused all the same.
    QTest::newRow("shared folder as a link: cache folder") << "none"
                                                           << "link"
                                                           << "cache";
    QTest::newRow("shared folder of another user: cache folder") << "none"
                                                                 << "stranger"
                                                                 << "cache";
}

void TestSingleAppCheck::socketFolder()
{
    QFETCH(QString, runtimeMode);
    QFETCH(QString, sharedFolder);
    QFETCH(QString, where);

    // Three separate folders, so that the path of the socket alone tells which choice was made.
    QTemporaryDir runtime;
    QTemporaryDir temp;
    QTemporaryDir cache;
    QVERIFY(runtime.isValid() && temp.isValid() && cache.isValid());
    // These come before the first change to the environment and restore it on every way out,
    // including the early returns of QVERIFY and QSKIP. The rows expect different folders within
    // one process, so the guard has to read the variables anew each time.
    const KeptVariable keptRuntime("XDG_RUNTIME_DIR");
    const KeptVariable keptTemp("TMPDIR");
    const KeptVariable keptCache("XDG_CACHE_HOME");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    if (runtimeMode == "none") {
        qunsetenv("XDG_RUNTIME_DIR");
    } else {
        // The text is read as octal: "0700" gives access to the owner alone.
        QVERIFY(::chmod(QFile::encodeName(runtime.path()).constData(), runtimeMode.toUInt(nullptr, 8)) == 0);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    }
    // Has to match the name that the guard builds under the temporary folder, or the prepared
    // folder would play no part in the test.
    const QString shared = temp.path() + "/" + SingleAppCheck::userKey("qmrequest");
    if (sharedFolder == "link") {
        QVERIFY(QFile::link(runtime.path(), shared));
    } else if (sharedFolder == "stranger") {
        // Made first by another user, with the mode we would give it.
        QVERIFY(::mkdir(QFile::encodeName(shared).constData(), 0700) == 0);
        // Giving a folder away takes privileges that an ordinary user lacks, so the row is skipped
        // there instead of failing.
        if (::chown(QFile::encodeName(shared).constData(), ::getuid() + 1, ::getgid() + 1) != 0)
            QSKIP("A folder cannot be given to another user here");
    } else if (sharedFolder != "absent") {
        QVERIFY(QDir().mkdir(shared));
        // Set apart from the creation, because the process's umask would take bits away from a
        // mode such as 0777.
        QVERIFY(::chmod(QFile::encodeName(shared).constData(), sharedFolder.toUInt(nullptr, 8)) == 0);
    }

    const QString key = uniqueKey();
    const QString path = SingleAppCheck::socketPath(key);
    const QString folder = where == "runtime" ? runtime.path()
        : where == "temp"                     ? shared
                                              : cache.path() + "/qmrequest";
    QCOMPARE(QFileInfo(path).absolutePath(), folder);
    SingleAppCheck first(key);
    QVERIFY(first.isListening());
    QSignalSpy received(&first, &SingleAppCheck::messageAvailable);
    // The second guard works out the folder for itself, so a delivered message shows that both
    // arrive at the same place.
    SingleAppCheck second(key);
    QVERIFY(second.isRunning());
    QVERIFY(second.sendMessage("found"));
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 60000);
    if (where != "runtime") {
        // lstat() does not follow links, so a link in place of the folder would be seen as one.
        // The runtime folder is left out because the test itself gave it its mode.
        struct stat info { };
        QVERIFY(::lstat(QFile::encodeName(folder).constData(), &info) == 0);
        QCOMPARE(int(info.st_mode & 0777), 0700);
        QCOMPARE(info.st_uid, ::getuid());
    }
}

void TestSingleAppCheck::oldStyleSegmentOfAnotherUser_data()
{
    QTest::addColumn<bool>("runtimeFolder");
    QTest::newRow("private runtime folder") << true;
    QTest::newRow("no runtime folder") << false;
}

// Another user holds a segment under the key the guard once used, with no
// access for the user: the user's instances still find each other. Run as a
// child of another user id, since a process of root may attach any segment.
void TestSingleAppCheck::oldStyleSegmentOfAnotherUser()
{
    QFETCH(bool, runtimeFolder);
    const QString setpriv = QStandardPaths::findExecutable("setpriv");
    // Only root may start a process under another user id.
    if (::getuid() != 0 || setpriv.isEmpty())
        QSKIP("Needs root and setpriv to run a process as another user");
    // Any id other than root's will do. It needs no account, since setpriv is given the number.
    const uid_t user = 12345;
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QVERIFY(QDir().mkpath(home.path() + "/runtime"));
    // The child has to own these folders to write in them, and the runtime folder must be closed
    // to others to be chosen at all.
    for (const QString& folder : { home.path(), home.path() + "/runtime" }) {
        QVERIFY(::chown(QFile::encodeName(folder).constData(), user, user) == 0);
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0700) == 0);
    }

    const QString key = uniqueKey();
    // The segment's key file lives in the temporary folder, the child's.
    const KeptVariable keptTemp("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(home.path()));
    // Must live until the child has ended: the segment has to exist the whole time the child's
    // guards look for each other.
    QSharedMemory held(key + "-" + QString::number(user));
    QVERIFY2(held.create(1), qPrintable(held.errorString()));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.insert("TMPDIR", home.path());
    environment.insert("XDG_CACHE_HOME", home.path() + "/cache");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    // Carries the key and also turns the child's test on, since childInstancesFindEachOther()
    // skips itself without it.
    environment.insert("GW_SINGLE_APP_CHILD_KEY", key);
    if (runtimeFolder)
        environment.insert("XDG_RUNTIME_DIR", home.path() + "/runtime");
    else
        environment.remove("XDG_RUNTIME_DIR");
    QProcess child;
    child.setProcessEnvironment(environment);
    // Both output channels go into one, so the failure message below shows all that the child
    // printed.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Starts this same program again under the other id, with the name of the one test function to
    // run.
    child.start(setpriv,
        { "--reuid=" + QString::number(user), "--regid=" + QString::number(user), "--clear-groups",
            QCoreApplication::applicationFilePath(), "childInstancesFindEachOther" });
    QVERIFY(child.waitForFinished(60000));
    QVERIFY2(
        child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, child.readAll().constData());
}

void TestSingleAppCheck::childInstancesFindEachOther()
{
    // Set only by the parent test. In an ordinary run the function is reached too, finds nothing
    // and is skipped.
    const QString key = qEnvironmentVariable("GW_SINGLE_APP_CHILD_KEY");
    if (key.isEmpty())
        QSKIP("Run by oldStyleSegmentOfAnotherUser as another user");
    SingleAppCheck first(key);
    QVERIFY2(first.isListening(), qPrintable(first.errorString()));
    QSignalSpy received(&first, &SingleAppCheck::messageAvailable);
    SingleAppCheck second(key);
    QVERIFY(second.isRunning());
    QVERIFY(second.sendMessage("found"));
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 60000);
}

void TestSingleAppCheck::failedListenIsReported()
{
    const QString key = uniqueKey();
    // A folder where the socket belongs can be neither removed nor replaced.
    QVERIFY(QDir().mkpath(SingleAppCheck::socketPath(key) + "/inside"));
    SingleAppCheck guard(key);
    QVERIFY(!guard.isRunning());
    // Neither running nor listening is the mark of a failed start: the guard must not claim that
    // another instance exists, and the error text tells the cause.
    QVERIFY(!guard.isListening());
    QVERIFY(!guard.errorString().isEmpty());
    // The lock is let go, so a later instance can try again.
    const int lock = ::open(QFile::encodeName(SingleAppCheck::socketPath(key) + ".lock").constData(), O_RDWR);
    QVERIFY(lock >= 0);
    // The guard is still alive here. A lock from flock() belongs to the opened file, so one still
    // held by the guard would make this attempt fail even within the same process.
    QCOMPARE(::flock(lock, LOCK_EX | LOCK_NB), 0);
    ::close(lock);
}

void TestSingleAppCheck::silentConnectionsDoNotHoldMessagesBack()
{
    const QString key = uniqueKey();
    SingleAppCheck first(key);
    QSignalSpy received(&first, &SingleAppCheck::messageAvailable);
    // Sockets cannot be copied or moved, so the vector holds pointers to them.
    std::vector<std::unique_ptr<QLocalSocket>> silent;
    for (int i = 0; i < 20; ++i) {
        silent.push_back(std::make_unique<QLocalSocket>());
        silent.back()->connectToServer(SingleAppCheck::socketPath(key));
        // The system completes a local connection as soon as it is queued, so this succeeds before
        // the guard, on this same thread, has accepted it.
        QVERIFY(silent.back()->waitForConnected(60000));
    }
    // The silent connections the guard had let go when the message came out.
    int droppedBefore = -1;
    // Declared after the variables that the lambda refers to, so it is destroyed first and takes
    // the connection with it.
    QObject scope;
    // Counted at the moment the message comes out. A count made after the wait would include
    // connections that the guard rightly dropped later.
    connect(&first, &SingleAppCheck::messageAvailable, &scope, [&silent, &droppedBefore] {
        droppedBefore = 0;
        for (const auto& socket : silent)
            droppedBefore += closedByPeer(*socket);
    });
    SingleAppCheck second(key);
    QVERIFY(second.sendMessage("open /tmp/a.jpg"));
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 60000);
    QCOMPARE(received.at(0).at(0).toString(), QString("open /tmp/a.jpg"));
    // A message held back behind the silent connections, or read after
    // waiting on each of them in turn, would come out only once they had
    // been given up.
    QCOMPARE(droppedBefore, 0);
}

void TestSingleAppCheck::silentConnectionIsDropped()
{
    const QString key = uniqueKey();
    SingleAppCheck first(key);
    QSignalSpy received(&first, &SingleAppCheck::messageAvailable);
    QLocalSocket silent;
    silent.connectToServer(SingleAppCheck::socketPath(key));
    QVERIFY(silent.waitForConnected(60000));
    // Neither a zero byte nor a disconnect follows, so the message has no end.
    silent.write("never ended");
    // The test never closes this socket, so only the guard can end the connection, by giving up on
    // it after a while.
    QTRY_COMPARE_WITH_TIMEOUT(silent.state(), QLocalSocket::UnconnectedState, 60000);
    // The text received so far is thrown away rather than passed on as a message.
    QCOMPARE(received.count(), 0);
}

void TestSingleAppCheck::messageSize_data()
{
    QTest::addColumn<int>("bytes");
    QTest::addColumn<bool>("delivered");
    // The cap is inclusive: a message of exactly maximumMessageBytes is allowed, and this row and
    // the next stand on either side of the limit.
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
    // The data holds no zero byte: here it is the writer's disconnect that ends the message.
    writeFromThread(SingleAppCheck::socketPath(key), data);
    if (delivered) {
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 60000);
        QCOMPARE(received.at(0).at(0).toString().toLatin1(), data);
    } else {
        // There is no event to wait for when nothing should happen, so a fixed time is given for a
        // wrong delivery to show.
        QTest::qWait(300);
        QCOMPARE(received.count(), 0);
    }
    if (!delivered) {
        // The sender refuses what the receiver would drop.
        SingleAppCheck second(key);
        // Each "p" is one byte when encoded, so the string is over the cap by as much as the raw
        // data was. The answer is false even though a first instance is there.
        QVERIFY(!second.sendMessage(QString(bytes, QLatin1Char('p'))));
    }
}

void TestSingleAppCheck::messageSentInPiecesArrivesWhole()
{
    const QString key = uniqueKey();
    SingleAppCheck first(key);
    QSignalSpy received(&first, &SingleAppCheck::messageAvailable);
    // 10 + 300000 + 4 = 300014 bytes. In 4 pieces that gives 300017 / 4 = 75004 for the first
    // three and 75002 for the last.
    const QByteArray data = QByteArray("open /tmp/") + QByteArray(300000, 'q') + ".jpg";
    writeFromThread(SingleAppCheck::socketPath(key), data, 4);
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 60000);
    // The first message must already be the whole text: a guard that passed on what each read gave
    // it would deliver only a part here.
    QCOMPARE(received.at(0).at(0).toString().toLatin1(), data);
}

// The guard needs no GUI: a core application keeps the test clear of the
// platform plugin.
int main(int argc, char** argv)
{
    GwTest::setUpSandboxHome();
    QCoreApplication app(argc, argv);
    TestSingleAppCheck tc;
    // The result becomes the exit code, which oldStyleSegmentOfAnotherUser() checks when it runs
    // this program as a child.
    return GwTest::runTests(&tc, argc, argv);
}
#include "tst_singleappcheck.moc"

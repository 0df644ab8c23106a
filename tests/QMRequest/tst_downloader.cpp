/*
 * Runs the blocking Downloader and the signal-based DownloadManager against an HTTP server started
 * for the test. A test registers answers by path on m_server, starts a download, and then checks
 * the returned bytes, the emitted signals, the written file or the server's log of requests.
 * Downloader::download() returns only when the transfer has ended and runs an event loop
 * meanwhile, so aborts and nested calls are fired from timers set beforehand.
 * DownloadManager::get() returns at once, and its outcome arrives through done or error while the
 * test waits.
 */
#include "DownloadManager.h"
#include "Downloader.h"
#include "HttpTestServer.h"
#include "TestSupport.h"

#include <QNetworkProxy>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using GwTest::HttpTestServer;
using QMRequest::Downloader;
using QMRequest::DownloadManager;

class TestDownloader : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls initTestCase() once and init() before each test function and each data row. A
    // slot ending in _data fills the table for the slot of the same name without that ending.
    void initTestCase();
    void init();

    void completeUrl_data();
    void completeUrl();

    void answers_data();
    void answers();
    void addressWithoutSchemeIsFetchedOverHttp();
    void abortDuringDownloadReturnsPromptly();
    void abortWhileIdleDoesNothing();
    void secondCallWhileBusyReturnsEmpty();
    void downloaderCanBeUsedAgain();

    void progressFollowsTheReply();
    void chunkedAnswerReportsProgressWithoutPercent();
    void progressPercentTruncates_data();
    void progressPercentTruncates();

    void downloadToFileReplacesContents();
    void failedDownloadToFileLeavesFileUntouched();
    void downloadToFileWritesOnlyRegularFiles();

    void managerReportsDoneAndError();
    void destroyingDownloaderCancelsPendingAbort();
    void destroyingManagerWithReplyInFlight();

private:
    // Owned by the test object through its parent and replaced in init(), so no test may keep a
    // pointer to it beyond its own run.
    HttpTestServer* m_server = nullptr;
};

void TestDownloader::initTestCase()
{
    // Requests must reach the test server directly, even on a machine that would otherwise send
    // them through a proxy.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
}

void TestDownloader::init()
{
    // A fresh server has no answers from the test before and an empty request log, which the exact
    // counts of requests() below rely on. On the first call the pointer is null and delete does
    // nothing.
    delete m_server;
    m_server = new HttpTestServer(this);
    // A failure here makes Qt Test skip the test function, which could not reach the server
    // anyway.
    QVERIFY(m_server->port() != 0);
}

void TestDownloader::completeUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected");
    QTest::newRow("http address unchanged") << "http://host/path"
                                            << "http://host/path";
    QTest::newRow("https address keeps its scheme") << "https://host/path"
                                                    << "https://host/path";
    QTest::newRow("host and path get http") << "host/path"
                                            << "http://host/path";
    // Only a lower-case prefix counts as a scheme, so this address is treated as having none and
    // gets a second one in front.
    QTest::newRow("scheme test is case-sensitive") << "HTTP://host"
                                                   << "http://HTTP://host";
    // Empty input gets no special treatment: the result is the bare prefix.
    QTest::newRow("empty address") << ""
                                   << "http://";
}

void TestDownloader::completeUrl()
{
    QFETCH(QString, url);
    QFETCH(QString, expected);
    QCOMPARE(Downloader::completeUrl(url), expected);
}

void TestDownloader::answers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("normal answer") << 200 << QByteArray("build:1.9.1;date:2030-01-01")
                                   << QByteArray("build:1.9.1;date:2030-01-01");
    // The explicit length of 5 is needed: without it the array would end at the zero byte and hold
    // just "ab".
    QTest::newRow("zero byte kept in the bytes") << 200 << QByteArray("ab\0cd", 5) << QByteArray("ab\0cd", 5);
    // To the caller an empty body looks the same as a failure, since both give an empty array.
    QTest::newRow("empty body") << 200 << QByteArray() << QByteArray();
    // This row and the next send a body along with the error status, to show that an error page is
    // not handed to the caller as content.
    QTest::newRow("404 gives nothing") << 404 << QByteArray("missing page") << QByteArray();
    QTest::newRow("500 gives nothing") << 500 << QByteArray("oops") << QByteArray();
}

void TestDownloader::answers()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, expected);
    m_server->setBody("/doc", body, status);

    Downloader downloader;
    QVERIFY(!downloader.isFinished());
    // The answer is registered under "/doc" but asked for with a query: the server finds it by
    // path, while its log keeps the whole target, checked below.
    const QByteArray bytes = downloader.download(m_server->address("/doc?x=1"));
    QCOMPARE(bytes, expected);
    // Finished means that the call has ended, not that it succeeded: this holds for the 404 and
    // 500 rows too.
    QVERIFY(downloader.isFinished());
    // Exactly one request also means that an error status is not followed by a retry.
    QCOMPARE(m_server->requests().size(), 1);
    QCOMPARE(m_server->requests().first().method, QByteArray("GET"));
    QCOMPARE(m_server->requests().first().target, QByteArray("/doc?x=1"));
}

void TestDownloader::addressWithoutSchemeIsFetchedOverHttp()
{
    m_server->setBody("/plain", "hello");
    Downloader downloader;
    // The address starts with the host, so download() has to complete it itself, in the way
    // completeUrl() does.
    QCOMPARE(
        downloader.download(QStringLiteral("127.0.0.1:%1/plain").arg(m_server->port())), QByteArray("hello"));

    // A connection that cannot be made ends like an error status: an empty result, and the
    // downloader still counts as finished.
    QCOMPARE(downloader.download(QStringLiteral("http://127.0.0.1:%1/plain").arg(GwTest::refusedPort())),
        QByteArray());
    QVERIFY(downloader.isFinished());
}

void TestDownloader::abortDuringDownloadReturnsPromptly()
{
    HttpTestServer::Answer hang;
    hang.mode = HttpTestServer::Mode::Hang;
    m_server->setAnswer("/hang", hang);

    // The server never answers and the download has no time limit of its
    // own: only the abort, fired from inside the download's loop, ends it.
    Downloader downloader;
    // The timer needs a running event loop to fire, and the only one here is inside download(), so
    // the abort cannot come before the call.
    QTimer::singleShot(100, &downloader, &Downloader::slotAbort);
    const QByteArray bytes = downloader.download(m_server->address("/hang"));
    QVERIFY(bytes.isEmpty());
    QVERIFY(downloader.isFinished());
}

void TestDownloader::abortWhileIdleDoesNothing()
{
    Downloader downloader;
    QSignalSpy progress(&downloader, &Downloader::progress);
    // With no download running the abort must leave no trace: the finished flag stays false, and
    // the next download is not cancelled by it.
    downloader.slotAbort();
    QVERIFY(!downloader.isFinished());
    m_server->setBody("/doc", "after");
    QCOMPARE(downloader.download(m_server->address("/doc")), QByteArray("after"));
}

void TestDownloader::secondCallWhileBusyReturnsEmpty()
{
    HttpTestServer::Answer slow;
    slow.mode = HttpTestServer::Mode::Trickle;
    slow.body = "0123456789abcdef";
    // Sixteen bytes in pieces of 2 make 8 pieces, 20 ms apart, so the transfer is still going when
    // the timer below fires after 30 ms.
    slow.chunkSize = 2;
    slow.chunkDelayMs = 20;
    m_server->setAnswer("/slow", slow);
    m_server->setBody("/other", "other");

    Downloader downloader;
    bool innerCalled = false;
    // The starting values here and in the next line are the opposite of what is expected, so a
    // value that was never written fails the checks.
    QByteArray inner = "untouched";
    bool innerFinishedFlag = true;
    // This runs inside the event loop of the outer download() and so enters the same object a
    // second time.
    QTimer::singleShot(30, &downloader, [&] {
        innerCalled = true;
        innerFinishedFlag = downloader.isFinished();
        inner = downloader.download(m_server->address("/other"));
    });
    const QByteArray outer = downloader.download(m_server->address("/slow"));
    QVERIFY(innerCalled);
    QVERIFY(!innerFinishedFlag);
    QCOMPARE(inner, QByteArray());
    QCOMPARE(outer, slow.body);
    // The refused call must not send anything: only the request for "/slow" is in the log, and the
    // outer download still gets its whole body.
    QCOMPARE(m_server->requests().size(), 1);
}

void TestDownloader::downloaderCanBeUsedAgain()
{
    m_server->setBody("/a", "first");
    m_server->setBody("/b", "second");
    Downloader downloader;
    QCOMPARE(downloader.download(m_server->address("/a")), QByteArray("first"));
    // No answer is registered for this path, so the download fails. Placed between two good ones,
    // it shows that neither a success nor a failure affects the next call.
    QCOMPARE(downloader.download(m_server->address("/missing")), QByteArray());
    QCOMPARE(downloader.download(m_server->address("/b")), QByteArray("second"));
}

void TestDownloader::progressFollowsTheReply()
{
    HttpTestServer::Answer trickle;
    trickle.mode = HttpTestServer::Mode::Trickle;
    // The body goes out as 4 pieces of 50 bytes, so there are steps between the start and the full
    // 200.
    trickle.body = QByteArray(200, 'x');
    trickle.chunkSize = 50;
    // Qt reports download progress at most every 100 ms.
    trickle.chunkDelayMs = 150;
    m_server->setAnswer("/t", trickle);

    Downloader downloader;
    QSignalSpy progress(&downloader, &Downloader::progress);
    QSignalSpy percent(&downloader, &Downloader::progressPercent);
    QCOMPARE(downloader.download(m_server->address("/t")), trickle.body);

    // Only a lower bound is checked, because how many reports come depends on timing.
    QVERIFY(progress.size() >= 2);
    // The total is known here, so each progress signal has its percentage, and index i in both
    // spies means the same report.
    QCOMPARE(percent.size(), progress.size());
    int previous = -1;
    for (int i = 0; i < progress.size(); ++i) {
        const int received = progress.at(i).at(0).toInt();
        QVERIFY(received >= previous);
        // Integer arithmetic, as in the downloader: 50 received gives 50 * 100 / 200 = 25.
        QCOMPARE(percent.at(i).at(0).toInt(), received * 100 / 200);
        previous = received;
    }
    QCOMPARE(progress.last().at(0).toInt(), 200);
    QCOMPARE(percent.last().at(0).toInt(), 100);
}

void TestDownloader::chunkedAnswerReportsProgressWithoutPercent()
{
    HttpTestServer::Answer chunked;
    chunked.mode = HttpTestServer::Mode::Chunked;
    // These 28 bytes go out as pieces of 10, 10 and 8.
    chunked.body = "chunked body in small pieces";
    chunked.chunkSize = 10;
    chunked.chunkDelayMs = 150;
    m_server->setAnswer("/c", chunked);

    Downloader downloader;
    QSignalSpy progress(&downloader, &Downloader::progress);
    // This spy may stay empty: the loop at the end accepts no signals at all, or signals that say
    // 100.
    QSignalSpy percent(&downloader, &Downloader::progressPercent);
    QCOMPARE(downloader.download(m_server->address("/c")), chunked.body);
    QVERIFY(progress.size() >= 2);
    // The count covers the body alone, not the size lines that chunked transfer puts around each
    // piece.
    QCOMPARE(progress.last().at(0).toInt(), chunked.body.size());
    // The size of a chunked answer is unknown until its end: no percentage is made up.
    for (const QList<QVariant>& args : percent)
        QCOMPARE(args.at(0).toInt(), 100);
}

void TestDownloader::progressPercentTruncates_data()
{
    QTest::addColumn<qint64>("received");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("expected"); // -1: no percentage
    QTest::newRow("50 of 200") << qint64(50) << qint64(200) << 25;
    // 2 * 100 / 3 is 66.67, and the fraction is dropped rather than rounded up to 67.
    QTest::newRow("truncated toward zero") << qint64(2) << qint64(3) << 66;
    QTest::newRow("all of it") << qint64(7) << qint64(7) << 100;
    // Qt passes -1 as the total when the length of the reply is not known.
    QTest::newRow("unknown total") << qint64(10) << qint64(-1) << -1;
    // A percentage of a zero total would mean a division by zero, so none may be sent.
    QTest::newRow("zero total") << qint64(0) << qint64(0) << -1;
}

void TestDownloader::progressPercentTruncates()
{
    QFETCH(qint64, received);
    QFETCH(qint64, total);
    QFETCH(int, expected);
    Downloader downloader;
    QSignalSpy progress(&downloader, &Downloader::progress);
    QSignalSpy percent(&downloader, &Downloader::progressPercent);
    // Calling the slot by name needs no network and no public access to it. The name and the
    // qint64 argument types are matched at run time: after a change to either, this still compiles
    // but returns false.
    QVERIFY(QMetaObject::invokeMethod(
        &downloader, "slotProgress", Q_ARG(qint64, received), Q_ARG(qint64, total)));
    QCOMPARE(progress.size(), 1);
    QCOMPARE(progress.first().at(0).toInt(), int(received));
    if (expected < 0) {
        QCOMPARE(percent.size(), 0);
    } else {
        QCOMPARE(percent.size(), 1);
        QCOMPARE(percent.first().at(0).toInt(), expected);
    }
}

void TestDownloader::downloadToFileReplacesContents()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("answer.txt");
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // The old content is longer than the new, so a file written over without being cut to
        // length would keep its tail and fail the comparison.
        old.write("an older and much longer content");
    }
    m_server->setBody("/f", "new");
    Downloader downloader;
    downloader.downloadToFile(m_server->address("/f"), path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("new"));
}

void TestDownloader::failedDownloadToFileLeavesFileUntouched()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("answer.txt");
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("keep me");
    }
    Downloader downloader;
    // The path has no answer, so the download fails. Opening the file for writing before the
    // outcome is known would already have emptied it.
    downloader.downloadToFile(m_server->address("/missing"), path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("keep me"));

    // Nor may a failure leave a new, empty file behind.
    downloader.downloadToFile(m_server->address("/missing"), dir.filePath("never.txt"));
    QVERIFY(!QFile::exists(dir.filePath("never.txt")));
}

void TestDownloader::downloadToFileWritesOnlyRegularFiles()
{
    QTemporaryDir dir;
    m_server->setBody("/f", "bytes");
    Downloader downloader;

    // A reader is there first, so that a writer that opened the FIFO would
    // put the bytes into it rather than wait for one.
    const QString fifo = dir.filePath("fifo");
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    // Without O_NONBLOCK this open would wait for a writer, and the test would hang before
    // reaching the download.
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(reader >= 0);
    downloader.downloadToFile(m_server->address("/f"), fifo);
    char buffer[16];
    // Gives 0 when no writer has the FIFO open, or -1 when one does but has written nothing. A
    // positive count would mean that the bytes went into it.
    const ssize_t got = ::read(reader, buffer, sizeof buffer);
    ::close(reader);
    QVERIFY(got <= 0);
    // The FIFO must still be there as it was, not replaced by a regular file of the same name.
    QVERIFY(QFileInfo(fifo).isFile() == false && QFileInfo::exists(fifo));

    const QString folder = dir.filePath("folder");
    QVERIFY(QDir().mkdir(folder));
    downloader.downloadToFile(m_server->address("/f"), folder);
    QVERIFY(QFileInfo(folder).isDir());
}

void TestDownloader::managerReportsDoneAndError()
{
    m_server->setBody("/ok", "fine");
    DownloadManager manager;
    QSignalSpy done(&manager, &DownloadManager::done);
    QSignalSpy error(&manager, &DownloadManager::error);

    // get() only starts the request. The signals arrive while the QTRY macros run the event loop.
    manager.get(QUrl(m_server->address("/ok")));
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 60000);
    QCOMPARE(done.first().at(0).toUrl(), QUrl(m_server->address("/ok")));
    QCOMPARE(done.first().at(1).toByteArray(), QByteArray("fine"));

    manager.get(QUrl(m_server->address("/nothing")));
    QTRY_COMPARE_WITH_TIMEOUT(error.size(), 1, 60000);

    HttpTestServer::Answer hang;
    hang.mode = HttpTestServer::Mode::Hang;
    m_server->setAnswer("/hang", hang);
    manager.get(QUrl(m_server->address("/hang")));
    // The third request in the log shows that the server has received this one, so the abort meets
    // a reply that is really in flight.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requests().size(), 3, 60000);
    manager.slotAbort();
    // Checked with no event loop run in between: slotAbort() has to emit the error before it
    // returns.
    QCOMPARE(error.size(), 2);
    manager.slotAbort(); // nothing current any more
    // Leaves time for a late second error from the aborted reply, which would raise the count to
    // 3.
    QTest::qWait(50);
    QCOMPARE(error.size(), 2);
    QCOMPARE(done.size(), 1);
}

void TestDownloader::destroyingDownloaderCancelsPendingAbort()
{
    m_server->setBody("/ok", "fine");
    auto* downloader = new Downloader;
    // The manager is a child object of the downloader and must go with it. QPointer turns null
    // when its object is deleted, which is how the check after the delete can tell.
    QPointer<DownloadManager> manager = downloader->findChild<DownloadManager*>();
    QVERIFY(manager);
    QCOMPARE(downloader->download(m_server->address("/ok")), QByteArray("fine"));

    // A caller's abort still pending when the downloader goes: armed and
    // destroyed with no event processed between, so it cannot have fired.
    const int abortDelayMs = 20;
    QTimer::singleShot(abortDelayMs, downloader, &Downloader::slotAbort);
    delete downloader;
    QVERIFY(manager.isNull());

    // Timers fire in the order they fall due: one armed now with the same
    // delay fires only after the abort's time has come and gone, and then
    // nothing may be left to call the deleted downloader.
    QEventLoop loop;
    QTimer::singleShot(abortDelayMs, &loop, &QEventLoop::quit);
    loop.exec();
}

void TestDownloader::destroyingManagerWithReplyInFlight()
{
    HttpTestServer::Answer hang;
    hang.mode = HttpTestServer::Mode::Hang;
    m_server->setAnswer("/hang", hang);
    auto* manager = new DownloadManager;
    QSignalSpy error(manager, &DownloadManager::error);
    manager->get(QUrl(m_server->address("/hang")));
    // Waits until the request has reached the server, so that the manager is deleted while its
    // reply is still open.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requests().size(), 1, 60000);
    delete manager;
    // Runs the events still queued. There is nothing left to compare: the test passes when no late
    // callback reaches the deleted manager and brings the process down.
    QTest::qWait(50);
}

// The include that follows is needed because the Q_OBJECT class is declared in this source file
// rather than in a header.
GW_TEST_MAIN(TestDownloader)
#include "tst_downloader.moc"

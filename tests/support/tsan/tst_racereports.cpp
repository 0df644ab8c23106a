// The ThreadSanitizer set-up of the threaded tests must hide no race of our
// code: each case of race_cases runs as the job runs a test (the same Qt
// notes linked in, the same options and suppressions) and must be reported
// exactly when it races.
#include <QProcess>
#include <QProcessEnvironment>
#include <QtTest>

class TestRaceReports : public QObject {
    Q_OBJECT

private slots:
    void reportsExactlyTheRaces_data();
    void reportsExactlyTheRaces();
};

void TestRaceReports::reportsExactlyTheRaces_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<bool>("races");

    // A worker's emit that posts nothing orders nothing for a thread that
    // then delivers a queued call of its own.
    QTest::newRow("emit of an unconnected signal") << "emitUnconnected" << true;
    QTest::newRow("emit of a directly connected signal") << "emitDirect" << true;
    // A queued functor's capture destroyed after its call races with what
    // the posting thread wrote after posting it.
    QTest::newRow("capture written after posting") << "captureWrittenAfterPosting" << true;
    // One thread's first call of a marked Qt function orders nothing for
    // another thread's first call of it.
    QTest::newRow("first queued call of each of two threads") << "firstQueuedCallOfEachThread" << true;
    // A queued call comes after the emit that posted it, not after later
    // emits of that signal: one that posts nothing (disconnected), another
    // thread's, or another sender's in the same place.
    QTest::newRow("write between an emit and one after disconnecting") << "emitAfterDisconnect" << true;
    QTest::newRow("write before another thread's emit") << "emitFromThirdThread" << true;
    QTest::newRow("write before another sender's emit, same place") << "emitOfSenderInSamePlace" << true;
    // A watcher's started() comes after the task's start, not its end.
    QTest::newRow("task's end read in its watcher's started()") << "watcherStarted" << true;
    QTest::newRow("two pool tasks writing one int") << "poolTasks" << true;
    QTest::newRow("shared vector detached on two pool threads") << "flowDetached" << true;
    // One side a C library function our code calls, the other a plain access.
    QTest::newRow("memcpy into what another task reads") << "memcpy" << true;
    QTest::newRow("std::copy (memmove) into what another task reads") << "copy" << true;
    QTest::newRow("memset of what another task reads") << "memset" << true;
    QTest::newRow("strcpy into what another task reads") << "strcpy" << true;
    QTest::newRow("free of what another task read") << "freeAfterRead" << true;
    QTest::newRow("delete[] of what another task read") << "deleteAfterRead" << true;
    QTest::newRow("vector detached while its elements are written") << "vectorDetach" << true;
    QTest::newRow("struct copied while a field is written") << "structCopy" << true;
    QTest::newRow("top-bottom mirror of a picture being written") << "mirrorTopBottom" << true;
    QTest::newRow("left-right mirror of a picture being written") << "mirrorLeftRight" << true;
    // What std::call_once runs is our code, seen inside the C library's call.
    QTest::newRow("table filled once, read after a flag") << "filledOnce" << true;
    // Readers of a QReadWriteLock exclude nobody.
    QTest::newRow("two readers writing one int") << "readLockWriters" << true;

    // What Qt orders stays quiet.
    QTest::newRow("capture written before posting, delivered") << "captureDelivered" << false;
    QTest::newRow("capture written before posting, never delivered") << "captureUndelivered" << false;
    QTest::newRow("queued signal") << "queuedSignal" << false;
    QTest::newRow("posted event") << "postedEvent" << false;
    QTest::newRow("future's watcher") << "futureWatched" << false;
    QTest::newRow("task's end read in its watcher's finished()") << "watcherFinished" << false;
    QTest::newRow("ended task read in its new watcher's started()") << "watcherOfEndedFuture" << false;
    QTest::newRow("functor of a timer started by a worker") << "timerFromWorker" << false;
    QTest::newRow("object deleted later for a worker") << "deleteLaterFromWorker" << false;
    QTest::newRow("two pool tasks writing under a mutex") << "poolTasksLocked" << false;
    QTest::newRow("shared vector walked const on two pool threads") << "flowConstWalk" << false;
    QTest::newRow("memcpy under a mutex") << "memcpyLocked" << false;
    QTest::newRow("std::copy (memmove) under a mutex") << "copyLocked" << false;
    QTest::newRow("memset under a mutex") << "memsetLocked" << false;
    QTest::newRow("strcpy under a mutex") << "strcpyLocked" << false;
    QTest::newRow("free after the pool's end") << "freeAfterEnd" << false;
    QTest::newRow("delete[] after the pool's end") << "deleteAfterEnd" << false;
    QTest::newRow("vector detached under a mutex") << "vectorDetachLocked" << false;
    QTest::newRow("struct copied under a mutex") << "structCopyLocked" << false;
    QTest::newRow("top-bottom mirror under a mutex") << "mirrorTopBottomLocked" << false;
    QTest::newRow("left-right mirror under a mutex") << "mirrorLeftRightLocked" << false;
    QTest::newRow("two writers under a QReadWriteLock") << "writeLockWriters" << false;
    QTest::newRow("table filled once before the pool's start") << "filledOnceBeforeStart" << false;
    // One task tried on the pool from several threads, as QtConcurrent tries its engine.
    QTest::newRow("task tried from two threads") << "keptTriedTwice" << false;
    QTest::newRow("auto-deleting task tried from two threads") << "autoDeletedTriedTwice" << false;
}

void TestRaceReports::reportsExactlyTheRaces()
{
    QFETCH(QString, scenario);
    QFETCH(bool, races);

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TSAN_OPTIONS"), QStringLiteral(GLINTWAVE_TSAN_OPTIONS));
    child.setProcessEnvironment(environment);
    child.start(QStringLiteral(RACE_CASES), { scenario });
    QVERIFY2(child.waitForFinished(-1), qPrintable(child.errorString()));
    const QString errors = QString::fromLocal8Bit(child.readAllStandardError());
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);

    const bool reported = errors.contains(QLatin1String("WARNING: ThreadSanitizer: data race"));
    QVERIFY2(reported == races, qPrintable(errors));
    // ThreadSanitizer's exit code when it reported something.
    QCOMPARE(child.exitCode(), races ? 66 : 0);
}

QTEST_GUILESS_MAIN(TestRaceReports)
#include "tst_racereports.moc"

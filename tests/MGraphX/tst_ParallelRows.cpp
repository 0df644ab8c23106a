/*
 * Checks that parallelRows hands out the rows from 0 to count in blocks [first, last) so that each
 * row is visited exactly once. The tests cover no rows, uneven block sizes, work too small to
 * leave the calling thread, and several threads calling at once. Counters shared with the blocks
 * are atomic, as blocks may run side by side.
 */
#include "ParallelRows.h"
#include "TestSupport.h"

#include <QThread>

#include <atomic>
#include <thread>
#include <vector>

class TestParallelRows : public QObject {
    Q_OBJECT

private slots:
    void everyIndexOnce_data();
    void everyIndexOnce();
    void smallJobsStayOnCaller();
    void concurrentCallers();
};

void TestParallelRows::everyIndexOnce_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<qint64>("cost");
    // With no rows the callback must not run at all, since a block has to satisfy first < last.
    QTest::newRow("nothing") << 0 << qint64(1000000);
    QTest::newRow("one") << 1 << qint64(1000000);
    QTest::newRow("fewer than threads") << 3 << qint64(1000000);
    QTest::newRow("ragged blocks") << 1001 << qint64(4000);
    QTest::newRow("cheap rows") << 5000 << qint64(1);
}

void TestParallelRows::everyIndexOnce()
{
    QFETCH(int, count);
    QFETCH(qint64, cost);
    // One slot more than there are rows: it must stay 0, which shows that no block ran past the
    // end.
    std::vector<std::atomic<int>> seen(size_t(count) + 1);
    MGraphX::parallelRows(count, cost, [&](int first, int last) {
        // QVERIFY returns from the lambda only, so after a failure the test still goes on to the
        // counts.
        QVERIFY(first >= 0 && first < last && last <= count);
        for (int i = first; i < last; ++i)
            ++seen[size_t(i)];
    });
    for (int i = 0; i < count; ++i)
        QCOMPARE(seen[size_t(i)].load(), 1);
    QCOMPARE(seen[size_t(count)].load(), 0);
}

void TestParallelRows::smallJobsStayOnCaller()
{
    const QThread* caller = QThread::currentThread();
    bool elsewhere = false;
    MGraphX::parallelRows(10, 10, [&](int, int) { elsewhere |= QThread::currentThread() != caller; });
    QVERIFY(!elsewhere);
}

void TestParallelRows::concurrentCallers()
{
    // The preview and the batch may run operations at the same time.
    std::atomic<qint64> total { 0 };
    std::vector<std::thread> callers;
    for (int t = 0; t < 6; ++t)
        callers.emplace_back([&total] {
            for (int round = 0; round < 20; ++round)
                MGraphX::parallelRows(300, 100000, [&total](int first, int last) { total += last - first; });
        });
    for (std::thread& caller : callers)
        caller.join();
    // Adds up block lengths: 6 threads x 20 rounds x 300 rows = 36000. A lost block would lower
    // the sum, a repeated one raise it.
    QCOMPARE(total.load(), qint64(6 * 20 * 300));
    QVERIFY(MGraphX::parallelRowsThreadCount() >= 1);
}

GW_TEST_MAIN_NOAPP(TestParallelRows)
#include "tst_ParallelRows.moc"

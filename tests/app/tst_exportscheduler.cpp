/*
 * Drives an ExportScheduler through whole runs and checks which photos it lets start, in what
 * order it hands them back, and what pause and stop change about that. The harness puts the
 * blocking run on a thread of its own, and the callbacks write down under one mutex what was
 * measured, started and handed back. The test thread plays the part of the workers: it calls
 * finish for a photo once the list of starts shows it, and it polls copies of the lists because
 * progress arrives asynchronously. Limits, and a pause or stop meant to be there from the
 * beginning, are set before the run thread is made.
 */
#include "TestSupport.h"

#include "batch/ExportScheduler.h"

#include <QMutex>
#include <QMutexLocker>
#include <QtTest>

#include <thread>

namespace {

// Long enough for the scheduler to have started a photo, were it going to.
constexpr int settleMs = 100;

// A run on a thread of its own whose photos end only when the test says.
struct Harness {
    // The limits are in place before run() makes the thread, so the first admission already obeys
    // them. The costs also fix the length of the run, one photo per entry.
    explicit Harness(const QVector<qint64>& photoCosts, int maximumInFlight, qint64 budget)
        : costs(photoCosts)
    {
        scheduler.setLimits(maximumInFlight, budget);
    }
    // A test that fails halfway leaves the run going, and destroying a joinable std::thread calls
    // std::terminate, so the run must be ended and joined here. The run waits for photos in
    // flight, hence the finish for each admitted one. After a test that went to its end, these are
    // second calls for indexes it has already finished.
    ~Harness()
    {
        scheduler.setStop(true);
        const QVector<ExportScheduler::Admission> admitted = admissions();
        for (const ExportScheduler::Admission& admission : admitted)
            scheduler.finish(admission.index, false);
        if (runner.joinable())
            runner.join();
    }

    // Returns at once; the outcome shows in the lists and in ended. Call it once per harness, as
    // assigning to a std::thread that is still joinable terminates the program.
    void run()
    {
        runner = std::thread([this] {
            scheduler.run(
                costs.size(),
                [this](int index) {
                    const QMutexLocker locker(&lock);
                    measured << index;
                    return costs.at(index);
                },
                [this](const ExportScheduler::Admission& admission) {
                    const QMutexLocker locker(&lock);
                    // Writes the admission down and starts no work, so the photo stays in flight
                    // until the test calls finish for it.
                    started << admission;
                },
                [this](int index) {
                    const QMutexLocker locker(&lock);
                    handedBack << index;
                });
            // Reached after scheduler.run has returned, so true means the whole run is over. It is
            // atomic because the test thread reads it without the lock.
            ended.store(true);
        });
    }

    // Copies of their own, taken under the lock: a copy that shared the run
    // thread's block would be released outside the lock while that thread
    // appends to it in place.
    template <typename T> QVector<T> copied(const QVector<T>& list)
    {
        const QMutexLocker locker(&lock);
        return QVector<T>(list.cbegin(), list.cend());
    }
    QVector<ExportScheduler::Admission> admissions() { return copied(started); }
    // Keeps the order of admission, so a comparison with range() checks the order as well as the
    // members.
    QVector<int> startedIndexes()
    {
        const QVector<ExportScheduler::Admission> admitted = admissions();
        QVector<int> indexes;
        for (const ExportScheduler::Admission& admission : admitted)
            indexes << admission.index;
        return indexes;
    }
    QVector<int> returned() { return copied(handedBack); }
    QVector<int> measuredIndexes() { return copied(measured); }
    // What has started once the scheduler had time to start more.
    QVector<int> settledStarts()
    {
        // Showing that nothing more starts takes a wait of fixed length: a polling check would
        // pass at its first look and miss a photo started a moment later.
        QTest::qWait(settleMs);
        return startedIndexes();
    }

    QVector<qint64> costs;
    ExportScheduler scheduler;
    std::thread runner;
    std::atomic<bool> ended { false };
    // Guards the three lists below, which the callbacks append to while the test thread copies
    // them.
    QMutex lock;
    QVector<int> measured;
    QVector<ExportScheduler::Admission> started;
    QVector<int> handedBack;
};

// Both ends are included: range(0, 3) gives 0, 1, 2, 3. A last below first gives an empty list.
QVector<int> range(int first, int last)
{
    QVector<int> values;
    for (int value = first; value <= last; ++value)
        values << value;
    return values;
}

} // namespace

class TestExportScheduler : public QObject {
    Q_OBJECT

private slots:
    void firstPhotosStartWithinTheLimits_data()
    {
        QTest::addColumn<QVector<qint64>>("costs");
        QTest::addColumn<int>("maximumInFlight");
        QTest::addColumn<qint64>("budget");
        QTest::addColumn<QVector<int>>("firstStarted");
        // 10 + 10 uses up the 20; a third photo would make 30, although two of the four places are
        // still free.
        QTest::newRow("room for two")
            << QVector<qint64> { 10, 10, 10, 10 } << 4 << qint64(20) << QVector<int> { 0, 1 };
        QTest::newRow("the most in flight bound a cheap run")
            << QVector<qint64> { 1, 1, 1, 1, 1 } << 3 << qint64(100) << QVector<int> { 0, 1, 2 };
        QTest::newRow("budget smaller than any photo: one at a time")
            << QVector<qint64> { 5, 5, 5 } << 4 << qint64(1) << QVector<int> { 0 };
        // 10 + 15 = 25 is over 20. Photos 2 and 3 would fit at 10 + 1 + 1 = 12 but may not
        // overtake photo 1, so photos start in photo order.
        QTest::newRow("a photo that does not fit holds back the cheaper ones after it")
            << QVector<qint64> { 10, 15, 1, 1 } << 4 << qint64(20) << QVector<int> { 0 };
        QTest::newRow("a photo over the budget waits for the ones before it")
            << QVector<qint64> { 5, 5, 50, 5 } << 4 << qint64(20) << QVector<int> { 0, 1 };
        QTest::newRow("nothing starts beside a photo over the budget")
            << QVector<qint64> { 50, 5, 5 } << 4 << qint64(20) << QVector<int> { 0 };
        // The budget is an inclusive bound: a sum of exactly 20 is let through.
        QTest::newRow("costs exactly the budget")
            << QVector<qint64> { 10, 10, 10 } << 4 << qint64(20) << QVector<int> { 0, 1 };
    }
    void firstPhotosStartWithinTheLimits()
    {
        QFETCH(QVector<qint64>, costs);
        QFETCH(int, maximumInFlight);
        QFETCH(qint64, budget);
        QFETCH(QVector<int>, firstStarted);
        Harness harness(costs, maximumInFlight, budget);
        harness.run();
        // Starts arrive one at a time, so the count is polled first; settledStarts() then leaves
        // time for one photo too many to show up.
        QTRY_COMPARE_WITH_TIMEOUT(harness.startedIndexes().size(), firstStarted.size(), 60000);
        QCOMPARE(harness.settledStarts(), firstStarted);

        // Ending the photos one by one lets the whole run through, in order.
        for (int index = 0; index < costs.size(); ++index) {
            // A photo may be finished only after it has started, and under tight limits that waits
            // for earlier ones to end. With costs 10, 15, 1, 1 and a budget of 20, photo 1 starts
            // once photo 0 is finished.
            QTRY_VERIFY_WITH_TIMEOUT(harness.startedIndexes().contains(index), 60000);
            harness.scheduler.finish(index, true);
        }
        QTRY_VERIFY_WITH_TIMEOUT(harness.ended.load(), 60000);
        QCOMPARE(harness.returned(), range(0, costs.size() - 1));
        QCOMPARE(harness.startedIndexes(), range(0, costs.size() - 1));
    }

    void photoOverTheBudgetRunsAlone()
    {
        Harness harness({ 5, 5, 50, 5, 5 }, 4, 20);
        harness.run();
        QTRY_COMPARE_WITH_TIMEOUT(harness.startedIndexes(), (QVector<int> { 0, 1 }), 60000);
        harness.scheduler.finish(0, true);
        harness.scheduler.finish(1, true);
        QTRY_COMPARE_WITH_TIMEOUT(harness.startedIndexes(), (QVector<int> { 0, 1, 2 }), 60000);
        QCOMPARE(harness.settledStarts(), (QVector<int> { 0, 1, 2 }));
        // The admission itself says that the photo has the run to itself. Position 2 is photo 2,
        // as the comparison above has just shown.
        QVERIFY(harness.admissions().at(2).alone);
        harness.scheduler.finish(2, true);
        // With the photo of 50 gone, photos 3 and 4 go together at 5 + 5 = 10.
        QTRY_COMPARE_WITH_TIMEOUT(harness.startedIndexes(), range(0, 4), 60000);
        harness.scheduler.finish(3, true);
        harness.scheduler.finish(4, true);
        QTRY_VERIFY_WITH_TIMEOUT(harness.ended.load(), 60000);
        QCOMPARE(harness.returned(), range(0, 4));
    }

    void eachPhotoIsMeasuredOnce()
    {
        // Neighbours cost 10 + 15 = 25, over the budget of 20, so each photo after the first is
        // held back before it starts. Measuring it again at each attempt would put its index into
        // the list twice.
        Harness harness({ 10, 15, 10, 15 }, 4, 20);
        harness.run();
        for (int index = 0; index < 4; ++index) {
            QTRY_VERIFY_WITH_TIMEOUT(harness.startedIndexes().contains(index), 60000);
            // Called for its wait alone, which gives the scheduler time to look at the held photo
            // again.
            harness.settledStarts();
            harness.scheduler.finish(index, true);
        }
        QTRY_VERIFY_WITH_TIMEOUT(harness.ended.load(), 60000);
        QCOMPARE(harness.measuredIndexes(), range(0, 3));
    }

    void resultsGoBackInPhotoOrder()
    {
        Harness harness({ 1, 1, 1, 1 }, 4, 100);
        harness.run();
        QTRY_COMPARE_WITH_TIMEOUT(harness.startedIndexes(), range(0, 3), 60000);
        // Photos 1 to 3 end while photo 0 still runs, so none of them may go back yet; ending
        // photo 0 then releases all four in order.
        for (const int index : { 3, 1, 2 })
            harness.scheduler.finish(index, true);
        QTest::qWait(settleMs);
        QVERIFY(harness.returned().isEmpty());
        harness.scheduler.finish(0, true);
        QTRY_COMPARE_WITH_TIMEOUT(harness.returned(), range(0, 3), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(harness.ended.load(), 60000);
    }

    void pauseLetsPhotosInFlightEndAndStartsNone()
    {
        Harness harness({ 1, 1, 1, 1 }, 2, 100);
        harness.run();
        QTRY_COMPARE_WITH_TIMEOUT(harness.startedIndexes(), range(0, 1), 60000);
        harness.scheduler.setPaused(true);
        // Frees one of the two places, which photo 2 would take if the run were not paused.
        harness.scheduler.finish(0, true);
        QTRY_COMPARE_WITH_TIMEOUT(harness.returned(), range(0, 0), 60000);
        // Paused with a photo in flight is no hold yet.
        QCOMPARE(harness.scheduler.pauseHolds(), 0);
        harness.scheduler.finish(1, true);
        QTRY_COMPARE_WITH_TIMEOUT(harness.returned(), range(0, 1), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(harness.scheduler.pauseHolds() > 0, 60000);
        QCOMPARE(harness.startedIndexes(), range(0, 1));
        QVERIFY(!harness.ended.load());

        harness.scheduler.setPaused(false);
        QTRY_COMPARE_WITH_TIMEOUT(harness.startedIndexes(), range(0, 3), 60000);
        harness.scheduler.finish(2, true);
        harness.scheduler.finish(3, true);
        QTRY_VERIFY_WITH_TIMEOUT(harness.ended.load(), 60000);
        QCOMPARE(harness.returned(), range(0, 3));
    }

    void stopKeepsOnlyWhatEndedBeforeTheFirstDroppedPhoto_data()
    {
        QTest::addColumn<QVector<bool>>("completedAfterStop");
        QTest::addColumn<QVector<int>>("returned");
        // Photo 0 went back before the Stop; photos 1 to 3 end after it.
        QTest::newRow("all dropped") << QVector<bool> { false, false, false } << QVector<int> { 0 };
        QTest::newRow("one ended, then one dropped")
            << QVector<bool> { true, false, true } << QVector<int> { 0, 1 };
        // Photos 2 and 3 are complete but stand behind the dropped photo 1, so they are not handed
        // back: what returns is an unbroken row from photo 0.
        QTest::newRow("a later one ended, an earlier one dropped")
            << QVector<bool> { false, true, true } << QVector<int> { 0 };
        QTest::newRow("all ended") << QVector<bool> { true, true, true } << QVector<int> { 0, 1, 2, 3 };
    }
    void stopKeepsOnlyWhatEndedBeforeTheFirstDroppedPhoto()
    {
        QFETCH(QVector<bool>, completedAfterStop);
        QFETCH(QVector<int>, returned);
        Harness harness({ 1, 1, 1, 1 }, 4, 100);
        harness.run();
        QTRY_COMPARE_WITH_TIMEOUT(harness.startedIndexes(), range(0, 3), 60000);
        harness.scheduler.finish(0, true);
        QTRY_COMPARE_WITH_TIMEOUT(harness.returned(), QVector<int> { 0 }, 60000);
        harness.scheduler.setStop(true);
        // The run waits for every photo in flight to end.
        for (int i = 0; i < completedAfterStop.size(); ++i) {
            QTest::qWait(20);
            // Looked at before each finish, so the run must still be going even where photo 1 was
            // dropped and the outcome is already settled.
            QVERIFY(!harness.ended.load());
            // Entry i belongs to photo i + 1, as photo 0 ended before the Stop.
            harness.scheduler.finish(i + 1, completedAfterStop.at(i));
        }
        QTRY_VERIFY_WITH_TIMEOUT(harness.ended.load(), 60000);
        QCOMPARE(harness.returned(), returned);
        QCOMPARE(harness.startedIndexes(), range(0, 3));
    }

    void stopWhilePausedEndsThePhotoAtHand()
    {
        Harness harness({ 1, 1, 1 }, 2, 100);
        // Set before the run begins, so the hold is reached with nothing started.
        harness.scheduler.setPaused(true);
        harness.run();
        QTRY_VERIFY_WITH_TIMEOUT(harness.scheduler.pauseHolds() > 0, 60000);
        QCOMPARE(harness.startedIndexes(), QVector<int>());
        harness.scheduler.setStop(true);
        QTRY_COMPARE_WITH_TIMEOUT(harness.startedIndexes(), QVector<int> { 0 }, 60000);
        // A Stop that comes during a hold lets one photo through, and this flag tells whoever
        // receives the admission to end it all the same.
        QVERIFY(harness.admissions().at(0).finishDespiteStop);
        QCOMPARE(harness.settledStarts(), QVector<int> { 0 });
        harness.scheduler.finish(0, true);
        QTRY_VERIFY_WITH_TIMEOUT(harness.ended.load(), 60000);
        QCOMPARE(harness.returned(), QVector<int> { 0 });
    }

    void stopBeforeTheRunStartsNothing()
    {
        Harness harness({ 1, 1 }, 2, 100);
        // Unlike a Stop during a hold, one set before the run lets no photo through, and no cost
        // is even asked for.
        harness.scheduler.setStop(true);
        harness.run();
        QTRY_VERIFY_WITH_TIMEOUT(harness.ended.load(), 60000);
        QVERIFY(harness.startedIndexes().isEmpty());
        QVERIFY(harness.measuredIndexes().isEmpty());
    }
};

GW_TEST_MAIN(TestExportScheduler)
#include "tst_exportscheduler.moc"

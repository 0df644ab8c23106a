#include "QtImageThreads.h"

#include <QImage>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QtTest>

#include <atomic>
#include <stdexcept>

// Qt 5.15 splits a large smooth scale or conversion over its global pool
// and waits for the pieces on a semaphore on the caller's stack, which the
// last piece's release may write after the caller has returned. Work handed
// over runs where Qt does it inline instead.
class TestQtImageThreads : public QObject {
    Q_OBJECT

private slots:
    void workRunsOnAThreadOfQtsPool_data()
    {
        QTest::addColumn<bool>("fromQtsPool");
        QTest::newRow("from a thread of our own") << false;
        QTest::newRow("from a thread of Qt's pool") << true;
    }
    void workRunsOnAThreadOfQtsPool()
    {
        QFETCH(bool, fromQtsPool);
        QThreadPool* const qtPool = QThreadPool::globalInstance();
        const int qtThreads = qtPool->maxThreadCount();
        QThread* caller = nullptr;
        QThread* worker = nullptr;
        bool inlineThere = false;
        QImage scaled;
        const auto callAndScale = [&] {
            caller = QThread::currentThread();
            MGraphX::runWhereQtWorksInline([&] {
                worker = QThread::currentThread();
                inlineThere = MGraphX::qtWorksInline();
                QImage photo(1600, 1200, QImage::Format_ARGB32);
                photo.fill(Qt::darkCyan);
                scaled = photo.scaled(700, 500, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            });
        };
        if (fromQtsPool) {
            QSemaphore done;
            qtPool->start(QRunnable::create([&] {
                callAndScale();
                done.release();
            }));
            QVERIFY(done.tryAcquire(1, 60000));
            // In place: the calling thread is already one of Qt's.
            QCOMPARE(worker, caller);
        } else {
            QThread* const own = QThread::create(callAndScale);
            own->start();
            QVERIFY(own->wait(60000));
            delete own;
            QVERIFY(worker != caller);
        }
        QVERIFY(qtPool->contains(worker));
        QVERIFY(inlineThere);
        QCOMPARE(scaled.size(), QSize(700, 500));
        QCOMPARE(scaled.pixel(350, 250), QColor(Qt::darkCyan).rgba());
        // The thread lent to the pool for the work is given back.
        QTRY_COMPARE_WITH_TIMEOUT(qtPool->maxThreadCount(), qtThreads, 60000);
    }

    // An allocation that fails in the work fails in the caller, as if the
    // work had run there.
    void whatTheWorkThrowsReachesTheCaller()
    {
        bool caught = false;
        QThread* const own = QThread::create([&caught] {
            try {
                MGraphX::runWhereQtWorksInline([] { throw std::bad_alloc(); });
            } catch (const std::bad_alloc&) {
                caught = true;
            }
        });
        own->start();
        QVERIFY(own->wait(60000));
        delete own;
        QVERIFY(caught);
    }

    // While our threads' work runs, the pool keeps room for what others
    // start on it: Qt's pieces of the window's own scales, which it waits
    // for, never queue behind long work of ours.
    void qtsPoolKeepsRoomBesideTheWork()
    {
        QThreadPool* const qtPool = QThreadPool::globalInstance();
        const int qtThreads = qtPool->maxThreadCount();
        const int works = qtThreads + 2;
        QSemaphore entered;
        QSemaphore leave;
        QVector<QThread*> callers;
        for (int i = 0; i < works; ++i) {
            callers << QThread::create([&] {
                MGraphX::runWhereQtWorksInline([&] {
                    entered.release();
                    leave.acquire();
                });
            });
            callers.last()->start();
        }
        // Every work runs at once, however many there are beside the pool's own threads.
        QVERIFY(entered.tryAcquire(works, 60000));
        QSemaphore other;
        qtPool->start(QRunnable::create([&other] { other.release(); }));
        const bool otherRan = other.tryAcquire(1, 60000);
        leave.release(works);
        for (QThread* caller : callers) {
            QVERIFY(caller->wait(60000));
            delete caller;
        }
        QVERIFY(otherRan);
        QTRY_COMPARE_WITH_TIMEOUT(qtPool->maxThreadCount(), qtThreads, 60000);
    }
};

QTEST_GUILESS_MAIN(TestQtImageThreads)
#include "tst_QtImageThreads.moc"

#include "Delay.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QTimer>

class TestDelay : public QObject {
    Q_OBJECT
private slots:
    void waitZeroRunsPendingEvents();
    void waitKeepsTimersRunning();
    void successiveDelaysEachLast();
    void nestedWaitOnOneDelayKeepsTheOuterTime();
    void negativeTimesReturn();
    void constructorTakesNoParent();
};

void TestDelay::waitZeroRunsPendingEvents()
{
    bool ran = false;
    // The timer's context dies with `ran`: a wait that missed it leaves
    // nothing to fire after the test.
    QObject scope;
    QTimer::singleShot(0, &scope, [&ran] { ran = true; });
    MTools::wait(0);
    QVERIFY(ran);
}

void TestDelay::waitKeepsTimersRunning()
{
    int ticks = 0;
    QTimer repeating;
    repeating.setInterval(20);
    connect(&repeating, &QTimer::timeout, this, [&ticks] { ++ticks; });
    repeating.start();
    QElapsedTimer clock;
    clock.start();
    MTools::wait(200);
    QVERIFY(clock.elapsed() >= 199);
    // Due before the wait's end, the tick comes first even when a busy
    // machine lets the whole wait go by before the loop runs again; how many
    // more there are depends on that.
    QVERIFY2(ticks >= 1, qPrintable(QString::number(ticks)));
}

void TestDelay::successiveDelaysEachLast()
{
    MTools::Delay delay;
    QElapsedTimer clock;
    clock.start();
    delay.wait(60);
    const qint64 first = clock.restart();
    delay.wait(120);
    const qint64 second = clock.elapsed();
    QVERIFY2(first >= 59, qPrintable(QString::number(first)));
    QVERIFY2(second >= 119, qPrintable(QString::number(second)));
}

void TestDelay::nestedWaitOnOneDelayKeepsTheOuterTime()
{
    MTools::Delay delay;
    bool innerReturned = false;
    QObject scope;
    QTimer::singleShot(10, &scope, [&] {
        delay.wait(40);
        innerReturned = true;
    });
    QElapsedTimer clock;
    clock.start();
    delay.wait(300);
    QVERIFY(innerReturned);
    QVERIFY2(clock.elapsed() >= 299, qPrintable(QString::number(clock.elapsed())));
    // The object still works for a plain wait afterwards.
    clock.restart();
    delay.wait(30);
    QVERIFY(clock.elapsed() >= 29);
}

void TestDelay::negativeTimesReturn()
{
    MTools::wait(-5);
    MTools::Delay delay;
    delay.wait(-5);
    delay.wait(std::numeric_limits<int>::min());
}

void TestDelay::constructorTakesNoParent()
{
    QObject owner;
    MTools::Delay delay(&owner);
    QCOMPARE(delay.parent(), nullptr);
}

// The waits need an event loop and nothing of the GUI.
int main(int argc, char** argv)
{
    GwTest::setUpSandboxHome();
    QCoreApplication app(argc, argv);
    TestDelay test;
    return GwTest::runTests(&test, argc, argv);
}

#include "tst_delay.moc"

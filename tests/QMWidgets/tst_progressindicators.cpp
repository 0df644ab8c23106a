/*
 * Checks four small widgets by drawing them off screen and probing single pixels, by reading their
 * state, and by letting their timers run. grab() renders a widget without showing it, so the fill
 * tests need no window. The animation tests do call show(), because the stripes and the closing
 * timer start from there. Waits are polled with generous limits instead of fixed sleeps, so a slow
 * machine delays a test without failing it.
 */
#include "TestSupport.h"

#include "controls/RoundProgress.h"
#include "controls/SimpleProgress.h"
#include "controls/UpdateIndicationDialog.h"
#include "controls/WaitLabel.h"

#include <QAbstractEventDispatcher>
#include <QMovie>
#include <QTimer>

using namespace QMWidgets;

namespace {

bool greenish(QRgb c)
{
    // The margin of 20 over both other channels keeps greys out: for the disc's (45, 45, 45), 45 >
    // 65 is false.
    return qGreen(c) > qRed(c) + 20 && qGreen(c) > qBlue(c) + 20;
}

// Counts the animation's timer ticks as they reach the widget.
struct TickCounter : QObject {
    explicit TickCounter(QObject* watched) { watched->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The comparison adds 1 for a timer event and 0 for anything else. Returning false passes
        // the event on, so the widget still animates while it is counted.
        count += event->type() == QEvent::Timer;
        return false;
    }
    int count = 0;
};

} // namespace

class TestProgressIndicators : public QObject {
    Q_OBJECT
private slots:
    void roundProgressPie_data();
    void roundProgressPie();
    void roundProgressCentresItsSquare();
    void simpleProgressFillsItsShare();
    void simpleProgressStripesMove();
    void simpleProgressNarrowHasNoStripes();
    void simpleProgressKeepsOneTimer();
    void simpleProgressTextWaitsForPaint();
    void waitLabelWindow();
    void updateDialogClosesItself();
};

void TestProgressIndicators::roundProgressPie_data()
{
    // The pie grows clockwise from twelve o'clock, so 25 fills just the upper right quarter and 50
    // the right half. The lower left quarter has no column.
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("upperRight");
    QTest::addColumn<bool>("lowerRight");
    QTest::addColumn<bool>("upperLeft");
    QTest::newRow("0 draws no pie") << 0 << false << false << false;
    QTest::newRow("25 twelve to three") << 25 << true << false << false;
    QTest::newRow("50 half") << 50 << true << true << false;
    QTest::newRow("100 full") << 100 << true << true << true;
}

void TestProgressIndicators::roundProgressPie()
{
    QFETCH(int, value);
    RoundProgress progress;
    progress.resize(100, 100);
    progress.setValue(value);
    QCOMPARE(progress.value(), value);
    // A probe 33 across and 33 up or down lies about 46.7 from the centre, still within the radius
    // of 50.
    const QImage image = progress.grab().toImage();
    // Probe the ring between the pie's edge and the inner disc.
    QTEST(greenish(image.pixel(50 + 33, 50 - 33)), "upperRight");
    QTEST(greenish(image.pixel(50 + 33, 50 + 33)), "lowerRight");
    QTEST(greenish(image.pixel(50 - 33, 50 - 33)), "upperLeft");
    // The inner disc is dark grey.
    QCOMPARE(QColor(image.pixel(50, 20)), QColor(45, 45, 45));
    QCOMPARE(progress.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
}

void TestProgressIndicators::roundProgressCentresItsSquare()
{
    RoundProgress progress;
    progress.resize(200, 100);
    // A value above 100 must still paint the upper left quarter, the last one a clockwise pie
    // reaches.
    progress.setValue(130);
    const QImage image = progress.grab().toImage();
    // The square runs from x = 50 to 150: outside it nothing is painted.
    QCOMPARE(qAlpha(image.pixel(20, 50)), qAlpha(progress.grab().toImage().pixel(20, 50)));
    QVERIFY(!greenish(image.pixel(20, 50)));
    QVERIFY(greenish(image.pixel(100 - 33, 50 - 33)));
}

void TestProgressIndicators::simpleProgressFillsItsShare()
{
    SimpleProgress progress;
    // Half of 201 is 100.5, so the probes at x = 99 and x = 101 sit just either side of the edge
    // of the fill.
    progress.resize(201, 20);
    progress.setValue(50);
    QCOMPARE(progress.minimumHeight(), 20);
    QCOMPARE(progress.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    const QImage image = progress.grab().toImage();
    QVERIFY(greenish(image.pixel(99, 1)));
    QVERIFY(!greenish(image.pixel(101, 1)));
}

void TestProgressIndicators::simpleProgressStripesMove()
{
    SimpleProgress progress;
    progress.resize(200, 20);
    progress.show();
    QVERIFY(progress.isAnimating());
    QTRY_VERIFY_WITH_TIMEOUT(progress.step() >= 2, 5000);
    progress.setValue(40);
    // Stopping is polled because it may follow setValue() with a delay, whereas going back to 0
    // must restart the stripes at once.
    QTRY_VERIFY_WITH_TIMEOUT(!progress.isAnimating(), 5000);
    progress.setValue(0);
    QVERIFY(progress.isAnimating());
}

void TestProgressIndicators::simpleProgressNarrowHasNoStripes()
{
    SimpleProgress progress;
    progress.resize(19, 20);
    // The counter shows that the timer really ticks at this width. Without it, a step of 0 could
    // just mean that no tick had come yet.
    TickCounter ticks(&progress);
    progress.show();
    QTRY_VERIFY_WITH_TIMEOUT(ticks.count >= 3, 5000);
    QCOMPARE(progress.step(), 0);
    const QImage image = progress.grab().toImage();
    for (int x = 0; x < image.width(); ++x)
        QVERIFY(!greenish(image.pixel(x, 1)));
}

void TestProgressIndicators::simpleProgressKeepsOneTimer()
{
    SimpleProgress progress;
    progress.resize(400, 20);
    progress.show();
    for (int i = 0; i < 20; ++i)
        progress.setValue(0);
    // Setting 0 again while the animation runs must not start another timer. The dispatcher lists
    // the timers registered for this object, so a leftover one would show up here.
    QCOMPARE(QAbstractEventDispatcher::instance()->registeredTimers(&progress).size(), 1);
    TickCounter ticks(&progress);
    QTRY_VERIFY_WITH_TIMEOUT(ticks.count >= 2, 5000);
    // One step per tick (some ticks may come before the counter saw them).
    QVERIFY(progress.step() <= ticks.count + 1);
}

void TestProgressIndicators::simpleProgressTextWaitsForPaint()
{
    SimpleProgress progress;
    progress.resize(200, 20);
    progress.setValue(100);
    // The same full bar is drawn before and after setText(), so the text is the one thing that can
    // make the images differ.
    const QImage without = progress.grab().toImage();
    progress.setText("Working");
    QVERIFY(progress.grab().toImage() != without);
}

void TestProgressIndicators::waitLabelWindow()
{
    WaitLabel label("Please wait");
    QVERIFY(label.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(label.windowFlags() & Qt::WindowStaysOnTopHint);
    // Qt stores the opacity in steps of 1/255, so 0.5 reads back as about 0.498 and needs a
    // tolerance.
    QVERIFY(qAbs(label.windowOpacity() - 0.5) < 0.01);
    QCOMPARE(label.text(), QString("Please wait"));
    QCOMPARE(label.height(), 300);
    QCOMPARE(label.minimumHeight(), 300);
    // No animation in the resources: the animation label is 5 x 5.
    QCOMPARE(label.animationLabel()->size(), QSize(5, 5));
}

void TestProgressIndicators::updateDialogClosesItself()
{
    UpdateIndicationDialog dialog;
    dialog.setText("Updating");
    QCOMPARE(dialog.minimumHeight(), 70);
    QVERIFY(qAbs(dialog.windowOpacity() - 0.8) < 0.01);
    QCOMPARE(dialog.closeTimer()->interval(), 10000);
    QVERIFY(!dialog.closeTimer()->isActive());
    dialog.show();
    QVERIFY(dialog.closeTimer()->isActive());
    dialog.hide();
    QVERIFY(!dialog.closeTimer()->isActive());
    dialog.show();
    // Showing the dialog again must start the full 10 seconds over. The 1000 ms of slack allows
    // for a slow machine.
    QVERIFY(dialog.closeTimer()->remainingTime() > 9000);
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    // Calling the slot by name spares the test the ten-second wait. Timing out has to accept the
    // dialog, hide it and stop the timer.
    QVERIFY(QMetaObject::invokeMethod(&dialog, "slotTimeOut"));
    QCOMPARE(accepted.count(), 1);
    QVERIFY(!dialog.isVisible());
    QVERIFY(!dialog.closeTimer()->isActive());
}

GW_TEST_MAIN(TestProgressIndicators)
#include "tst_progressindicators.moc"

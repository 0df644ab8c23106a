/*
 * Checks a bubble-shaped pop-up window from the outside: its window flags, the shape it paints,
 * and what shows and hides it. The shape tests render the widget into a transparent image and read
 * single pixels, so they need no visible window. The behaviour tests show the window, send mouse
 * events or call its focus slot, then look at its visibility or at the state of the animations
 * handed to it. Those animations are children of the test object, which outlives the bubbles, so
 * the tests that create them also delete them.
 */
#include "TestSupport.h"

#include "frame/App.h"
#include "widgets/BubbleWindow.h"

#include <QPointer>
#include <QPushButton>
#include <QVariantAnimation>

using QMWidgets::BubbleWindow;

// Qt Test runs the private slots in declaration order, and runs a slot once per row when a twin
// ending in _data exists. The helpers stay outside that section so that they are not taken for
// tests.
class TestBubbleWindow : public QObject {
    Q_OBJECT

    static QImage render(QWidget& widget)
    {
        // The image starts fully transparent and DrawWindowBackground is left out of the flags, so
        // a pixel the bubble's own painting does not touch reads alpha 0. The "not filled" checks
        // depend on that.
        QImage image(widget.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    // Ten seconds is far longer than a test takes, so an animation that was started is still
    // Running when its state is read.
    static QVariantAnimation* newAnimation(QObject* parent)
    {
        auto* animation = new QVariantAnimation(parent);
        animation->setStartValue(0);
        animation->setEndValue(1);
        animation->setDuration(10000);
        return animation;
    }

private slots:
    void isAFramelessTranslucentToolWindow()
    {
        QWidget owner;
        BubbleWindow bubble(&owner, QColor(0, 0, 0, 80));
        QVERIFY(bubble.isWindow());
        QCOMPARE(bubble.windowType(), Qt::Tool);
        QVERIFY(bubble.windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(bubble.testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(bubble.isHidden());
    }

    void shapeFollowsTail_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("tailAtBottom");
        QTest::addColumn<QPoint>("pixel");
        QTest::addColumn<bool>("filled");

        // At 200x100 the tail takes 20 rows. At the bottom, the body fills rows 0 to 79 and the
        // tail narrows to x = 100 at row 99; at the top, the body fills rows 20 to 99. The body's
        // corners differ too: square with the tail at the bottom, bevelled with it at the top.
        const QSize s(200, 100);
        QTest::newRow("bottom: tail tip") << s << true << QPoint(100, 99) << true;
        QTest::newRow("bottom: square top-left corner") << s << true << QPoint(0, 0) << true;
        QTest::newRow("bottom: square body corner") << s << true << QPoint(199, 79) << true;
        QTest::newRow("bottom: body ends at row 80") << s << true << QPoint(10, 82) << false;
        QTest::newRow("bottom: beside the tail") << s << true << QPoint(75, 90) << false;
        QTest::newRow("bottom: inside the tail") << s << true << QPoint(100, 90) << true;
        QTest::newRow("top: tail tip") << s << false << QPoint(100, 1) << true;
        QTest::newRow("top: beside the tail") << s << false << QPoint(10, 10) << false;
        QTest::newRow("top: body starts at row 20") << s << false << QPoint(10, 22) << true;
        QTest::newRow("top: top-left bevel") << s << false << QPoint(0, 20) << false;
        QTest::newRow("top: bottom-right bevel") << s << false << QPoint(199, 99) << false;
        QTest::newRow("top: bottom edge") << s << false << QPoint(100, 99) << true;
        const QSize odd(301, 120); // the tail's middle falls between two pixels
        QTest::newRow("odd width, bottom: tail near its tip") << odd << true << QPoint(150, 116) << true;
        QTest::newRow("odd width, bottom: left of the tail") << odd << true << QPoint(120, 110) << false;
        QTest::newRow("odd width, top: tail tip") << odd << false << QPoint(150, 1) << true;
        QTest::newRow("odd width, top: right of the tail") << odd << false << QPoint(180, 10) << false;
    }
    void shapeFollowsTail()
    {
        QFETCH(QSize, size);
        QFETCH(bool, tailAtBottom);
        QFETCH(QPoint, pixel);
        QFETCH(bool, filled);

        // An opaque colour with three different channels: a filled pixel must match exactly, so a
        // half-covered edge pixel or swapped channels would fail.
        BubbleWindow bubble(nullptr, QColor(200, 40, 10));
        bubble.setTailAtBottom(tailAtBottom);
        bubble.resize(size);
        const QImage image = render(bubble);
        const QRgb p = image.pixel(pixel);
        if (filled)
            QVERIFY2(qAlpha(p) == 255 && qRed(p) == 200 && qGreen(p) == 40 && qBlue(p) == 10,
                qPrintable(QString::number(p, 16)));
        else
            QCOMPARE(qAlpha(p), 0);
    }

    // What shows through is everything the colour's alpha lets through.
    void translucentColourKeepsItsAlpha()
    {
        // The tail side is left at its default here. Pixel (10, 10) being empty shows that this is
        // the top, where row 10 is beside the tail.
        BubbleWindow bubble(nullptr, QColor(0, 0, 0, 80));
        bubble.resize(200, 100);
        const QImage image = render(bubble);
        // One step of tolerance covers rounding when the alpha passes through blending.
        QVERIFY(qAbs(qAlpha(image.pixel(100, 50)) - 80) <= 1);
        QCOMPARE(qAlpha(image.pixel(10, 10)), 0);
    }

    void colourAndTailApplyAtNextPaint()
    {
        BubbleWindow bubble(nullptr, QColor(255, 0, 0));
        bubble.resize(200, 100);
        // Set after construction and before the first render, so the red given to the constructor
        // must not show.
        bubble.setColor(QColor(0, 0, 255));
        bubble.setTailAtBottom(true);
        const QImage image = render(bubble);
        QCOMPARE(image.pixel(100, 99), qRgb(0, 0, 255));
        QCOMPARE(qAlpha(image.pixel(100, 1)), 255);
    }

    void clickOnBubbleHidesIt()
    {
        BubbleWindow bubble(nullptr, Qt::black);
        bubble.resize(200, 100);
        bubble.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bubble));
        QTest::mouseClick(&bubble, Qt::LeftButton, Qt::NoModifier, QPoint(100, 50));
        QVERIFY(bubble.isHidden());
    }

    void appMousePressHidesOnlyWhenAsked()
    {
        QPushButton other(QStringLiteral("elsewhere"));
        other.move(400, 400);
        other.show();
        BubbleWindow bubble(nullptr, Qt::black);
        bubble.resize(200, 100);
        bubble.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bubble));
        QVERIFY(QTest::qWaitForWindowExposed(&other));

        // The event goes straight to the button, and without the request below a press elsewhere
        // leaves the bubble open.
        QTest::mouseClick(&other, Qt::LeftButton);
        QVERIFY(bubble.isVisible());

        bubble.hideOnAppMousePress();
        QTest::mouseClick(&other, Qt::LeftButton);
        QVERIFY(bubble.isHidden());

        // Every press counts, not just the left button on some other window.
        bubble.show();
        // A press with no release is enough to hide it. The request is not repeated after the
        // second show(), so it has to outlast a hide.
        QTest::mousePress(&other, Qt::RightButton);
        QVERIFY(bubble.isHidden());
    }

    void showAndHideStartTheirAnimations()
    {
        BubbleWindow bubble(nullptr, Qt::black);
        bubble.resize(200, 100);
        QVariantAnimation* showing = newAnimation(this);
        QVariantAnimation* hiding = newAnimation(this);
        bubble.setShowAnimation(showing);
        bubble.setHideAnimation(hiding);

        bubble.show();
        QCOMPARE(showing->state(), QAbstractAnimation::Running);
        QCOMPARE(hiding->state(), QAbstractAnimation::Stopped);
        bubble.hide();
        QCOMPARE(hiding->state(), QAbstractAnimation::Running);

        // Kept when stopped: the window does not own them.
        QPointer<QVariantAnimation> guard(showing);
        // Jumping to the end stops the animation at once instead of after ten seconds.
        showing->setCurrentTime(showing->duration());
        QCOMPARE(showing->state(), QAbstractAnimation::Stopped);
        // Had the bubble started it with DeleteWhenStopped, the deletion would be queued by now.
        // Flushing the queue carries it out, and the guard would then be null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(guard);
        delete showing;
        delete hiding;
    }

    void clearedAnimationsAreNotStarted()
    {
        BubbleWindow bubble(nullptr, Qt::black);
        QVariantAnimation* showing = newAnimation(this);
        bubble.setShowAnimation(showing);
        // Null replaces the animation set just before, so show() has nothing to start.
        bubble.setShowAnimation(nullptr);
        bubble.show();
        QCOMPARE(showing->state(), QAbstractAnimation::Stopped);
        bubble.hide();
        delete showing;
    }

    // An owner that deletes its animation without clearing it first must not
    // take the bubble down with it.
    void deletedAnimationIsSkipped()
    {
        BubbleWindow bubble(nullptr, Qt::black);
        bubble.setShowAnimation(newAnimation(this));
        bubble.setHideAnimation(newAnimation(this));
        // The bubble is not told about this. The search also sweeps up animations left behind by
        // an earlier test that stopped halfway.
        qDeleteAll(findChildren<QVariantAnimation*>());
        bubble.show();
        bubble.hide();
        QVERIFY(bubble.isHidden());
    }

    void focusChangeHidesUnlessActive()
    {
        QWidget other;
        other.show();
        BubbleWindow bubble(nullptr, Qt::black);
        bubble.resize(200, 100);
        bubble.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bubble));
        other.activateWindow();
        // Activation arrives through the event loop, so it has to be waited for.
        QTRY_COMPARE(QApplication::activeWindow(), &other);
        // Called by name, so QVERIFY also catches a slot that was renamed or has other parameters.
        // The outcome hangs on which window is active: here it is the other one, below it is the
        // bubble itself.
        QVERIFY(QMetaObject::invokeMethod(
            &bubble, "slotFocusChanged", Q_ARG(QWidget*, nullptr), Q_ARG(QWidget*, &other)));
        QVERIFY(bubble.isHidden());

        bubble.show();
        bubble.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &bubble);
        QVERIFY(QMetaObject::invokeMethod(
            &bubble, "slotFocusChanged", Q_ARG(QWidget*, nullptr), Q_ARG(QWidget*, nullptr)));
        QVERIFY(bubble.isVisible());
    }
};

// The class has Q_OBJECT in a source file, so its moc output must be included here, after the
// class.
GW_TEST_MAIN_APP(TestBubbleWindow, QMWidgets::App)
#include "tst_bubblewindow.moc"

/*
 * Checks the arithmetic, painting and mouse handling of a tab's label and of the preview bubble it
 * opens. The two data-driven tests call static functions with plain sizes, while the others build
 * live widgets and drive them through events or slots. Opening a preview starts two geometry
 * animations owned by the bubble, so the checks of its final size wait for the event loop, while
 * the checks of visibility look at once.
 */
#include "TestSupport.h"

#include "flow/BubblePreview.h"
#include "flow/TabLabel.h"
#include "frame/App.h"
#include "widgets/Label.h"

#include <QLayout>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

QPixmap solid(int width, int height, const QColor& colour)
{
    QPixmap pixmap(width, height);
    pixmap.fill(colour);
    return pixmap;
}

// Delivers the event synchronously, so the label has handled it when this returns and a test can
// look at the button on the next line.
void hover(QWidget* widget, bool in)
{
    QEvent event(in ? QEvent::Enter : QEvent::Leave);
    QCoreApplication::sendEvent(widget, &event);
}

// Looks one level deep, so an animation belonging to something inside the bubble would not be
// counted.
QList<QPropertyAnimation*> animations(BubblePreview* bubble)
{
    return bubble->findChildren<QPropertyAnimation*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

class TestTabLabel : public QObject {
    Q_OBJECT

private slots:
    void bubbleSizeTable_data()
    {
        QTest::addColumn<QSize>("pixmap");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QSize>("bubble");
        // The longer side is brought down to 350 and 20 is added to the height: 1000 by 500
        // becomes 350 by 175, then 195 high.
        QTest::newRow("1000 x 500 wide") << QSize(1000, 500) << 1.0 << QSize(350, 195);
        // 300 * 350 / 800 is 131.25, cut to 131.
        QTest::newRow("300 x 800 tall") << QSize(300, 800) << 1.0 << QSize(131, 370);
        QTest::newRow("200 x 100 stays") << QSize(200, 100) << 1.0 << QSize(200, 120);
        QTest::newRow("600 x 600 at ratio 2 counts as 300") << QSize(600, 600) << 2.0 << QSize(300, 320);
        QTest::newRow("800 x 800 square") << QSize(800, 800) << 1.0 << QSize(350, 370);
        QTest::newRow("350 x 350 exactly") << QSize(350, 350) << 1.0 << QSize(350, 370);
        // The ratio divides first: 1000 by 350, then a height of 350 * 350 / 1000 = 122.5, cut to
        // 122, plus 20.
        QTest::newRow("2000 x 700 at ratio 2") << QSize(2000, 700) << 2.0 << QSize(350, 142);
        // 150.5 by 50.5 is cut to 150 by 50 before the 20 is added.
        QTest::newRow("301 x 101 at ratio 2 truncates") << QSize(301, 101) << 2.0 << QSize(150, 70);
        QTest::newRow("no picture") << QSize(0, 0) << 1.0 << QSize(0, 20);
    }
    void bubbleSizeTable()
    {
        QFETCH(QSize, pixmap);
        QFETCH(qreal, ratio);
        QFETCH(QSize, bubble);
        const QSize picture = TabLabel::bubblePictureSize(pixmap, ratio);
        QCOMPARE(QSize(picture.width(), picture.height() + 20), bubble);
    }

    void bubbleStandsCentredAboveLabel_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("expected");
        // (70 - 350) / 2 gives x = -140, and y is minus the bubble's height, so its lower edge
        // meets the label's top.
        QTest::newRow("wider than the label") << QSize(350, 175) << QRect(-140, -195, 350, 195);
        // (70 - 131) / 2 is -30.5; integer division gives -30, where rounding down would give -31.
        QTest::newRow("odd difference rounds toward zero") << QSize(131, 350) << QRect(-30, -370, 131, 370);
        QTest::newRow("narrower than the label") << QSize(41, 30) << QRect(14, -50, 41, 50);
    }
    void bubbleStandsCentredAboveLabel()
    {
        QFETCH(QSize, picture);
        QFETCH(QRect, expected);
        QCOMPARE(TabLabel::bubbleRect(QSize(70, 70), picture), expected);
    }

    void labelIsBuilt()
    {
        TabLabel label;
        auto* button = label.findChild<QPushButton*>(QStringLiteral("ThumbnailPreviewButton"));
        QVERIFY(button);
        QCOMPARE(button->size(), QSize(32, 16));
        QVERIFY(button->isFlat());
        // The label is not shown here, so isVisible would be false in either case; isHidden tells
        // whether the button itself is hidden.
        QVERIFY(button->isHidden());
        BubblePreview* bubble = label.bubbleWindow();
        QVERIFY(bubble);
        QCOMPARE(bubble->parentWidget(), &label);
        QVERIFY(bubble->isHidden());
        QVERIFY(bubble->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(bubble->picture()->objectName(), QStringLiteral("BubbleLabel"));
        QCOMPARE(bubble->layout()->contentsMargins(), QMargins(15, 15, 15, 15));
    }

    void hoverButtonOnlyWhileMouseIsOver()
    {
        TabLabel label;
        label.setFixedSize(70, 70);
        label.show();
        auto* button = label.findChild<QPushButton*>(QStringLiteral("ThumbnailPreviewButton"));
        QVERIFY(!button->isVisible());
        hover(&label, true);
        QVERIFY(button->isVisible());
        hover(&label, false);
        QVERIFY(!button->isVisible());
    }

    // The tab shows its node's output.
    void labelPaintsTheNodeOutput()
    {
        TabLabel label;
        label.setFixedSize(70, 70);
        label.setScaledPixmap(solid(140, 140, Qt::magenta));
        QCOMPARE(label.previewPixmap().size(), QSize(140, 140));
        QImage painted(70, 70, QImage::Format_ARGB32);
        // A black ground makes a pixel the label leaves unpainted differ from magenta.
        painted.fill(Qt::black);
        label.render(&painted);
        QCOMPARE(painted.pixel(35, 35), QColor(Qt::magenta).rgb());
        // Close to the lower left corner, so a picture that covers only the middle of the label
        // fails.
        QCOMPARE(painted.pixel(2, 68), QColor(Qt::magenta).rgb());
    }

    void previewButtonOpensBubbleAboveTab()
    {
        if (!qFuzzyCompare(QMWidgets::App::devicePixelRatio(), 1.0))
            QSKIP("the figures below are for pixel ratio 1");
        QWidget window;
        // Leaves room above the label: its top is asked for at 600, so the bubble's would be at
        // 405.
        window.setGeometry(100, 500, 300, 200);
        auto* label = new TabLabel(&window);
        label->setGeometry(50, 100, 70, 70);
        label->setScaledPixmap(solid(1000, 500, Qt::red));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        hover(label, true);
        label->findChild<QPushButton*>(QStringLiteral("ThumbnailPreviewButton"))->click();
        BubblePreview* bubble = label->bubbleWindow();
        QVERIFY(bubble->isVisible());

        const QRect labelRect(label->mapToGlobal(QPoint(0, 0)), QSize(70, 70));
        const QRect target(label->mapToGlobal(QPoint(-140, -195)), QSize(350, 195));
        const QList<QPropertyAnimation*> pair = animations(bubble);
        QCOMPARE(pair.size(), 2);
        for (QPropertyAnimation* animation : pair) {
            QCOMPARE(animation->targetObject(), static_cast<QObject*>(bubble));
            QCOMPARE(animation->propertyName(), QByteArray("geometry"));
            QCOMPARE(animation->duration(), 100);
            QCOMPARE(animation->easingCurve().type(), QEasingCurve::InOutExpo);
        }
        // The order of the children does not tell which animation opens the bubble, so the one
        // starting at the label's rectangle is taken for it.
        const bool firstShows = pair.at(0)->startValue().toRect() == labelRect;
        QPropertyAnimation* show = firstShows ? pair.at(0) : pair.at(1);
        QPropertyAnimation* hide = firstShows ? pair.at(1) : pair.at(0);
        QCOMPARE(show->startValue().toRect(), labelRect);
        QCOMPARE(show->endValue().toRect(), target);
        QCOMPARE(hide->startValue().toRect(), target);
        QCOMPARE(hide->endValue().toRect(), labelRect);
        // The animation lasts 100 ms, so the geometry is polled until it arrives.
        QTRY_COMPARE(bubble->geometry(), target);

        // Every preview makes a new pair; the old one does not linger.
        label->slotShowPreview();
        // The test does not return to the event loop before counting, so an old pair merely
        // scheduled for deletion would still be found.
        label->slotShowPreview();
        QCOMPARE(animations(bubble).size(), 2);
    }

    void doubleClickOpensBubble()
    {
        TabLabel label;
        label.setFixedSize(70, 70);
        label.setScaledPixmap(solid(100, 60, Qt::blue));
        label.show();
        QTest::mouseDClick(&label, Qt::LeftButton);
        QVERIFY(label.bubbleWindow()->isVisible());
        QTRY_COMPARE(label.bubbleWindow()->size(), QSize(100, 80));
    }

    void anyMousePressClosesBubble()
    {
        QWidget elsewhere;
        elsewhere.resize(100, 100);
        elsewhere.show();
        TabLabel label;
        label.setFixedSize(70, 70);
        label.setScaledPixmap(solid(100, 60, Qt::blue));
        label.show();
        label.slotShowPreview();
        QVERIFY(label.bubbleWindow()->isVisible());
        // The press goes to a separate window, so the label has to notice presses that are not
        // sent to it.
        QTest::mousePress(&elsewhere, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QVERIFY(!label.bubbleWindow()->isVisible());
    }

    void removingTabDeletesBubble()
    {
        auto* label = new TabLabel;
        // QPointer turns null when the bubble is destroyed, which makes the check after the delete
        // possible.
        QPointer<BubblePreview> bubble = label->bubbleWindow();
        label->slotShowPreview();
        delete label;
        QVERIFY(bubble.isNull());
    }
};

GW_TEST_MAIN_APP(TestTabLabel, QMWidgets::App)
#include "tst_tablabel.moc"

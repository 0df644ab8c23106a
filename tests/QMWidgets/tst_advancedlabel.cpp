/*
 * Checks a picture label by what it shows and emits: each test sets a picture, text or margin,
 * grabs the label into an image, and compares single pixels or the box of pixels that differ from
 * the background. init() builds a fresh window and label for each test and data row and samples
 * the bare background, which paintedArea() later needs as its reference. Hover tests move the
 * mouse in window coordinates and wait for the cursor shape to change before they grab. Two tests
 * do without images: one counts clicked signals, the other counts paint events through an event
 * filter.
 */
#include "TestSupport.h"

#include "widgets/AdvancedLabel.h"

#include <QPainter>
#include <QSignalSpy>

using QMWidgets::AdvancedLabel;

namespace {

// A square picture: red 240 on the left half, red 10 on the right.
QPixmap twoHalves()
{
    QImage image(40, 40, QImage::Format_RGB32);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            image.setPixel(x, y, x < 20 ? qRgb(240, 100, 50) : qRgb(10, 20, 30));
    return QPixmap::fromImage(image);
}

// Counts the paint events of the object it is installed on. The filter returns false so that the
// event still reaches the label and is painted as usual.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// The bounding box of the pixels that differ from the background.
QRect paintedArea(const QImage& image, QRgb background)
{
    // Starts as a null rectangle, and uniting that with a pixel gives just the pixel. If nothing
    // differs, the null rectangle is returned, which is what the isEmpty() checks rely on.
    QRect area;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                area |= QRect(x, y, 1, 1);
    return area;
}

} // namespace

class TestAdvancedLabel : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void stretchedIntoMargin();
    void hoverBrightensAndLeaveRestores();
    void captionAcrossTheTop();
    void emptyLabelPaintsNothing();
    void marginLargerThanHalfDrawsNothing();
    void negativeMarginCountsAsZero_data();
    void negativeMarginCountsAsZero();
    void everyPressClicks();
    void settersRepaintAtOnce();

private:
    QWidget* m_window = nullptr;
    AdvancedLabel* m_label = nullptr;
    QRgb m_background = 0;
};

void TestAdvancedLabel::init()
{
    m_window = new QWidget;
    m_window->resize(200, 100);
    m_label = new AdvancedLabel(m_window);
    // The label covers x 50 to 149 and y 25 to 74 of the window. The point (100, 50) is therefore
    // its centre, while (10, 10) and (190, 90) lie outside it.
    m_label->setGeometry(50, 25, 100, 50);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    // Must be taken while the label has neither picture nor text, or the reference colour would
    // come from its content.
    m_background = m_label->grab().toImage().pixel(50, 25);
    // Start with the mouse over the window but off the label.
    QTest::mouseMove(m_window, QPoint(10, 10));
}

void TestAdvancedLabel::cleanup()
{
    // The label is a child of the window and is deleted with it, so it gets no delete of its own.
    delete m_window;
    m_window = nullptr;
    m_label = nullptr;
}

void TestAdvancedLabel::stretchedIntoMargin()
{
    QCOMPARE(m_label->minimumSize(), QSize(16, 16));
    m_label->setMargin(5);
    m_label->setPixmap(twoHalves());
    const QImage shot = m_label->grab().toImage();
    // The square picture stretched to 90 x 40 at (5, 5).
    QCOMPARE(paintedArea(shot, m_background), QRect(5, 5, 90, 40));
    // The picture spans x 5 to 94, so its halves meet at x 50. Both sample points lie far from
    // that seam and from the edges, where scaling could mix colours.
    QCOMPARE(shot.pixel(10, 20), qRgb(240, 100, 50));
    QCOMPARE(shot.pixel(90, 40), qRgb(10, 20, 30));
}

void TestAdvancedLabel::hoverBrightensAndLeaveRestores()
{
    m_label->setMargin(5);
    m_label->setPixmap(twoHalves());
    QCOMPARE(m_label->cursor().shape(), Qt::ArrowCursor);

    QTest::mouseMove(m_window, QPoint(100, 50));
    // Mouse events arrive through the event loop, so the test polls until the cursor changes.
    // Grabbing earlier could still show the label without its hover look.
    QTRY_COMPARE(m_label->cursor().shape(), Qt::PointingHandCursor);
    QImage shot = m_label->grab().toImage();
    QCOMPARE(shot.pixel(10, 20), qRgb(255, 130, 80)); // 240 + 30 clamps
    QCOMPARE(shot.pixel(90, 40), qRgb(40, 50, 60));
    QCOMPARE(paintedArea(shot, m_background), QRect(5, 5, 90, 40));

    QTest::mouseMove(m_window, QPoint(190, 90));
    QTRY_COMPARE(m_label->cursor().shape(), Qt::ArrowCursor);
    shot = m_label->grab().toImage();
    QCOMPARE(shot.pixel(10, 20), qRgb(240, 100, 50));
    QCOMPARE(shot.pixel(90, 40), qRgb(10, 20, 30));
}

void TestAdvancedLabel::captionAcrossTheTop()
{
    m_label->setText(QStringLiteral("Caption"));
    const QRect area = paintedArea(m_label->grab().toImage(), m_background);
    QVERIFY(!area.isEmpty());
    // The label is 50 high, so a bottom below 25 keeps the whole caption in the upper half.
    QVERIFY2(area.top() < 8 && area.bottom() < 25,
        qPrintable(QStringLiteral("%1..%2").arg(area.top()).arg(area.bottom())));
    // Centred: about as much room on the left as on the right.
    QVERIFY2(qAbs(area.left() - (99 - area.right())) <= 2,
        qPrintable(QStringLiteral("%1..%2").arg(area.left()).arg(area.right())));

    // Over a picture the caption still shows, on top of it.
    m_label->setPixmap(twoHalves());
    // Taken with both picture and caption. Once the text is cleared, only the caption can account
    // for a difference between the two images.
    const QImage withPicture = m_label->grab().toImage();
    m_label->setText(QString());
    QVERIFY(m_label->grab().toImage() != withPicture);
}

void TestAdvancedLabel::emptyLabelPaintsNothing()
{
    QVERIFY(paintedArea(m_label->grab().toImage(), m_background).isEmpty());
    QTest::mouseMove(m_window, QPoint(100, 50));
    QTRY_COMPARE(m_label->cursor().shape(), Qt::PointingHandCursor);
    // Brightening applies to the picture alone: with no picture, hovering must not tint the
    // background.
    QVERIFY(paintedArea(m_label->grab().toImage(), m_background).isEmpty());
}

void TestAdvancedLabel::marginLargerThanHalfDrawsNothing()
{
    m_label->setPixmap(twoHalves());
    // With a height of 50, margin 25 leaves 50 - 2 * 25 = 0 rows and 26 leaves -2. The last value
    // is 1073741824, whose double is one more than INT_MAX, so the doubled margin doesn't fit an
    // int.
    for (int margin : { 25, 26, 60, INT_MAX / 2 + 1 }) {
        m_label->setMargin(margin);
        QVERIFY(paintedArea(m_label->grab().toImage(), m_background).isEmpty());
    }
    QTest::mouseMove(m_window, QPoint(100, 50));
    QTRY_COMPARE(m_label->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(paintedArea(m_label->grab().toImage(), m_background).isEmpty());
}

void TestAdvancedLabel::negativeMarginCountsAsZero_data()
{
    QTest::addColumn<int>("margin");
    QTest::addColumn<bool>("hover");
    QTest::newRow("-1") << -1 << false;
    QTest::newRow("-8") << -8 << false;
    QTest::newRow("-8 under the mouse") << -8 << true;
    QTest::newRow("-8000 under the mouse") << -8000 << true;
}

void TestAdvancedLabel::negativeMarginCountsAsZero()
{
    QFETCH(int, margin);
    QFETCH(bool, hover);
    m_label->setPixmap(twoHalves());
    if (hover) {
        QTest::mouseMove(m_window, QPoint(100, 50));
        QTRY_COMPARE(m_label->cursor().shape(), Qt::PointingHandCursor);
    }
    m_label->setMargin(0);
    const QImage noMargin = m_label->grab().toImage();
    // Margin 0 fills the whole label. This image is the yardstick for the negative margin, taken
    // under the same hover state so that brightness can't differ.
    QCOMPARE(paintedArea(noMargin, m_background), QRect(0, 0, 100, 50));
    m_label->setMargin(margin);
    QCOMPARE(m_label->grab().toImage(), noMargin);
}

void TestAdvancedLabel::everyPressClicks()
{
    QSignalSpy clicked(m_label, &AdvancedLabel::clicked);
    // Any button counts, and the press alone emits the signal. The release adds nothing, and the
    // two full clicks bring the count from 1 to 3.
    QTest::mousePress(m_label, Qt::RightButton, {}, QPoint(3, 3));
    QCOMPARE(clicked.count(), 1);
    QTest::mouseRelease(m_label, Qt::RightButton, {}, QPoint(3, 3));
    QTest::mouseClick(m_label, Qt::LeftButton);
    QTest::mouseClick(m_label, Qt::MiddleButton);
    QCOMPARE(clicked.count(), 3);
}

void TestAdvancedLabel::settersRepaintAtOnce()
{
    PaintCounter counter;
    m_label->installEventFilter(&counter);
    m_label->setText(QStringLiteral("a"));
    // No event loop runs between the setter and this check, so the paint must happen inside the
    // setter. A merely scheduled update would leave the count at 0.
    QCOMPARE(counter.paints, 1);
    m_label->setPixmap(twoHalves());
    QCOMPARE(counter.paints, 2);
    m_label->setMargin(3);
    QCOMPARE(counter.paints, 3);
}

GW_TEST_MAIN(TestAdvancedLabel)
#include "tst_advancedlabel.moc"

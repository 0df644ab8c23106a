/*
 * Checks how Label places and paints its picture, first as arithmetic and then as pixels. The
 * targetRect rows compare computed rectangles. The painting tests give a label a size, a mode and
 * a pixmap, draw it into an image and look at the colours found there. Further tests cover the
 * null pixmap, opacity, drawing order against the text, and which setters cause a repaint. Tests
 * that paint build their own Label, so no state passes from one to the next.
 */
#include "TestSupport.h"

#include "widgets/Label.h"

#include <QPainter>

using QMWidgets::Label;

namespace {

QPixmap solid(const QSize& size, const QColor& color)
{
    QPixmap pixmap(size);
    pixmap.fill(color);
    return pixmap;
}

QImage render(QWidget& widget)
{
    // A new QImage holds undefined pixels, so it is cleared before the widget draws. The 32-bit
    // format lets redArea() read whole lines as QRgb.
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget.render(&image);
    return image;
}

// The bounding box of the pixels whose red channel dominates.
QRect redArea(const QImage& image)
{
    // A default QRect is null, and uniting it with a pixel gives just that pixel, so the first
    // match starts the box. Without a match the result stays null.
    QRect area;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Green is not tested: white is ruled out by its blue of 255, and unpainted pixels by
            // their alpha of 0.
            if (qAlpha(line[x]) > 128 && qRed(line[x]) > 200 && qBlue(line[x]) < 50)
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // False passes the event on, so the watched widget still paints.
        return false;
    }
};

} // namespace

class TestLabel : public QObject {
    Q_OBJECT

private slots:
    void targetRectangle_data()
    {
        QTest::addColumn<QSize>("widget");
        QTest::addColumn<QSize>("scaled");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QRectF>("expected");

        // The scaled size is in device pixels, the result in logical ones: 200 x 50 at ratio 2 is
        // 100 x 25, and half the gap of 25 rows, 12.5, is cut to 12.
        QTest::newRow("ratio 2, fit: wide picture centred vertically")
            << QSize(100, 50) << QSize(200, 50) << 2.0 << 0 << QRectF(0, 12, 100, 25);
        QTest::newRow("ratio 2, cover: from the top-left corner")
            << QSize(100, 50) << QSize(400, 100) << 2.0 << 1 << QRectF(0, 0, 200, 50);
        QTest::newRow("ratio 1, picture of the widget's size")
            << QSize(100, 50) << QSize(100, 50) << 1.0 << 0 << QRectF(0, 0, 100, 50);
        QTest::newRow("odd gap truncates the left offset")
            << QSize(101, 50) << QSize(50, 50) << 1.0 << 0 << QRectF(25, 0, 50, 50);
        // 151 / 1.5 is 100.67, cut to 100, and 75 / 1.5 is 50. The offsets are (101 - 100) / 2,
        // cut to 0, and (101 - 50) / 2, cut to 25.
        QTest::newRow("ratio 1.5 truncates size and offset")
            << QSize(101, 101) << QSize(151, 75) << 1.5 << 0 << QRectF(0, 25, 100, 50);
        QTest::newRow("any mode other than 0 covers")
            << QSize(100, 50) << QSize(100, 200) << 1.0 << -3 << QRectF(0, 0, 100, 200);
    }
    void targetRectangle()
    {
        QFETCH(QSize, widget);
        QFETCH(QSize, scaled);
        QFETCH(double, ratio);
        QFETCH(int, mode);
        QFETCH(QRectF, expected);
        QCOMPARE(Label::targetRect(widget, scaled, ratio, mode), expected);
    }

    void paintedArea_data()
    {
        QTest::addColumn<QSize>("widget");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QRect>("expected");

        QTest::newRow("same size") << QSize(100, 50) << QSize(100, 50) << 0 << QRect(0, 0, 100, 50);
        QTest::newRow("narrower picture, odd gap")
            << QSize(101, 50) << QSize(50, 50) << 0 << QRect(25, 0, 50, 50);
        // 400 x 100 shrinks by 4 to 100 x 25, and the 75 free rows put the top at 37.
        QTest::newRow("wider picture") << QSize(100, 100) << QSize(400, 100) << 0 << QRect(0, 37, 100, 25);
        QTest::newRow("small picture is enlarged")
            << QSize(200, 100) << QSize(10, 10) << 0 << QRect(50, 0, 100, 100);
        // Cover scales to the height here, giving 200 x 50, and the widget cuts off the right
        // half. The tall picture below becomes 100 x 200 and loses its lower part.
        QTest::newRow("cover, wide picture")
            << QSize(100, 50) << QSize(400, 100) << 1 << QRect(0, 0, 100, 50);
        QTest::newRow("cover, tall picture") << QSize(100, 50) << QSize(50, 100) << 1 << QRect(0, 0, 100, 50);
    }
    void paintedArea()
    {
        QFETCH(QSize, widget);
        QFETCH(QSize, picture);
        QFETCH(int, mode);
        QFETCH(QRect, expected);
        Label label;
        label.resize(widget);
        label.setScaleMode(mode);
        label.setScaledPixmap(solid(picture, Qt::red));
        QCOMPARE(redArea(render(label)), expected);
    }

    // Cover mode is anchored at the top-left corner, not centred: of a picture
    // whose left half is red only red shows in a wide widget.
    void coverShowsTheLeftPart()
    {
        // Scaled to 200 x 50, the picture has its red half exactly in columns 0 to 99. Centring
        // would show columns 50 to 149, and the red area would be only 50 wide.
        QPixmap picture(400, 100);
        picture.fill(Qt::blue);
        {
            // The block ends the painter before the pixmap is handed to the label.
            QPainter painter(&picture);
            painter.fillRect(0, 0, 200, 100, Qt::red);
        }
        Label label;
        label.resize(100, 50);
        label.setScaleMode(1);
        label.setScaledPixmap(picture);
        QCOMPARE(redArea(render(label)), QRect(0, 0, 100, 50));
    }

    void nullPixmapLeavesTheLabelAlone()
    {
        Label label;
        QLabel plain;
        // Both labels get the same text and size, so a difference in the images can come only from
        // Label itself. The cast gives both list entries one type.
        for (QLabel* l : { static_cast<QLabel*>(&label), &plain }) {
            l->setText(QStringLiteral("<H1>Drop the photos here</H1>"));
            l->resize(200, 80);
        }
        QCOMPARE(render(label), render(plain));
        label.setScaledPixmap(QPixmap());
        QCOMPARE(render(label), render(plain));
    }

    void opacity_data()
    {
        QTest::addColumn<double>("opacity");
        QTest::addColumn<int>("green");
        // Red at 0.5 over white leaves 255 * 0.5 = 127.5 of the green, hence 128 and the tolerance
        // of 1 below. Values above 1 must act like 1.
        QTest::newRow("half") << 0.5 << 128;
        QTest::newRow("exactly 1") << 1.0 << 0;
        QTest::newRow("above 1") << 1.5 << 0;
    }
    void opacity()
    {
        QFETCH(double, opacity);
        QFETCH(int, green);
        Label label;
        label.resize(40, 40);
        label.setAutoFillBackground(true);
        QPalette palette = label.palette();
        palette.setColor(QPalette::Window, Qt::white);
        label.setPalette(palette);
        label.setOpacity(opacity);
        label.setScaledPixmap(solid(QSize(40, 40), Qt::red));
        const QRgb p = render(label).pixel(20, 20);
        QCOMPARE(qRed(p), 255);
        QVERIFY2(qAbs(qGreen(p) - green) <= 1, qPrintable(QString::number(qGreen(p))));
    }

    void pictureLiesOverTheText()
    {
        Label label;
        label.setText(QStringLiteral("<H1>MMMMMMMM</H1>"));
        label.setAlignment(Qt::AlignCenter);
        label.resize(200, 60);
        auto hasDarkText = [](const QImage& image) {
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QRgb p = image.pixel(x, y);
                    // The alpha test matters because a transparent pixel reads as 0, 0, 0 and
                    // would otherwise count as dark text.
                    if (qAlpha(p) > 200 && qRed(p) < 100 && qGreen(p) < 100 && qBlue(p) < 100)
                        return true;
                }
            return false;
        };
        QVERIFY(hasDarkText(render(label)));
        label.setScaledPixmap(solid(QSize(200, 60), Qt::white));
        QVERIFY(!hasDarkText(render(label)));
        label.setScaledPixmap(solid(QSize(200, 60), Qt::transparent));
        QVERIFY(hasDarkText(render(label)));
    }

    void onlyANewPixmapRepaints()
    {
        Label label;
        label.resize(60, 60);
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        // The paints caused by showing the window must be over before counting starts.
        QCoreApplication::processEvents();
        PaintCounter counter;
        label.installEventFilter(&counter);

        label.setScaleMode(1);
        label.setOpacity(0.3);
        // update() only posts a paint event, so the event loop has to run before a count of 0
        // means anything.
        QTest::qWait(50);
        QCOMPARE(counter.paints, 0);

        label.setScaledPixmap(solid(QSize(10, 10), Qt::red));
        QTRY_COMPARE(counter.paints, 1);
    }
};

GW_TEST_MAIN(TestLabel)
#include "tst_label.moc"

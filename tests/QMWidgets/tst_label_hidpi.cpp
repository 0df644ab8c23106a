/*
 * Runs Label at a scale factor of 2 and reads single device pixels from grabbed images. main()
 * sets the factor before the application exists, the first test confirms that the screen took it,
 * and the other two rely on it for their pixel positions.
 */
#include "TestSupport.h"

#include "widgets/Label.h"

#include <QScreen>

using QMWidgets::Label;

// The label on a screen of pixel ratio 2: the picture is scaled in device
// pixels and stays sharp.
class TestLabelHiDpi : public QObject {
    Q_OBJECT

private slots:
    void screenHasRatio2() { QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), 2.0); }

    void workedExampleFit()
    {
        Label label;
        label.resize(100, 50);
        QPixmap picture(400, 100);
        picture.fill(Qt::red);
        label.setScaledPixmap(picture);
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        // The grab has device resolution, so a label of 100 x 50 gives an image of 200 x 100.
        const QImage shot = label.grab().toImage();
        QCOMPARE(shot.size(), QSize(200, 100));
        // Logical rectangle (0, 12, 100, 25) is device rows 24..73.
        auto red = [&](int x, int y) { return shot.pixel(x, y) == qRgb(255, 0, 0); };
        QVERIFY(!red(100, 23));
        QVERIFY(red(100, 24));
        QVERIFY(red(0, 50));
        QVERIFY(red(199, 50));
        QVERIFY(red(100, 73));
        QVERIFY(!red(100, 74));
    }

    void oneDevicePixelStripesStaySharp()
    {
        // The stripes match the label's device size, so each picture column lands on one device
        // column. Scaling to 100 x 50 first would blend each red column with its blue neighbour.
        QImage stripes(200, 100, QImage::Format_RGB32);
        for (int y = 0; y < stripes.height(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(stripes.scanLine(y));
            for (int x = 0; x < stripes.width(); ++x)
                line[x] = x % 2 ? qRgb(0, 0, 255) : qRgb(255, 0, 0);
        }
        Label label;
        label.resize(100, 50);
        label.setScaledPixmap(QPixmap::fromImage(stripes));
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        const QImage shot = label.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shot.size(), QSize(200, 100));
        QCOMPARE(shot.pixel(10, 50), qRgb(255, 0, 0));
        QCOMPARE(shot.pixel(11, 50), qRgb(0, 0, 255));
    }
};

int main(int argc, char** argv)
{
    GwTest::setUpSandboxHome();
    // Qt reads this variable while the application object is built, so it must be set before that.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestLabelHiDpi tc;
    return GwTest::runTests(&tc, argc, argv);
}
#include "tst_label_hidpi.moc"

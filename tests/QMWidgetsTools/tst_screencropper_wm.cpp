// needs: xvfb window-manager
// The cropper under a window manager, which gives a hidden window back its
// normal size and sizes it to the full screen only after it shows: every
// grab, not only the first, must show on the whole screen.
#include "TestSupport.h"
#include "ToolsTestSupport.h"
#include "frame/App.h"
#include "tools/ScreenCropper.h"
#include "tools/demo/DemoStyle.h"

#include <QProcess>
#include <QPushButton>
#include <QScreen>

using QMWidgets::ScreenCropper;
using namespace ToolsTest;

namespace {

QImage wholeScreen()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// The rows where two pictures of one size differ, as "first..last", or empty.
QString differingRows(const QImage& a, const QImage& b)
{
    int first = -1;
    int last = -1;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (qRgb(qRed(a.pixel(x, y)), qGreen(a.pixel(x, y)), qBlue(a.pixel(x, y)))
                != qRgb(qRed(b.pixel(x, y)), qGreen(b.pixel(x, y)), qBlue(b.pixel(x, y)))) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
        }
    }
    return first < 0 ? QString() : QStringLiteral("%1..%2").arg(first).arg(last);
}

} // namespace

class TestScreenCropperWindowManager : public QObject {
    Q_OBJECT

private slots:
    void everyGrabFillsTheScreen();
};

void TestScreenCropperWindowManager::everyGrabFillsTheScreen()
{
    qApp->setStyleSheet(screenToolsDemoStyleSheet());
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    // A marker in the bottom right, far outside a 640 x 480 window, changes
    // colour between the grabs.
    QWidget marker;
    marker.setWindowFlags(Qt::FramelessWindowHint);
    marker.setAutoFillBackground(true);
    marker.setGeometry(screen.width() - 300, screen.height() - 200, 200, 120);
    marker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&marker));

    ScreenCropper cropper;
    QWidget next;
    next.resize(330, 430);
    QPushButton starter(QStringLiteral("Crop the screen"));
    starter.setGeometry(500, 450, 220, 40);
    connect(&starter, &QPushButton::clicked, &cropper, &ScreenCropper::grabScreen);
    starter.show();
    QVERIFY(QTest::qWaitForWindowExposed(&starter));
    const QColor colours[] = { QColor(200, 20, 40), QColor(20, 160, 60), QColor(30, 60, 220),
        QColor(220, 200, 20), QColor(120, 40, 160) };
    for (const QColor& colour : colours) {
        QPalette palette = marker.palette();
        palette.setColor(QPalette::Window, colour);
        marker.setPalette(palette);
        marker.update();
        const QPoint inMarker = marker.geometry().center();
        QTRY_COMPARE_WITH_TIMEOUT(QColor(wholeScreen().pixel(inMarker)), colour, 60000);

        // Started by a real click, as a person starts it.
        const QPoint button = starter.mapToGlobal(starter.rect().center());
        QCOMPARE(QProcess::execute("xdotool",
                     { "mousemove", QString::number(button.x()), QString::number(button.y()), "click", "1" }),
            0);
        QTRY_VERIFY_WITH_TIMEOUT(cropper.isVisible(), 60000);
        QVERIFY(QTest::qWaitForWindowExposed(&cropper));
        QTRY_COMPARE_WITH_TIMEOUT(cropper.size(), screen, 60000);
        // What the screen shows is the cropper painted whole at its size:
        // this grab, its help box across the middle, no old selection. A
        // busy server may take a while to show it.
        const QImage expected = cropper.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QImage shown;
        QString differing;
        const auto showsTheCropper = [&] {
            shown = wholeScreen();
            differing = shown.size() == expected.size() ? differingRows(shown, expected) : QStringLiteral("all");
            return differing.isEmpty();
        };
        const bool whole = QTest::qWaitFor(showsTheCropper, 60000);
        if (qEnvironmentVariableIsSet("GW_SCREENSHOT_DIR")) {
            const QString folder = qEnvironmentVariable("GW_SCREENSHOT_DIR");
            shown.save(folder + QStringLiteral("/cropper-shown-%1.png").arg(colour.name().mid(1)));
            expected.save(folder + QStringLiteral("/cropper-expected-%1.png").arg(colour.name().mid(1)));
        }
        QVERIFY2(whole, qPrintable(QStringLiteral("rows %1 differ").arg(differing)));
        QCOMPARE(QColor(shown.pixel(inMarker)), colour);

        // A selection ends the grab and hides the cropper; another window
        // (the note editor, in the program) takes its place.
        QProcess::execute("xdotool",
            { "mousemove", "100", "100", "mousedown", "1", "mousemove", "200", "200", "mousemove", "400",
                "300", "mouseup", "1" });
        QTRY_VERIFY_WITH_TIMEOUT(!cropper.isVisible(), 60000);
        next.show();
        next.activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&next));
        QTest::qWait(1500);
    }
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

GW_TEST_MAIN_APP(TestScreenCropperWindowManager, QMWidgets::App)
#include "tst_screencropper_wm.moc"

// needs: xvfb
#include "TestSupport.h"
#include "frame/App.h"
#include "frame/WidgetStyle.h"

#include <QScreen>
#include <QtTest>

class TestGrabDesktop : public QObject {
    Q_OBJECT

private slots:
    void primaryScreenAtItsSize();
};

void TestGrabDesktop::primaryScreenAtItsSize()
{
    // A window of a known colour shows up in the picture at its place.
    QWidget window;
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(10, 200, 30));
    window.setPalette(palette);
    window.setGeometry(100, 120, 60, 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, 60000));
    const QPoint inside = window.mapToGlobal(QPoint(30, 20));

    // The X server shows the window once it has painted it.
    QPixmap picture;
    QTRY_COMPARE_WITH_TIMEOUT(
        (picture = QMWidgets::grabDesktop()).toImage().pixelColor(inside), QColor(10, 200, 30), 60000);
    QVERIFY(!picture.isNull());
    QCOMPARE(picture.size(), QGuiApplication::primaryScreen()->geometry().size());
}

GW_TEST_MAIN_APP(TestGrabDesktop, QMWidgets::App)
#include "tst_grabdesktop.moc"

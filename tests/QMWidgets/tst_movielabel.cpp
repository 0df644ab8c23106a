/*
 * Drives MovieLabel widgets that play a GIF from the Qt resources and checks the QMovie behind
 * them. The tests look at the movie's state, frame number and scaled size, and render the label
 * into a transparent image to see what it really paints. Showing the label starts the movie, while
 * hiding it or reaching the stop delay ends it. The delay is set before show() wherever it is
 * used, and unreadable files and early deletion are covered as well.
 */
#include "TestSupport.h"

#include "widgets/MovieLabel.h"

#include <QMovie>
#include <QPointer>

using QMWidgets::MovieLabel;

namespace {
const QString animation = QStringLiteral(":/loading_image.gif");
}

class TestMovieLabel : public QObject {
    Q_OBJECT

private slots:
    void builtIdle()
    {
        MovieLabel label(animation);
        QCOMPARE(label.objectName(), QStringLiteral("MovieLabel"));
        QCOMPARE(label.alignment(), Qt::AlignCenter);
        QVERIFY(label.movie());
        QVERIFY(label.movie()->isValid());
        QCOMPARE(label.movie()->parent(), &label);
        QCOMPARE(label.movie()->state(), QMovie::NotRunning);
    }

    // Each expected side equals the label's side divided by 1.1 and rounded: 100 gives 90.9, so
    // 91, and 55 gives 50. The small rows pin the rounding, as 1 gives 0.91 and stays 1, while 5
    // and 6 give 4.5 and 5.5 and both end at 5.
    void movieIsScaledBelowTheLabel_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("scaled");
        QTest::newRow("100 x 100, the start page's arrow") << QSize(100, 100) << QSize(91, 91);
        QTest::newRow("11 x 1") << QSize(11, 1) << QSize(10, 1);
        QTest::newRow("144 x 55") << QSize(144, 55) << QSize(131, 50);
        QTest::newRow("5 x 6") << QSize(5, 6) << QSize(5, 5);
    }
    void movieIsScaledBelowTheLabel()
    {
        QFETCH(QSize, size);
        QFETCH(QSize, scaled);
        MovieLabel label(animation);
        label.resize(size);
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        QCOMPARE(label.movie()->scaledSize(), scaled);
        // Scaling the movie must not feed back into the size of the label.
        QCOMPARE(label.size(), size);
    }

    void playsWhileShown()
    {
        MovieLabel label(animation);
        label.resize(100, 100);
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        QCOMPARE(label.movie()->state(), QMovie::Running);
        QImage image(label.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        // DrawChildren alone leaves out the window background, so a pixel that is no longer
        // transparent was painted by the label's content.
        label.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // The top dot of the loading ring, scaled to 91 x 91 and centred.
        QVERIFY(qAlpha(image.pixel(50, 19)) > 0);
        label.hide();
        QCOMPARE(label.movie()->state(), QMovie::NotRunning);
    }

    void stopsAfterTheDelayAndRestartsOnShow()
    {
        MovieLabel label(animation);
        label.setStopAfter(250);
        label.show();
        QCOMPARE(label.movie()->state(), QMovie::Running);
        // A frame past the first must be reached, or the check for frame 0 after the restart would
        // prove nothing.
        QTRY_VERIFY_WITH_TIMEOUT(label.movie()->currentFrameNumber() > 0, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(label.movie()->state(), QMovie::NotRunning, 60000);
        const int lastFrame = label.movie()->currentFrameNumber();
        // The frame number must hold still for a while, which shows that the movie has really
        // stopped.
        QTest::qWait(250);
        QCOMPARE(label.movie()->currentFrameNumber(), lastFrame);

        label.hide();
        label.show();
        QCOMPARE(label.movie()->state(), QMovie::Running);
        QCOMPARE(label.movie()->currentFrameNumber(), 0);
    }

    void runsWithoutADelay_data()
    {
        QTest::addColumn<int>("stopAfter");
        QTest::newRow("0") << 0;
        QTest::newRow("-1") << -1;
    }
    void runsWithoutADelay()
    {
        QFETCH(int, stopAfter);
        MovieLabel label(animation);
        label.setStopAfter(stopAfter);
        label.show();
        // The wait gives a stop timer started with 0 or -1 time to fire, so a movie still running
        // shows that neither value counts as a delay.
        QTest::qWait(300);
        QCOMPARE(label.movie()->state(), QMovie::Running);
    }

    void speedReachesTheMovie()
    {
        MovieLabel label(animation);
        label.setSpeed(250);
        QCOMPARE(label.movie()->speed(), 250);
    }

    void unreadableFileShowsNothing_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::newRow("missing file") << GwTest::sandboxHome() + QStringLiteral("/missing.gif");
        QTest::newRow("not an image") << GwTest::sandboxHome() + QStringLiteral("/broken.gif");
    }
    void unreadableFileShowsNothing()
    {
        QFETCH(QString, fileName);
        // Only this row creates its file, with a GIF signature and no image data. The QFile closes
        // at the end of the block, so the bytes are on disk before the label reads them.
        if (fileName.endsWith(QLatin1String("broken.gif"))) {
            QFile file(fileName);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("GIF89a but nothing after it");
        }
        MovieLabel label(fileName);
        label.setStopAfter(20);
        label.resize(100, 100);
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        QImage image(label.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        label.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        QImage blank(label.size(), QImage::Format_ARGB32);
        blank.fill(Qt::transparent);
        QCOMPARE(image, blank);
        // The wait outlasts the 20 ms delay, so the stop runs on a movie that has no frames. The
        // hide and show calls after it must cope with such a movie too.
        QTest::qWait(50);
        label.hide();
        label.show();
        label.hide();
    }

    // A stop timer that outlives its label does nothing.
    void pendingStopOutlivesTheLabel()
    {
        auto* label = new MovieLabel(animation);
        label->setStopAfter(50);
        label->show();
        QPointer<QMovie> movie = label->movie();
        delete label;
        // The movie is a child of the label and dies with it, which clears the QPointer. The wait
        // that follows passes the 50 ms at which the stop was due.
        QVERIFY(!movie);
        QTest::qWait(120);
    }
};

GW_TEST_MAIN(TestMovieLabel)
#include "tst_movielabel.moc"

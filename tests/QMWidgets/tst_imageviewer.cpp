/*
 * Tests the picture viewer and the area inside it: fitting and zooming, painting, stepping,
 * loading, and handing a picture to the system's preview program. Input goes in through slots, the
 * slider and simulated clicks; results are read from the label's shown size, the scroll bar
 * policies, the info text and the signals. The hand-off writes preview.png on a worker thread and
 * then opens it, so those tests wait for a signal or a message box. That file, the preview writer
 * and the call that opens addresses are shared by the process, so tests that replace either
 * function put it back with a scope guard.
 */
#include "TestSupport.h"

#include "ModalResponder.h"
#include "UrlRecorder.h"
#include "frame/App.h"
#include "frame/Os.h"
#include "widgets/ImageArea.h"
#include "widgets/ImageViewer.h"
#include "widgets/PictureLabel.h"

#include <QDir>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSemaphore>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

using QMWidgets::ImageArea;
using QMWidgets::ImageViewer;
using QMWidgets::PictureLabel;

namespace {

// One plain colour is enough, because the tests look at sizes and at single pixels. A pixmap needs
// the running GUI application, so call this from test code and not from static initialisers.
QPixmap picture(const QSize& size, const QColor& color = Qt::darkCyan)
{
    QPixmap pixmap(size);
    pixmap.fill(color);
    return pixmap;
}

// Borrowed pointers into one area: they are valid only while that area lives, and a part that was
// not found is null.
struct AreaParts {
    QScrollArea* scroll;
    PictureLabel* label;
    QLabel* loading;
    QLabel* info;
    QPushButton* next;
    QPushButton* previous;
};

// Finds the parts by object name, except for the info label, which has none. That one is whichever
// unnamed label is neither the picture nor the loading animation, so those two must be looked up
// first. A second unnamed label in the area would make the choice ambiguous, as the last one found
// wins.
AreaParts partsOf(QWidget* area)
{
    AreaParts parts;
    parts.scroll = area->findChild<QScrollArea*>();
    parts.label = area->findChild<PictureLabel*>(QStringLiteral("PreviewLabel"));
    parts.loading = area->findChild<QLabel*>(QStringLiteral("ImageLoadingLabel"));
    parts.next = area->findChild<QPushButton*>(QStringLiteral("NextImageButton"));
    parts.previous = area->findChild<QPushButton*>(QStringLiteral("PreviousImageButton"));
    parts.info = nullptr;
    for (QLabel* l : area->findChildren<QLabel*>())
        if (l->objectName().isEmpty() && l != parts.label && l != parts.loading)
            parts.info = l;
    return parts;
}

} // namespace

// The static helpers stand outside the slots section, so Qt Test does not run them as tests.
class TestImageViewer : public QObject {
    Q_OBJECT

    static QSlider* slider(ImageViewer& v)
    {
        return v.findChild<QSlider*>(QStringLiteral("ImageViewSlider"));
    }
    // Looks a button up by its object name, not by the text on it.
    static QPushButton* button(ImageViewer& v, const char* name)
    {
        return v.findChild<QPushButton*>(QLatin1String(name));
    }
    static ImageArea* area(ImageViewer& v) { return v.findChild<ImageArea*>(); }

    // The window is shown before the picture is loaded, so the first fit is computed from the
    // area's real size. A failed wait returns only from this helper, and the calling test then
    // runs on without a picture.
    static void showViewer(ImageViewer& viewer, const QPixmap& pixmap)
    {
        viewer.resize(700, 560);
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        viewer.slotLoad(pixmap.toImage());
    }

private slots:
    void areaStartsInFitMode()
    {
        ImageArea a;
        const AreaParts parts = partsOf(&a);
        // Other tests use these parts without checking them, so a renamed child shows up here
        // first.
        QVERIFY(parts.scroll && parts.label && parts.loading && parts.info && parts.next && parts.previous);
        QVERIFY(a.picture().isNull());
        QCOMPARE(parts.label->alignment(), Qt::AlignCenter);
        QCOMPARE(parts.loading->size(), QSize(144, 144));
        // The animation is scaled to 96 inside a label of 144, which leaves 48 pixels to spare in
        // each direction.
        QCOMPARE(parts.loading->movie()->scaledSize(), QSize(96, 96));
        QVERIFY(parts.loading->movie()->isValid());
        QVERIFY(parts.loading->isHidden());
        QVERIFY(parts.next->text().isEmpty());
        QVERIFY(parts.previous->text().isEmpty());
        // The picture lies under everything else of the area.
        QCOMPARE(a.children().indexOf(parts.scroll) < a.children().indexOf(parts.next), true);
    }

    // Each row gives the picture's size after zooming, the size of the label around it and the two
    // scroll bar policies. In each direction the label is as large as the bigger of the zoomed
    // picture and the area, which leaves room to centre a small picture.
    void zoomSizesLabelAndScrollBars_data()
    {
        QTest::addColumn<QSize>("pictureSize");
        QTest::addColumn<QSize>("areaSize");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QSize>("shown");
        QTest::addColumn<QSize>("labelSize");
        QTest::addColumn<int>("horizontal");
        QTest::addColumn<int>("vertical");

        // Kept as plain numbers to match the int columns.
        const int off = Qt::ScrollBarAlwaysOff;
        const int needed = Qt::ScrollBarAsNeeded;
        // Half of 1000 x 800 is 500 x 400. The width 500 is below 600 and needs no bar, but the
        // height 400 equals the area's 400 and so already counts as not fitting.
        QTest::newRow("1000x800 at 50 in 600x400: only the width fits")
            << QSize(1000, 800) << QSize(600, 400) << 50 << QSize(500, 400) << QSize(600, 400) << off
            << needed;
        QTest::newRow("small picture at 100 is centred at actual size")
            << QSize(200, 100) << QSize(600, 400) << 100 << QSize(200, 100) << QSize(600, 400) << off << off;
        QTest::newRow("both sides exceed") << QSize(1000, 800) << QSize(600, 400) << 100 << QSize(1000, 800)
                                           << QSize(1000, 800) << needed << needed;
        // The height 300 is below 400, so the label is stretched to 400 in that direction, while
        // the width keeps the picture's 1000 and gets a bar.
        QTest::newRow("only the height fits") << QSize(1000, 300) << QSize(600, 400) << 100
                                              << QSize(1000, 300) << QSize(1000, 400) << needed << off;
        QTest::newRow("a side equal to the area does not fit")
            << QSize(600, 100) << QSize(600, 400) << 100 << QSize(600, 100) << QSize(600, 400) << needed
            << off;
        // 999 at 50 percent is 499.5 and becomes 500. The height is not rounded up by itself: 333
        // would give 166.5, and the expected 166 matches 500 * 333 / 999 = 166.67 with the
        // fraction dropped.
        QTest::newRow("halves round up")
            << QSize(999, 333) << QSize(600, 400) << 50 << QSize(500, 166) << QSize(600, 400) << off << off;
        QTest::newRow("1 percent") << QSize(1000, 800) << QSize(600, 400) << 1 << QSize(10, 8)
                                   << QSize(600, 400) << off << off;
    }
    void zoomSizesLabelAndScrollBars()
    {
        QFETCH(QSize, pictureSize);
        QFETCH(QSize, areaSize);
        QFETCH(int, zoom);
        QFETCH(QSize, shown);
        QFETCH(QSize, labelSize);
        QFETCH(int, horizontal);
        QFETCH(int, vertical);

        // The area is never shown: sizes and policies must be right straight after the zoom,
        // without waiting for a layout pass.
        ImageArea a;
        a.resize(areaSize);
        a.setPicture(picture(pictureSize).toImage());
        a.slotZoom(zoom);
        const AreaParts parts = partsOf(&a);
        QCOMPARE(parts.label->shownSize(), shown);
        QCOMPARE(parts.label->size(), labelSize);
        QCOMPARE(int(parts.scroll->horizontalScrollBarPolicy()), horizontal);
        QCOMPARE(int(parts.scroll->verticalScrollBarPolicy()), vertical);
        // The scroll area covers the whole area at every zoom; only the label inside it changes
        // size.
        QCOMPARE(parts.scroll->geometry(), QRect(QPoint(0, 0), areaSize));
    }

    void fitFillsTheArea_data()
    {
        QTest::addColumn<QSize>("pictureSize");
        QTest::addColumn<QSize>("areaSize");
        QTest::addColumn<QSize>("shown");
        // The smaller of the two ratios decides: 600 / 1000 = 0.6 and 400 / 800 = 0.5, so the
        // picture is halved.
        QTest::newRow("large picture shrinks") << QSize(1000, 800) << QSize(600, 400) << QSize(500, 400);
        // Fitting also enlarges: 600 / 100 = 6 is less than 400 / 25 = 16, so 100 x 25 becomes 600
        // x 150.
        QTest::newRow("small picture grows") << QSize(100, 25) << QSize(600, 400) << QSize(600, 150);
        QTest::newRow("same aspect") << QSize(300, 200) << QSize(600, 400) << QSize(600, 400);
    }
    void fitFillsTheArea()
    {
        QFETCH(QSize, pictureSize);
        QFETCH(QSize, areaSize);
        QFETCH(QSize, shown);
        ImageArea a;
        a.resize(areaSize);
        // Leaves fit mode first, so that the result below can only come from slotFitScreen.
        a.slotZoom(30);
        a.setPicture(picture(pictureSize).toImage());
        a.slotFitScreen();
        const AreaParts parts = partsOf(&a);
        QCOMPARE(parts.label->shownSize(), shown);
        QCOMPARE(parts.label->size(), areaSize);
        QCOMPARE(parts.scroll->geometry(), QRect(QPoint(0, 0), areaSize));
        // Fitted, a side that equals the area gets no bar, unlike the same case when zoomed.
        QCOMPARE(parts.scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(parts.scroll->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(parts.info->text(), QStringLiteral("<H1>Fit to Window</H1>"));
    }

    // However large the picture, a paint draws from the copy made for the
    // screen while that is large enough, and from the picture only the part
    // it shows, scaled as it is drawn.
    void paintDrawsOnlyWhatIsShown_data()
    {
        QTest::addColumn<int>("zoom"); // 0: fitted
        // True when the paint is expected to use the 800 x 600 copy instead of the full picture.
        QTest::addColumn<bool>("fromCopy");
        QTest::addColumn<QSize>("mostDrawn");
        QTest::addColumn<QPoint>("redAt");
        // (-1, -1) means that no blue is in view and the check is skipped.
        QTest::addColumn<QPoint>("blueAt");
        // 4000 x 3000 fitted into 600 x 400 is about 533 x 400, centred, so the border between red
        // and blue falls near x = 300.
        QTest::newRow("fitted") << 0 << true << QSize(800, 600) << QPoint(100, 200) << QPoint(500, 200);
        // 20 percent is exactly 800 x 600, the largest size the copy can still serve without being
        // enlarged. The border is at x = 400, between the two points.
        QTest::newRow("zoomed out to the copy")
            << 20 << true << QSize(800, 600) << QPoint(150, 200) << QPoint(450, 200);
        // The 600 x 400 in view cover 1200 x 800 of the picture at half size; the limit allows 2
        // more for partly covered pixels at the edges. The border lies at x = 1000, outside the
        // view.
        QTest::newRow("half size") << 50 << false << QSize(1202, 802) << QPoint(10, 10) << QPoint(-1, -1);
        QTest::newRow("actual pixels") << 100 << false << QSize(601, 401) << QPoint(10, 10) << QPoint(-1, -1);
    }
    void paintDrawsOnlyWhatIsShown()
    {
        QFETCH(int, zoom);
        QFETCH(bool, fromCopy);
        QFETCH(QSize, mostDrawn);
        QFETCH(QPoint, redAt);
        QFETCH(QPoint, blueAt);
        QImage whole(4000, 3000, QImage::Format_ARGB32);
        whole.fill(Qt::red);
        // The temporary painter is finished at the end of this statement, so the picture is
        // complete before it is scaled.
        QPainter(&whole).fillRect(2000, 0, 2000, 3000, Qt::blue);
        const QImage copy = whole.scaled(800, 600);

        ImageArea a;
        a.resize(600, 400);
        a.show();
        QVERIFY(QTest::qWaitForWindowExposed(&a));
        a.setPicture(whole, copy);
        // Zero leaves the area in the fit mode it starts in.
        if (zoom > 0)
            a.slotZoom(zoom);
        const QImage shown = a.grab().toImage();
        const PictureLabel* label = partsOf(&a).label;
        // The size of the image last drawn from tells which one was used: 800 x 600 is the copy
        // and 4000 x 3000 the full picture.
        QCOMPARE(label->lastSourceSize(), fromCopy ? copy.size() : whole.size());
        QVERIFY2(label->lastSourceRect().width() <= mostDrawn.width()
                && label->lastSourceRect().height() <= mostDrawn.height(),
            qPrintable(QStringLiteral("%1 x %2 drawn")
                           .arg(label->lastSourceRect().width())
                           .arg(label->lastSourceRect().height())));
        QCOMPARE(shown.pixelColor(redAt), QColor(Qt::red));
        if (blueAt.x() >= 0)
            QCOMPARE(shown.pixelColor(blueAt), QColor(Qt::blue));
        // The area holds the picture as it was given, not a converted copy.
        QCOMPARE(a.picture().cacheKey(), whole.cacheKey());
    }

    // A resize keeps the current mode: a fitted picture is fitted again, and a zoomed one keeps
    // its percentage while label and bars are worked out anew.
    void resizeRefitsOrRezooms()
    {
        ImageArea a;
        a.resize(600, 400);
        a.show();
        QVERIFY(QTest::qWaitForWindowExposed(&a));
        a.setPicture(picture(QSize(1000, 800)).toImage());
        const AreaParts parts = partsOf(&a);
        a.resize(300, 400);
        // The width is now the tighter side: 300 / 1000 = 0.3 gives 300 x 240, while the label
        // still fills the area.
        QCOMPARE(parts.label->shownSize(), QSize(300, 240));
        QCOMPARE(parts.label->size(), QSize(300, 400));

        a.slotZoom(50);
        a.resize(600, 400);
        // 50 percent is 500 x 400: the height equals the area's and asks for a bar, the width is
        // smaller and does not.
        QCOMPARE(int(parts.scroll->verticalScrollBarPolicy()), int(Qt::ScrollBarAsNeeded));
        QCOMPARE(int(parts.scroll->horizontalScrollBarPolicy()), int(Qt::ScrollBarAlwaysOff));
        a.resize(400, 300);
        // The picture stays at 500 x 400 in the smaller area. Both sides now exceed it, so the
        // label takes the picture's own size and both bars are allowed.
        QCOMPARE(parts.label->shownSize(), QSize(500, 400));
        QCOMPARE(parts.label->size(), QSize(500, 400));
        QCOMPARE(int(parts.scroll->horizontalScrollBarPolicy()), int(Qt::ScrollBarAsNeeded));
        QCOMPARE(parts.scroll->geometry(), QRect(0, 0, 400, 300));
    }

    void stepShowsLoadingThenEmits_data()
    {
        QTest::addColumn<bool>("forward");
        QTest::newRow("next") << true;
        QTest::newRow("previous") << false;
    }
    // The animation has to be running before the first signal goes out. A receiver may load the
    // new picture at once, and an animation started after that would stay on top of it.
    void stepShowsLoadingThenEmits()
    {
        QFETCH(bool, forward);
        ImageViewer viewer;
        showViewer(viewer, picture(QSize(300, 200)));
        const AreaParts parts = partsOf(area(viewer));
        QStringList order;
        bool loadingShownFirst = false;
        // Builds one recording slot per signal. The state of the animation is noted only on the
        // first call, while the order of all calls is kept. The name is captured by value, because
        // the outer parameter is gone by the time the signal arrives.
        auto record = [&](const char* name) {
            return [&order, &loadingShownFirst, &parts, name] {
                if (order.isEmpty())
                    loadingShownFirst
                        = parts.loading->isVisible() && parts.loading->movie()->state() == QMovie::Running;
                order << QLatin1String(name);
            };
        };
        connect(&viewer, &ImageViewer::next, this, record("next"));
        connect(&viewer, &ImageViewer::previous, this, record("previous"));
        connect(&viewer, &ImageViewer::infoChanged, this, record("infoChanged"));

        // The step buttons are shown by hand here, which spares the test from moving the mouse
        // over the area.
        parts.next->show();
        parts.previous->show();
        QTest::mouseClick(forward ? parts.next : parts.previous, Qt::LeftButton);
        QCOMPARE(order,
            (QStringList { QLatin1String(forward ? "next" : "previous"), QStringLiteral("infoChanged") }));
        QVERIFY(loadingShownFirst);

        // The picture arriving ends the animation.
        viewer.slotLoad(picture(QSize(20, 20)).toImage());
        QVERIFY(parts.loading->isHidden());
        QCOMPARE(parts.loading->movie()->state(), QMovie::NotRunning);
    }

    void unreadablePictureGivesAnEmptyView_data()
    {
        QTest::addColumn<QByteArray>("content");
        // Empty content stands for no file at all.
        QTest::newRow("missing file") << QByteArray();
        QTest::newRow("not an image") << QByteArray("no picture in here");
        // The length is given because the data contains zero bytes, at which a plain string would
        // end. It counts 8 bytes of signature, 4 of length and 4 of chunk name.
        QTest::newRow("truncated PNG") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    }
    void unreadablePictureGivesAnEmptyView()
    {
        QFETCH(QByteArray, content);
        const QString path = GwTest::sandboxHome() + QStringLiteral("/unreadable.png");
        // The rows share one path, so the file of an earlier run or row must go, or the first row
        // would not test a missing file.
        QFile::remove(path);
        if (!content.isEmpty()) {
            // Goes out of scope before the viewer loads the path, which closes the file and writes
            // out its content.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        ImageViewer viewer;
        // A good picture is loaded first, so the null picture below proves that a failed load
        // clears the old one instead of leaving it on screen.
        showViewer(viewer, picture(QSize(300, 200)));
        const AreaParts parts = partsOf(area(viewer));
        parts.next->show();
        QTest::mouseClick(parts.next, Qt::LeftButton);
        QVERIFY(parts.loading->isVisible());

        viewer.slotLoad(path);
        QVERIFY(area(viewer)->picture().isNull());
        QVERIFY(parts.label->shownSize().isEmpty());
        // A failed load must end the animation as well, or the viewer would seem to be loading for
        // ever.
        QVERIFY(parts.loading->isHidden());
        QCOMPARE(parts.loading->movie()->state(), QMovie::NotRunning);
    }

    void loadsAFileByItsContent()
    {
        // A PNG named .jpg still loads.
        const QString path = GwTest::sandboxHome() + QStringLiteral("/really_a_png.jpg");
        // The explicit format overrides the one that the .jpg ending would select.
        QVERIFY(picture(QSize(40, 30), Qt::red).save(path, "PNG"));
        ImageViewer viewer;
        // Loading works on a viewer that has never been shown.
        viewer.slotLoad(path);
        QCOMPARE(area(viewer)->picture().size(), QSize(40, 30));
    }

    // Pins the state of a new viewer. Fit is checked although the slider already stands at 100, so
    // the slider's value alone does not tell which mode is on.
    void viewerControls()
    {
        ImageViewer viewer;
        QCOMPARE(viewer.minimumHeight(), 400);
        QSlider* s = slider(viewer);
        QVERIFY(s);
        QCOMPARE(s->minimum(), 1);
        QCOMPARE(s->maximum(), 100);
        QCOMPARE(s->value(), 100);
        QCOMPARE(s->tickPosition(), QSlider::TicksBothSides);
        QVERIFY(button(viewer, "FitToScreenButton")->isChecked());
        QVERIFY(!button(viewer, "ActualPixelsButton")->isChecked());
        QCOMPARE(button(viewer, "ActualPixelsButton")->text(), QStringLiteral("Actual Pixels"));
        QCOMPARE(button(viewer, "ActualPixelsButton")->toolTip(), QStringLiteral("100%"));
        QCOMPARE(button(viewer, "FitToScreenButton")->toolTip(), QStringLiteral("Fit To Window"));
        QCOMPARE(button(viewer, "SysPreviewButton")->text(), QStringLiteral("Open with Preview"));
        QCOMPARE(button(viewer, "ZoomInButton")->size(), QSize(44, 44));
        QCOMPARE(button(viewer, "ZoomOutButton")->size(), QSize(44, 44));
    }

    // Covers one step each way from the middle and clicks at both ends of the range 1 to 100,
    // where the value must stay put.
    void zoomButtonsStepWithinBounds_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("buttonName");
        QTest::addColumn<int>("expected");
        QTest::newRow("ZoomInButton lowers") << 50 << "ZoomInButton" << 49;
        QTest::newRow("ZoomOutButton raises") << 50 << "ZoomOutButton" << 51;
        QTest::newRow("nothing below 1") << 1 << "ZoomInButton" << 1;
        QTest::newRow("nothing above 100") << 100 << "ZoomOutButton" << 100;
        QTest::newRow("2 goes to 1") << 2 << "ZoomInButton" << 1;
    }
    void zoomButtonsStepWithinBounds()
    {
        QFETCH(int, start);
        QFETCH(QString, buttonName);
        QFETCH(int, expected);
        ImageViewer viewer;
        showViewer(viewer, picture(QSize(800, 600)));
        // Set before the spy exists, so that only the change made by the click is counted.
        slider(viewer)->setValue(start);
        QSignalSpy spy(slider(viewer), &QSlider::valueChanged);
        QTest::mouseClick(viewer.findChild<QPushButton*>(buttonName), Qt::LeftButton);
        QCOMPARE(slider(viewer)->value(), expected);
        // The slider signals only real changes, so a click at either end gives none.
        QCOMPARE(spy.count(), start == expected ? 0 : 1);
    }

    void sliderZoomShowsPercentAndLeavesFit()
    {
        ImageViewer viewer;
        showViewer(viewer, picture(QSize(800, 600)));
        const AreaParts parts = partsOf(area(viewer));
        QPushButton* fit = button(viewer, "FitToScreenButton");
        QPushButton* actual = button(viewer, "ActualPixelsButton");
        // Attached after the viewer is set up, so the spies count only what the slider causes.
        QSignalSpy fitToggles(fit, &QPushButton::toggled);
        QSignalSpy actualToggles(actual, &QPushButton::toggled);

        slider(viewer)->setValue(40);
        QCOMPARE(parts.info->text(), QStringLiteral("<H1>40%</H1>"));
        QVERIFY(parts.info->isVisible());
        QVERIFY(!fit->isChecked());
        QVERIFY(!actual->isChecked());
        // 40 percent of 800 x 600.
        QCOMPARE(parts.label->shownSize(), QSize(320, 240));

        slider(viewer)->setValue(100);
        // The slider reaching 100 checks this button without a click, which keeps it in step with
        // the zoom.
        QVERIFY(actual->isChecked());
        QCOMPARE(parts.label->shownSize(), QSize(800, 600));
        // Both buttons were set with their signals blocked.
        QCOMPARE(fitToggles.count(), 0);
        QCOMPARE(actualToggles.count(), 0);
    }

    void pressingTheSliderShowsInfoAndReleaseHidesIt()
    {
        ImageViewer viewer;
        showViewer(viewer, picture(QSize(800, 600)));
        const AreaParts parts = partsOf(area(viewer));
        QSlider* s = slider(viewer);
        // Filled in by hand because the slider's own method for this is protected. The base call
        // covers only the general widget state; without the range, position and ticks the style
        // could not place the handle.
        QStyleOptionSlider option;
        option.initFrom(s);
        option.orientation = s->orientation();
        option.minimum = s->minimum();
        option.maximum = s->maximum();
        option.sliderPosition = s->value();
        option.sliderValue = s->value();
        option.tickPosition = s->tickPosition();
        const QRect handle
            = s->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, s);

        QTest::mousePress(s, Qt::LeftButton, Qt::NoModifier, handle.center());
        // Confirms that the press landed on the handle. Beside it, a press could move the value
        // instead of grabbing the slider.
        QVERIFY(s->isSliderDown());
        // The value was already 100 and does not change, so the press itself must leave fit mode,
        // zoom the picture and show the text.
        QCOMPARE(parts.info->text(), QStringLiteral("<H1>100%</H1>"));
        QVERIFY(parts.info->isVisible());
        QVERIFY(!button(viewer, "FitToScreenButton")->isChecked());
        QCOMPARE(parts.label->shownSize(), QSize(800, 600));
        QTest::mouseRelease(s, Qt::LeftButton, Qt::NoModifier, handle.center());
        // The text goes away with the release, without waiting for the mouse to leave.
        QVERIFY(!parts.info->isVisible());
    }

    // The slider already stands at 100 in fit mode, so only the direct zoom
    // gets the picture to its actual pixels.
    void actualPixelsFromFitAtHundred()
    {
        ImageViewer viewer;
        showViewer(viewer, picture(QSize(800, 600)));
        const AreaParts parts = partsOf(area(viewer));
        // Makes sure the fitted picture is smaller than its actual size, or the check after the
        // click would prove nothing.
        QVERIFY(parts.label->shownSize().width() < 800);
        QTest::mouseClick(button(viewer, "ActualPixelsButton"), Qt::LeftButton);
        QVERIFY(button(viewer, "ActualPixelsButton")->isChecked());
        QVERIFY(!button(viewer, "FitToScreenButton")->isChecked());
        QCOMPARE(parts.label->shownSize(), QSize(800, 600));
        QCOMPARE(parts.info->text(), QStringLiteral("<H1>100%</H1>"));
    }

    // From any other value the button has to move the slider to 100 too, so that slider and
    // picture agree.
    void actualPixelsFromAnotherZoom()
    {
        ImageViewer viewer;
        showViewer(viewer, picture(QSize(800, 600)));
        slider(viewer)->setValue(30);
        QTest::mouseClick(button(viewer, "ActualPixelsButton"), Qt::LeftButton);
        QCOMPARE(slider(viewer)->value(), 100);
        QCOMPARE(partsOf(area(viewer)).label->shownSize(), QSize(800, 600));
    }

    void uncheckingActualPixelsChangesNothingElse()
    {
        ImageViewer viewer;
        showViewer(viewer, picture(QSize(800, 600)));
        slider(viewer)->setValue(100);
        // The slider starts at 100, so setting 100 again signals nothing. Going through 60 makes
        // the return to 100 a real change, which is what checks the button.
        slider(viewer)->setValue(60);
        slider(viewer)->setValue(100);
        QVERIFY(button(viewer, "ActualPixelsButton")->isChecked());
        // The button is checkable, so a click on it while checked unchecks it; zoom and slider
        // must not follow.
        QTest::mouseClick(button(viewer, "ActualPixelsButton"), Qt::LeftButton);
        QVERIFY(!button(viewer, "ActualPixelsButton")->isChecked());
        QCOMPARE(slider(viewer)->value(), 100);
        QCOMPARE(partsOf(area(viewer)).label->shownSize(), QSize(800, 600));
    }

    void fitButtonFitsWhateverItsCheckState()
    {
        ImageViewer viewer;
        showViewer(viewer, picture(QSize(800, 600)));
        const AreaParts parts = partsOf(area(viewer));
        QPushButton* fit = button(viewer, "FitToScreenButton");
        slider(viewer)->setValue(50);
        // Reached by way of 50, so that the slider signals a change and checks the other button.
        slider(viewer)->setValue(100);
        QVERIFY(button(viewer, "ActualPixelsButton")->isChecked());

        QTest::mouseClick(fit, Qt::LeftButton);
        QVERIFY(fit->isChecked());
        QVERIFY(!button(viewer, "ActualPixelsButton")->isChecked());
        QVERIFY(!parts.info->isVisible());
        QCOMPARE(parts.label->size(), area(viewer)->size());
        const QSize fitted = parts.label->shownSize();
        // A fitted picture touches the area on at least one pair of sides; which one depends on
        // the area's shape, so either is accepted.
        QVERIFY(fitted.width() == area(viewer)->width() || fitted.height() == area(viewer)->height());

        // A click on the checked button unchecks it and still fits.
        slider(viewer)->setValue(20);
        fit->setChecked(true);
        QTest::mouseClick(fit, Qt::LeftButton);
        QVERIFY(!fit->isChecked());
        // The slider had shrunk the picture to 20 percent, so only the click can have brought the
        // fitted size back.
        QCOMPARE(parts.label->shownSize(), fitted);
    }

    void hoverShowsControls_data()
    {
        QTest::addColumn<bool>("controlsHidden");
        QTest::newRow("controls shown") << false;
        QTest::newRow("controls hidden: only the info line") << true;
    }
    // Hiding the controls affects the step buttons only while hovering: the info text still
    // appears. Leaving the area hides all three in both cases.
    void hoverShowsControls()
    {
        QFETCH(bool, controlsHidden);
        ImageViewer viewer;
        // In the corner of the screen there is room to the right and below for the points outside
        // the viewer used later.
        viewer.move(0, 0);
        showViewer(viewer, picture(QSize(800, 600)));
        viewer.setInfo(QStringLiteral("photo 1 of 3"));
        viewer.setControlsHidden(controlsHidden);
        ImageArea* a = area(viewer);
        const AreaParts parts = partsOf(a);
        if (controlsHidden) {
            QVERIFY(parts.next->isHidden());
            QVERIFY(parts.previous->isHidden());
            QVERIFY(parts.info->isHidden());
        }
        // Out of the viewer, onto the area, out again.
        QTest::mouseMove(&viewer, QPoint(viewer.width() + 30, viewer.height() + 30));
        QTest::mouseMove(a, a->rect().center());
        // Waits, because the enter event is delivered through the event loop.
        QTRY_VERIFY(parts.info->isVisible());
        QCOMPARE(parts.info->text(), QStringLiteral("photo 1 of 3"));
        QCOMPARE(parts.next->isVisible(), !controlsHidden);
        QCOMPARE(parts.previous->isVisible(), !controlsHidden);

        QTest::mouseMove(&viewer, QPoint(viewer.width() + 30, viewer.height() + 30));
        QTRY_VERIFY(!parts.info->isVisible());
        QVERIFY(!parts.next->isVisible());
        QVERIFY(!parts.previous->isVisible());
    }

    void systemPreviewWritesAndOpensTheFile()
    {
        // Receives the address in place of a real preview program.
        GwTest::UrlRecorder recorder;
        ImageViewer viewer;
        showViewer(viewer, picture(QSize(64, 48), Qt::red));
        QSignalSpy spy(&viewer, &ImageViewer::systemPreviewOpened);
        const QString path = QMWidgets::App::downloadsDirectory(false) + QStringLiteral("preview.png");
        // Stops the test before anything is written if the folder lies outside the sandbox, so a
        // preview.png of the user's own is never replaced.
        QVERIFY(path.startsWith(GwTest::sandboxHome()));

        QTest::mouseClick(button(viewer, "SysPreviewButton"), Qt::LeftButton);
        // The file is written on a worker, so the signal arrives some time after the click.
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 60000);
        QCOMPARE(recorder.last(), QUrl::fromLocalFile(path));
        QImage written(path);
        QCOMPARE(written.size(), QSize(64, 48));
        QCOMPARE(written.pixel(3, 3), qRgb(255, 0, 0));

        // A second hand-off replaces the file.
        viewer.slotLoad(picture(QSize(10, 20), Qt::blue).toImage());
        QTest::mouseClick(button(viewer, "SysPreviewButton"), Qt::LeftButton);
        // The spy counts on from the first hand-off, hence 2. The new size shows that the file
        // holds the second picture and not the first.
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 2, 60000);
        QCOMPARE(QImage(path).size(), QSize(10, 20));
    }

    // Encoding a large picture takes seconds: the click returns at once, the
    // picture is written on a worker, and the button waits for it.
    void systemPreviewWritesOffTheWindowsThread()
    {
        GwTest::UrlRecorder recorder;
        // Shared with the writer, which a failed check may leave running.
        struct Held {
            // Released by the writer once it has started, which tells the test that the worker is
            // inside it.
            QSemaphore entered;
            // Holds the writer back until the test has looked at the viewer in mid-write.
            QSemaphore release;
            // Atomic because the worker writes it and the test's thread reads it.
            std::atomic<QThread*> thread { nullptr };
        };
        // The writer and the guard each hold a share, so the semaphores outlive this function if
        // the writer is still using them.
        const auto held = std::make_shared<Held>();
        ImageViewer::setPreviewWriter([held](const QImage& image, const QString& path) {
            // Stored before the semaphore is released, so the thread is known by the time the test
            // wakes up.
            held->thread = QThread::currentThread();
            held->entered.release();
            // The time limit keeps a worker from waiting for ever if the test never releases it.
            held->release.tryAcquire(1, 60000);
            return ImageViewer::writePreview(image, path);
        });
        // Runs on an early return from a failed check too: it frees a waiting writer and removes
        // the replacement, which would otherwise serve later tests. After a normal run the
        // additional release has no one to wake and does no harm.
        const auto restore = qScopeGuard([held] {
            held->release.release();
            ImageViewer::setPreviewWriter({});
        });
        ImageViewer viewer;
        showViewer(viewer, picture(QSize(20, 10), Qt::green));
        QSignalSpy spy(&viewer, &ImageViewer::systemPreviewOpened);
        QPushButton* handOff = button(viewer, "SysPreviewButton");

        QTest::mouseClick(handOff, Qt::LeftButton);
        // Back here while the writer is held.
        QVERIFY(held->entered.tryAcquire(1, 60000));
        QVERIFY(held->thread.load() != QThread::currentThread());
        // Disabled while the write is going on, so a second click cannot start another write to
        // the same path.
        QVERIFY(!handOff->isEnabled());
        QCOMPARE(spy.count(), 0);

        held->release.release();
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 60000);
        // By the time the signal has been seen, the button must be usable again.
        QVERIFY(handOff->isEnabled());
        QCOMPARE(QImage(recorder.last().toLocalFile()).size(), QSize(20, 10));
    }

    // Applies a check from the shared test support to the writing function itself, with no viewer
    // or worker thread involved.
    void previewWriterKeepsSpecialFiles()
    {
        const QImage image = picture(QSize(8, 8), Qt::red).toImage();
        GwTest::verifyWriterKeepsSpecialFiles(
            [&image](const QString& path) { return ImageViewer::writePreview(image, path); });
    }

    // A picture that cannot be written must not hand an old preview.png to
    // the viewer as if it were this one: the user is told instead.
    void systemPreviewSaysSoWhenTheFileCannotBeWritten_data()
    {
        // Two ways for the write to fail: there is no picture to encode, or the target path is
        // taken by a folder.
        QTest::addColumn<bool>("nullPicture");
        QTest::newRow("no picture to save") << true;
        QTest::newRow("preview.png cannot be replaced") << false;
    }
    void systemPreviewSaysSoWhenTheFileCannotBeWritten()
    {
        QFETCH(bool, nullPicture);
        const QString folder = QMWidgets::App::downloadsDirectory(true);
        const QString path = folder + QStringLiteral("preview.png");
        // Clears whatever an earlier run left at this path. Both calls are needed, since one
        // removes only a file and the other only a folder.
        QFile::remove(path);
        QDir(path).removeRecursively();
        if (nullPicture) {
            QVERIFY(picture(QSize(5, 5)).save(path, "PNG")); // a stale preview from before
        } else {
            QVERIFY(QDir().mkpath(path)); // a folder in the file's place
        }

        GwTest::UrlRecorder recorder;
        ImageViewer viewer;
        showViewer(viewer, nullPicture ? QPixmap() : picture(QSize(30, 30)));
        QSignalSpy spy(&viewer, &ImageViewer::systemPreviewOpened);
        // Set up before the click, because a modal box waits until something answers it.
        GwTest::ModalResponder responder(GwTest::ModalResponder::pressEscape());
        QTest::mouseClick(button(viewer, "SysPreviewButton"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(responder.answered(), 60000);
        QVERIFY2(responder.seenText().contains(QStringLiteral("could not be saved")),
            qPrintable(responder.seenText()));
        // Neither the signal nor the recorder may show an opening; in the first row that would
        // mean the stale file was handed over.
        QCOMPARE(spy.count(), 0);
        QVERIFY(recorder.urls().isEmpty());
        // A folder left at this path would make the next test's write fail.
        QDir(path).removeRecursively();
        QFile::remove(path);
    }

    // With no program to hand the picture to, the click says where the
    // picture was saved, in text the user can copy.
    void systemPreviewTellsThePathWhenNothingOpensIt()
    {
        QList<QUrl> tried;
        // Notes each address and reports failure, as if no program were there to open it.
        Os::setOpenUrlCall([&](const QUrl& url) {
            tried << url;
            return false;
        });
        // The replacement refers to a local list, so it must be removed before this function's
        // variables are gone.
        const auto restore = qScopeGuard([] { Os::setOpenUrlCall({}); });
        ImageViewer viewer;
        showViewer(viewer, picture(QSize(16, 16)));
        QSignalSpy spy(&viewer, &ImageViewer::systemPreviewOpened);
        bool selectable = false;
        const QString path = QMWidgets::App::downloadsDirectory(false) + QStringLiteral("preview.png");
        // Looks at the message box while it is open and only then closes it; afterwards its labels
        // can no longer be examined. The path is searched for in its escaped form because the
        // label holds rich text.
        GwTest::ModalResponder responder([&](QWidget* w) {
            for (QLabel* label : w->findChildren<QLabel*>())
                if (label->text().contains(path.toHtmlEscaped()))
                    selectable = label->textInteractionFlags().testFlag(Qt::TextSelectableByMouse);
            GwTest::ModalResponder::pressEscape()(w);
        });
        QTest::mouseClick(button(viewer, "SysPreviewButton"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(responder.answered(), 60000);
        // The path was tried exactly once, and only after the failure did the message appear.
        QCOMPARE(tried, QList<QUrl> { QUrl::fromLocalFile(path) });
        QVERIFY2(responder.seenText().contains(path), qPrintable(responder.seenText()));
        QVERIFY(selectable);
        // The signal stands for a successful opening, so it stays silent although the file was
        // written, as the last check shows.
        QCOMPARE(spy.count(), 0);
        QCOMPARE(QImage(path).size(), QSize(16, 16));
    }
};

GW_TEST_MAIN_APP(TestImageViewer, QMWidgets::App)
#include "tst_imageviewer.moc"

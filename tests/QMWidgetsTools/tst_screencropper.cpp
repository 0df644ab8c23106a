/*
 * Drives the screen cropper and the measurer derived from it with a fixed picture in place of a
 * real desktop grab. A typical test grabs, waits for the window, drags a selection and then checks
 * the crop, the order of the signals or the file that slotSave writes. The desktop grabber, the
 * desktop folder, the override cursors and the show-items call are shared by the whole process, so
 * a test that changes one has to put it back, or leave it to cleanup(). QtTest runs the slots in
 * the order of their declaration, and the save tests count on finding no older screenshots on the
 * desktop.
 */
#include "TestSupport.h"
#include "ToolsTestSupport.h"
#include "frame/App.h"
#include "frame/Os.h"
#include "frame/WidgetStyle.h"
#include "tools/ScreenCropper.h"
#include "tools/ScreenMeasurer.h"

#include <QDir>
#include <QFontMetrics>
#include <QSignalSpy>
#include <QStandardPaths>

using QMWidgets::ScreenCropper;
using QMWidgets::ScreenMeasurer;
using namespace ToolsTest;

namespace {

// What a test hands in as the screen: the offscreen platform grabs nothing.
QPixmap knownScreen()
{
    // The tests call this again for each comparison instead of keeping the picture, so it has to
    // give the same pixels every time.
    return photo(800, 600);
}

// Signals of the cropper in the order they came.
struct SignalLog : QObject {
    QStringList names;
    // done is overloaded, so each form is picked by its argument list and logged under its own
    // name. The log is the context object of the connections, which therefore end with it.
    void watch(ScreenCropper* cropper)
    {
        connect(cropper, qOverload<>(&ScreenCropper::done), this, [this] { names << "done()"; });
        connect(cropper, qOverload<const QPixmap&>(&ScreenCropper::done), this,
            [this] { names << "done(QPixmap)"; });
        connect(cropper, &ScreenCropper::closed, this, [this] { names << "closed"; });
        connect(cropper, &ScreenCropper::escaped, this, [this] { names << "escaped"; });
        connect(cropper, &ScreenCropper::saved, this, [this] { names << "saved"; });
    }
};

void pressEscape(QWidget* widget)
{
    // The key goes to the native window, as a real one would, and Qt passes it on from there. The
    // widget must have been shown before, or it has no window handle.
    QTest::keyClick(widget->windowHandle(), Qt::Key_Escape);
    settle();
}

} // namespace

class TestScreenCropper : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void grabShowsTheScreenFullScreen();
    void cropIsTheSelectedArea_data();
    void cropIsTheSelectedArea();
    void escapeAndCloseOnlyHide();
    void saveWritesTheCrop();
    void saveWritesNothingItCannotFinish();
    void savesWithinOneSecondKeepEveryCrop();
    void saveReplacesOnlyRegularFiles();
    void homeWhenThereIsNoDesktop();
    void helpBoxAndText();

    void measurerLabel_data();
    void measurerLabel();
    void measurerLabelFont();
    void measurerGrabsWithoutShowing();
    void measurerReleaseAndEscape();
    void measurerPaintsThePictureCentred();

private:
    QList<QPixmap> m_shownCrops;
};

void TestScreenCropper::initTestCase()
{
    // Replaces the grab for the whole run. A test that sets another grabber must set this one
    // again.
    QMWidgets::setDesktopGrabber(knownScreen);
    // The cropper saves on the desktop when the working folder is readable.
    QVERIFY(QDir().mkpath(QStandardPaths::standardLocations(QStandardPaths::DesktopLocation).first()));
}

// Runs after every test function and data row, failed ones too, so a grab left open by an early
// return does not leak its cursor into the next test.
void TestScreenCropper::cleanup()
{
    // Override cursors form a stack and one restore pops one entry, hence the loop until none is
    // left.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    // The call set in saveWritesTheCrop captures a local list by reference, so it must not outlive
    // that test.
    Os::setShowItemsCall({});
}

void TestScreenCropper::grabShowsTheScreenFullScreen()
{
    ScreenCropper cropper;
    cropper.grabScreen();
    QVERIFY(QTest::qWaitForWindowExposed(&cropper));
    QVERIFY(cropper.windowState() & Qt::WindowFullScreen);
    // The cross is set twice, as the application's override cursor and as the widget's own.
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
    QCOMPARE(cropper.cursor().shape(), Qt::CrossCursor);
    QVERIFY(!cropper.isSelecting());
    // Full screen at scale 1: the window shows the grab pixel for pixel
    // (away from the frame and the help box in the middle).
    const QImage shown = cropper.grab().toImage();
    for (const QPoint& at : { QPoint(50, 50), QPoint(700, 500), QPoint(400, 100) })
        QCOMPARE(shown.pixel(at), knownScreen().toImage().pixel(at));
}

void TestScreenCropper::cropIsTheSelectedArea_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QRect>("area");
    // QRect counts both corner pixels: columns 100 to 299 make a width of 200, rows 50 to 149 a
    // height of 100. The same drag backwards must give the same rectangle.
    QTest::newRow("down and right") << QPoint(100, 50) << QPoint(299, 149) << QRect(100, 50, 200, 100);
    QTest::newRow("up and left") << QPoint(299, 149) << QPoint(100, 50) << QRect(100, 50, 200, 100);
    // A press and release on one spot still selects that one pixel, not an empty area.
    QTest::newRow("click") << QPoint(10, 20) << QPoint(10, 20) << QRect(10, 20, 1, 1);
}

void TestScreenCropper::cropIsTheSelectedArea()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QRect, area);
    ScreenCropper cropper;
    SignalLog log;
    log.watch(&cropper);
    QPixmap delivered;
    connect(&cropper, qOverload<const QPixmap&>(&ScreenCropper::done), this,
        [&delivered](const QPixmap& pixmap) { delivered = pixmap; });
    cropper.grabScreen();
    QVERIFY(QTest::qWaitForWindowExposed(&cropper));
    drag(&cropper, from, to, from == to ? 0 : 3);
    QCOMPARE(delivered.size(), area.size());
    QCOMPARE(delivered.toImage(), knownScreen().copy(area).toImage());
    QCOMPARE(cropper.croppedPixmap().toImage(), delivered.toImage());
    // The order is part of the contract: the cropper reports itself closed first, then hands over
    // the picture, and the done() without arguments comes last, when the crop has already been
    // delivered.
    QCOMPARE(log.names, QStringList({ "closed", "done(QPixmap)", "done()" }));
    QVERIFY(!cropper.isVisible());
    // The host's own cursors are back.
    QVERIFY(!QGuiApplication::overrideCursor());
}

// The two ways out differ in their signals: Escape emits closed and then escaped, while close()
// hides the window without emitting any of the watched signals.
void TestScreenCropper::escapeAndCloseOnlyHide()
{
    ScreenCropper cropper;
    SignalLog log;
    log.watch(&cropper);
    cropper.grabScreen();
    // Waits for an active window, not just an exposed one, because key presses go to the window
    // that has the focus.
    QVERIFY(QTest::qWaitForWindowActive(&cropper));
    pressEscape(&cropper);
    QCOMPARE(log.names, QStringList({ "closed", "escaped" }));
    QVERIFY(!cropper.isVisible());

    log.names.clear();
    cropper.grabScreen();
    QVERIFY(QTest::qWaitForWindowExposed(&cropper));
    // close() returns false because the widget refuses the close event, yet the window is hidden
    // afterwards. The same object can be used for another grab.
    QVERIFY(!cropper.close());
    QVERIFY(!cropper.isVisible());
    QVERIFY(log.names.isEmpty());
}

void TestScreenCropper::saveWritesTheCrop()
{
    ScreenCropper cropper;
    const QString desktop = QStandardPaths::standardLocations(QStandardPaths::DesktopLocation).first();
    QCOMPARE(cropper.saveFolder(), desktop);
    QStringList shown;
    // Stands in for the call that would show the file in its folder and records the path instead.
    Os::setShowItemsCall([&shown](const QUrl& url) {
        shown << url.toLocalFile();
        return true;
    });
    SignalLog log;
    log.watch(&cropper);

    cropper.grabScreen();
    QVERIFY(QTest::qWaitForWindowExposed(&cropper));
    // Columns 10 to 59 and rows 10 to 29 give a crop of 50 x 20, the area copied for the
    // comparison below.
    drag(&cropper, QPoint(10, 10), QPoint(59, 29), 2);
    const QDateTime before = QDateTime::currentDateTime();
    // The slot is called by its name through the meta-object, so a renamed slot is noticed only
    // when the test runs.
    QMetaObject::invokeMethod(&cropper, "slotSave");
    const QDir folder(desktop);
    const QStringList files = folder.entryList({ QStringLiteral("ScreenShot_*.png") });
    QCOMPARE(files.size(), 1);
    // The prefix "ScreenShot_" is 11 characters long and the time stamp after it 19, as in
    // yyyy-MM-dd_hh-mm-ss.
    const QDateTime stamp
        = QDateTime::fromString(files.first().mid(11, 19), QStringLiteral("yyyy-MM-dd_hh-mm-ss"));
    // The name holds whole seconds and saving takes time, so the stamp may be up to two seconds
    // away from the time taken before the save.
    QVERIFY(qAbs(stamp.secsTo(before)) <= 2);
    // Images of different pixel formats do not compare equal, and a PNG read back need not have
    // the format of the crop. Both sides are converted to one format first.
    QCOMPARE(QImage(folder.filePath(files.first())).convertToFormat(QImage::Format_RGB32),
        knownScreen().copy(10, 10, 50, 20).toImage().convertToFormat(QImage::Format_RGB32));
    QCOMPARE(log.names.last(), QStringLiteral("saved"));
    QVERIFY(shown.isEmpty());

    // Alt held on release: this and every later save shows the file.
    cropper.grabScreen();
    QVERIFY(QTest::qWaitForWindowExposed(&cropper));
    drag(&cropper, QPoint(10, 10), QPoint(20, 20), 1, Qt::AltModifier);
    // The flag is set by the release of the drag, before anything is saved. The save then makes
    // exactly one call to show the file.
    QVERIFY(cropper.opensLocation());
    QMetaObject::invokeMethod(&cropper, "slotSave");
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown.first().startsWith(desktop + QStringLiteral("/ScreenShot_")));

    // Return sets the same flag.
    ScreenCropper other;
    // Here the key is pressed while the cropper is still up, and no selection is made. Escape then
    // ends the grab.
    other.grabScreen();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QTest::keyClick(other.windowHandle(), Qt::Key_Return);
    QVERIFY(other.opensLocation());
    QTest::keyClick(other.windowHandle(), Qt::Key_Escape);

    // Empties the shared desktop folder and creates it again, as later tests expect the folder to
    // exist and to hold no screenshots.
    QDir(desktop).removeRecursively();
    QVERIFY(QDir().mkpath(desktop));
}

void TestScreenCropper::savesWithinOneSecondKeepEveryCrop()
{
    ScreenCropper cropper;
    const QDir desktop(cropper.saveFolder());
    // Every name of the next two minutes is taken already, as by a crop
    // saved within the same second: the crops must go beside them.
    const QDateTime now = QDateTime::currentDateTime();
    QStringList older;
    // Runs from one second before now to 119 seconds after, 121 files in all, so whichever second
    // the saves below fall into, its plain name is taken.
    for (int second = -1; second < 120; ++second) {
        const QString name = QStringLiteral("ScreenShot_")
            + now.addSecs(second).toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss")) + QStringLiteral(".png");
        QFile file(desktop.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("older");
        older << name;
    }
    QSignalSpy saved(&cropper, &ScreenCropper::saved);
    for (int crop = 0; crop < 2; ++crop) {
        cropper.grabScreen();
        QVERIFY(QTest::qWaitForWindowExposed(&cropper));
        // The right edge moves from 29 to 39, so the crops are 20 and 30 pixels wide and can be
        // told apart by their width.
        drag(&cropper, QPoint(10, 10), QPoint(29 + crop * 10, 29), 2);
        QMetaObject::invokeMethod(&cropper, "slotSave");
    }
    QCOMPARE(saved.count(), 2);
    QStringList added = desktop.entryList({ QStringLiteral("ScreenShot_*.png") });
    // The older files must still hold their text. Taking their names off the list leaves just the
    // files the two saves added.
    for (const QString& name : older) {
        QFile file(desktop.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("older"));
        added.removeOne(name);
    }
    QCOMPARE(added.size(), 2);
    QSet<int> widths;
    for (const QString& name : added) {
        // Two saves in the same second end in _2 and _3. If the clock moves on between them, both
        // end in _2 under different stamps, so either ending is accepted for each file.
        QVERIFY2(name.endsWith(QStringLiteral("_2.png")) || name.endsWith(QStringLiteral("_3.png")),
            qPrintable(name));
        widths << QImage(desktop.filePath(name)).width();
    }
    // Both widths must turn up: this shows that neither crop overwrote the other and that none was
    // saved twice.
    QCOMPARE(widths, (QSet<int> { 20, 30 }));

    QDir(desktop.path()).removeRecursively();
    QVERIFY(QDir().mkpath(desktop.path()));
}

void TestScreenCropper::saveWritesNothingItCannotFinish()
{
    ScreenCropper cropper;
    QSignalSpy saved(&cropper, &ScreenCropper::saved);
    // Before any crop there is nothing to write.
    QMetaObject::invokeMethod(&cropper, "slotSave");
    // The saved signal stands for a file really written, so it must stay away when there is no
    // crop.
    QCOMPARE(saved.count(), 0);
    const QDir desktop(cropper.saveFolder());
    QVERIFY(desktop.entryList({ QStringLiteral("ScreenShot_*") }).isEmpty());

    // The folder vanished after the crop: no file, no claim that it was saved.
    cropper.grabScreen();
    QVERIFY(QTest::qWaitForWindowExposed(&cropper));
    drag(&cropper, QPoint(10, 10), QPoint(20, 20), 1);
    // The folder goes after the crop and before the save, so the write itself has to fail. The
    // crop is valid here, unlike in the first half.
    QVERIFY(QDir(cropper.saveFolder()).removeRecursively());
    QMetaObject::invokeMethod(&cropper, "slotSave");
    QCOMPARE(saved.count(), 0);
    QVERIFY(QDir().mkpath(cropper.saveFolder()));
}

void TestScreenCropper::saveReplacesOnlyRegularFiles()
{
    ScreenCropper cropper;
    cropper.grabScreen();
    QVERIFY(QTest::qWaitForWindowExposed(&cropper));
    drag(&cropper, QPoint(10, 10), QPoint(20, 20), 1);
    // Makes sure there is a picture to write, so that the helper's checks are about the target
    // path and not about an empty crop.
    QVERIFY(!cropper.croppedPixmap().isNull());
    // The helper calls the writer with paths of its own choosing and uses the returned bool to
    // learn whether the file was written.
    GwTest::verifyWriterKeepsSpecialFiles([&cropper](const QString& path) { return cropper.saveTo(path); });
}

void TestScreenCropper::homeWhenThereIsNoDesktop()
{
    const QString desktop = QStandardPaths::standardLocations(QStandardPaths::DesktopLocation).first();
    // The folder is removed before the cropper is built, so the cropper never sees a desktop. It
    // is created again at the end for the tests that follow.
    QVERIFY(QDir(desktop).removeRecursively());
    ScreenCropper cropper;
    QCOMPARE(cropper.saveFolder(), QDir::homePath());
    QVERIFY(cropper.helpText().contains(QStringLiteral("The image file will be saved in Home Location\n")));
    QVERIFY(QDir().mkpath(desktop));
}

void TestScreenCropper::helpBoxAndText()
{
    // The left margin is the width divided by the factor, rounded down: 1000 / 3.7 gives 270, and
    // the same margin on the right ends the box at 729. With 3.5 the margin is 285 and the box
    // ends at 714. The rows, 200 to 299, are the same for both factors.
    QCOMPARE(ScreenCropper::helpBox(QSize(1000, 500), 3.7), QRect(QPoint(270, 200), QPoint(729, 299)));
    QCOMPARE(ScreenCropper::helpBox(QSize(1000, 500), 3.5), QRect(QPoint(285, 200), QPoint(714, 299)));
    ScreenCropper cropper;
    const QStringList lines = cropper.helpText().split(QLatin1Char('\n'));
    // Comparing the split list also fixes the number of lines: a line break at the end of the text
    // would add an empty sixth entry.
    QCOMPARE(lines,
        QStringList({ "Select the area you want to crop.", "The image file will be saved on Desktop",
            "Hold [ALT] to go, after screenshot is done, to its location", "Press [A] to see about dialog",
            "Press [ESC] to cancel this operation" }));
    QCOMPARE(cropper.shortHelpText(),
        QStringLiteral("Select the area you want to crop. \n(to cancel this operation press ESC button)"));
}

// The label is end - start + 1 in each direction, with the sign dropped. From 10 to 5 that is 5 -
// 10 + 1 = -4, shown as 4, while 10 to 20 gives 11. So a drag to the left or upwards gives another
// number than the same drag the other way round.
void TestScreenCropper::measurerLabel_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QString>("label");
    QTest::newRow("200 by 40") << QPoint(0, 0) << QPoint(199, 39) << "200x40";
    QTest::newRow("leftwards from 10 to 5") << QPoint(10, 10) << QPoint(5, 20) << "4x11";
    QTest::newRow("upwards") << QPoint(50, 50) << QPoint(60, 40) << "11x9";
    QTest::newRow("single pixel") << QPoint(7, 7) << QPoint(7, 7) << "1x1";
}

void TestScreenCropper::measurerLabel()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QString, label);
    // Inside a frame, so its corner (0, 0) is a point QTest can press on.
    QWidget frame;
    frame.resize(420, 320);
    ScreenMeasurer measurer(&frame);
    measurer.setGeometry(10, 10, 400, 300);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QWindow* window = frame.windowHandle();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, inWindow(&measurer, from));
    QTest::mouseMove(window, inWindow(&measurer, to));
    settle();
    // The label is read while the button is still down, as the selection is over once it is
    // released.
    QVERIFY(measurer.isSelecting());
    QCOMPARE(measurer.labelText(), label);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, inWindow(&measurer, to));
    settle();
    QVERIFY(!measurer.isSelecting());
}

void TestScreenCropper::measurerLabelFont()
{
    const QFont big(QStringLiteral("Times"), 44, QFont::Bold);
    const QFont fallback(QStringLiteral("Times"), 26, QFont::Bold);
    const QFont chosen = ScreenMeasurer::labelFont(200, 40);
    QCOMPARE(chosen.bold(), true);
    QCOMPARE(chosen.family(), QStringLiteral("Times"));
    // How high 44 points come out depends on the fonts of the machine. The test measures the large
    // font itself: if it is higher than the 40 pixels of the selection, the smaller size is
    // expected.
    QCOMPARE(chosen.pointSize(), QFontMetrics(big).height() > 40 ? fallback.pointSize() : big.pointSize());
    // The size follows the width, about width / 4.5: 200 gives 44 and 2000 gives 444, which has
    // ample room in a height of 2000.
    QCOMPARE(ScreenMeasurer::labelFont(2000, 2000).pointSize(), 444);
    // A selection narrower than 5 pixels asks for size 0, which the font
    // class turns into its default rather than failing.
    QVERIFY(ScreenMeasurer::labelFont(3, 3000).pointSize() > 0);
}

void TestScreenCropper::measurerGrabsWithoutShowing()
{
    ScreenMeasurer measurer;
    QSignalSpy done(&measurer, qOverload<>(&ScreenMeasurer::done));
    // Unlike the cropper's, this grab emits done() at once, before any selection, and leaves
    // showing the widget to its host. It still sets the cross cursor, which cleanup() takes away
    // again.
    QMetaObject::invokeMethod(&measurer, "grabScreen");
    QCOMPARE(done.count(), 1);
    QVERIFY(!measurer.isVisible());
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
}

void TestScreenCropper::measurerReleaseAndEscape()
{
    ScreenMeasurer measurer;
    QStringList order;
    connect(&measurer, &ScreenMeasurer::doQuit, this, [&order] { order << "doQuit"; });
    connect(&measurer, &ScreenCropper::escaped, this, [&order] { order << "escaped"; });
    connect(&measurer, qOverload<const QPixmap&>(&ScreenCropper::done), this, [&order] { order << "crop"; });
    measurer.resize(300, 200);
    measurer.show();
    QVERIFY(QTest::qWaitForWindowActive(&measurer));
    drag(&measurer, QPoint(20, 20), QPoint(120, 80), 2);
    QVERIFY(!measurer.isSelecting());
    // Letting go of the button ends the measuring but delivers no crop and does not quit. The
    // measurer stays open for another selection.
    QVERIFY(order.isEmpty());
    pressEscape(&measurer);
    // doQuit comes before the inherited escaped signal, so a host that listens to both hears of
    // the quit first.
    QCOMPARE(order, QStringList({ "doQuit", "escaped" }));
    QVERIFY(!measurer.isVisible());
}

void TestScreenCropper::measurerPaintsThePictureCentred()
{
    QMWidgets::setDesktopGrabber([] {
        QPixmap small(100, 60);
        small.fill(Qt::red);
        return small;
    });
    // The picture is 100 x 60 in a widget of 300 x 200, so its top left corner is at ((300 - 100)
    // / 2, (200 - 60) / 2) = (100, 70). The pixel at (99, 69) is the last one of the background
    // before it.
    ScreenMeasurer measurer;
    measurer.resize(300, 200);
    QMetaObject::invokeMethod(&measurer, "grabScreen");
    measurer.resetView();
    const QImage shot = measurer.grab().toImage();
    // Put back before the comparisons, since a failing QCOMPARE leaves the function at once and
    // the red picture would stay set.
    QMWidgets::setDesktopGrabber(knownScreen);
    QCOMPARE(QColor(shot.pixel(150, 75)), QColor(Qt::red)); // above the help box
    QCOMPARE(QColor(shot.pixel(100, 70)), QColor(Qt::red)); // top left of the picture
    QCOMPARE(QColor(shot.pixel(99, 69)), QColor(71, 71, 71));
    QCOMPARE(QColor(shot.pixel(5, 5)), QColor(71, 71, 71));
}

GW_TEST_MAIN_APP(TestScreenCropper, QMWidgets::App)
#include "tst_screencropper.moc"

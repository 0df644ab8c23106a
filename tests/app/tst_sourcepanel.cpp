/*
 * Exercises the photo source panel from the outside: drops, the file dialog, stepping, the strip
 * and the previews rendered from the chosen photo. Tests on CreatorDropArea alone check its list
 * and index, those on Creator add the strip and a renderer owned by NodesOptionsPanel, and those
 * on PhotoLoader count deliveries and file reads. The usual path is to hand over URLs, wait until
 * the loader and then the renderer have finished, and compare signal spies, CommonData and a few
 * pixels. The photos are written once to a shared temporary directory, while the CommonData
 * singleton is reset before every test.
 */
#include "ModalResponder.h"
#include "PhotoFixtures.h"
#include "PreviewBoxFixtures.h"
#include "TestSupport.h"

#include "frame/App.h"
#include "photos/PhotoLoader.h"
#include "photos/PhotoReading.h"
#include "window/CommonData.h"
#include "window/Creator.h"
#include "window/CreatorDropArea.h"
#include "window/IconWidget.h"
#include "window/ItemsModel.h"
#include "window/ListView.h"
#include "window/NodesOptionsPanel.h"

#include <QDeadlineTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>

using namespace PhotoFixtures;
using PreviewBoxFixtures::counterOf;
using PreviewBoxFixtures::hover;

// Stands in for the result panel, whose next() and previous() reach the
// source panel by signal.
class Stepper : public QObject {
    Q_OBJECT
signals:
    void next();
    void previous();
};

namespace {

// Flat, well separated colours let one or two pixels tell which photo an image came from: a.png is
// all red, b.png all blue, and c.jpg is red on the left and blue on the right.
const QColor red(220, 20, 20);
const QColor blue(20, 20, 220);

// The caller owns the result. Drag and drop events do not take the data over, so the tests keep it
// in a QScopedPointer that outlives them.
QMimeData* uriList(const QList<QUrl>& urls)
{
    auto* mime = new QMimeData;
    mime->setUrls(urls);
    return mime;
}

// A drag entering the widget and, when it was accepted, dropped on it: the
// events a window system delivers. Returns whether the drag was accepted.
bool dragAndDrop(QWidget* widget, QMimeData* mime)
{
    const QPoint pos(widget->width() / 2, widget->height() / 2);
    QDragEnterEvent enter(pos, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers synchronously and does not take ownership, so the event can live on the
    // stack and its accepted flag can be read on the next line.
    QCoreApplication::sendEvent(widget, &enter);
    if (!enter.isAccepted())
        return false;
    // The drop repeats the action the enter event ended up with, so a handler that changed it sees
    // its own choice again.
    QDropEvent drop(QPointF(pos), enter.dropAction(), mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &drop);
    return true;
}

QPushButton* childButton(QWidget* parent, const QString& objectName)
{
    // The search covers the whole child tree and gives null when no button has the name. A renamed
    // button therefore crashes those tests that use the result without checking it first.
    return parent->findChild<QPushButton*>(objectName);
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and once per row where a _data
// slot exists. Widgets and loaders are local to each test, but the files in m_dir are shared: one
// test adds large.jpg and another moves the modification time of b.png, so a new test should not
// rely on file times.
class TestSourcePanel : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The order matters to the index checks: 0 is the red a.png, 1 the blue b.png and 2 the
    // two-coloured c.jpg. It is filled in initTestCase, after the files exist.
    QList<QUrl> m_three;

    // Builds the URL without looking at the disk, which lets a test name a file that does not
    // exist, such as gone.jpg.
    QUrl url(const QString& name) const { return QUrl::fromLocalFile(m_dir.filePath(name)); }

private slots:
    void initTestCase()
    {
        // A failed check in initTestCase makes Qt Test skip the test functions, so a missing
        // fixture does not show up as a string of unrelated failures.
        QVERIFY(m_dir.isValid());
        // PNG is lossless, which is why pixels of a.png can be compared with a tolerance of 0; the
        // JPEG photos need some slack.
        QVERIFY(writeFile(m_dir.filePath("a.png"), encoded(twoColours(64, 48, red, red), "PNG")));
        QVERIFY(writeFile(m_dir.filePath("b.png"), encoded(twoColours(64, 48, blue, blue), "PNG")));
        QVERIFY(writeFile(m_dir.filePath("c.jpg"), encoded(twoColours(80, 60, red, blue), "JPEG")));
        // Stored as landscape, 400 x 300 with red on the left. Orientation 6 asks for a quarter
        // turn clockwise, so an upright reader gives 300 x 400 with red at the top.
        QVERIFY(
            writeFile(m_dir.filePath("turned.jpg"), jpegWithOrientation(twoColours(400, 300, red, blue), 6)));
        // The file exists and has a picture's suffix, so it fails at decoding, unlike a missing
        // file, which fails earlier.
        QVERIFY(writeFile(m_dir.filePath("broken.jpg"), QByteArray("no picture")));
        m_three = { url("a.png"), url("b.png"), url("c.jpg") };
    }

    // CommonData is one object for the whole process. Without the reset, a count or index left by
    // the previous test could satisfy a check that the current one should have earned.
    void init()
    {
        CommonData::instance()->setCount(0);
        CommonData::instance()->setCurrentIndex(0);
        CommonData::instance()->model()->setItems({});
    }

    void emptyViewInvitesDrops()
    {
        CreatorDropArea area;
        QCOMPARE(area.objectName(), QStringLiteral("DropArea"));
        QCOMPARE(area.size(), QSize(previewSize(), previewSize()));
        QVERIFY(area.acceptDrops());
        QCOMPARE(area.text(), QStringLiteral("<H2>Drop the photos here</H2>"));
        QCOMPARE(area.alignment(), Qt::AlignTop | Qt::AlignHCenter);
        QPushButton* open = childButton(&area, QStringLiteral("PushButton"));
        QVERIFY(open);
        QCOMPARE(open->text(), QStringLiteral("Click to open the photos"));
        QVERIFY(!open->icon().isNull());
        QCOMPARE(open->height(), 32);
        // isHidden() tells whether the button itself was hidden. isVisible() would be false for
        // every child here, because the area is never shown.
        QVERIFY(!open->isHidden());
        QVERIFY(childButton(&area, QStringLiteral("NextImageButton"))->isHidden());
        QVERIFY(childButton(&area, QStringLiteral("PreviousImageButton"))->isHidden());
        // The pictures the view names are in the resources.
        QVERIFY(!QPixmap(QStringLiteral(":/droparea.png")).isNull());
        QVERIFY(!QPixmap(QStringLiteral(":/openfiles.png")).isNull());
    }

    void viewPixmapIsTwiceTheView_data()
    {
        QTest::addColumn<QSize>("photo");
        QTest::addColumn<QSize>("view");
        QTest::addColumn<QSize>("expected");
        // The longer side fills a box of twice the view and the other follows in proportion: 2 *
        // 240 = 480, and 480 * 3000 / 4000 = 360.
        QTest::newRow("4000 x 3000 in 240") << QSize(4000, 3000) << QSize(240, 240) << QSize(480, 360);
        QTest::newRow("3000 x 4000 in 240") << QSize(3000, 4000) << QSize(240, 240) << QSize(360, 480);
        // The box is 290 here and 290 * 3000 / 4000 = 217.5; the expected height drops the
        // fraction rather than rounding up to 218.
        QTest::newRow("4000 x 3000 in 145") << QSize(4000, 3000) << QSize(145, 145) << QSize(290, 217);
        // The size is not capped at that of the photo: 100 x 50 grows by 7.2 to fill the 720 pixel
        // width.
        QTest::newRow("small photo is enlarged") << QSize(100, 50) << QSize(360, 360) << QSize(720, 360);
    }
    void viewPixmapIsTwiceTheView()
    {
        QFETCH(QSize, photo);
        QFETCH(QSize, view);
        QFETCH(QSize, expected);
        QCOMPARE(CreatorDropArea::viewPixmapSize(photo, view), expected);
    }

    void droppedUriListBecomesThePhotoList()
    {
        CreatorDropArea area;
        // A spy records only what is emitted after its construction, so all three must exist
        // before the drop.
        QSignalSpy dropped(&area, &CreatorDropArea::dropped);
        QSignalSpy items(&area, &CreatorDropArea::updateItems);
        QSignalSpy index(&area, &CreatorDropArea::indexChanged);

        QScopedPointer<QMimeData> mime(uriList(m_three));
        QVERIFY(dragAndDrop(&area, mime.data()));
        // The photo is decoded on another thread. The macro keeps the event loop running while it
        // polls, which lets the result arrive; a plain sleep would not.
        QTRY_VERIFY_WITH_TIMEOUT(!area.isLoading(), 60000);

        QCOMPARE(area.photos(), m_three);
        QCOMPARE(area.currentPhotoIndex(), 0);
        QCOMPARE(area.currentPhotoPath(), m_dir.filePath("a.png"));
        QCOMPARE(dropped.count(), 1);
        QCOMPARE(dropped.first().at(0).toBool(), true);
        QCOMPARE(items.count(), 1);
        QCOMPARE(items.first().at(0).value<QList<QUrl>>(), m_three);
        // A new list starts at index 0 without announcing it as a step: listeners hear of it
        // through dropped and updateItems instead.
        QCOMPARE(index.count(), 0);
        QCOMPARE(CommonData::instance()->count(), 3);
        QCOMPARE(CommonData::instance()->currentIndex(), 0);
        QVERIFY(area.text().isEmpty());
        QVERIFY(childButton(&area, QStringLiteral("PushButton"))->isHidden());
        QVERIFY(sameColour(area.currentPhoto().pixel(10, 10), red, 0));
    }

    void dragsWithoutPhotosChangeNothing()
    {
        CreatorDropArea area;
        // The list is filled first so that an unchanged list can be told from one that was
        // emptied.
        area.setItems(m_three);
        QSignalSpy dropped(&area, &CreatorDropArea::dropped);

        QScopedPointer<QMimeData> text(new QMimeData);
        text->setText(m_dir.filePath("b.png"));
        QVERIFY2(!dragAndDrop(&area, text.data()), "a drag without a uri list is refused");

        QScopedPointer<QMimeData> empty(new QMimeData);
        // This drag does carry the uri-list type, but with no URLs in it. Whether the enter event
        // is accepted is left open, hence the ignored result; what counts is that the current
        // photos survive.
        empty->setData(QStringLiteral("text/uri-list"), QByteArray());
        dragAndDrop(&area, empty.data());
        // An empty list passed directly is ignored as well, so setItems({}) cannot be used to
        // clear the area.
        area.setItems({});

        QCOMPARE(dropped.count(), 0);
        QCOMPARE(area.photos(), m_three);
    }

    void steppingWrapsAround_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<int>("expected");
        QTest::newRow("next from the first") << 0 << true << 1;
        // With three photos the step past index 2 lands on 0, and the row below goes from 0 back
        // to 2.
        QTest::newRow("next on the last goes to the first") << 2 << true << 0;
        QTest::newRow("previous on the first goes to the last") << 0 << false << 2;
        QTest::newRow("previous from the middle") << 1 << false << 0;
    }
    void steppingWrapsAround()
    {
        QFETCH(int, start);
        QFETCH(bool, forward);
        QFETCH(int, expected);
        CreatorDropArea area;
        area.setItems(m_three);
        // Moves to the starting photo before the spy exists, so that the count below covers just
        // the step under test.
        area.slotItemClicked(start);
        QSignalSpy index(&area, &CreatorDropArea::indexChanged);
        // No wait follows: the index, the path and CommonData are updated inside the call, ahead
        // of the decoding of the photo.
        forward ? area.slotNext() : area.slotPreviuos();
        QCOMPARE(area.currentPhotoIndex(), expected);
        QCOMPARE(area.currentPhotoPath(), m_three.at(expected).toLocalFile());
        QCOMPARE(index.count(), 1);
        QCOMPARE(index.first().at(0).toInt(), expected);
        QCOMPARE(CommonData::instance()->currentIndex(), expected);
        QCOMPARE(CommonData::instance()->count(), 3);
    }

    void infoReadsIndexOfCount()
    {
        CreatorDropArea area;
        area.setItems(m_three);
        area.slotNext();
        QLabel* info = counterOf(&area);
        QVERIFY(info);
        QCOMPARE(info->text(), QStringLiteral("<CENTER><H1>2 of 3</H1></CENTER>"));
        // The index counts from 0 and the text from 1, so index 9 of 12 photos reads "10 of 12".
        QCOMPARE(CreatorDropArea::infoText(9, 12), QStringLiteral("<CENTER><H1>10 of 12</H1></CENTER>"));
    }

    void hoverShowsNavigationForSeveralPhotos()
    {
        CreatorDropArea area;
        area.setItems(m_three);
        // isVisible() needs every ancestor to be shown too, so without this line the checks for
        // visible buttons would fail however hovering behaves.
        area.show();
        hover(&area, true);
        QVERIFY(childButton(&area, QStringLiteral("NextImageButton"))->isVisible());
        QVERIFY(childButton(&area, QStringLiteral("PreviousImageButton"))->isVisible());
        QVERIFY(counterOf(&area)->isVisible());
        hover(&area, false);
        QVERIFY(!childButton(&area, QStringLiteral("NextImageButton"))->isVisible());
        QVERIFY(!childButton(&area, QStringLiteral("PreviousImageButton"))->isVisible());
        QVERIFY(!counterOf(&area)->isVisible());

        // With a single photo there is nowhere to step to. Reusing the same area also shows that
        // the buttons do not come back from the earlier list of three.
        area.setItems({ url("a.png") });
        hover(&area, true);
        QVERIFY(!childButton(&area, QStringLiteral("NextImageButton"))->isVisible());
        QVERIFY(!childButton(&area, QStringLiteral("PreviousImageButton"))->isVisible());
        QVERIFY(!counterOf(&area)->isVisible());
    }

    void panelIsBuiltWithTitleAndSwitch()
    {
        NodesOptionsPanel options;
        Creator creator(&options);
        // Fixed: the box and the layout's margin of 3 on either side of it.
        QCOMPARE(creator.minimumWidth(), previewSize() + 6);
        QCOMPARE(creator.maximumWidth(), previewSize() + 6);
        QVERIFY(creator.acceptDrops());
        // Without a name, findChild returns the first label it comes across, so this also relies
        // on the title being found ahead of the labels inside the view.
        QVERIFY(creator.findChild<QLabel*>()->text().contains(
            QLatin1String("<H2><CENTER>Original</CENTER></H2>")));
        QPushButton* modeSwitch = childButton(&creator, QStringLiteral("IconViewButton"));
        QVERIFY(modeSwitch);
        QVERIFY(modeSwitch->isFlat());
        QVERIFY(modeSwitch->isCheckable());
        // Checked stands for the view and unchecked for the strip, so the first click below brings
        // up the strip and the second returns to the view.
        QVERIFY(modeSwitch->isChecked());

        creator.show();
        QVERIFY(creator.view()->isVisible());
        QVERIFY(!creator.strip()->isVisible());
        modeSwitch->click();
        QVERIFY(!creator.view()->isVisible());
        QVERIFY(creator.strip()->isVisible());
        modeSwitch->click();
        QVERIFY(creator.view()->isVisible());
        QVERIFY(!creator.strip()->isVisible());
    }

    // Each step renders once and reads its photo once, whether the view or
    // the strip is showing.
    void stepFromResultPanelRendersOnce_data()
    {
        QTest::addColumn<bool>("stripMode");
        QTest::addColumn<bool>("forward");
        QTest::newRow("view mode, next") << false << true;
        QTest::newRow("view mode, previous") << false << false;
        QTest::newRow("strip mode, next") << true << true;
        QTest::newRow("strip mode, previous") << true << false;
    }
    void stepFromResultPanelRendersOnce()
    {
        QFETCH(bool, stripMode);
        QFETCH(bool, forward);
        NodesOptionsPanel options;
        Creator creator(&options);
        Stepper resultPanel;
        // Both objects live in the test's thread, so the connection is direct and the slot has run
        // by the time the emit returns.
        connect(&resultPanel, &Stepper::next, &creator, &Creator::slotNext);
        connect(&resultPanel, &Stepper::previous, &creator, &Creator::slotPrevious);
        creator.show();
        // The argument is true for the view and false for the strip, hence the negation.
        creator.slotShowModeChanged(!stripMode);
        creator.setItems(m_three);
        // The shown photo and both its neighbours, each read once.
        QTRY_VERIFY_WITH_TIMEOUT(creator.view()->photoLoader()->isIdle(), 60000);
        // The render of the first photo has to end before the spy is created, or it would be
        // counted as the step's render.
        QTRY_VERIFY_WITH_TIMEOUT(!options.renderer()->isRenderingPreview(), 60000);

        QSignalSpy renders(&creator, &Creator::imageChanged);
        // The read counter keeps running from test to test, so only the difference from a value
        // taken here means anything.
        const quint64 readsBefore = photoReadCount();
        forward ? emit resultPanel.next() : emit resultPanel.previous();
        QTRY_VERIFY_WITH_TIMEOUT(creator.view()->photoLoader()->isIdle(), 60000);

        // Starting from index 0 of three, next gives 1 and previous wraps around to 2.
        const int expected = forward ? 1 : 2;
        QCOMPARE(creator.view()->currentPhotoIndex(), expected);
        QTRY_VERIFY_WITH_TIMEOUT(!options.renderer()->isRenderingPreview(), 60000);
        QCOMPARE(renders.count(), 1);
        // Read ahead already: the step reads nothing.
        QCOMPARE(photoReadCount() - readsBefore, quint64(0));
        QCOMPARE(creator.strip()->view()->currentIndex().row(), expected);
        // The rendered photo is the one now current.
        const QImage rendered = renders.first().at(0).value<QImage>();
        // The pixel is close to the left edge, where b.png (index 1) is blue and c.jpg (index 2)
        // is red.
        QVERIFY(sameColour(rendered.pixel(2, rendered.height() / 2), expected == 1 ? blue : red));
    }

    // Stepping in a list of one wraps around to the same photo. The index stays at 0, yet each
    // step must still produce a render.
    void onePhotoStepsRenderAgain()
    {
        NodesOptionsPanel options;
        Creator creator(&options);
        creator.show();
        creator.setItems({ url("a.png") });
        QTRY_VERIFY_WITH_TIMEOUT(!creator.view()->isLoading(), 60000);
        // The first photo's own render, apart from the window, ends first.
        QTRY_VERIFY_WITH_TIMEOUT(!options.renderer()->isRenderingPreview(), 60000);
        QSignalSpy renders(&creator, &Creator::imageChanged);
        creator.slotNext();
        // The render is awaited before the second step, because steps made in quick succession can
        // end in a single render and the count would then stop at 1.
        QTRY_COMPARE_WITH_TIMEOUT(renders.count(), 1, 60000);
        creator.slotPrevious();
        QCOMPARE(creator.view()->currentPhotoIndex(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(renders.count(), 2, 60000);
    }

    void clickInStripRendersThatPhoto()
    {
        NodesOptionsPanel options;
        Creator creator(&options);
        creator.show();
        // Puts the strip in front before the photos arrive, so the click is tested in the mode
        // where a user could make it.
        creator.slotShowModeChanged(false);
        creator.setItems(m_three);
        QTRY_VERIFY_WITH_TIMEOUT(!creator.view()->isLoading(), 60000);
        // The first photo's own render, apart from the window, ends first.
        QTRY_VERIFY_WITH_TIMEOUT(!options.renderer()->isRenderingPreview(), 60000);
        QSignalSpy renders(&creator, &Creator::imageChanged);
        QSignalSpy index(creator.view(), &CreatorDropArea::indexChanged);
        creator.strip()->slotSetCurrentIndex(1); // as a click in the strip does
        QTRY_VERIFY_WITH_TIMEOUT(!creator.view()->isLoading(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!options.renderer()->isRenderingPreview(), 60000);
        QCOMPARE(renders.count(), 1);
        // The view takes over an index coming from the strip silently. It emits indexChanged for
        // its own steps, which the strip has to follow; here the strip is already there.
        QCOMPARE(index.count(), 0);
        QCOMPARE(creator.view()->currentPhotoIndex(), 1);
        QCOMPARE(CommonData::instance()->currentIndex(), 1);
    }

    void newDropResetsIndexAndStrip()
    {
        NodesOptionsPanel options;
        Creator creator(&options);
        creator.show();
        QScopedPointer<QMimeData> first(uriList(m_three));
        QVERIFY(dragAndDrop(creator.view(), first.data()));
        QTRY_VERIFY_WITH_TIMEOUT(!creator.view()->isLoading(), 60000);
        // Two steps leave the index at 2, which would lie past the end of the two-photo list
        // dropped next, so a failure to reset it cannot go unnoticed.
        creator.slotNext();
        creator.slotNext();
        QCOMPARE(creator.view()->currentPhotoIndex(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(!options.renderer()->isRenderingPreview(), 60000);

        const QList<QUrl> second { url("c.jpg"), url("a.png") };
        QScopedPointer<QMimeData> again(uriList(second));
        QSignalSpy renders(&creator, &Creator::imageChanged);
        QVERIFY(dragAndDrop(creator.view(), again.data()));
        QTRY_VERIFY_WITH_TIMEOUT(!creator.view()->isLoading(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!options.renderer()->isRenderingPreview(), 60000);
        QCOMPARE(creator.view()->currentPhotoIndex(), 0);
        QCOMPARE(CommonData::instance()->currentIndex(), 0);
        QCOMPARE(CommonData::instance()->count(), 2);
        QCOMPARE(CommonData::instance()->urls(), second);
        // Replacing the list costs one render, that of its first photo, even though the index, the
        // strip and the view change together.
        QCOMPARE(renders.count(), 1);
    }

    void renderGetsThePhotoUpright()
    {
        NodesOptionsPanel options;
        Creator creator(&options);
        QSignalSpy renders(&creator, &Creator::imageChanged);
        // The panel is never shown in this test: loading and rendering do not depend on a visible
        // window.
        creator.setItems({ url("turned.jpg") });
        QTRY_VERIFY_WITH_TIMEOUT(!creator.view()->isLoading(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!options.renderer()->isRenderingPreview(), 60000);
        QCOMPARE(renders.count(), 1);
        const QImage rendered = renders.first().at(0).value<QImage>();
        QVERIFY2(rendered.height() > rendered.width(), "portrait as the tag says");
        // Samples lie just inside the top and bottom edges. The tolerance of 40 allows for JPEG
        // loss and scaling, and is still far below the distance between the two colours.
        QVERIFY(sameColour(rendered.pixel(rendered.width() / 2, 3), red, 40));
        QVERIFY(sameColour(rendered.pixel(rendered.width() / 2, rendered.height() - 4), blue, 40));
    }

    // A large photo is decoded at the size the view shows (twice the 145
    // pixel box here), and the preview still knows its full size.
    void largePhotoIsDecodedAtViewSize()
    {
        QVERIFY(writeFile(m_dir.filePath("large.jpg"), encoded(twoColours(2400, 1200, red, blue), "JPEG")));
        NodesOptionsPanel options;
        Creator creator(&options);
        QSignalSpy renders(&creator, &Creator::imageChanged);
        creator.setItems({ url("large.jpg") });
        QTRY_VERIFY_WITH_TIMEOUT(!creator.view()->isLoading(), 60000);
        // This is an eighth of 2400 x 1200, a reduction a JPEG decoder can make while decoding. It
        // is the decoder's step that still covers the 290 pixels needed, so the size is not
        // exactly 290 x 145.
        QCOMPARE(creator.view()->currentPhoto().size(), QSize(300, 150));
        QTRY_VERIFY_WITH_TIMEOUT(!options.renderer()->isRenderingPreview(), 60000);
        QCOMPARE(renders.count(), 1);
        const QImage rendered = renders.first().at(0).value<QImage>();
        // The render fits the box of 145 itself, not its double: 145 * 1200 / 2400 = 72.5, cut to
        // 72.
        QCOMPARE(rendered.size(), QSize(145, 72));
        // The text must give the size of the file; taking it from the decoded image would yield
        // 300x150.
        QCOMPARE(rendered.text("OrigSize"), QString("2400x1200"));
        QVERIFY(sameColour(rendered.pixel(10, 36), red));
        QVERIFY(sameColour(rendered.pixel(135, 36), blue));
    }

    // The neighbours of the shown photo are decoded while it is looked at,
    // once each; a step to one shows it without waiting, and a photo changed
    // on disk since is read again.
    void neighboursAreDecodedAhead()
    {
        PhotoLoader loader;
        QSignalSpy loaded(&loader, &PhotoLoader::loaded);
        const quint64 readsBefore = photoReadCount();
        loader.request(m_dir.filePath("a.png"), 290);
        // a.png is listed again although it was just requested. The three reads counted below show
        // that the duplicate does not cause a fourth.
        loader.prefetch({ m_dir.filePath("b.png"), m_dir.filePath("c.jpg"), m_dir.filePath("a.png") }, 290);
        QTRY_VERIFY_WITH_TIMEOUT(loader.isIdle(), 60000);
        // Photos read ahead are kept without a signal; loaded is emitted just for the one that was
        // requested.
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(photoReadCount() - readsBefore, quint64(3));

        loader.request(m_dir.filePath("c.jpg"), 290);
        QVERIFY(loader.pendingPath().isEmpty()); // delivered at once
        QCOMPARE(loaded.count(), 2);
        QCOMPARE(loaded.last().at(0).toString(), m_dir.filePath("c.jpg"));
        // The requested 290 is an upper bound for the long side: an 80 x 60 photo is delivered at
        // its own size, not enlarged.
        QCOMPARE(loaded.last().at(1).value<QImage>().size(), QSize(80, 60));
        QCOMPARE(photoReadCount() - readsBefore, quint64(3));

        // Another size is another decode.
        loader.request(m_dir.filePath("c.jpg"), 40);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 3, 60000);
        QCOMPARE(photoReadCount() - readsBefore, quint64(4));

        QFile changed(m_dir.filePath("b.png"));
        QVERIFY(changed.open(QIODevice::ReadWrite));
        // The pixels stay the same and only the modification time moves, which is enough to make
        // the kept image stale. A full minute ahead is a clear difference even on file systems
        // with coarse time stamps.
        QVERIFY(
            changed.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
        changed.close();
        loader.request(m_dir.filePath("b.png"), 290);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 4, 60000);
        QCOMPARE(photoReadCount() - readsBefore, quint64(5));
    }

    // Photos are decoded on another thread; of requests made while one is
    // decoded only the newest is decoded next and delivered.
    void newestPhotoRequestWins()
    {
        PhotoLoader loader;
        QSignalSpy loaded(&loader, &PhotoLoader::loaded);
        const quint64 readsBefore = photoReadCount();
        loader.request(m_dir.filePath("a.png"), 290);
        loader.request(m_dir.filePath("b.png"), 290);
        loader.request(m_dir.filePath("c.jpg"), 290);
        // The two earlier requests are given up as soon as a newer one is made, so the loader
        // waits for one path at a time.
        QCOMPARE(loader.pendingPath(), m_dir.filePath("c.jpg"));
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 60000);
        QCOMPARE(loaded.first().at(0).toString(), m_dir.filePath("c.jpg"));
        QCOMPARE(loaded.first().at(1).value<QImage>().size(), QSize(80, 60));
        QVERIFY(loader.pendingPath().isEmpty());
        // The first one was on its way already; the second one never began.
        QCOMPARE(photoReadCount() - readsBefore, quint64(2));
        // Keeps the event loop running a little longer, so that a late delivery of an abandoned
        // photo would be counted by the check below.
        QTest::qWait(50);
        QCOMPARE(loaded.count(), 1);
    }

    // A read nobody waits for any more ends: the photo asked for last shows
    // after its own read, not after that of a large photo asked for or
    // wished for ahead before it, and the loader's end waits for no read.
    void readNoLongerWantedEnds_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("then");
        QTest::newRow("asked for, then another") << "request"
                                                 << "request";
        QTest::newRow("decoded ahead, then another asked for") << "prefetch"
                                                               << "request";
        QTest::newRow("asked for, then the loader goes") << "request"
                                                         << "destroy";
    }
    void readNoLongerWantedEnds()
    {
        QFETCH(QString, first);
        QFETCH(QString, then);
        // Shared by the test and the loader's reading thread: the semaphore reports that a read of
        // the large photo has begun, and the counter how many such reads were told to end. It is
        // atomic because the two threads access it without a lock.
        struct SlowReads {
            QSemaphore entered;
            std::atomic<int> toldToEnd { 0 };
        };
        // The reader captures a copy of this pointer, so the state lives as long as either the
        // test or the reader still holds it.
        auto slow = std::make_shared<SlowReads>();
        const QString large = m_dir.filePath("a.png");
        const QString small = m_dir.filePath("c.jpg");
        auto loader = std::make_unique<PhotoLoader>();
        loader->setReader([slow, large](const QString& path, int longSide, PhotoProblem* problem,
                              const DecodeCancelled& cancelled) {
            // Other paths go to the real reader, so the small photo is truly decoded while the
            // large one blocks.
            if (path != large)
                return readPhotoForPreview(path, longSide, problem, cancelled);
            slow->entered.release();
            // Until it is told to end, or a while that outlasts the test's
            // waits, so a loader that never tells cannot hold the test.
            const QDeadlineTimer patience(20000);
            while (!cancelled() && !patience.hasExpired())
                QThread::msleep(1);
            // Counts a read that was cancelled, not one that merely ran out of patience; otherwise
            // a loader that never cancels could pass.
            if (cancelled())
                ++slow->toldToEnd;
            *problem = PhotoProblem::Cancelled;
            return QImage();
        });
        QSignalSpy loaded(loader.get(), &PhotoLoader::loaded);
        if (first == "request")
            loader->request(large, 290);
        else
            loader->prefetch({ large }, 290);
        // The second request must find the large read in progress. Made earlier, it could replace
        // a request that had not begun, and there would be nothing to cancel.
        QVERIFY(slow->entered.tryAcquire(1, 60000));
        if (then == "destroy") {
            loader.reset();
            // Read right after the destructor returns, so the destructor must have told the read
            // to end and seen it do so; a thread left running might not have counted yet.
            QCOMPARE(slow->toldToEnd.load(), 1);
            QCOMPARE(loaded.count(), 0);
            return;
        }
        loader->request(small, 290);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 60000);
        QCOMPARE(loaded.first().at(0).toString(), small);
        QCOMPARE(loaded.first().at(1).value<QImage>().size(), QSize(80, 60));
        // Delivery of the small photo implies that the large read was told to end, exactly once so
        // far.
        QCOMPARE(slow->toldToEnd.load(), 1);
        // A photo wished for ahead is read once the one asked for is; one
        // asked for and left is not.
        if (first == "prefetch")
            QVERIFY(slow->entered.tryAcquire(1, 60000));
        else
            QTRY_VERIFY_WITH_TIMEOUT(loader->isIdle(), 60000);
        // In the prefetch row the large photo is being read a second time now. Destroying the
        // loader ends that read too, and nothing more is delivered.
        loader.reset();
        QCOMPARE(loaded.count(), 1);
    }

    void quickStepsRenderThePhotoTheyStopAt()
    {
        NodesOptionsPanel options;
        Creator creator(&options);
        creator.show();
        creator.setItems(m_three);
        // Nothing decoded ahead: the steps go to photos not read yet.
        QTRY_VERIFY_WITH_TIMEOUT(creator.view()->photoLoader()->isIdle(), 60000);
        // Cleared once the loader is idle. While a photo was still being read ahead, it could be
        // stored again after the clearing and the next step would find it ready.
        creator.view()->photoLoader()->clearCache();
        QTRY_VERIFY_WITH_TIMEOUT(!options.renderer()->isRenderingPreview(), 60000);
        QSignalSpy renders(&creator, &Creator::imageChanged);
        creator.slotNext();
        // The step returns before its photo is decoded: the window goes on
        // painting meanwhile.
        QVERIFY(creator.view()->isLoading());
        // Until the new photo arrives the view keeps the old one, the red a.png, although the
        // index has already moved on.
        QVERIFY(sameColour(creator.view()->currentPhoto().pixel(10, 10), red, 0));
        creator.slotNext();
        QTRY_VERIFY_WITH_TIMEOUT(!creator.view()->isLoading(), 60000);
        QCOMPARE(creator.view()->currentPhotoIndex(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(!options.renderer()->isRenderingPreview(), 60000);
        // The photo passed over at index 1 is not rendered: the second step replaced it before it
        // was delivered.
        QCOMPARE(renders.count(), 1);
        const QImage rendered = renders.first().at(0).value<QImage>();
        QVERIFY(sameColour(rendered.pixel(2, rendered.height() / 2), red));
        // Both ends are needed to recognise c.jpg: the left pixel alone would also match the red
        // a.png.
        QVERIFY(sameColour(rendered.pixel(rendered.width() - 3, rendered.height() / 2), blue));
    }

    void badFilesShowNothingAndRenderEmpty_data()
    {
        QTest::addColumn<QUrl>("photo");
        QTest::newRow("not a picture") << url("broken.jpg");
        QTest::newRow("missing file") << url("gone.jpg");
        QTest::newRow("not a local file") << QUrl(QStringLiteral("http://127.0.0.1:9/photo.jpg"));
    }
    void badFilesShowNothingAndRenderEmpty()
    {
        QFETCH(QUrl, photo);
        NodesOptionsPanel options;
        Creator creator(&options);
        creator.show();
        QSignalSpy renders(&creator, &Creator::imageChanged);
        // The bad photo comes first and a good one follows, so the test covers both the failure
        // and the recovery by a step.
        QScopedPointer<QMimeData> mime(uriList({ photo, url("a.png") }));
        QVERIFY(dragAndDrop(creator.view(), mime.data()));
        QTRY_VERIFY_WITH_TIMEOUT(!creator.view()->isLoading(), 60000);
        QVERIFY(creator.view()->currentPhoto().isNull());
        QTRY_VERIFY_WITH_TIMEOUT(!options.renderer()->isRenderingPreview(), 60000);
        // A photo that cannot be read still leads to one imageChanged, carrying a null image, so
        // listeners can drop the previous result instead of waiting for a new one.
        QCOMPARE(renders.count(), 1);
        QVERIFY(renders.last().at(0).value<QImage>().isNull());
        creator.slotNext();
        QTRY_VERIFY_WITH_TIMEOUT(!creator.view()->isLoading(), 60000);
        QVERIFY(!creator.view()->currentPhoto().isNull());
        QTRY_VERIFY_WITH_TIMEOUT(!options.renderer()->isRenderingPreview(), 60000);
        QCOMPARE(renders.count(), 2);
        QVERIFY(!renders.last().at(0).value<QImage>().isNull());
        creator.view()->grab(); // painting an empty view is fine too
    }

    void openButtonTakesChosenFiles()
    {
        CreatorDropArea area;
        area.show();
        QSignalSpy dropped(&area, &CreatorDropArea::dropped);
        {
            // The responder has to exist before the click: the dialog runs inside click(), which
            // does not return until the dialog is closed.
            GwTest::ModalResponder cancel([](QWidget* w) {
                auto* dialog = qobject_cast<QFileDialog*>(w);
                QVERIFY(dialog);
                // Title and mode are read first and compared only after reject(). A failing
                // QCOMPARE returns from the lambda at once, and with the dialog still open the
                // click would never return.
                const QString title = dialog->windowTitle();
                const QFileDialog::FileMode mode = dialog->fileMode();
                dialog->reject();
                QCOMPARE(title, QStringLiteral("Open the photos"));
                QCOMPARE(mode, QFileDialog::ExistingFiles);
            });
            childButton(&area, QStringLiteral("PushButton"))->click();
            QVERIFY(cancel.answered());
        }
        // Cancelling must count as no choice at all, not as an empty list that was dropped.
        QCOMPARE(dropped.count(), 0);
        QVERIFY(area.photos().isEmpty());

        GwTest::ModalResponder pick([this](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            QVERIFY(dialog);
            // The names typed below have no path, so the dialog must first be in the directory
            // that holds them.
            dialog->setDirectory(m_dir.path());
            // Typed into the name field: selectFile leaves the field alone
            // while it has the focus, which it may or may not have by now.
            auto* nameField = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(nameField);
            // Several files go into the one field as quoted names separated by spaces.
            nameField->setText(QStringLiteral("\"b.png\" \"c.jpg\""));
            // accept() is protected in QFileDialog but public in QDialog. The cast makes the call
            // compile, and as the method is virtual the file dialog's own version still runs.
            static_cast<QDialog*>(dialog)->accept();
            if (dialog->isVisible()) { // refused: do not hang the test
                dialog->reject();
                QFAIL("the file dialog refused the selection");
            }
        });
        childButton(&area, QStringLiteral("PushButton"))->click();
        QVERIFY(pick.answered());
        QTRY_VERIFY_WITH_TIMEOUT(!area.isLoading(), 60000);
        QCOMPARE(dropped.count(), 1);
        // Size and membership are checked rather than the list as a whole, which leaves the order
        // in which the dialog returns the files open.
        QCOMPARE(area.photos().size(), 2);
        QVERIFY(area.photos().contains(url("b.png")));
        QVERIFY(area.photos().contains(url("c.jpg")));
        QVERIFY(childButton(&area, QStringLiteral("PushButton"))->isHidden());
    }
};

GW_TEST_MAIN_APP(TestSourcePanel, QMWidgets::App)
#include "tst_sourcepanel.moc"

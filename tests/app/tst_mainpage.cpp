/*
 * Drives MainPage, and ProductMainPage for the first window's delivery, through their panels:
 * sizes, layout, loading, rendering and error texts. ProbeApp is the application object, so a test
 * can switch promotion on before it builds a page and read which reminder is armed. Photos
 * supplies real files, and file-open requests travel through the application's event queue.
 * CommonData and the application outlive each test: cleanup() restores the application's part,
 * while tests that look at CommonData first load photos of their own. Decoding and rendering
 * finish later than the calls that start them, so results are polled for with timeouts.
 */
#include "ModalResponder.h"
#include "PhotoFixtures.h"
#include "TestSupport.h"

#include "flow/FlowPanel.h"
#include "frame/ProductApp.h"
#include "promotion/PromoAdsBar.h"
#include "promotion/PromoMenuBar.h"
#include "window/CommonData.h"
#include "window/Creator.h"
#include "window/CreatorDropArea.h"
#include "window/ImagePreview.h"
#include "window/ItemsModel.h"
#include "window/MainPage.h"
#include "window/NodesOptionsPanel.h"
#include "window/ProductMainPage.h"
#include "window/Representor.h"

#include <QElapsedTimer>
#include <QFileOpenEvent>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

using GwTest::ModalResponder;

// Lets QMargins travel in a QVariant, which QTest::addColumn and QFETCH need for the "frame"
// column. It stands at global scope, outside the namespace below, because the macro specialises a
// Qt template.
Q_DECLARE_METATYPE(QMargins)

namespace {

// The product's application object with the promotion switch in the test's
// hand and the armed reminder in view.
class ProbeApp : public ProductApp {
public:
    // The base class is constructed before the members, so the two start values are copied after
    // ProductApp has set up its reminder and before a test can change it.
    ProbeApp(int& argc, char** argv)
        : ProductApp(argc, argv, QStringLiteral("Tarnvel"), QStringLiteral("Glintwave"))
        , startInterval(m_reminderInterval)
        , startKind(m_reminderKind)
    {
    }
    // Gives the flag as it is at the moment of the call, so a test sets it before it builds the
    // page whose layout depends on it.
    bool hasPromotedApp() const override { return promoted; }
    int reminderInterval() const { return m_reminderInterval; }
    int reminderKind() const { return m_reminderKind; }
    // Back to the reminder the application starts with, unarmed.
    void resetReminder()
    {
        m_reminderInterval = startInterval;
        m_reminderKind = startKind;
    }

    // Off at the start, so a test without promotion needs no setup.
    bool promoted = false;

private:
    // Taken from the base class instead of being written here as numbers, so resetReminder()
    // follows ProductApp if its starting reminder changes.
    const int startInterval;
    const int startKind;
};

ProbeApp* probeApp()
{
    // The cast is not checked at run time. It holds because GW_TEST_MAIN_APP at the end names
    // ProbeApp as the application class.
    return static_cast<ProbeApp*>(QCoreApplication::instance());
}

// Records what the gathering hands on, and when.
class GatheringPage : public MainPage {
public:
    // Does not pass the call on to MainPage, so no photo is loaded and the requested paths need
    // not exist. List and time are appended together: entry n of callTimes belongs to entry n of
    // calls.
    void openFiles(const QList<QUrl>& urls) override
    {
        calls << urls;
        callTimes << clock.elapsed();
    }
    QList<QList<QUrl>> calls;
    QList<qint64> callTimes;
    // The test has to start it before the first delivery, since elapsed() has no defined value on
    // a timer that was not started.
    QElapsedTimer clock;
};

void requestFileOpen(const QString& path)
{
    // The queue takes ownership of the event. Nothing is delivered here: the event waits until the
    // loop runs or the caller sends posted events, which lets a test choose the moment.
    QCoreApplication::postEvent(QCoreApplication::instance(), new QFileOpenEvent(path));
}

// Small photos in a temporary folder.
struct Photos {
    // Photo i is 40 + i pixels wide and 30 high, so three photos measure 40, 41 and 42 by 30, and
    // the size of a rendered image tells which photo it came from.
    explicit Photos(int count)
    {
        for (int i = 0; i < count; ++i) {
            const QString path = folder.filePath(QStringLiteral("photo%1.png").arg(i));
            PhotoFixtures::twoColours(40 + i, 30, Qt::red, Qt::blue).save(path);
            urls << QUrl::fromLocalFile(path);
        }
    }
    // Deletes the folder and its files when the struct goes, so a Photos object has to outlive the
    // loading of its photos. The tests declare it before the page, which is then destroyed first.
    QTemporaryDir folder;
    QList<QUrl> urls;
};

} // namespace

class TestMainPage : public QObject {
    Q_OBJECT
private slots:
    void cleanup();

    void pageSizeByWorkArea_data();
    void pageSizeByWorkArea();
    void fittedToTheFrame_data();
    void fittedToTheFrame();
    void layoutAndHiddenStart();
    void promotedAppAddsAdsBar();
    void fileOpenRequestsAreGathered();
    void fileOpenRestoresMinimisedPage();
    void dropFromFirstWindowShowsPageAndArmsReminder();
    void settingsRenderOnlyWhenAccepted_data();
    void settingsRenderOnlyWhenAccepted();
    void pageGoesWhileSettingsAreOpen();
    void panelsAreWired();
    void unreadablePhotoSaysWhyInBothPanes_data();
    void unreadablePhotoSaysWhyInBothPanes();
};

// Qt Test calls this after each test function and each data row, also after a failed one, so a
// promotion switch or an armed reminder does not leak into the next.
void TestMainPage::cleanup()
{
    probeApp()->promoted = false;
    probeApp()->resetReminder();
}

// The expected sizes follow three steps: 620 wide up to a work area of 1024, 690 up to 1280 and
// 735 above, with heights 573, 673 and 795, or 601, 711 and 826 with promotion. At 1366 x 795 the
// height 795 just fits; one pixel less falls back to 690 x 673.
void TestMainPage::pageSizeByWorkArea_data()
{
    QTest::addColumn<QSize>("workArea");
    QTest::addColumn<bool>("promoted");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("preview");

    // The steps by width, where they fit: as they always were.
    QTest::newRow("800 x 600, the test screen") << QSize(800, 600) << false << QSize(620, 573) << 145;
    QTest::newRow("1024 x 768") << QSize(1024, 768) << false << QSize(620, 573) << 145;
    QTest::newRow("1024 x 768 with promotion") << QSize(1024, 768) << true << QSize(620, 601) << 145;
    QTest::newRow("1025 x 768") << QSize(1025, 768) << false << QSize(690, 673) << 240;
    QTest::newRow("1280 x 1024 with promotion") << QSize(1280, 1024) << true << QSize(690, 711) << 240;
    QTest::newRow("1280 x 1024") << QSize(1280, 1024) << false << QSize(690, 673) << 240;
    QTest::newRow("1281 x 1024") << QSize(1281, 1024) << false << QSize(735, 795) << 360;
    QTest::newRow("1920 x 1080 with promotion") << QSize(1920, 1080) << true << QSize(735, 826) << 360;
    QTest::newRow("1920 x 1040, a task bar below") << QSize(1920, 1040) << false << QSize(735, 795) << 360;
    QTest::newRow("3840 x 2160") << QSize(3840, 2160) << false << QSize(735, 795) << 360;
    QTest::newRow("1366 x 795, just tall enough") << QSize(1366, 795) << false << QSize(735, 795) << 360;

    // A step smaller where the page would be taller than the work area.
    QTest::newRow("1366 x 794") << QSize(1366, 794) << false << QSize(690, 673) << 240;
    QTest::newRow("1366 x 768, a laptop") << QSize(1366, 768) << false << QSize(690, 673) << 240;
    QTest::newRow("1366 x 728, a laptop with a task bar")
        << QSize(1366, 728) << false << QSize(690, 673) << 240;
    QTest::newRow("1366 x 768 with promotion") << QSize(1366, 768) << true << QSize(690, 711) << 240;
    QTest::newRow("1280 x 720") << QSize(1280, 720) << false << QSize(690, 673) << 240;
    // 673 is one pixel more than 672, so the middle step is given up for the smallest, whereas
    // 1280 x 720 keeps it.
    QTest::newRow("1280 x 672, a task bar") << QSize(1280, 672) << false << QSize(620, 573) << 145;
    QTest::newRow("1280 x 720 with promotion") << QSize(1280, 720) << true << QSize(690, 711) << 240;
    // 711 does not fit into 700 although the 673 without promotion would: the choice of the step
    // has to count the promoted height.
    QTest::newRow("1280 x 700 with promotion") << QSize(1280, 700) << true << QSize(620, 601) << 145;
    // The width alone would choose 735 x 795. 795 exceeds 700 but 673 does not, so the page goes
    // down one step and stops there.
    QTest::newRow("1920 x 700") << QSize(1920, 700) << false << QSize(690, 673) << 240;

    // Below the smallest step the page takes the work area and scrolls.
    QTest::newRow("800 x 560") << QSize(800, 560) << false << QSize(620, 560) << 145;
    QTest::newRow("600 x 400") << QSize(600, 400) << false << QSize(600, 400) << 145;
    // A default QSize is invalid, -1 by -1. It has to mean that no limit is known, not that the
    // screen is tiny, so the smallest step comes back uncut.
    QTest::newRow("no screen") << QSize() << false << QSize(620, 573) << 145;
}

void TestMainPage::pageSizeByWorkArea()
{
    QFETCH(QSize, workArea);
    QFETCH(bool, promoted);
    QFETCH(QSize, size);
    QFETCH(int, preview);
    QCOMPARE(MainPage::pageSize(workArea, promoted), size);
    // Size and step come from separate calls; comparing the preview as well makes sure that both
    // settle on the same step for one work area.
    QCOMPARE(previewSizeAtStep(pageStep(workArea, promoted)), preview);
}

void TestMainPage::fittedToTheFrame_data()
{
    QTest::addColumn<QSize>("page");
    QTest::addColumn<QSize>("workArea");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QSize>("size");

    QTest::newRow("no frame") << QSize(690, 673) << QSize(1280, 720) << QMargins() << QSize(690, 673);
    // Margins are given as left, top, right, bottom. 673 plus 24 above and 5 below is 702, which
    // is within 720, so the page keeps its size.
    QTest::newRow("fits with its frame")
        << QSize(690, 673) << QSize(1280, 720) << QMargins(1, 24, 1, 5) << QSize(690, 673);
    // 680 less 37 and 1 leaves 642 for the page's height, while the width of 690 plus 2 fits.
    QTest::newRow("a tall frame and a task bar")
        << QSize(690, 673) << QSize(1280, 680) << QMargins(1, 37, 1, 1) << QSize(690, 642);
    // 600 less 4 on each side leaves 592. The height stays, as 573 + 20 + 4 = 597 fits into 600.
    QTest::newRow("a narrow work area")
        << QSize(620, 573) << QSize(600, 600) << QMargins(4, 20, 4, 4) << QSize(592, 573);
    QTest::newRow("no screen") << QSize(620, 573) << QSize() << QMargins(1, 24, 1, 5) << QSize(620, 573);
}

void TestMainPage::fittedToTheFrame()
{
    QFETCH(QSize, page);
    QFETCH(QSize, workArea);
    QFETCH(QMargins, frame);
    QFETCH(QSize, size);
    QCOMPARE(MainPage::fittedSize(page, workArea, frame), size);
}

void TestMainPage::layoutAndHiddenStart()
{
    // Promotion is off here, so the 800 x 600 test screen gives the smallest step uncut. Equal
    // minimum and maximum sizes make a window that cannot be resized.
    MainPage page;
    QCOMPARE(page.objectName(), QStringLiteral("MainPage"));
    QCOMPARE(page.minimumSize(), QSize(620, 573));
    QCOMPARE(page.maximumSize(), QSize(620, 573));
    QVERIFY(!page.isVisible());

    // Menu bar, the two photo panels between stretches, the options row,
    // the flow panel; no advertisement bar. The page fits the screen: no
    // scroll area.
    QLayout* layout = page.layout();
    QCOMPARE(layout->count(), 4);
    QCOMPARE(layout->itemAt(0)->widget(), page.menuBar());
    QLayout* middle = layout->itemAt(1)->layout();
    QVERIFY(middle);
    QCOMPARE(middle->count(), 4);
    QVERIFY(middle->itemAt(0)->spacerItem());
    QCOMPARE(middle->itemAt(1)->widget(), page.sourcePanel());
    QCOMPARE(middle->itemAt(2)->widget(), page.resultPanel());
    QVERIFY(middle->itemAt(3)->spacerItem());
    QCOMPARE(layout->itemAt(2)->layout()->itemAt(0)->widget(), page.nodesOptions());
    QCOMPARE(layout->itemAt(3)->widget(), page.flowEditor());
    QVERIFY(!page.findChild<QScrollArea*>(QStringLiteral("PageScroller")));
    QVERIFY(!page.findChild<QMWidgets::PromoAdsBar*>());

    auto* settings = page.menuBar()->findChild<QPushButton*>(QStringLiteral("SettingsButton"));
    QVERIFY(settings);
    // No child of a page that was not shown is visible, so !isVisible() would prove nothing;
    // isHidden() tells that the button itself was hidden.
    QVERIFY(settings->isHidden());
}

void TestMainPage::promotedAppAddsAdsBar()
{
    probeApp()->promoted = true;
    MainPage page;
    // The smallest step is a pixel taller than the test screen: the page
    // takes the screen's height, and below the menu bar the photo panels,
    // the options and the flow panel scroll; the bar stays below them.
    QCOMPARE(page.minimumSize(), QSize(620, 600));
    QCOMPARE(page.layout()->count(), 3);
    QCOMPARE(page.layout()->itemAt(0)->widget(), page.menuBar());
    auto* scroller = qobject_cast<QScrollArea*>(page.layout()->itemAt(1)->widget());
    QVERIFY(scroller);
    QLayout* body = scroller->widget()->layout();
    QCOMPARE(body->count(), 3);
    QCOMPARE(body->itemAt(0)->layout()->itemAt(1)->widget(), page.sourcePanel());
    QCOMPARE(body->itemAt(1)->layout()->itemAt(0)->widget(), page.nodesOptions());
    QCOMPARE(body->itemAt(2)->widget(), page.flowEditor());
    page.show();
    // The scroll range depends on the body being laid out in a shown window, so the exposure is
    // awaited before the scroll bar is read.
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QVERIFY(scroller->verticalScrollBar()->maximum() > 0);
    scroller->ensureWidgetVisible(page.flowEditor());
    // The flow panel's lower edge, mapped into the viewport, lies exactly on the viewport's lower
    // edge: the last panel can be scrolled into view down to its end, with no gap beneath it.
    QCOMPARE(page.flowEditor()->mapTo(scroller->viewport(), QPoint(0, page.flowEditor()->height())).y(),
        scroller->viewport()->height());
    auto* bar = qobject_cast<QMWidgets::PromoAdsBar*>(page.layout()->itemAt(2)->widget());
    QVERIFY(bar);
    QCOMPARE(bar, page.adsBar());
    QCOMPARE(bar->minimumHeight(), 35);
}

void TestMainPage::fileOpenRequestsAreGathered()
{
    GatheringPage page;
    page.clock.start();
    // Not in alphabetical order, so a list that was sorted instead of kept in the order of arrival
    // fails the comparison below.
    const QStringList paths { QStringLiteral("/photos/c.jpg"), QStringLiteral("/photos/a.jpg"),
        QStringLiteral("/photos/b.jpg") };
    // The requests come half the gathering time apart. No event loop runs
    // between them, so however slow the machine the gathering cannot end
    // before the last one; had a request not started the time anew, it would
    // end at once when the loop next runs.
    qint64 lastRequest = 0;
    for (const QString& path : paths) {
        if (path != paths.first())
            QThread::msleep(50);
        // Read before the request is posted, so the wait measured from it can come out slightly
        // too long but not too short.
        lastRequest = page.clock.elapsed();
        requestFileOpen(path);
        // Delivers the queued request at once without running the event loop; the count of 0 then
        // shows that the delivery itself opens nothing.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(page.calls.size(), 0);
    }
    QTRY_COMPARE_WITH_TIMEOUT(page.calls.size(), 1, 60000);
    QCOMPARE(page.calls.first(),
        (QList<QUrl> {
            QUrl::fromLocalFile(paths[0]), QUrl::fromLocalFile(paths[1]), QUrl::fromLocalFile(paths[2]) }));
    // With requests at about 0, 50 and 100 ms, a time restarted by the last one ends near 200,
    // some 100 after it. A time running from the first request would be over already and give a
    // difference near 0. The bound is 90 because Qt's timers may by default fire slightly early.
    QVERIFY2(page.callTimes.first() - lastRequest >= 90,
        qPrintable(QString::number(page.callTimes.first() - lastRequest)));

    // The next request starts a new list.
    requestFileOpen(QStringLiteral("/photos/d.jpg"));
    QTRY_COMPARE_WITH_TIMEOUT(page.calls.size(), 2, 60000);
    QCOMPARE(page.calls.last(), QList<QUrl> { QUrl::fromLocalFile(QStringLiteral("/photos/d.jpg")) });
    // Long enough for a further gathering to end, so a list handed on twice would show up as a
    // third call.
    QTest::qWait(200);
    QCOMPARE(page.calls.size(), 2);
}

void TestMainPage::fileOpenRestoresMinimisedPage()
{
    const int interval = probeApp()->reminderInterval();
    const int kind = probeApp()->reminderKind();
    Photos photos(1);
    MainPage page;
    page.showMinimized();
    QVERIFY(page.isMinimized());

    requestFileOpen(photos.urls.first().toLocalFile());
    QTRY_VERIFY(!page.isMinimized());
    QVERIFY(page.isVisible());
    QCOMPARE(CommonData::instance()->urls(), photos.urls);
    QCOMPARE(CommonData::instance()->count(), 1);
    // Only the first window's delivery arms the rating reminder.
    QCOMPARE(probeApp()->reminderInterval(), interval);
    QCOMPARE(probeApp()->reminderKind(), kind);
    // Guards the two comparisons above: a first window's delivery arms interval 2 and kind 1, so
    // if the application started with these very values, an unwanted arming would go unnoticed.
    QVERIFY(interval != 2 || kind != 1);
}

void TestMainPage::dropFromFirstWindowShowsPageAndArmsReminder()
{
    Photos photos(2);
    ProductMainPage page;
    // Connected before the drop, so that no render is missed however early it comes.
    QSignalSpy rendered(page.nodesOptions(), &NodesOptionsPanel::imageChanged);
    page.slotProductFilesDropped(photos.urls);
    QVERIFY(page.isVisible());
    // Photos are decoded away from the GUI thread.
    QTRY_VERIFY_WITH_TIMEOUT(!page.sourcePanel()->view()->isLoading(), 60000);
    QCOMPARE(CommonData::instance()->urls(), photos.urls);
    QCOMPARE(CommonData::instance()->model()->rowCount(), 2);
    QCOMPARE(CommonData::instance()->currentIndex(), 0);
    // Awaited after the loading, in this order: while the photo is still being decoded the
    // renderer may be idle, and the wait would end too early.
    QTRY_VERIFY_WITH_TIMEOUT(!page.nodesOptions()->renderer()->isRenderingPreview(), 60000);
    QVERIFY(rendered.count() >= 1);
    // More than one render is allowed, but the last must show the current photo, number 0, which
    // is the one of 40 x 30.
    QCOMPARE(rendered.last().at(0).value<QImage>().size(), QSize(40, 30));
    QCOMPARE(probeApp()->reminderInterval(), 2);
    QCOMPARE(probeApp()->reminderKind(), 1);

    // An empty delivery still shows the page and keeps the photos.
    ProductMainPage second;
    second.slotProductFilesDropped({});
    QVERIFY(second.isVisible());
    QCOMPARE(CommonData::instance()->urls(), photos.urls);
}

void TestMainPage::settingsRenderOnlyWhenAccepted_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<int>("renders");
    QTest::newRow("accepted renders once") << true << 1;
    QTest::newRow("cancelled renders nothing") << false << 0;
}

void TestMainPage::settingsRenderOnlyWhenAccepted()
{
    QFETCH(bool, accept);
    QFETCH(int, renders);

    MainPage page;
    QSignalSpy rendered(page.nodesOptions(), &NodesOptionsPanel::imageChanged);
    // Has to be in place before the click, because the click does not return until the modal
    // dialog is closed, and nothing after it could answer.
    ModalResponder responder(accept ? ModalResponder::accept() : ModalResponder::pressEscape());
    QTest::mouseClick(
        page.flowEditor()->findChild<QPushButton*>(QStringLiteral("ExportSettingsButton")), Qt::LeftButton);
    QVERIFY(responder.answered());
    QCOMPARE(responder.dialog().isNull(), true); // destroyed when the slot returned
    // With the renderer idle, a count of 0 means that no render was delivered, not that one is
    // still under way.
    QTRY_VERIFY_WITH_TIMEOUT(!page.nodesOptions()->renderer()->isRenderingPreview(), 60000);
    QCOMPARE(rendered.count(), renders);
}

void TestMainPage::pageGoesWhileSettingsAreOpen()
{
    // On the heap, because the responder deletes it while the dialog is open; a page on the stack
    // would be destroyed a second time at the end of the test.
    auto* page = new MainPage;
    page->show();
    QPointer<MainPage> watch(page);
    ModalResponder deletePage([page](QWidget*) { delete page; });
    // When the click returns, the page, its flow panel and the button are gone, so whatever runs
    // after the dialog closes must not touch them. The local pointer dangles from here on, and
    // watch is used in its place.
    QTest::mouseClick(
        page->flowEditor()->findChild<QPushButton*>(QStringLiteral("ExportSettingsButton")), Qt::LeftButton);
    QVERIFY(deletePage.answered());
    QVERIFY(watch.isNull());
}

void TestMainPage::panelsAreWired()
{
    Photos photos(3);
    MainPage page;
    page.openFiles(photos.urls);
    QCOMPARE(CommonData::instance()->currentIndex(), 0);

    emit page.resultPanel()->next();
    QCOMPARE(CommonData::instance()->currentIndex(), 1);
    emit page.resultPanel()->previous();
    emit page.resultPanel()->previous();
    // With three photos the index goes from 1 to 0 and then wraps round to the last, 2.
    QCOMPARE(CommonData::instance()->currentIndex(), 2);
    // The photo shown reaches the preview from its loader and renders
    // there: both are done before the request is counted.
    QTRY_VERIFY_WITH_TIMEOUT(!page.sourcePanel()->view()->isLoading(), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!page.nodesOptions()->renderer()->isRenderingPreview(), 60000);

    // Created once the renderer is idle, so renders caused by the browsing above are not counted.
    QSignalSpy rendered(page.nodesOptions(), &NodesOptionsPanel::imageChanged);
    QSignalSpy shownResult(page.sourcePanel(), &Creator::imageChanged);
    emit page.resultPanel()->realSizeRequired();
    QTRY_COMPARE_WITH_TIMEOUT(rendered.count(), 1, 60000);
    QCOMPARE(shownResult.count(), 1);

    QTest::mouseClick(
        page.flowEditor()->findChild<QPushButton*>(QStringLiteral("PushButtonAdd")), Qt::LeftButton);
    QCOMPARE(page.nodesOptions()->nodes(), page.flowEditor()->flowMap());
    QCOMPARE(page.nodesOptions()->findChild<QStackedWidget*>()->currentWidget(),
        page.flowEditor()->flowMap().value(0));
    QTest::mouseClick(
        page.flowEditor()->findChild<QPushButton*>(QStringLiteral("PushButtonRemove")), Qt::LeftButton);
    QVERIFY(page.nodesOptions()->nodes().isEmpty());
}

void TestMainPage::unreadablePhotoSaysWhyInBothPanes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("problem");
    const QByteArray jpeg
        = PhotoFixtures::encoded(PhotoFixtures::twoColours(640, 480, Qt::red, Qt::blue), "JPEG");
    // Cut in the middle of its picture data.
    const int scan = jpeg.indexOf(QByteArray("\xff\xda", 2));
    QTest::newRow("not a picture") << QByteArray("no picture here") << "This photo could not be read.";
    // FF DA opens the picture data of a JPEG, after its headers. With the marker at 600 in a file
    // of 4600 bytes, 600 + 2000 = 2600 bytes are kept: the headers are whole and the data stops
    // half way.
    QTest::newRow("cut off") << jpeg.left(scan + (jpeg.size() - scan) / 2)
                             << "This photo could not be read: the file is cut off.";
    // Huffman codes read as arithmetic ones: garbage, without a warning.
    QImage detailed(640, 480, QImage::Format_RGB32);
    for (int y = 0; y < detailed.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(detailed.scanLine(y));
        for (int x = 0; x < detailed.width(); ++x)
            row[x] = qRgb((x * 7919 + y * 104729) % 256, (x * y) % 256, (x ^ y) % 256);
    }
    QByteArray misread = PhotoFixtures::encoded(detailed, "JPEG");
    // FF C0 announces a baseline frame, coded with Huffman codes. The + 1 steps over the FF, and
    // C9 in the second byte announces an arithmetic-coded frame, while the data behind it stays
    // the same.
    misread[misread.indexOf(QByteArray("\xff\xc0", 2)) + 1] = char(0xc9);
    QTest::newRow("damaged") << misread << "This photo could not be read: the file is damaged.";
}

// The boxes were blank for a photo that could not be read: each now says
// so, as the photo list's tooltip does, until a photo that reads is shown.
void TestMainPage::unreadablePhotoSaysWhyInBothPanes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, problem);
    Photos photos(1);
    const QString bad = photos.folder.filePath(QStringLiteral("bad.jpg"));
    QVERIFY(PhotoFixtures::writeFile(bad, bytes));
    MainPage page;
    // The unreadable photo comes first and so is the current one. openFiles() also has to show the
    // page, as the next line waits for its window without a call of show().
    page.openFiles({ QUrl::fromLocalFile(bad), photos.urls.first() });
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    CreatorDropArea* source = page.sourcePanel()->view();
    QLabel* result = page.resultPanel()->previewBox();
    const QString shown = unreadablePhotoText(problem);
    QTRY_COMPARE_WITH_TIMEOUT(source->text(), shown, 60000);
    QTRY_COMPARE_WITH_TIMEOUT(result->text(), shown, 60000);
    QVERIFY(shown.contains(problem));
    QVERIFY(source->wordWrap() && result->wordWrap());

    // Moves on to the photo that reads; both texts must then go, or the old message would stand
    // over a good picture.
    emit page.resultPanel()->next();
    QTRY_COMPARE_WITH_TIMEOUT(source->text(), QString(), 60000);
    QTRY_COMPARE_WITH_TIMEOUT(result->text(), QString(), 60000);
}

GW_TEST_MAIN_APP(TestMainPage, ProbeApp)
#include "tst_mainpage.moc"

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
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

using GwTest::ModalResponder;

namespace {

// The product's application object with the promotion switch in the test's
// hand and the armed reminder in view.
class ProbeApp : public ProductApp {
public:
    ProbeApp(int& argc, char** argv)
        : ProductApp(argc, argv, QStringLiteral("Tarnvel"), QStringLiteral("Glintwave"))
    {
    }
    bool hasPromotedApp() const override { return promoted; }
    int reminderInterval() const { return m_reminderInterval; }
    int reminderKind() const { return m_reminderKind; }

    bool promoted = false;
};

ProbeApp* probeApp()
{
    return static_cast<ProbeApp*>(QCoreApplication::instance());
}

// Records what the gathering hands on, and when.
class GatheringPage : public MainPage {
public:
    void openFiles(const QList<QUrl>& urls) override
    {
        calls << urls;
        callTimes << clock.elapsed();
    }
    QList<QList<QUrl>> calls;
    QList<qint64> callTimes;
    QElapsedTimer clock;
};

void requestFileOpen(const QString& path)
{
    QCoreApplication::postEvent(QCoreApplication::instance(), new QFileOpenEvent(path));
}

// Small photos in a temporary folder.
struct Photos {
    explicit Photos(int count)
    {
        for (int i = 0; i < count; ++i) {
            const QString path = folder.filePath(QStringLiteral("photo%1.png").arg(i));
            PhotoFixtures::twoColours(40 + i, 30, Qt::red, Qt::blue).save(path);
            urls << QUrl::fromLocalFile(path);
        }
    }
    QTemporaryDir folder;
    QList<QUrl> urls;
};

} // namespace

class TestMainPage : public QObject {
    Q_OBJECT
private slots:
    void cleanup();

    void pageSizeByDesktop_data();
    void pageSizeByDesktop();
    void layoutAndHiddenStart();
    void promotedAppAddsAdsBar();
    void fileOpenRequestsAreGathered();
    void fileOpenRestoresMinimisedPage();
    void dropFromFirstWindowShowsPageAndArmsReminder();
    void settingsRenderOnlyWhenAccepted_data();
    void settingsRenderOnlyWhenAccepted();
    void pageGoesWhileSettingsAreOpen();
    void panelsAreWired();
};

void TestMainPage::cleanup()
{
    probeApp()->promoted = false;
}

void TestMainPage::pageSizeByDesktop_data()
{
    QTest::addColumn<int>("desktopWidth");
    QTest::addColumn<bool>("promoted");
    QTest::addColumn<QSize>("size");

    QTest::newRow("800, the test screen") << 800 << false << QSize(620, 573);
    QTest::newRow("1024 without promotion") << 1024 << false << QSize(620, 573);
    QTest::newRow("1024 with promotion") << 1024 << true << QSize(620, 601);
    QTest::newRow("1025 without promotion") << 1025 << false << QSize(690, 673);
    QTest::newRow("1280 with promotion") << 1280 << true << QSize(690, 711);
    QTest::newRow("1280 without promotion") << 1280 << false << QSize(690, 673);
    QTest::newRow("1281 without promotion") << 1281 << false << QSize(735, 795);
    QTest::newRow("1920 with promotion") << 1920 << true << QSize(735, 826);
    QTest::newRow("3840 without promotion") << 3840 << false << QSize(735, 795);
}

void TestMainPage::pageSizeByDesktop()
{
    QFETCH(int, desktopWidth);
    QFETCH(bool, promoted);
    QFETCH(QSize, size);
    QCOMPARE(MainPage::pageSize(desktopWidth, promoted), size);
}

void TestMainPage::layoutAndHiddenStart()
{
    MainPage page;
    QCOMPARE(page.objectName(), QStringLiteral("MainPage"));
    QCOMPARE(page.minimumSize(), QSize(620, 573));
    QCOMPARE(page.maximumSize(), QSize(620, 573));
    QVERIFY(!page.isVisible());

    // Menu bar, the two photo panels between stretches, the options row,
    // the flow panel; no advertisement bar.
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
    QVERIFY(!page.findChild<QMWidgets::PromoAdsBar*>());

    auto* settings = page.menuBar()->findChild<QPushButton*>(QStringLiteral("SettingsButton"));
    QVERIFY(settings);
    QVERIFY(settings->isHidden());
}

void TestMainPage::promotedAppAddsAdsBar()
{
    probeApp()->promoted = true;
    MainPage page;
    QCOMPARE(page.minimumSize(), QSize(620, 601));
    QCOMPARE(page.layout()->count(), 5);
    auto* bar = qobject_cast<QMWidgets::PromoAdsBar*>(page.layout()->itemAt(4)->widget());
    QVERIFY(bar);
    QCOMPARE(bar, page.adsBar());
    QCOMPARE(bar->minimumHeight(), 35);
}

void TestMainPage::fileOpenRequestsAreGathered()
{
    GatheringPage page;
    page.clock.start();
    const QStringList paths { QStringLiteral("/photos/c.jpg"), QStringLiteral("/photos/a.jpg"),
        QStringLiteral("/photos/b.jpg") };
    qint64 lastRequest = 0;
    for (const QString& path : paths) {
        requestFileOpen(path);
        QCoreApplication::sendPostedEvents();
        lastRequest = page.clock.elapsed();
        QTest::qWait(50);
        if (page.clock.elapsed() - lastRequest < 95)
            QCOMPARE(page.calls.size(), 0);
    }
    QTRY_COMPARE_WITH_TIMEOUT(page.calls.size(), 1, 2000);
    QCOMPARE(page.calls.first(),
        (QList<QUrl> {
            QUrl::fromLocalFile(paths[0]), QUrl::fromLocalFile(paths[1]), QUrl::fromLocalFile(paths[2]) }));
    QVERIFY2(page.callTimes.first() - lastRequest >= 90,
        qPrintable(QString::number(page.callTimes.first() - lastRequest)));

    // The next request starts a new list.
    requestFileOpen(QStringLiteral("/photos/d.jpg"));
    QTRY_COMPARE_WITH_TIMEOUT(page.calls.size(), 2, 2000);
    QCOMPARE(page.calls.last(), QList<QUrl> { QUrl::fromLocalFile(QStringLiteral("/photos/d.jpg")) });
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
    QVERIFY(interval != 2 || kind != 1);
}

void TestMainPage::dropFromFirstWindowShowsPageAndArmsReminder()
{
    Photos photos(2);
    ProductMainPage page;
    QSignalSpy rendered(page.nodesOptions(), &NodesOptionsPanel::imageChanged);
    page.slotProductFilesDropped(photos.urls);
    QVERIFY(page.isVisible());
    // Photos are decoded away from the GUI thread.
    QTRY_VERIFY_WITH_TIMEOUT(!page.sourcePanel()->view()->isLoading(), 5000);
    QCOMPARE(CommonData::instance()->urls(), photos.urls);
    QCOMPARE(CommonData::instance()->model()->rowCount(), 2);
    QCOMPARE(CommonData::instance()->currentIndex(), 0);
    QVERIFY(rendered.count() >= 1);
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
    ModalResponder responder(accept ? ModalResponder::accept() : ModalResponder::pressEscape());
    QTest::mouseClick(
        page.flowEditor()->findChild<QPushButton*>(QStringLiteral("ExportSettingsButton")), Qt::LeftButton);
    QVERIFY(responder.answered());
    QCOMPARE(responder.dialog().isNull(), true); // destroyed when the slot returned
    QCOMPARE(rendered.count(), renders);
}

void TestMainPage::pageGoesWhileSettingsAreOpen()
{
    auto* page = new MainPage;
    page->show();
    QPointer<MainPage> watch(page);
    ModalResponder deletePage([page](QWidget*) { delete page; });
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
    QCOMPARE(CommonData::instance()->currentIndex(), 2);

    QSignalSpy rendered(page.nodesOptions(), &NodesOptionsPanel::imageChanged);
    QSignalSpy shownResult(page.sourcePanel(), &Creator::imageChanged);
    emit page.resultPanel()->realSizeRequired();
    QTRY_COMPARE(rendered.count(), 1);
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

GW_TEST_MAIN_APP(TestMainPage, ProbeApp)
#include "tst_mainpage.moc"

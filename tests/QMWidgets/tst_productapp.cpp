#include "HttpTestServer.h"
#include "ModalResponder.h"
#include "NativeWebView.h"
#include "TestSupport.h"
#include "UrlRecorder.h"
#include "frame/AppUpdateDialog.h"
#include "frame/Clock.h"
#include "frame/ProductApp.h"
#include "frame/ServiceConfig.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QPointer>
#include <QSettings>

#include <memory>

using GwTest::HttpTestServer;
using QMWidgets::ServiceConfig;

namespace {

int fakeArgc = 1;
char programName[] = "QMWidgets_tst_productapp";
char* fakeArgv[] = { programName, nullptr };

// Start-up timers shortened so the test need not wait seconds for them.
const ProductApp::StartDelays quickStart { 200, 100 };
const int pastQuickStartMs = 400;

QtMessageHandler currentHandler()
{
    const QtMessageHandler handler = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(handler);
    return handler;
}

// Starts the product's application object and puts the test's message handler
// back over the silent one it installs (remembering which one that was).
std::unique_ptr<ProductApp> startApp(const QString& application, QtMessageHandler* installed = nullptr)
{
    const QtMessageHandler testHandler = currentHandler();
    auto app = std::make_unique<ProductApp>(fakeArgc, fakeArgv, QStringLiteral("Tarnvel"), application);
    const QtMessageHandler productHandler = qInstallMessageHandler(testHandler);
    if (installed)
        *installed = productHandler;
    return app;
}

QMWebView::NativeWebView* hiddenView()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* view = qobject_cast<QMWebView::NativeWebView*>(widget))
            return view;
    return nullptr;
}

// Runs the event loop until the start-up timers of an application made just
// before have fired (the update check is first to fall due, then the usage
// report): timers fire in the order they fall due, and this one falls due
// last. The margin past the last one gives a request that should not have
// been sent the time to arrive.
void waitPastStartTimers()
{
    QEventLoop loop;
    QTimer::singleShot(pastQuickStartMs, &loop, &QEventLoop::quit);
    loop.exec();
}

void resetAddresses()
{
    ServiceConfig::setUpdateServiceAddress(QString());
    ServiceConfig::setFallbackUpdateServiceAddress(QString());
    ServiceConfig::setAppServiceAddress(QString());
}

} // namespace

class TestProductApp : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { resetAddresses(); }
    void init()
    {
        // Each function's first application decides whether this is a first
        // run as the first one of a fresh process does: from the folders
        // named after the bare executable, not those an earlier function's
        // application named.
        QCoreApplication::setOrganizationName(QString());
        QCoreApplication::setApplicationName(QString());
    }
    void cleanup()
    {
        ProductApp::setStartDelays({});
        QMWidgets::Clock::setToday(QDate());
        resetAddresses();
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    }

    void usageReportSaysFirstRunThenLater();
    void startWithoutServiceSendsNothing();
    void checkSwitchedOffArmsNoCheckOnNextStart();
    void productDecisions();
    void appStoreUrlKeepsAddresses_data();
    void appStoreUrlKeepsAddresses();
    void moreAppsOpensTheCataloguePage();
};

void TestProductApp::usageReportSaysFirstRunThenLater()
{
    // The program's own delays: the usage report 4 s after start, the
    // update check 2 s after start.
    QCOMPARE(ProductApp::StartDelays {}.webMetricsMs, 4000);
    QCOMPARE(ProductApp::StartDelays {}.updateCheckMs, 2000);
    {
        ProductApp::setStartDelays(quickStart);
        QElapsedTimer clock;
        clock.start();
        auto app = startApp("Foo Bar");
        QVERIFY(app->isFirstRun());
        HttpTestServer server;
        ServiceConfig::setAppServiceAddress(server.address("/metrics/"));
        QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 1, 60000);
        QVERIFY2(clock.elapsed() >= quickStart.webMetricsMs, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(server.requests().first().method, QByteArray("GET"));
        QCOMPARE(server.requests().first().target, QByteArray("/metrics/?f=foobar"));
        waitPastStartTimers();
        QCOMPARE(server.requests().size(), 1);
    }
    {
        // The work folder of the first run is there now.
        ProductApp::setStartDelays(quickStart);
        auto app = startApp("Foo Bar");
        QVERIFY(!app->isFirstRun());
        HttpTestServer server;
        ServiceConfig::setAppServiceAddress(server.address("/metrics/"));
        // The report on start comes first, whatever else the test sends.
        QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 1, 60000);
        QCOMPARE(server.requests().last().target, QByteArray("/metrics/?a=foobar"));
        QVERIFY(QMetaObject::invokeMethod(app.get(), "slotDoWebMetrics"));
        QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 2, 60000);
        QCOMPARE(server.requests().last().target, QByteArray("/metrics/?a=foobar"));

        QCoreApplication::setApplicationName(" My  Photo Tool ");
        QVERIFY(QMetaObject::invokeMethod(app.get(), "slotDoWebMetrics"));
        QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 3, 60000);
        QCOMPARE(server.requests().last().target, QByteArray("/metrics/?a=myphototool"));
        QCoreApplication::setApplicationName("Foo Bar");
    }
}

void TestProductApp::startWithoutServiceSendsNothing()
{
    ProductApp::setStartDelays(quickStart);
    const QDate today(2031, 3, 4);
    QMWidgets::Clock::setToday(today);
    auto app = startApp("Glintwave");
    // Every request for an outside host reaches this server as a proxy request,
    // so nothing can leave the machine and nothing goes unseen.
    HttpTestServer trap;
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", trap.port()));
    app->setSetting("Stamp5", QString());

    GwTest::ModalResponder responder(GwTest::ModalResponder::closeWindow(), pastQuickStartMs + 100);
    waitPastStartTimers();
    QVERIFY(trap.requests().isEmpty());
    QVERIFY(!responder.answered());
    // The check on start did run: it stamped its first day.
    QCOMPARE(app->setting("Stamp5").toString(), today.toString("yyyy-MM-dd"));

    // The trap does see a configured outside address.
    ServiceConfig::setAppServiceAddress("http://metrics.tarnvel.example/");
    QVERIFY(QMetaObject::invokeMethod(app.get(), "slotDoWebMetrics"));
    QTRY_COMPARE_WITH_TIMEOUT(trap.requests().size(), 1, 60000);
    QVERIFY(app->isFirstRun());
    QCOMPARE(trap.requests().first().target, QByteArray("http://metrics.tarnvel.example/?f=glintwave"));
}

void TestProductApp::checkSwitchedOffArmsNoCheckOnNextStart()
{
    {
        auto app = startApp("Glintwave");
        app->setSetting("Stamp5", QString());
        AppUpdateDialog dialog;
        auto* box = dialog.findChild<QCheckBox*>();
        QVERIFY(box->isChecked());
        box->setChecked(false);
    }
    ProductApp::setStartDelays(quickStart);
    auto app = startApp("Glintwave");
    QCOMPARE(app->setting("checkupdates", true).toBool(), false);
    waitPastStartTimers();
    QCOMPARE(app->setting("Stamp5").toString(), QString());
    app->setSetting("checkupdates", true);
}

void TestProductApp::productDecisions()
{
    QPointer<QMWebView::NativeWebView> view;
    {
        QtMessageHandler installed = nullptr;
        auto app = startApp("Glintwave", &installed);
        QVERIFY(installed == &QMWidgets::nullMessageHandler);
        QVERIFY(app->isIndependentEdition());
        QVERIFY(!QMWidgets::App::isStoreEdition());

        view = hiddenView();
        QVERIFY(view);
        QVERIFY(!view->isVisible());
        QVERIFY(!view->parent());

        // Rating goes to the maker's rating page, and promoted links stay web addresses.
        GwTest::UrlRecorder recorder;
        ServiceConfig::setAppPagesAddress("https://apps.tarnvel.example/");
        app->slotRateApp();
        app->setPromotedAppLink("https://www.tarnvel.example/photoapp/");
        app->slotGoToPromotedApp();
        QCOMPARE(recorder.urls(),
            (QList<QUrl> { QUrl("https://apps.tarnvel.example/rate.php?appname=glintwave"),
                QUrl("https://www.tarnvel.example/photoapp/") }));
    }
    QVERIFY(view.isNull());
}

void TestProductApp::appStoreUrlKeepsAddresses_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("empty") << "";
    QTest::newRow("own page") << "https://www.tarnvel.example/glintwave";
    QTest::newRow("trailing slash") << "https://www.tarnvel.example/glintwave/";
    QTest::newRow("bare key") << "glintwave";
}

void TestProductApp::appStoreUrlKeepsAddresses()
{
    QFETCH(QString, url);
    auto app = startApp("Glintwave");
    QCOMPARE(app->appStoreUrl(url), url);
    // The base would have turned the own page into a Store link.
    QCOMPARE(app->QMWidgets::App::appStoreUrl("https://www.tarnvel.example/glintwave").isEmpty(), false);
}

void TestProductApp::moreAppsOpensTheCataloguePage()
{
    auto app = startApp("Glintwave");
    GwTest::UrlRecorder recorder;
    ServiceConfig::setUpdateServiceAddress("https://service.tarnvel.example");
    QMWidgets::App* base = app.get();
    base->slotShowMoreApps();
    QCOMPARE(recorder.urls().size(), 1);
    QCOMPARE(recorder.last().toString(QUrl::FullyEncoded),
        QString("https://service.tarnvel.example/apps/crosspromo.php?appname=%22%22"));

    // Without a configured service the click still opens a page: by default
    // one under the maker's example domain, over https.
    ServiceConfig::setUpdateServiceAddress(QString());
    base->slotShowMoreApps();
    QCOMPARE(recorder.urls().size(), 2);
    const QUrl opened = recorder.last();
    QCOMPARE(opened.scheme(), QString("https"));
    QVERIFY2(opened.host().endsWith(".tarnvel.example"), qPrintable(opened.toString()));
    QCOMPARE(opened.toString(QUrl::FullyEncoded),
        ServiceConfig::updatePagesAddress() + "/apps/crosspromo.php?appname=%22%22");

    const QString pages = ServiceConfig::updatePagesAddress();
    ServiceConfig::setUpdatePagesAddress("https://pages.tarnvel.example");
    base->slotShowMoreApps();
    ServiceConfig::setUpdatePagesAddress(pages);
    QCOMPARE(recorder.last().toString(QUrl::FullyEncoded),
        QString("https://pages.tarnvel.example/apps/crosspromo.php?appname=%22%22"));
}

GW_TEST_MAIN_NOAPP(TestProductApp)
#include "tst_productapp.moc"

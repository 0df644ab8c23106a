/*
 * Checks the web view's stack of widgets: NativeWebView holds a NativeWebViewInternal, which holds
 * a WebViewInQt, which in turn is the parent of the CustomWebView control. A load goes down this
 * stack and becomes an HTTP request, which a local test server records. Reports go the other way
 * as signals, and the tests emit them on the frame by hand to follow them up to the view. The
 * remaining tests cover resizing, the filter for key messages and the destruction of the whole
 * stack.
 */
#include "CustomWebView.h"
#include "HttpTestServer.h"
#include "NativeWebView.h"
#include "NativeWebViewInternal.h"
#include "TestSupport.h"
#include "WebViewInQt.h"

#include <QNetworkProxy>
#include <QPointer>
#include <QSignalSpy>

using GwTest::HttpTestServer;
using QMWebView::NativeWebView;
using QMWebView::NativeWebViewInternal;
using QMWebView::WebViewInQt;

class TestNativeWebView : public QObject {
    Q_OBJECT
private slots:
    // The test servers run on this machine, so a proxy configured for the system must not get
    // between them and the requests.
    void initTestCase() { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); }

    void loadFetchesThePageOnce();
    void loadStartsEvenWhenNothingAnswers();
    void onlyWebAddressesAreFetched();
    void reportsRunUpTheStack();
    void labelKeepsFrameAtItsSize();
    void translateKeyEvent_data();
    void translateKeyEvent();
    void deletingTheViewDestroysTheStack();
};

void TestNativeWebView::loadFetchesThePageOnce()
{
    HttpTestServer server;
    server.setBody("/metrics", "<html>ignored</html>");
    NativeWebView view;
    QSignalSpy started(&view, &NativeWebView::loadStarted);
    QSignalSpy finished(&view, &NativeWebView::loadFinished);

    view.load(QUrl(server.address("/metrics?f=glintwave")));
    // Compared without waiting: loadStarted has to be emitted before load() returns, whatever the
    // network does later.
    QCOMPARE(started.size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 1, 60000);
    QCOMPARE(server.requests().first().method, QByteArray("GET"));
    QCOMPARE(server.requests().first().target, QByteArray("/metrics?f=glintwave"));
    // The check above ends as soon as the first request is in. This pause gives a second signal or
    // a late finish time to show up before the counts are compared again.
    QTest::qWait(50);
    QCOMPARE(started.size(), 1);
    QCOMPARE(finished.size(), 0); // the control's own events are not bound to the frame
    QVERIFY(!view.isVisible());
}

void TestNativeWebView::loadStartsEvenWhenNothingAnswers()
{
    NativeWebView view;
    QSignalSpy started(&view, &NativeWebView::loadStarted);
    // Nothing listens on this port, so the connection fails. Neither that failure nor the empty
    // URL below may suppress the start signal, hence a count of 2.
    view.load(QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(GwTest::refusedPort())));
    view.load(QUrl());
    QCOMPARE(started.size(), 2);
    QTest::qWait(50);
    QCOMPARE(started.size(), 2);
}

void TestNativeWebView::onlyWebAddressesAreFetched()
{
    HttpTestServer server;
    server.setBody("/page", "ok");
    CustomWebView control;
    control.navigate(QStringLiteral("file:///etc/hostname"));
    // The ftp address names the test server's own port, so an attempt to fetch it would reach
    // something that is listening.
    control.navigate(QStringLiteral("ftp://127.0.0.1:%1/page").arg(server.port()));
    control.navigate(server.address("/page"));
    QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 1, 60000);
    QCOMPARE(server.requests().first().target, QByteArray("/page"));
}

void TestNativeWebView::reportsRunUpTheStack()
{
    NativeWebView view;
    // findChild searches the whole tree below the view, so the frame is found although it is a
    // grandchild.
    auto* internal = view.findChild<NativeWebViewInternal*>();
    auto* frame = view.findChild<WebViewInQt*>();
    QVERIFY(internal);
    QVERIFY(frame);
    QCOMPARE(frame->parentWidget(), internal);

    QSignalSpy innerStart(internal, &NativeWebViewInternal::loadStart);
    QSignalSpy innerFinish(internal, &NativeWebViewInternal::loadFinish);
    QSignalSpy innerError(internal, &NativeWebViewInternal::loadError);
    QSignalSpy innerUrl(internal, &NativeWebViewInternal::urlChanged);
    QSignalSpy started(&view, &NativeWebView::loadStarted);
    QSignalSpy finished(&view, &NativeWebView::loadFinished);
    QSignalSpy url(&view, &NativeWebView::urlChanged);

    emit frame->loadStart("http://a/", "<p>");
    QCOMPARE(innerStart.size(), 1);
    // The middle layer passes on both the address and the page text unchanged.
    QCOMPARE(innerStart.first(), (QList<QVariant> { "http://a/", "<p>" }));
    QCOMPARE(started.size(), 1);

    emit frame->loadFinish("http://b/", "<q>");
    QCOMPARE(innerFinish.first(), (QList<QVariant> { "http://b/", "<q>" }));
    QCOMPARE(finished.size(), 1);
    // The view has one signal for both outcomes: loadFinish arrives as loadFinished(true) and
    // loadError as loadFinished(false), which is why the count reaches 2 below.
    QCOMPARE(finished.first().first().toBool(), true);

    emit frame->loadError();
    QCOMPARE(innerError.size(), 1);
    QCOMPARE(finished.size(), 2);
    QCOMPARE(finished.last().first().toBool(), false);

    emit frame->urlChanged("http://c/");
    QCOMPARE(innerUrl.first().first().toString(), QString("http://c/"));
    QCOMPARE(url.size(), 1);
    QCOMPARE(url.first().first().toString(), QString("http://c/"));
}

void TestNativeWebView::labelKeepsFrameAtItsSize()
{
    NativeWebViewInternal label;
    auto* frame = label.findChild<WebViewInQt*>();
    QVERIFY(frame);
    QCOMPARE(frame->pos(), QPoint(0, 0));
    label.resize(321, 123);
    label.show();
    // Retried, because the frame follows the label through events that are handled after show() or
    // resize() returns.
    QTRY_COMPARE(frame->size(), QSize(321, 123));
    label.resize(40, 500);
    QTRY_COMPARE(frame->size(), QSize(40, 500));
    QCOMPARE(frame->pos(), QPoint(0, 0));
}

void TestNativeWebView::translateKeyEvent_data()
{
    QTest::addColumn<int>("message");
    QTest::addColumn<bool>("passed");
    // The accepted range is 0x100 to 0x109 inclusive. The rows at 0xFF and 0x10A lie one step
    // outside it and guard both ends.
    QTest::newRow("below key messages") << 0xFF << false;
    QTest::newRow("key down") << 0x100 << true;
    QTest::newRow("character") << 0x102 << true;
    QTest::newRow("system key up") << 0x105 << true;
    QTest::newRow("unicode character") << 0x109 << true;
    QTest::newRow("above key messages") << 0x10A << false;
    QTest::newRow("mouse move") << 0x200 << false;
}

void TestNativeWebView::translateKeyEvent()
{
    QFETCH(int, message);
    QFETCH(bool, passed);
    CustomWebView control;
    QCOMPARE(control.translateKeyEvent(message, 'A'), passed);
}

void TestNativeWebView::deletingTheViewDestroysTheStack()
{
    auto* view = new NativeWebView;
    // QPointer turns null when its object is destroyed, so these can still be asked after the
    // delete, when plain pointers would dangle.
    QPointer<NativeWebViewInternal> internal = view->findChild<NativeWebViewInternal*>();
    QPointer<WebViewInQt> frame = view->findChild<WebViewInQt*>();
    QPointer<CustomWebView> control = view->findChild<CustomWebView*>();
    QVERIFY(internal && frame && control);
    QCOMPARE(control->parentWidget(), frame.data());
    delete view;
    QVERIFY(internal.isNull());
    QVERIFY(frame.isNull());
    QVERIFY(control.isNull());
}

GW_TEST_MAIN(TestNativeWebView)
#include "tst_nativewebview.moc"

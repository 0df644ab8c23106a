/*
 * Tests the update check from the HTTP request to the notice on screen, against local test
 * servers. A server hands out a build record, isUpdateAvailable() fetches and judges it by date
 * and Windows version, and the check on start or from the menu shows a modal notice, which a
 * ModalResponder reads and declines. Service addresses, Windows version and timeout are
 * process-wide, so init() sets them before each test or data row and cleanup() resets them. main()
 * switches the automatic check off before the application is built.
 */
#include "HttpTestServer.h"
#include "ModalResponder.h"
#include "TestSupport.h"
#include "UrlRecorder.h"
#include "frame/AppUpdateDialog.h"
#include "frame/Clock.h"
#include "frame/ProductApp.h"
#include "frame/ServiceConfig.h"
#include "frame/UpdateCheck.h"
#include "frame/WindowsVersion.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QNetworkProxy>
#include <QPushButton>
#include <QSettings>

using GwTest::HttpTestServer;
using GwTest::ModalResponder;
using QMWidgets::ServiceConfig;

namespace {

const char buildInfoPath[] = "/apps/buildsinfo/glintwave_win";

// A date counted from the application's own build date, so the records do not age: day(1) is one
// day newer than the build, day(0) the same day.
QString day(int offset)
{
    return QMWidgets::App::buildDate().addDays(offset).toString("yyyy-MM-dd");
}

// What the notice showed, read before it is closed with "No".
struct SeenNotice {
    bool shown = false;
    QString title;
    QString objectName;
    QStringList texts;
    QImage picture;
};

// Builds the action that a ModalResponder runs on the notice. The action keeps the pointer, so the
// SeenNotice must outlive the responder; the tests declare it first for that reason.
ModalResponder::Action readAndDecline(SeenNotice* seen)
{
    return [seen](QWidget* w) {
        seen->shown = true;
        seen->title = w->windowTitle();
        seen->objectName = w->objectName();
        for (QLabel* label : w->findChildren<QLabel*>()) {
            const QPixmap pixmap = label->pixmap(Qt::ReturnByValue);
            // A label counts either as the picture or as text; empty labels are left out, and the
            // last picture found is kept.
            if (!pixmap.isNull())
                seen->picture = pixmap.toImage();
            else if (!label->text().isEmpty())
                seen->texts << label->text();
        }
        // clickButtonWithText() returns an action, which is called here at once. It comes last
        // because the click closes the notice that is being read.
        ModalResponder::clickButtonWithText("No")(w);
    };
}

} // namespace

class TestUpdateCheck : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowsVersionCode_data();
    void windowsVersionCode();

    void buildRecord_data();
    void buildRecord();

    void fallbackAddress_data();
    void fallbackAddress();
    void noServiceConfiguredSendsNothing();
    void silentServerIsGivenUpAfterTheTimeout();

    void checkOnStart_data();
    void checkOnStart();

    void menuCheckShowsTheRightNotice_data();
    void menuCheckShowsTheRightNotice();
    void buildTextFromServerIsEscaped();

    void dialogLayoutAndSwitch();
    void yesOpensTheUpdatePage();
    void noOpensNothing();

private:
    // Created in init() and deleted in cleanup(), so the list of requests starts empty for each
    // data row.
    HttpTestServer* m_server = nullptr;
};

void TestUpdateCheck::initTestCase()
{
    // Keeps a proxy configured on the machine from getting between the check and the servers on
    // 127.0.0.1.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    // The stamps of the check on start are days counted from today: a fixed
    // today keeps a run across midnight from comparing two different days.
    QMWidgets::Clock::setToday(QDate(2031, 3, 4));
}

void TestUpdateCheck::init()
{
    m_server = new HttpTestServer(this);
    ServiceConfig::setUpdateServiceAddress(m_server->address());
    ServiceConfig::setFallbackUpdateServiceAddress(QString());
    // -1 stands for the system the test runs on, which counts as Windows 10.
    QMWidgets::setWindowsVersion(-1);
    // The test servers answer, however long a busy machine takes for it.
    setBuildInfoTimeoutMs(60000);
}

void TestUpdateCheck::cleanup()
{
    delete m_server;
    m_server = nullptr;
    ServiceConfig::setUpdateServiceAddress(QString());
    ServiceConfig::setFallbackUpdateServiceAddress(QString());
    QMWidgets::setWindowsVersion(-1);
    setBuildInfoTimeoutMs(0);
}

void TestUpdateCheck::windowsVersionCode_data()
{
    // The code is "00_" followed by the value as two upper-case hexadecimal digits: 0xA0 becomes
    // "00_A0".
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("code");
    QTest::newRow("Windows 2000") << 0x20 << "00_20";
    QTest::newRow("Windows XP") << 0x30 << "00_30";
    QTest::newRow("Windows 2003") << 0x40 << "00_40";
    QTest::newRow("Windows Vista") << 0x80 << "00_80";
    QTest::newRow("Windows 7") << 0x90 << "00_90";
    QTest::newRow("Windows 8") << 0xA0 << "00_A0";
    QTest::newRow("Windows 8.1") << 0xB0 << "00_B0";
    QTest::newRow("Windows 10") << 0xC0 << "00_C0";
    QTest::newRow("this system counts as Windows 10") << -1 << "00_C0";
}

void TestUpdateCheck::windowsVersionCode()
{
    QFETCH(int, value);
    QFETCH(QString, code);
    QMWidgets::setWindowsVersion(value);
    // The leading :: is needed: inside the class the plain name would find this test method
    // instead of the function under test.
    QCOMPARE(::windowsVersionCode(), code);
}

// A record is a list of key:value items separated by semicolons. An update needs a date after the
// build date and a windows item that accepts the running system; the rows vary one condition at a
// time. Where the build column is empty, the text of the build is not compared.
void TestUpdateCheck::buildRecord_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("system");
    QTest::addColumn<bool>("newer");
    QTest::addColumn<QString>("build"); // empty: not looked at

    const QByteArray later = day(1).toLatin1();
    const QByteArray same = day(0).toLatin1();
    const QByteArray earlier = day(-1).toLatin1();
    const int win10 = 0xC0;

    QTest::newRow("newer build for all systems")
        << "build:1.9.1;date:" + later + ";windows:all" << 200 << win10 << true << "1.9.1";
    // Spaces, tabs and line breaks around items and values are dropped, so " build: 1.9.1 " still
    // gives "1.9.1".
    QTest::newRow("whitespace between items")
        << " build: 1.9.1 ;\r\n\tdate: " + later + " ;\n windows : all \n"
        << 200 << win10 << true << "1.9.1";
    // For build, a space before the colon spoils the key, and without a recognised build there is
    // no update, although date and system would fit.
    QTest::newRow("space before the colon of build")
        << "build :1.9.1;date:" + later + ";windows:all" << 200 << win10 << false << "";
    // The date must be strictly later: the same day is no update, yet the build text is still
    // read.
    QTest::newRow("date equal to the build date")
        << "build:1.9;date:" + same + ";windows:all" << 200 << win10 << false << "1.9";
    QTest::newRow("date before the build date")
        << "build:1.8;date:" + earlier + ";windows:all" << 200 << win10 << false << "1.8";
    // The last date item decides even when it cannot be read: month 13 wipes out the valid date
    // before it.
    QTest::newRow("unreadable date after a valid one")
        << "build:2;date:" + later + ";date:2030-13-45;windows:all" << 200 << win10 << false << "2";
    // The reverse order: the unreadable "soon" is replaced by the valid date that follows, so the
    // update counts.
    QTest::newRow("valid date after an unreadable one")
        << "build:2;date:soon;date:" + later + ";windows:all" << 200 << win10 << true << "2";
    // Without a date nothing can be newer, but the build text is still available.
    QTest::newRow("no date") << QByteArray("build:2;windows:all") << 200 << win10 << false << "2";
    QTest::newRow("last build counts")
        << "build:1.9.1;build:1.9.2;date:" + later + ";windows:all" << 200 << win10 << true << "1.9.2";
    // An item with several colons is cut at each one and the last piece is taken: "build:x:1.9.3"
    // gives "1.9.3".
    QTest::newRow("value is the last piece")
        << "build:x:1.9.3;date:when:" + later + ";windows:all" << 200 << win10 << true << "1.9.3";
    // "hello" has no colon, the double semicolon makes an empty item and os is an unknown key;
    // none of them may disturb the rest.
    QTest::newRow("other keys and bare items ignored")
        << "hello;;build:1.9.1;os:linux;date:" + later + ";windows:all;" << 200 << win10 << true << "1.9.1";
    // "Date" is not taken for "date", so this record has no date at all.
    QTest::newRow("keys are case-sensitive")
        << "build:1.9.1;Date:" + later + ";windows:all" << 200 << win10 << false << "1.9.1";
    // A windows item is required; leaving it out does not mean that every system is accepted.
    QTest::newRow("no windows item") << "build:1.9.1;date:" + later << 200 << win10 << false << "1.9.1";
    QTest::newRow("ALL in capitals") << "build:1.9.1;date:" + later + ";windows:ALL" << 200 << win10 << false
                                     << "";
    QTest::newRow("code without underscore")
        << "build:1.9.1;date:" + later + ";windows:C0" << 200 << win10 << false << "";
    // A windows code is the lowest system accepted: 0x90 is asked for and 0x80 is running, so
    // there is no update. The following rows show that an equal or higher system passes.
    QTest::newRow("00_90 on Vista") << "build:1;date:" + later + ";windows:00_90" << 200 << 0x80 << false
                                    << "";
    QTest::newRow("00_90 on Windows 7")
        << "build:1;date:" + later + ";windows:00_90" << 200 << 0x90 << true << "";
    QTest::newRow("00_90 on Windows 8")
        << "build:1;date:" + later + ";windows:00_90" << 200 << 0xA0 << true << "";
    QTest::newRow("00_90 on Windows 8.1")
        << "build:1;date:" + later + ";windows:00_90" << 200 << 0xB0 << true << "";
    QTest::newRow("00_90 on Windows 10")
        << "build:1;date:" + later + ";windows:00_90" << 200 << 0xC0 << true << "";
    // The lower bound again, from the other side: 0xA0 is asked for, but only 0x90 is running.
    QTest::newRow("00_A0 on Windows 7")
        << "build:1;date:" + later + ";windows:00_A0" << 200 << 0x90 << false << "";
    QTest::newRow("00_90 on this system")
        << "build:1;date:" + later + ";windows:00_90" << 200 << -1 << true << "";
    // Windows items add up, unlike dates, where the last one counts: 00_F0 is too high for 0xC0,
    // 00_90 fits, and the unreadable "none" after it takes nothing back.
    QTest::newRow("one acceptable windows item is enough")
        << "build:1;date:" + later + ";windows:00_F0;windows:00_90;windows:none" << 200 << win10 << true
        << "";
    QTest::newRow("zero byte cuts the record")
        << QByteArray("build:1.9.1;date:" + later + "\0;windows:all", 39) << 200 << win10 << false << "";
    QTest::newRow("zero byte before build")
        << QByteArray("\0build:1.9.1;date:" + later + ";windows:all", 39) << 200 << win10 << false << "";
    // The build text is decoded as UTF-8: the two bytes must come out as one character.
    QTest::newRow("UTF-8 build text") << "build:2.0-\xce\xb2;date:" + later + ";windows:all" << 200 << win10
                                      << true << QString::fromUtf8("2.0-\xce\xb2");
    QTest::newRow("empty answer") << QByteArray() << 200 << win10 << false << "";
    // The body is a perfect record, but the status makes the answer a failure, so it must not be
    // read.
    QTest::newRow("record behind a 404")
        << "build:1.9.1;date:" + later + ";windows:all" << 404 << win10 << false << "";
}

void TestUpdateCheck::buildRecord()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(int, system);
    QFETCH(bool, newer);
    QFETCH(QString, build);
    QMWidgets::setWindowsVersion(system);
    m_server->setBody(buildInfoPath, body, status);

    QCOMPARE(isUpdateAvailable(), newer);
    // One request per check, even if the answer is of no use: no fallback is configured, and the
    // same address is not tried again. The count is taken before latestBuildText() is called.
    QCOMPARE(m_server->requests().size(), 1);
    QCOMPARE(m_server->requests().first().target, QByteArray(buildInfoPath));
    if (!build.isEmpty())
        QCOMPARE(latestBuildText(), build);
}

void TestUpdateCheck::fallbackAddress_data()
{
    QTest::addColumn<QString>("primary"); // "server", "404", "empty body", "refused", "unset"
    QTest::addColumn<bool>("fallbackAnswers");
    QTest::addColumn<QStringList>("expectedLog");
    QTest::addColumn<bool>("newer");

    // A usable answer from the first address ends the check, so the fallback server must not see a
    // request.
    QTest::newRow("primary answers") << "server" << true << QStringList { "primary" } << true;
    QTest::newRow("primary 404") << "404" << true << QStringList { "primary", "fallback" } << true;
    // An empty body counts as a failure even with status 200, and the check moves on to the
    // fallback.
    QTest::newRow("primary answers nothing")
        << "empty body" << true << QStringList { "primary", "fallback" } << true;
    // Nothing listens on the refused port, so the log holds only the fallback although the first
    // address was tried.
    QTest::newRow("primary refuses") << "refused" << true << QStringList { "fallback" } << true;
    QTest::newRow("primary not configured") << "unset" << true << QStringList { "fallback" } << true;
    QTest::newRow("both fail") << "404" << false << QStringList { "primary", "fallback" } << false;
}

void TestUpdateCheck::fallbackAddress()
{
    QFETCH(QString, primary);
    QFETCH(bool, fallbackAnswers);
    QFETCH(QStringList, expectedLog);
    QFETCH(bool, newer);

    const QByteArray record = "build:1.9.1;date:" + day(1).toLatin1() + ";windows:all";
    HttpTestServer fallback;
    // Both servers write into one list, so it shows the order of the requests as well as their
    // number.
    QStringList log;
    connect(m_server, &HttpTestServer::requestReceived, this, [&log] { log << "primary"; });
    connect(&fallback, &HttpTestServer::requestReceived, this, [&log] { log << "fallback"; });

    // The row "404" has no branch here: m_server simply has nothing set for this path.
    if (primary == "server")
        m_server->setBody(buildInfoPath, record);
    else if (primary == "empty body")
        m_server->setBody(buildInfoPath, QByteArray());
    else if (primary == "refused")
        ServiceConfig::setUpdateServiceAddress(
            QStringLiteral("http://127.0.0.1:%1").arg(GwTest::refusedPort()));
    else if (primary == "unset")
        ServiceConfig::setUpdateServiceAddress(QString());
    if (fallbackAnswers)
        fallback.setBody(buildInfoPath, record);
    // An address without a scheme is fetched over http.
    ServiceConfig::setFallbackUpdateServiceAddress(QStringLiteral("127.0.0.1:%1").arg(fallback.port()));

    // This call returns only when the check is decided, so the log is complete when it is compared
    // on the next line.
    QCOMPARE(isUpdateAvailable(), newer);
    QCOMPARE(log, expectedLog);
}

void TestUpdateCheck::noServiceConfiguredSendsNothing()
{
    ServiceConfig::setUpdateServiceAddress(QString());
    ServiceConfig::setFallbackUpdateServiceAddress(QString());
    // Any request for an outside host would reach this server as a proxy request.
    HttpTestServer trap;
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", trap.port()));
    // A check that waited for an answer that cannot come would last the
    // whole time it gives a server; nothing else it does takes a fraction
    // of that.
    const int givenMs = 120000;
    setBuildInfoTimeoutMs(givenMs);
    QElapsedTimer clock;
    clock.start();
    const bool newer = isUpdateAvailable();
    const qint64 elapsed = clock.elapsed();
    // Timeout and proxy are put back before anything is verified: a failed check leaves the
    // function at once, and cleanup() does not reset the proxy for the tests that follow.
    setBuildInfoTimeoutMs(0);
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    QVERIFY(!newer);
    // Half of the given time, 60 seconds, leaves a slow machine plenty of room and still tells an
    // immediate answer from a full wait.
    QVERIFY2(elapsed < givenMs / 2, qPrintable(QString::number(elapsed)));
    // Gives a request that was sent without waiting for its answer time to reach the trap.
    QTest::qWait(50);
    QVERIFY(trap.requests().isEmpty());
    QVERIFY(fetchBuildInfo(QString()).isEmpty());
}

void TestUpdateCheck::silentServerIsGivenUpAfterTheTimeout()
{
    QCOMPARE(defaultBuildInfoTimeoutMs, 7000);
    // Longer than the default: only the time given, not the default, lasts
    // this long, and no busy machine makes a wait shorter.
    const int timeoutMs = defaultBuildInfoTimeoutMs + 1000;
    // 7000 + 1000 = 8000 ms replaces the 60000 ms set by init(), which would make this test
    // needlessly long.
    setBuildInfoTimeoutMs(timeoutMs);
    HttpTestServer::Answer hang;
    hang.mode = HttpTestServer::Mode::Hang;
    m_server->setAnswer(buildInfoPath, hang);
    HttpTestServer fallback;
    fallback.setBody(buildInfoPath, "build:1.9.1;date:" + day(1).toLatin1() + ";windows:all");
    ServiceConfig::setFallbackUpdateServiceAddress(fallback.address());

    QElapsedTimer clock;
    clock.start();
    // The result is still true: the first server gives nothing, and after the timeout the fallback
    // delivers a newer build.
    QVERIFY(isUpdateAvailable());
    const qint64 elapsed = clock.elapsed();
    setBuildInfoTimeoutMs(0);
    // Only a lower bound is checked, since a busy machine can make the wait longer than the
    // timeout.
    QVERIFY2(elapsed >= timeoutMs, qPrintable(QString::number(elapsed)));
    // The silent server did receive its request, so the delay comes from waiting for an answer and
    // not from a failed connection.
    QCOMPARE(m_server->requests().size(), 1);
    QCOMPARE(fallback.requests().size(), 1);
}

void TestUpdateCheck::checkOnStart_data()
{
    QTest::addColumn<QString>("stamp");
    QTest::addColumn<bool>("updateOnServer");
    QTest::addColumn<bool>("requested");
    QTest::addColumn<bool>("noticeShown");
    QTest::addColumn<QString>("storedAfter"); // "today" or "unchanged"

    // The fixed day set in initTestCase(), 2031-03-04, which Qt Test runs before this function;
    // back(6) is therefore 2031-02-26.
    const QDate today = QMWidgets::Clock::today();
    const auto back = [&](int days) { return today.addDays(-days).toString("yyyy-MM-dd"); };
    // The first start only sets the stamp, so the first real check comes days later, even though
    // an update is waiting on the server.
    QTest::newRow("no stamp yet: stamp today, no check") << "" << true << false << false << "today";
    QTest::newRow("unreadable stamp: stamp today, no check")
        << "someday" << true << false << false << "today";
    QTest::newRow("checked today") << back(0) << true << false << false << "unchanged";
    // Five days are too few and six are enough; this row and the next two pin the limit from both
    // sides.
    QTest::newRow("five days back") << back(5) << true << false << false << "unchanged";
    // A check that finds no update leaves the old stamp, so the next start asks the server again.
    QTest::newRow("six days back, no update") << back(6) << false << true << false << "unchanged";
    // Once a notice has been shown the stamp moves to today, which holds back further notices for
    // the coming days, even if the user declines.
    QTest::newRow("six days back, update") << back(6) << true << true << true << "today";
    QTest::newRow("a year back, update") << back(365) << true << true << true << "today";
    // A stamp ahead of today counts as not yet due and is left as it is, not corrected.
    QTest::newRow("stamp in the future")
        << today.addDays(3).toString("yyyy-MM-dd") << true << false << false << "unchanged";
}

void TestUpdateCheck::checkOnStart()
{
    QFETCH(QString, stamp);
    QFETCH(bool, updateOnServer);
    QFETCH(bool, requested);
    QFETCH(bool, noticeShown);
    QFETCH(QString, storedAfter);

    const QString later = QMWidgets::App::buildDate().addDays(1).toString("yyyy-MM-dd");
    // Without an update the server still sends a complete record, dated on the build day, so the
    // result comes from comparing dates and not from a failed request.
    m_server->setBody(
        buildInfoPath, "build:1.9.1;date:" + (updateOnServer ? later : day(0)).toLatin1() + ";windows:all");
    setLastUpdateCheckDate(stamp);

    SeenNotice seen;
    // The notice is modal and blocks the slot, so the responder must be in place before the call.
    ModalResponder responder(readAndDecline(&seen));
    // The cast holds because main() creates a ProductApp. The slot is called directly, since the
    // check that the application would start itself is switched off there.
    static_cast<ProductApp*>(QMWidgets::App::instance())->slotCheckUpdateOnStart();

    QCOMPARE(m_server->requests().size(), requested ? 1 : 0);
    QCOMPARE(seen.shown, noticeShown);
    const QString expected
        = storedAfter == "today" ? QMWidgets::Clock::today().toString("yyyy-MM-dd") : stamp;
    QCOMPARE(lastUpdateCheckDate(), expected);
    // A separate QSettings object reads the stamp again, to show that it was stored under this
    // very key and not merely remembered.
    QSettings store("Tarnvel", "Glintwave");
    QCOMPARE(store.value("Glintwave/Stamp5").toString(), expected);
    if (noticeShown)
        QVERIFY(seen.texts.join(' ').contains("The newer version 1.9.1 of Glintwave is available."));
}

void TestUpdateCheck::menuCheckShowsTheRightNotice_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("picture");

    const QByteArray later = day(1).toLatin1();
    const QString newerText
        = "<CENTER><H2>The newer version 1.9.1 of Glintwave is available.<br>Get the newest "
          "version?</H2></CENTER>";
    const QString latestText
        = "<CENTER><H2>You are using the latest version available.<br>Go to the app web page "
          "anyway?</H2></CENTER>";
    const QString uncheckedText
        = "<CENTER><H2>Updates cannot be checked in this build.<br>Go to the app web page "
          "anyway?</H2></CENTER>";
    QTest::newRow("newer build") << "build:1.9.1;date:" + later + ";windows:all"
                                 << "up" << newerText << ":/update_available.png";
    QTest::newRow("same build") << "build:1.9;date:" + day(0).toLatin1() + ";windows:all"
                                << "up" << latestText << ":/update_not_available.png";
    // An unreachable server cannot be told from an up-to-date program: the user sees the same text
    // and picture.
    QTest::newRow("service down reads as latest")
        << QByteArray() << "down" << latestText << ":/update_not_available.png";
    // Only when no service address is set does the notice say that updates cannot be checked.
    QTest::newRow("no service in this build")
        << QByteArray() << "none" << uncheckedText << ":/update_information.png";
}

void TestUpdateCheck::menuCheckShowsTheRightNotice()
{
    QFETCH(QByteArray, record);
    QFETCH(QString, service);
    QFETCH(QString, text);
    QFETCH(QString, picture);
    if (service == "up")
        m_server->setBody(buildInfoPath, record);
    else if (service == "down")
        ServiceConfig::setUpdateServiceAddress(
            QStringLiteral("http://127.0.0.1:%1").arg(GwTest::refusedPort()));
    else
        ServiceConfig::setUpdateServiceAddress(QString());

    SeenNotice seen;
    // Has to exist before slotCheckUpdate() is called, because that call does not return until the
    // notice has been closed.
    ModalResponder responder(readAndDecline(&seen));
    QMWidgets::App::instance()->slotCheckUpdate();

    QVERIFY(seen.shown);
    QCOMPARE(seen.title, QString("Glintwave Updates Notification"));
    QCOMPARE(seen.objectName, QString("UpdateDialog"));
    QVERIFY2(seen.texts.contains(text), qPrintable(seen.texts.join('|')));
    const QImage expected(picture);
    // Makes sure that the resource was loaded: a missing picture would give a null image, and two
    // null images would compare as equal.
    QCOMPARE(expected.size(), QSize(530, 162));
    // Both images are brought to one format, because going through a pixmap can change the format
    // while the pixels stay the same.
    QCOMPARE(
        seen.picture.convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32));
}

void TestUpdateCheck::buildTextFromServerIsEscaped()
{
    m_server->setBody(
        buildInfoPath, "build:1.9<b>x</b>&<imgsrc=y>;date:" + day(1).toLatin1() + ";windows:all");
    SeenNotice seen;
    ModalResponder responder(readAndDecline(&seen));
    static_cast<ProductApp*>(QMWidgets::App::instance())->slotCheckUpdate();
    QVERIFY(seen.shown);
    const QString all = seen.texts.join(' ');
    // The label shows rich text, so markup in the server's build text has to arrive as plain
    // characters: <b> becomes &lt;b&gt; and & becomes &amp;.
    QVERIFY2(all.contains("The newer version 1.9&lt;b&gt;x&lt;/b&gt;&amp;&lt;imgsrc=y&gt; of Glintwave"),
        qPrintable(all));
    QVERIFY(!all.contains("<b>"));
}

void TestUpdateCheck::dialogLayoutAndSwitch()
{
    for (const bool on : { true, false }) {
        // Both starting values are tried, so a box that ignores the stored setting fails in one of
        // the rounds.
        setCheckUpdatesOnStart(on);
        AppUpdateDialog dialog;
        auto* box = dialog.findChild<QCheckBox*>();
        QVERIFY(box);
        QCOMPARE(box->text(), QString("Check for updates on start"));
        QCOMPARE(box->isChecked(), on);
        box->toggle();
        // Toggling the box takes effect at once, while the dialog is still open, both in the
        // running program and in the stored settings.
        QCOMPARE(isCheckUpdatesOnStart(), !on);
        QSettings store("Tarnvel", "Glintwave");
        QCOMPARE(store.value("Glintwave/checkupdates").toBool(), !on);
    }

    AppUpdateDialog dialog;
    QStringList buttons;
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        QCOMPARE(button->objectName(), QString("PushButton"));
        buttons << button->text();
    }
    // The order matters beyond the looks: the tests below click Yes as the first button and No as
    // the second.
    QCOMPARE(buttons, (QStringList { "Yes", "No" }));
    dialog.setText("<b>hello</b>");
    dialog.setPixmap(QPixmap(":/update_available.png"));
    bool textFound = false;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        textFound = textFound || label->text() == "<b>hello</b>";
    QVERIFY(textFound);
}

void TestUpdateCheck::yesOpensTheUpdatePage()
{
    // Must exist before the click, so that the page address is recorded when the dialog opens it.
    GwTest::UrlRecorder recorder;
    {
        AppUpdateDialog dialog;
        dialog.show();
        dialog.findChildren<QPushButton*>().at(0)->click();
        QVERIFY(!dialog.isVisible());
        // Yes also ends with Rejected, just like No, so the result code does not tell whether the
        // page was opened.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
    // With a configured service the page is taken from the same server as the build record.
    QCOMPARE(
        recorder.urls(), (QList<QUrl> { QUrl(m_server->address("/apps/updatepage.php?appname=glintwave")) }));

    // Without a configured service the page opens from its default address,
    // under the maker's example domain over https.
    recorder.clear();
    ServiceConfig::setUpdateServiceAddress(QString());
    AppUpdateDialog dialog;
    dialog.show();
    dialog.slotUpdate();
    QVERIFY(!dialog.isVisible());
    const QUrl page(ServiceConfig::updatePagesAddress() + "/apps/updatepage.php?appname=glintwave");
    QCOMPARE(recorder.urls(), QList<QUrl> { page });
    QCOMPARE(recorder.last().scheme(), QString("https"));
    QVERIFY(recorder.last().host().endsWith(".tarnvel.example"));
}

void TestUpdateCheck::noOpensNothing()
{
    GwTest::UrlRecorder recorder;
    AppUpdateDialog dialog;
    dialog.show();
    dialog.findChildren<QPushButton*>().at(1)->click();
    QVERIFY(!dialog.isVisible());
    // The same result code as after Yes; the difference lies in the empty list of opened pages.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(recorder.urls().isEmpty());
}

// The check on start is switched off before the application object reads the
// setting, so its timer cannot run a check in the middle of a test.
int main(int argc, char** argv)
{
    // Comes before the first QSettings object, so that settings are read and written only after
    // the sandbox has been set up.
    GwTest::setUpSandboxHome();
    {
        // The inner scope destroys this object, which writes the value out before the application
        // is built and reads it.
        QSettings store("Tarnvel", "Glintwave");
        store.setValue("Glintwave/checkupdates", false);
    }
    ProductApp app(argc, argv);
    TestUpdateCheck tc;
    return GwTest::runTests(&tc, argc, argv);
}

#include "tst_updatecheck.moc"

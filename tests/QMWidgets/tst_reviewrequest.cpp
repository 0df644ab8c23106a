/*
 * Checks how Os::requestReview rations the rating question across runs, using three stored values:
 * questions counted, calls made and the last date. Clock is pinned to one day so that ages in days
 * are exact, and requestInNewRun clears the once-per-run flag, makes one request and reports
 * whether the question showed. The expected rules are at most three counted requests until the
 * last date is more than 366 days old, and within that limit a question on calls that are
 * multiples of the interval, or on force. The stored values are compared after each step, because
 * they decide what the next run does.
 */
#include "ModalResponder.h"
#include "TestSupport.h"
#include "UrlRecorder.h"

#include "frame/App.h"
#include "frame/Clock.h"
#include "frame/Os.h"
#include "frame/ServiceConfig.h"

#include <QSettings>

#include <climits>

using GwTest::ModalResponder;
using GwTest::UrlRecorder;
using QMWidgets::Clock;
using QMWidgets::ServiceConfig;

namespace {

// The application object as the product builds it: the independent edition.
class IndependentApp : public QMWidgets::App {
public:
    // Qt keeps the reference to argc, so it is handed through and not copied.
    IndependentApp(int& argc, char** argv)
        : App(argc, argv)
    {
        // Makes the Rate answer open the web rating page, the address that answers() compares
        // with.
        m_independentEdition = true;
    }
};

QMWidgets::App* app()
{
    return QMWidgets::App::instance();
}

// The day Clock reports during these tests. Counted back from it, 366 days is 2025-02-28 and 367
// days is 2025-02-27, the two sides of the window's edge.
const QDate today(2026, 3, 1);
const char* const callsKey = "RequestedReviewsCalls";
const char* const countKey = "RequestedReviewsCount";
const char* const dateKey = "RequestedReviewsLastDate";
const char* const autoReminderKey = "AutoReminder";
const QString rateUrl = QStringLiteral("https://apps.test/rate.php?appname=glintwave");

void forget(const char* key)
{
    // Works on the plain store, so the application name has to be spelled out in front of the key;
    // storedText and setSetting use the bare key.
    app()->settings()->remove(QCoreApplication::applicationName() + QLatin1Char('/') + QLatin1String(key));
}

QString storedText(const char* key)
{
    // Read as text and not as a date, so that an unreadable entry such as garbage can be compared
    // as it stands.
    return app()->setting(QLatin1String(key), QString()).toString();
}

QString daysAgo(int days)
{
    // The same text form as the stored date, so results compare directly: daysAgo(3) is
    // 2026-02-26.
    return today.addDays(-days).toString(QStringLiteral("yyyy-MM-dd"));
}

// One request in a new run of the program; true when the question showed.
bool requestInNewRun(bool force = false, const QString& answer = QStringLiteral("slotMaybeLater"))
{
    // Without this, any request after the first in the same process would do nothing.
    Os::setReviewAskedInThisRun(false);
    bool shown = false;
    // The lambda refers to locals of this function, so the responder must not outlive the call; as
    // a local itself it cannot.
    ModalResponder responder(
        [&](QWidget* w) {
            // A dialog of another class is still answered, but counts as not shown.
            shown = QLatin1String(w->metaObject()->className())
                == QLatin1String("QMWidgets::RateAppStoreDialog");
            if (answer == QLatin1String("escape"))
                ModalResponder::pressEscape()(w);
            else if (answer == QLatin1String("close"))
                ModalResponder::closeWindow()(w);
            else
                QMetaObject::invokeMethod(w, answer.toLatin1().constData());
        },
        1000);
    // Returns after the question has been answered, so shown can be read right away.
    Os::requestReview(force);
    return shown;
}

} // namespace

class TestReviewRequest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void request_data();
    void request();
    void runsThatAskWithTheDefaults();
    void secondCallInOneRunDoesNothing();
    void answers_data();
    void answers();
    void questionStandsOverMainWidget();
    void remainingRequests();
    void lastRequestDate();

private:
    UrlRecorder* m_urls = nullptr;
};

void TestReviewRequest::initTestCase()
{
    m_urls = new UrlRecorder(this);
    ServiceConfig::setAppPagesAddress(QStringLiteral("https://apps.test/"));
    Clock::setToday(today);
}

void TestReviewRequest::cleanupTestCase()
{
    Clock::setToday(QDate());
}

void TestReviewRequest::init()
{
    m_urls->clear();
    for (const char* key : { callsKey, countKey, dateKey, autoReminderKey })
        forget(key);
    // The interval is held outside the settings and request() changes it per row, so clearing the
    // keys is not enough.
    Os::setReviewRequestInterval(2);
}

void TestReviewRequest::request_data()
{
    // Stored count and calls (-1: none), stored date ("" none, else text),
    // the rating switch, force and the interval; then whether the question
    // showed and what is stored afterwards.
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("calls");
    QTest::addColumn<QString>("date");
    QTest::addColumn<bool>("remindersOn");
    QTest::addColumn<bool>("force");
    QTest::addColumn<int>("interval");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("countAfter");
    QTest::addColumn<int>("callsAfter");
    QTest::addColumn<QString>("dateAfter");

    const QString now = daysAgo(0);
    // No calls stored counts as 0, and 0 % 2 is 0, so the very first request asks.
    QTest::newRow("fresh store asks") << -1 << -1 << "" << true << false << 2 << true << 1 << 1 << now;
    // The call is still counted, 1 to 2, but count and date move only when a request falls due.
    QTest::newRow("odd call skipped")
        << 1 << 1 << daysAgo(3) << true << false << 2 << false << 1 << 2 << daysAgo(3);
    QTest::newRow("even call asks") << 1 << 2 << daysAgo(3) << true << false << 2 << true << 2 << 3 << now;
    // force skips the interval test only: 1 % 2 is 1, yet the question shows and count, calls and
    // date all advance.
    QTest::newRow("forced on an odd call")
        << 1 << 1 << daysAgo(3) << true << true << 2 << true << 2 << 2 << now;
    // 366 days is still inside the window. At the limit even force is refused and nothing is
    // written, not even the call.
    QTest::newRow("limit within 366 days")
        << 3 << 6 << daysAgo(366) << true << true << 2 << false << 3 << 6 << daysAgo(366);
    // One day more and the old 3 and 6 are dropped to 0; the request then counts as the first,
    // giving 1 and 1.
    QTest::newRow("window passed after 367 days")
        << 3 << 6 << daysAgo(367) << true << false << 2 << true << 1 << 1 << now;
    QTest::newRow("count 2 at 366 days, even call")
        << 2 << 4 << daysAgo(366) << true << false << 2 << true << 3 << 5 << now;
    QTest::newRow("count 2 at 366 days, odd call")
        << 2 << 5 << daysAgo(366) << true << false << 2 << false << 2 << 6 << daysAgo(366);
    // The switch suppresses only the dialog. The request uses up one of the three and stamps the
    // date as if it had been shown.
    QTest::newRow("reminders off still counts")
        << -1 << -1 << "" << false << false << 2 << false << 1 << 1 << now;
    QTest::newRow("date in the future keeps the limit")
        << 3 << 1 << today.addDays(10).toString("yyyy-MM-dd") << true << false << 2 << false << 3 << 1
        << today.addDays(10).toString("yyyy-MM-dd");
    // Treated as an age of zero days, so the limit of 3 holds, and the refused request leaves the
    // bad text in place.
    QTest::newRow("unreadable date counts as today, limited")
        << 3 << 2 << "garbage" << true << false << 2 << false << 3 << 2 << "garbage";
    // Here the count is below the limit and 2 % 2 is 0, so the question shows and a proper date
    // replaces the text.
    QTest::newRow("unreadable date counts as today, asks")
        << 1 << 2 << "garbage" << true << false << 2 << true << 2 << 3 << now;
    QTest::newRow("interval 3 asks on the third")
        << 1 << 3 << daysAgo(1) << true << false << 3 << true << 2 << 4 << now;
    QTest::newRow("interval 3 skips the fourth")
        << 1 << 4 << daysAgo(1) << true << false << 3 << false << 1 << 5 << daysAgo(1);
    // Taken as 1, each call is due; 5 is odd and would be skipped at the usual interval of 2.
    QTest::newRow("interval 0 counts as 1")
        << 1 << 5 << daysAgo(1) << true << false << 0 << true << 2 << 6 << now;
    // INT_MAX is odd, so the call is skipped, and the next value is 1 instead of an overflow.
    QTest::newRow("largest call count wraps to 1")
        << 1 << INT_MAX << daysAgo(1) << true << false << 2 << false << 1 << 1 << daysAgo(1);
}

void TestReviewRequest::request()
{
    QFETCH(int, count);
    QFETCH(int, calls);
    QFETCH(QString, date);
    QFETCH(bool, remindersOn);
    QFETCH(bool, force);
    QFETCH(int, interval);
    QFETCH(bool, shown);
    QFETCH(int, countAfter);
    QFETCH(int, callsAfter);
    QFETCH(QString, dateAfter);

    // Negative means leave the key out, which is not the same as storing 0: it tests the defaults.
    if (count >= 0)
        app()->setSetting(QLatin1String(countKey), count);
    if (calls >= 0)
        app()->setSetting(QLatin1String(callsKey), calls);
    if (!date.isEmpty())
        app()->setSetting(QLatin1String(dateKey), date);
    app()->setSetting(QLatin1String(autoReminderKey), remindersOn);
    Os::setReviewRequestInterval(interval);

    // Must come first: the three comparisons below look at what this request stored.
    QCOMPARE(requestInNewRun(force), shown);
    QCOMPARE(Os::requestedReviewsCount(), countAfter);
    QCOMPARE(Os::requestedReviewsCalls(), callsAfter);
    QCOMPARE(storedText(dateKey), dateAfter);
}

void TestReviewRequest::runsThatAskWithTheDefaults()
{
    QList<bool> asked;
    for (int run = 0; run < 7; ++run)
        asked << requestInNewRun();
    // Calls 0, 2 and 4 ask and bring the count to 3; the last two runs are stopped by the limit.
    // The extra parentheses keep the commas in the braces from splitting the macro's arguments.
    QCOMPARE(asked, (QList<bool> { true, false, true, false, true, false, false }));
    QCOMPARE(Os::requestedReviewsCount(), 3);

    // A year later the limit still holds; a day after that it starts again.
    Clock::setToday(today.addDays(366));
    QVERIFY(!requestInNewRun());
    Clock::setToday(today.addDays(367));
    QVERIFY(requestInNewRun());
    QCOMPARE(Os::requestedReviewsCount(), 1);
    QCOMPARE(Os::requestedReviewsCalls(), 1);
    QCOMPARE(storedText(dateKey), today.addDays(367).toString("yyyy-MM-dd"));
    // Later tests compute their dates from today, so the pinned day has to be put back.
    Clock::setToday(today);
}

void TestReviewRequest::secondCallInOneRunDoesNothing()
{
    QVERIFY(requestInNewRun());
    bool shownAgain = false;
    ModalResponder responder(
        [&](QWidget* w) {
            shownAgain = true;
            ModalResponder::closeWindow()(w);
        },
        300);
    // Neither force nor a plain request gets past the run flag, and neither is counted: count and
    // calls stay at 1.
    Os::requestReview(true);
    Os::requestReview(false);
    // Lets the event loop run, so a question opened with a delay would be caught as well.
    QTest::qWait(350);
    QVERIFY(!shownAgain);
    QVERIFY(Os::reviewAskedInThisRun());
    QCOMPARE(Os::requestedReviewsCount(), 1);
    QCOMPARE(Os::requestedReviewsCalls(), 1);
}

void TestReviewRequest::answers_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("remindersAfter");
    QTest::addColumn<bool>("ratingPageOpened");

    QTest::newRow("Rate It Now") << "slotRate" << false << true;
    QTest::newRow("Don't ask me again") << "slotNeverAskMeAgain" << false << false;
    // Unlike in the reminders, where the same slot opens a mail and turns the switch off, here it
    // leaves the switch on and opens nothing.
    QTest::newRow("Mail does nothing here") << "slotMail" << true << false;
    QTest::newRow("Later") << "slotMaybeLater" << true << false;
    QTest::newRow("Escape") << "escape" << true << false;
    QTest::newRow("window closed") << "close" << true << false;
}

void TestReviewRequest::answers()
{
    QFETCH(QString, answer);
    QFETCH(bool, remindersAfter);
    QFETCH(bool, ratingPageOpened);

    // init has emptied the store, so this first request is due and each row is sure to reach its
    // answer.
    QVERIFY(requestInNewRun(false, answer));
    QCOMPARE(app()->setting(QLatin1String(autoReminderKey), true).toBool(), remindersAfter);
    // Never a store link: this is the independent edition.
    QCOMPARE(m_urls->urls(), ratingPageOpened ? QList<QUrl> { QUrl(rateUrl) } : QList<QUrl> {});
}

void TestReviewRequest::questionStandsOverMainWidget()
{
    QWidget main;
    main.show();
    app()->setBlendMainWidget(&main);
    QWidget* parent = nullptr;
    ModalResponder responder([&](QWidget* w) {
        parent = w->parentWidget();
        QMetaObject::invokeMethod(w, "slotMaybeLater");
    });
    Os::showRateReminder();
    QVERIFY(responder.answered());
    QCOMPARE(parent, &main);
    // main is destroyed at the end of this scope, so App must let go of it first.
    app()->setBlendMainWidget(nullptr);
}

void TestReviewRequest::remainingRequests()
{
    // With nothing stored all three requests are left; after that the result is 3 minus the count
    // while the date is inside the window.
    QCOMPARE(Os::remainingReviewRequests(), 3);
    app()->setSetting(QLatin1String(countKey), 2);
    app()->setSetting(QLatin1String(dateKey), daysAgo(10));
    QCOMPARE(Os::remainingReviewRequests(), 1);
    QVERIFY(!Os::isReviewLimitReached());
    app()->setSetting(QLatin1String(countKey), 3);
    QCOMPARE(Os::remainingReviewRequests(), 0);
    QVERIFY(Os::isReviewLimitReached());

    // Asking resets the counters once the window has passed.
    app()->setSetting(QLatin1String(dateKey), daysAgo(400));
    app()->setSetting(QLatin1String(callsKey), 9);
    // 400 days is past the window, so this question itself writes: count and calls go to 0 and the
    // date to today. The getters are therefore read after it.
    QVERIFY(!Os::isReviewLimitReached());
    QCOMPARE(Os::requestedReviewsCount(), 0);
    QCOMPARE(Os::requestedReviewsCalls(), 0);
    QCOMPARE(storedText(dateKey), daysAgo(0));
}

void TestReviewRequest::lastRequestDate()
{
    // With no date stored the answer is today, not an invalid date.
    QCOMPARE(Os::lastReviewRequestDate(), today);
    app()->setSetting(QLatin1String(dateKey), QStringLiteral("2025-01-02"));
    QCOMPARE(Os::lastReviewRequestDate(), QDate(2025, 1, 2));
    app()->setSetting(QLatin1String(dateKey), QStringLiteral("02.01.2025"));
    // Day-first text is not understood and comes back as an invalid date, while requestReview
    // treats such an entry as today.
    QVERIFY(!Os::lastReviewRequestDate().isValid());
}

GW_TEST_MAIN_APP(TestReviewRequest, IndependentApp)
#include "tst_reviewrequest.moc"

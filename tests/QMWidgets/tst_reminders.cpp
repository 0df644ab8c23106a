/*
 * Checks when the reminder dialogs appear, which one is chosen, and what each answer does to the
 * stored switch and count. A test usually writes settings through the shared App, arms an interval
 * and kinds with setReminder, then starts the reminder by slot name, by quitting the event loop or
 * by a direct call. A responder set up beforehand records the dialog and answers it, so the test
 * does not block on it. Afterwards the settings are read back and compared, in some tests along
 * with the addresses UrlRecorder caught. init clears the two stored keys before each test, but not
 * the interval, kinds and delay held by App.
 */
#include "ModalResponder.h"
#include "TestSupport.h"
#include "UrlRecorder.h"

#include "frame/App.h"
#include "frame/ServiceConfig.h"

#include <QPushButton>
#include <QSettings>
#include <QTimer>

#include <climits>

using GwTest::ModalResponder;
using GwTest::UrlRecorder;
using QMWidgets::ServiceConfig;

namespace {

// The application object as the product builds it: the independent edition.
class IndependentApp : public QMWidgets::App {
public:
    // argc is passed on by reference because Qt's application classes keep that reference for the
    // life of the object; a by-value parameter would dangle.
    IndependentApp(int& argc, char** argv)
        : App(argc, argv)
    {
        // Set in the body, as a derived class cannot name a base member in its initialiser list.
        // With the flag on, the automatic kind 8 resolves to the tell dialog, which runAtQuit
        // expects.
        m_independentEdition = true;
    }
};

QMWidgets::App* app()
{
    return QMWidgets::App::instance();
}

const char* const autoReminderKey = "AutoReminder";
const char* const countKey = "AutoReminderCount";

void forget(const char* key)
{
    // The application name is put in front by hand, since settings() is the plain store while
    // setSetting and setting take the bare key. If the two forms drifted apart, values from an
    // earlier test would survive init.
    app()->settings()->remove(QCoreApplication::applicationName() + QLatin1Char('/') + QLatin1String(key));
}

// Answers whatever reminder shows and remembers which one it was.
struct Answerer {
    // Stays empty until a dialog appears, which is how the tests see that nothing was shown.
    QString dialogClass;
    ModalResponder* responder = nullptr;

    // The lambda captures this and writes dialogClass, so an Answerer must stay where it was built
    // and outlive the dialog. A copy would also share the responder pointer that the destructor
    // deletes.
    explicit Answerer(const QString& answer)
    {
        responder = new ModalResponder(
            [this, answer](QWidget* w) {
                // Recorded before the answer is given, while the dialog certainly still exists.
                dialogClass = QLatin1String(w->metaObject()->className());
                // Two words stand for window actions; everything else is taken as the name of a
                // slot on the dialog and looked up at run time.
                if (answer == QLatin1String("escape"))
                    ModalResponder::pressEscape()(w);
                else if (answer == QLatin1String("close"))
                    ModalResponder::closeWindow()(w);
                else
                    QMetaObject::invokeMethod(w, answer.toLatin1().constData());
            },
            3000);
    }
    ~Answerer() { delete responder; }
};

// Runs the due check at once, without quitting. Despite the slot's name the dialog depends on the
// armed kinds, so the tell and join rows come through here too. A failed QVERIFY leaves only this
// helper, not the calling test.
void runReminder()
{
    QVERIFY(QMetaObject::invokeMethod(app(), "slotCallRateReminderInternal"));
}

// className() gives the name with its namespace, so these strings carry it as well.
const QString rateDialog = QStringLiteral("QMWidgets::RateAppStoreDialog");
const QString tellDialog = QStringLiteral("QMWidgets::TellReminderDialog");
const QString joinDialog = QStringLiteral("QMWidgets::JoinReminderDialog");

} // namespace

class TestReminders : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void runAtQuit_data();
    void runAtQuit();
    void kindFor_data();
    void kindFor();
    void choiceOfKindInThisEdition_data();
    void choiceOfKindInThisEdition();
    void hiddenMainWidgetIsShownFirst();
    void requestedRemindersWaitAndCount();
    void immediateRatingIgnoresCountAndSwitch();
    void setReminderArmsOneRunAtQuit();

private:
    UrlRecorder* m_urls = nullptr;
};

void TestReminders::initTestCase()
{
    m_urls = new UrlRecorder(this);
    ServiceConfig::setAppPagesAddress(QStringLiteral("https://apps.test/"));
    ServiceConfig::setSupportMail(QStringLiteral("support@tarnvel.test"));
}

// Qt Test calls this before each test function and again before each data row, so every row starts
// with neither key stored.
void TestReminders::init()
{
    m_urls->clear();
    forget(autoReminderKey);
    forget(countKey);
}

void TestReminders::runAtQuit_data()
{
    // Stored switch and count (-1: nothing stored), the armed interval and
    // kinds, and the answer given; then whether and which dialog showed and
    // what is stored afterwards.
    QTest::addColumn<int>("storedSwitch");
    QTest::addColumn<int>("storedCount");
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("kinds");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("switchAfter");
    QTest::addColumn<int>("countAfter");
    QTest::addColumn<QString>("opened");

    const QString rateUrl = QStringLiteral("https://apps.test/rate.php?appname=glintwave");
    // With nothing stored the count is taken as 1. 1 % 2 is 1, so no dialog shows and 2 is written
    // for the next quit.
    QTest::newRow("fresh store, first quit") << -1 << -1 << 2 << 1 << ""
                                             << "" << true << 2 << "";
    // The stored count is tested before it is raised: 2 % 2 is 0, so the dialog shows, and then 3
    // is stored.
    QTest::newRow("second quit asks, Later")
        << -1 << 2 << 2 << 1 << "slotMaybeLater" << rateDialog << true << 3 << "";
    QTest::newRow("Rate opens the rating page")
        << 1 << 2 << 2 << 1 << "slotRate" << rateDialog << false << 3 << rateUrl;
    QTest::newRow("Mail writes to support")
        << 1 << 4 << 2 << 1 << "slotMail" << rateDialog << false << 5 << "mailto";
    QTest::newRow("Don't ask again") << 1 << 4 << 2 << 1 << "slotNeverAskMeAgain" << rateDialog << false << 5
                                     << "";
    QTest::newRow("Escape keeps asking") << 1 << 2 << 2 << 1 << "escape" << rateDialog << true << 3 << "";
    QTest::newRow("closed window keeps asking")
        << 1 << 2 << 2 << 1 << "close" << rateDialog << true << 3 << "";
    // The switch wins over the count: 2 would be due at interval 2, yet nothing shows and the
    // count is not raised.
    QTest::newRow("switched off: nothing, count kept") << 0 << 2 << 2 << 1 << ""
                                                       << "" << false << 2 << "";
    QTest::newRow("not a multiple") << 1 << 3 << 2 << 1 << ""
                                    << "" << true << 4 << "";
    // INT_MAX is odd, so it is not due at interval 2; adding one would overflow, and 1 is stored
    // instead.
    QTest::newRow("largest count wraps to 1") << 1 << INT_MAX << 2 << 1 << ""
                                              << "" << true << 1 << "";
    QTest::newRow("count before the largest")
        << 1 << INT_MAX - 1 << 2 << 1 << "slotMaybeLater" << rateDialog << true << INT_MAX << "";
    // -4 % 2 is 0, so the dialog shows; the sum -3 is not a usable count and is stored as 1.
    QTest::newRow("negative sum becomes 1")
        << 1 << -4 << 2 << 1 << "slotMaybeLater" << rateDialog << true << 1 << "";
    QTest::newRow("tell kind") << 1 << 10 << 10 << 2 << "slotNeverAskMeAgain" << tellDialog << false << 11
                               << "";
    // accept closes the dialog without being one of the answers that turn the switch off, so it
    // ends like Later.
    QTest::newRow("tell: Close is no answer")
        << 1 << 10 << 10 << 2 << "accept" << tellDialog << true << 11 << "";
    QTest::newRow("join kind") << 1 << 10 << 10 << 4 << "slotMaybeLater" << joinDialog << true << 11 << "";
    // kindFor hands 0 back as 0, and a kind that is neither rate nor tell ends at the join dialog.
    QTest::newRow("kind 0 shows join")
        << 1 << 10 << 10 << 0 << "slotMaybeLater" << joinDialog << true << 11 << "";
    QTest::newRow("automatic is tell here")
        << 1 << 10 << 10 << 8 << "slotMaybeLater" << tellDialog << true << 11 << "";
    // An interval of zero must not reach a remainder operation; it makes each count due, here 7.
    QTest::newRow("interval 0 asks every time")
        << 1 << 7 << 0 << 1 << "slotMaybeLater" << rateDialog << true << 8 << "";
    QTest::newRow("negative interval asks every time")
        << 1 << 7 << -3 << 1 << "slotMaybeLater" << rateDialog << true << 8 << "";
}

void TestReminders::runAtQuit()
{
    QFETCH(int, storedSwitch);
    QFETCH(int, storedCount);
    QFETCH(int, interval);
    QFETCH(int, kinds);
    QFETCH(QString, answer);
    QFETCH(QString, shown);
    QFETCH(bool, switchAfter);
    QFETCH(int, countAfter);
    QFETCH(QString, opened);

    if (storedSwitch >= 0)
        app()->setSetting(QLatin1String(autoReminderKey), storedSwitch == 1);
    // Only -1 means nothing stored. A test for >= 0, as used for the switch, would skip the row
    // that stores -4.
    if (storedCount != -1)
        app()->setSetting(QLatin1String(countKey), storedCount);
    app()->setReminder(interval, kinds);

    // Rows that expect no dialog still get a working answer, so an unexpected one is closed and
    // shows up as a wrong class name instead of blocking the run.
    Answerer answerer(answer.isEmpty() ? QStringLiteral("slotMaybeLater") : answer);
    runReminder();
    QCOMPARE(answerer.dialogClass, shown);
    QCOMPARE(app()->setting(QLatin1String(autoReminderKey), true).toBool(), switchAfter);
    QCOMPARE(app()->setting(QLatin1String(countKey), 1).toInt(), countAfter);
    if (opened.isEmpty()) {
        QVERIFY(m_urls->urls().isEmpty());
    } else {
        // The size is compared first, so last() is never asked of an empty list.
        QCOMPARE(m_urls->urls().size(), 1);
        // Only the start of the mail address is compared; what follows the subject's first word is
        // left open.
        if (opened == QLatin1String("mailto"))
            QVERIFY(m_urls->last().toString().startsWith(
                QStringLiteral("mailto:support@tarnvel.test?subject=Contact")));
        else
            QCOMPARE(m_urls->last(), QUrl(opened));
    }
}

void TestReminders::kindFor_data()
{
    QTest::addColumn<int>("kinds");
    QTest::addColumn<quint32>("random");
    QTest::addColumn<bool>("store");
    QTest::addColumn<int>("kind");

    // Kind 8 alone ignores the random number and follows the edition: 2 for the independent one, 1
    // for the store one.
    QTest::newRow("automatic, independent") << 8 << 0u << false << 2;
    QTest::newRow("automatic, store") << 8 << 1u << true << 1;
    // With bits 1, 2 and 4 all set, random % 3 picks in that order: 9 gives 1, 10 gives 2, 11
    // gives 4.
    QTest::newRow("all three, remainder 0") << 7 << 9u << false << 1;
    QTest::newRow("all three, remainder 1") << 7 << 10u << false << 2;
    QTest::newRow("all three, remainder 2") << 7 << 11u << false << 4;
    // 15 is 8 + 7. The automatic bit yields to the three explicit ones, so 11 % 3 = 2 still picks
    // 4.
    QTest::newRow("all three with 8") << 15 << 11u << false << 4;
    QTest::newRow("rate or tell, even") << 3 << 6u << false << 1;
    QTest::newRow("rate or tell, odd") << 3 << 7u << false << 2;
    QTest::newRow("rate or join, even") << 5 << 0u << false << 1;
    QTest::newRow("rate or join, odd") << 5 << 1u << false << 4;
    // For this pair even picks the higher bit, 4, and odd the lower, 2, the reverse of the two
    // pairs above.
    QTest::newRow("tell or join, even") << 6 << 2u << false << 4;
    QTest::newRow("tell or join, odd") << 6 << 3u << false << 2;
    QTest::newRow("rate alone") << 1 << 1u << false << 1;
    QTest::newRow("join alone") << 4 << 0u << true << 4;
    QTest::newRow("nothing") << 0 << 5u << false << 0;
    QTest::newRow("other bits kept") << 16 << 5u << false << 16;
}

void TestReminders::kindFor()
{
    QFETCH(int, kinds);
    QFETCH(quint32, random);
    QFETCH(bool, store);
    QFETCH(int, kind);
    QCOMPARE(QMWidgets::App::reminderKindFor(kinds, random, store), kind);
}

void TestReminders::choiceOfKindInThisEdition_data()
{
    QTest::addColumn<int>("kinds");
    QTest::addColumn<QStringList>("possible");
    QTest::newRow("rate or tell") << 3 << QStringList { rateDialog, tellDialog };
    QTest::newRow("tell or join") << 6 << QStringList { tellDialog, joinDialog };
    QTest::newRow("all three") << 7 << QStringList { rateDialog, tellDialog, joinDialog };
}

void TestReminders::choiceOfKindInThisEdition()
{
    QFETCH(int, kinds);
    QFETCH(QStringList, possible);
    app()->setSetting(QLatin1String(countKey), 10);
    app()->setReminder(10, kinds);
    Answerer answerer(QStringLiteral("slotMaybeLater"));
    runReminder();
    // The pick is random here, so only membership in the allowed set can be checked; kindFor
    // covers the exact mapping.
    QVERIFY2(possible.contains(answerer.dialogClass), qPrintable(answerer.dialogClass));
}

void TestReminders::hiddenMainWidgetIsShownFirst()
{
    QWidget main;
    app()->setBlendMainWidget(&main);
    QVERIFY(!main.isVisible());
    app()->setSetting(QLatin1String(countKey), 2);
    app()->setReminder(2, 1);

    // Both values are taken inside the responder, because they describe the moment the dialog is
    // up.
    QWidget* parent = nullptr;
    bool mainVisible = false;
    ModalResponder responder([&](QWidget* w) {
        parent = w->parentWidget();
        mainVisible = main.isVisible();
        QMetaObject::invokeMethod(w, "slotMaybeLater");
    });
    runReminder();
    QVERIFY(responder.answered());
    QCOMPARE(parent, &main);
    QVERIFY(mainVisible);
    // main lives on the stack and App outlives it, so the pointer has to be taken back before the
    // scope ends.
    app()->setBlendMainWidget(nullptr);
}

void TestReminders::requestedRemindersWaitAndCount()
{
    // 6 % 3 is 0, so the first request is due. The armed kind is rate, yet slotCallJoinReminder
    // brings up its own dialog.
    app()->setSetting(QLatin1String(countKey), 6);
    app()->setReminder(3, 1);
    app()->setReminderDelay(20);

    Answerer answerer(QStringLiteral("slotNeverAskMeAgain"));
    QVERIFY(QMetaObject::invokeMethod(app(), "slotCallJoinReminder"));
    QVERIFY2(answerer.dialogClass.isEmpty(), "the reminder waits for its delay");
    QTRY_COMPARE(answerer.dialogClass, joinDialog);
    // Waited for separately, since dialogClass is set while the dialog is still open and the count
    // may be stored later.
    QTRY_COMPARE(app()->setting(QLatin1String(countKey), 1).toInt(), 7);
    QVERIFY(!app()->setting(QLatin1String(autoReminderKey), true).toBool());

    // Through the same count test: 7 is no multiple of 3.
    app()->setSetting(QLatin1String(autoReminderKey), true);
    Answerer second(QStringLiteral("slotMaybeLater"));
    QVERIFY(QMetaObject::invokeMethod(app(), "slotCallTellReminder"));
    QTRY_COMPARE(app()->setting(QLatin1String(countKey), 1).toInt(), 8);
    // Checked only after the count has reached 8; before that an empty name could just mean the
    // delay had not run out.
    QVERIFY(second.dialogClass.isEmpty());
    // The delay stays in the shared App, so the short one must not leak into later tests.
    app()->setReminderDelay(4000);
}

void TestReminders::immediateRatingIgnoresCountAndSwitch()
{
    app()->setSetting(QLatin1String(autoReminderKey), false);
    app()->setSetting(QLatin1String(countKey), 3);
    QString shown;
    // Starts as true so that a responder that never ran fails the check below.
    bool dontAskOffered = true;
    ModalResponder responder([&](QWidget* w) {
        shown = QLatin1String(w->metaObject()->className());
        dontAskOffered = false;
        // isHidden looks at the button's own state rather than at whether its window is on screen,
        // so a button that is merely not painted yet still counts as offered.
        for (QPushButton* button : w->findChildren<QPushButton*>())
            dontAskOffered
                = dontAskOffered || (button->text() == "&Don't ask me again" && !button->isHidden());
        QMetaObject::invokeMethod(w, "slotRate");
    });
    app()->slotImmediatelyRate();
    QCOMPARE(shown, rateDialog);
    QVERIFY(!dontAskOffered);
    QCOMPARE(app()->setting(QLatin1String(countKey), 1).toInt(), 3);
    QCOMPARE(
        m_urls->urls(), QList<QUrl> { QUrl(QStringLiteral("https://apps.test/rate.php?appname=glintwave")) });

    app()->setSetting(QLatin1String(autoReminderKey), true);
    Answerer later(QStringLiteral("slotMaybeLater"));
    app()->slotImmediatelyRate();
    QCOMPARE(later.dialogClass, rateDialog);
    // The fallback is false here, so the check passes only if true is really stored.
    QVERIFY(app()->setting(QLatin1String(autoReminderKey), false).toBool());
}

void TestReminders::setReminderArmsOneRunAtQuit()
{
    // 5 % 2 is 1, so the first quit raises the count to 6 silently. Had the five setReminder calls
    // armed five runs, the second would find 6 due and raise it further.
    app()->setSetting(QLatin1String(countKey), 5);
    for (int i = 0; i < 5; ++i)
        app()->setReminder(2, 1);

    // Posted as a timer because quit has no effect before exec is running.
    QTimer::singleShot(0, app(), &QCoreApplication::quit);
    app()->exec();
    QCOMPARE(app()->setting(QLatin1String(countKey), 1).toInt(), 6);

    // The next quit asks: count 6 is a multiple of 2.
    Answerer answerer(QStringLiteral("slotMaybeLater"));
    // setReminder is not called again: the arming outlasts the first quit.
    QTimer::singleShot(0, app(), &QCoreApplication::quit);
    app()->exec();
    QCOMPARE(answerer.dialogClass, rateDialog);
    QCOMPARE(app()->setting(QLatin1String(countKey), 1).toInt(), 7);
}

// The Q_OBJECT class is defined in this source file, so its moc output has to be included after
// it.
GW_TEST_MAIN_APP(TestReminders, IndependentApp)
#include "tst_reminders.moc"

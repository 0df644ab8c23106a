// The store review request: a rationed rating question after real work.

#include "frame/Os.h"

#include "frame/App.h"
#include "frame/Clock.h"
#include "reminders/RateAppStoreDialog.h"

#include <QPointer>

#include <climits>

using QMWidgets::App;
using QMWidgets::Clock;
using QMWidgets::ReminderStateDialog;

namespace {

const char* const callsKey = "RequestedReviewsCalls";
const char* const countKey = "RequestedReviewsCount";
const char* const lastDateKey = "RequestedReviewsLastDate";
// The same setting the application's own reminders use, so refusing in either place silences both.
const char* const autoReminderKey = "AutoReminder";

// At most this many requests within the window of days.
const int reviewLimit = 3;
const qint64 reviewWindowDays = 366;

// Kept in memory only, so each start of the program may ask again.
bool askedInThisRun = false;
int requestInterval = 2;

// Without an application object reads give the default, and store() drops its value.
QVariant stored(const char* key, const QVariant& def)
{
    const App* app = App::instance();
    return app ? app->setting(QLatin1String(key), def) : def;
}

void store(const char* key, const QVariant& value)
{
    if (App* app = App::instance())
        app->setSetting(QLatin1String(key), value);
}

// Must use the same format as lastReviewRequestDate(), which parses this text back.
QString todayText()
{
    return Clock::today().toString(App::dateFormat());
}

// Counters wrap to 1 instead of overflowing.
int incremented(int value)
{
    return (value == INT_MAX || value < -1) ? 1 : value + 1;
}

} // namespace

int Os::requestedReviewsCalls()
{
    return stored(callsKey, 0).toInt();
}

int Os::requestedReviewsCount()
{
    return stored(countKey, 0).toInt();
}

// With nothing stored yet the answer is today; text that cannot be parsed gives an invalid date,
// which callers must check.
QDate Os::lastReviewRequestDate()
{
    const QString text = stored(lastDateKey, QString()).toString();
    if (text.isEmpty())
        return Clock::today();
    return QDate::fromString(text, App::dateFormat());
}

// More than a query: once the window has passed it clears both counters and dates the new window
// today. The window runs from the latest request, so 366 days later the limit still holds and on
// day 367 it is lifted.
bool Os::isReviewLimitReached()
{
    const QDate last = lastReviewRequestDate();
    // An unreadable date counts as today.
    const qint64 days = last.isValid() ? last.daysTo(Clock::today()) : 0;
    if (days > reviewWindowDays) {
        store(callsKey, 0);
        store(countKey, 0);
        store(lastDateKey, todayText());
        return false;
    }
    return requestedReviewsCount() >= reviewLimit;
}

int Os::remainingReviewRequests()
{
    // Must come first, since it may reset the count read below.
    if (isReviewLimitReached())
        return 0;
    return reviewLimit - requestedReviewsCount();
}

void Os::setReviewRequestInterval(const int& interval)
{
    // The interval divides the call count.
    requestInterval = qMax(1, interval);
}

bool Os::reviewAskedInThisRun()
{
    return askedInThisRun;
}

void Os::setReviewAskedInThisRun(bool asked)
{
    askedInThisRun = asked;
}

// The run is used up before the limit is checked, so even a refused call blocks later ones. The
// force flag skips only the interval, not the limit or the once-per-run rule. With interval 2 the
// first call asks, the next run's call does not, and the one after asks again.
void Os::requestReview(bool force)
{
    if (askedInThisRun)
        return;
    askedInThisRun = true;

    if (isReviewLimitReached())
        return;

    const int count = requestedReviewsCount();
    const int calls = requestedReviewsCalls();
    if (count == 0 || force || calls % requestInterval == 0) {
        showRateReminder();
        // Counted whatever showRateReminder() did, including when the switch kept the dialog
        // closed.
        store(countKey, incremented(count));
        store(lastDateKey, todayText());
    }
    store(callsKey, incremented(calls));
}

void Os::showRateReminder()
{
    App* app = App::instance();
    if (!app || !stored(autoReminderKey, true).toBool())
        return;

    QPointer<ReminderStateDialog> dialog = new QMWidgets::RateAppStoreDialog(app->mainWidget());
    dialog->exec();
    const int answer = dialog ? dialog->state() : ReminderStateDialog::NoAnswer;
    delete dialog;

    if (answer == ReminderStateDialog::Rate) {
        app->slotRateApp();
        store(autoReminderKey, false);
    } else if (answer == ReminderStateDialog::NeverAskAgain) {
        store(autoReminderKey, false);
    }
}

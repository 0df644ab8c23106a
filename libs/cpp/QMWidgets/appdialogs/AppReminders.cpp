// Reminder scheduling of the application object: the reminder at quit and
// the rating question asked at once.

#include "frame/App.h"

#include "reminders/JoinReminderDialog.h"
#include "reminders/RateAppStoreDialog.h"
#include "reminders/TellReminderDialog.h"

#include <QPointer>
#include <QRandomGenerator>
#include <QTime>
#include <QTimer>

#include <climits>

namespace QMWidgets {

namespace {

// Separate bits, so the first three can be joined into a choice: 3 is rate or tell, 7 is all
// three. AutomaticKind is recognised only when it stands alone.
enum ReminderKind { RateKind = 1, TellKind = 2, JoinKind = 4, AutomaticKind = 8 };

const char* const autoReminderKey = "AutoReminder";
const char* const autoReminderCountKey = "AutoReminderCount";

// True for the combinations 3, 5, 6 and 7. The mask removes AutomaticKind first, and a single kind
// or 0 gives false because there is nothing to draw.
bool isChoiceBetweenKinds(int kinds)
{
    const int choice = kinds & (RateKind | TellKind | JoinKind);
    return choice == (RateKind | TellKind) || choice == (RateKind | JoinKind)
        || choice == (TellKind | JoinKind) || choice == (RateKind | TellKind | JoinKind);
}

} // namespace

// Depends only on its arguments, so a given random value gives a repeatable result. With kinds 7,
// a random value of 5 leaves remainder 2 and picks JoinKind; with kinds 3, the same 5 is odd and
// picks TellKind.
int App::reminderKindFor(int kinds, quint32 randomValue, bool storeEdition)
{
    if (kinds == AutomaticKind)
        return storeEdition ? RateKind : TellKind;

    const bool rate = kinds & RateKind;
    const bool tell = kinds & TellKind;
    const bool join = kinds & JoinKind;
    const bool even = randomValue % 2 == 0;
    if (rate && tell && join) {
        static const int byRemainder[3] = { RateKind, TellKind, JoinKind };
        return byRemainder[randomValue % 3];
    }
    if (rate && tell)
        return even ? RateKind : TellKind;
    if (rate && join)
        return even ? RateKind : JoinKind;
    if (tell && join)
        return even ? JoinKind : TellKind;
    // A single kind needs no draw and comes back unchanged, as does 0.
    return kinds;
}

// The kind is drawn now, when the reminder is armed, but the dialog waits until quit. Whether it
// then appears depends on the stored switch and count, which slotCallRateReminderInternal reads.
void App::setReminder(int interval, int kinds)
{
    quint32 randomValue = 0;
    if (kinds != AutomaticKind) {
        // Seeded from the clock's milliseconds, so the choice differs from run to run.
        QRandomGenerator generator(static_cast<quint32>(QTime::currentTime().msec()));
        // Without a choice the value stays 0, which reminderKindFor does not use for a single
        // kind.
        if (isChoiceBetweenKinds(kinds))
            randomValue = generator.generate();
    }
    m_reminderKind = reminderKindFor(kinds, randomValue, kinds == AutomaticKind && isStoreEdition());
    m_reminderInterval = interval;

    // However often a program arms it, the reminder runs once at quit.
    connect(
        this, &QCoreApplication::aboutToQuit, this, &App::slotCallRateReminderInternal, Qt::UniqueConnection);
}

void App::setRateReminder(int interval)
{
    setReminder(interval, RateKind);
}

void App::setTellReminder(int interval)
{
    setReminder(interval, TellKind);
}

void App::setJoinReminder(int interval)
{
    setReminder(interval, JoinKind);
}

// Changes only the spacing and arms nothing; the value is read when a reminder slot runs.
void App::setReminderInterval(int interval)
{
    m_reminderInterval = interval;
}

void App::setReminderDelay(int milliseconds)
{
    m_reminderDelay = milliseconds;
}

// The kind travels in m_reminderKind, which the quit reminder shares. The last kind set before the
// timer fires is therefore the one asked.
void App::slotCallRateReminder()
{
    m_reminderKind = RateKind;
    QTimer::singleShot(m_reminderDelay, this, &App::slotCallRateReminderInternal);
}

void App::slotCallTellReminder()
{
    m_reminderKind = TellKind;
    QTimer::singleShot(m_reminderDelay, this, &App::slotCallRateReminderInternal);
}

void App::slotCallJoinReminder()
{
    m_reminderKind = JoinKind;
    QTimer::singleShot(m_reminderDelay, this, &App::slotCallRateReminderInternal);
}

// Blocks until the dialog closes and returns its state. A kind other than RateKind or TellKind
// opens the join dialog.
int App::runReminderDialog(int kind)
{
    QWidget* parent = mainWidget();
    QPointer<ReminderStateDialog> dialog;
    if (kind == RateKind)
        dialog = new RateAppStoreDialog(parent);
    else if (kind == TellKind)
        dialog = new TellReminderDialog(parent);
    else
        dialog = new JoinReminderDialog(parent);
    dialog->exec();
    // The parent may have gone while the dialog ran.
    const int answer = dialog ? dialog->state() : ReminderStateDialog::NoAnswer;
    delete dialog;
    return answer;
}

// Rating, writing a mail and refusing all switch later reminders off for good. Other answers,
// NoAnswer included, leave the switch alone, so the question returns when the count is next due.
void App::actOnReminderAnswer(int answer)
{
    switch (answer) {
    case ReminderStateDialog::Rate:
        slotRateApp();
        setSetting(QLatin1String(autoReminderKey), false);
        break;
    case ReminderStateDialog::Mail:
        slotContactUs();
        setSetting(QLatin1String(autoReminderKey), false);
        break;
    case ReminderStateDialog::NeverAskAgain:
        setSetting(QLatin1String(autoReminderKey), false);
        break;
    default:
        break;
    }
}

// Asks when the stored count is a multiple of the interval, then advances the count. A fresh count
// starts at 1, so interval 3 stays silent at 1 and 2 and asks at 3, 6 and 9. With reminders
// switched off it returns before the count moves.
void App::slotCallRateReminderInternal()
{
    // While the application quits the main page may be hidden; the question
    // needs a visible parent.
    QWidget* main = mainWidget();
    if (main && !main->isVisible())
        main->show();

    const bool remindersOn = setting(QLatin1String(autoReminderKey), true).toBool();
    const int count = setting(QLatin1String(autoReminderCountKey), 1).toInt();
    if (!remindersOn)
        return;

    // An interval below 1 would divide by zero; it asks at every run instead.
    const int interval = qMax(1, m_reminderInterval);
    if (count % interval == 0)
        actOnReminderAnswer(runReminderDialog(m_reminderKind));

    // The count wraps to 1 rather than overflowing.
    const int next = (count == INT_MAX || count < -1) ? 1 : count + 1;
    // Stored after the dialog has closed, whatever the answer was.
    setSetting(QLatin1String(autoReminderCountKey), next);
}

// Asks without looking at the reminder switch or the count, and leaves the count unchanged; the
// answer can still switch reminders off.
void App::slotImmediatelyRate()
{
    actOnReminderAnswer(runReminderDialog(RateKind));
}

} // namespace QMWidgets

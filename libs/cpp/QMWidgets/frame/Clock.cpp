/*
 * Answers today's date from one pinned value shared by the whole process, or from the system
 * clock.
 */
#include "frame/Clock.h"

namespace QMWidgets {

namespace {

QDate& pinnedToday()
{
    static QDate pinned;
    return pinned;
}

} // namespace

QDate Clock::today()
{
    const QDate pinned = pinnedToday();
    return pinned.isValid() ? pinned : QDate::currentDate();
}

void Clock::setToday(const QDate& date)
{
    pinnedToday() = date;
}

} // namespace QMWidgets

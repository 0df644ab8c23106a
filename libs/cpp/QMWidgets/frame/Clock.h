#pragma once

#include <QDate>

namespace QMWidgets {

// Today's date for the frame's date-keeping (review requests and the like).
// Tests pin it to a fixed day so no test depends on the real calendar.
class Clock {
public:
    static QDate today();

    // A valid date pins today() to it; an invalid one returns to the system clock.
    static void setToday(const QDate& date);
};

} // namespace QMWidgets

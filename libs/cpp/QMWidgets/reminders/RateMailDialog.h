#pragma once

#include "reminders/ReminderDialog.h"

namespace QMWidgets {

// Asks the user to rate the application or to write to its maker.
class RateMailDialog : public ReminderDialog {
    Q_OBJECT
public:
    explicit RateMailDialog(QWidget* parent = nullptr);
};

} // namespace QMWidgets

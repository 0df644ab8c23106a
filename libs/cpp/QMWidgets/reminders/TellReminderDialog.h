#pragma once

#include "reminders/ReminderDialog.h"

namespace QMWidgets {

// Asks the user to share the application, with the share buttons.
class TellReminderDialog : public ReminderDialog {
    Q_OBJECT
public:
    explicit TellReminderDialog(QWidget* parent = nullptr);
};

} // namespace QMWidgets

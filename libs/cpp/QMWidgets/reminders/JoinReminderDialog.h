#pragma once

#include "reminders/ReminderDialog.h"

namespace QMWidgets {

// Asks the user to follow the maker, with the follow buttons.
class JoinReminderDialog : public ReminderDialog {
    Q_OBJECT
public:
    explicit JoinReminderDialog(QWidget* parent = nullptr);
};

} // namespace QMWidgets

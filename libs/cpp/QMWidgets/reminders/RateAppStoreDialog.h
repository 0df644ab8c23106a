#pragma once

#include "reminders/ReminderDialog.h"

namespace QMWidgets {

// Asks the user to rate the application.
class RateAppStoreDialog : public ReminderDialog {
    Q_OBJECT
public:
    explicit RateAppStoreDialog(QWidget* parent = nullptr);
};

} // namespace QMWidgets

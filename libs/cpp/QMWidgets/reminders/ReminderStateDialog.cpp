/*
 * Gives a reminder dialog the application's name as its title until a subclass sets another.
 */
#include "reminders/ReminderStateDialog.h"

#include <QCoreApplication>

namespace QMWidgets {

ReminderStateDialog::ReminderStateDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QCoreApplication::applicationName());
}

} // namespace QMWidgets

/*
 * Stacks a message, a centred TellWidget and a Close button in one dialog, all built in the
 * constructor. The share buttons do their work inside TellWidget; this class handles just Close,
 * which accepts the dialog.
 */
#include "reminders/TellDialog.h"

#include "frame/App.h"
#include "frame/WidgetStyle.h"
#include "reminders/TellWidget.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

namespace QMWidgets {

TellDialog::TellDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Share ") + QCoreApplication::applicationName());
    setObjectName(QStringLiteral("Dialog"));

    const bool small = App::isSmallScreen();
    // The message drops two heading levels on a small screen, from H2 to H4, where the tag helpers
    // of ReminderDialog drop one.
    const QString open = small ? QStringLiteral("<H4>") : QStringLiteral("<H2>");
    const QString close = small ? QStringLiteral("</H4>") : QStringLiteral("</H2>");
    auto* message = new QLabel(QStringLiteral("<CENTER>") + open + tr("If you like the app")
        + tr("<br>please share it with<br>your friends.<br>Thanks!") + close + QStringLiteral("</CENTER>"));

    auto* closeButton = new QPushButton(tr("&Close"));
    setPushButtonStyle(closeButton);
    connect(closeButton, &QPushButton::clicked, this, &TellDialog::accept);

    auto* shareRow = new QHBoxLayout;
    shareRow->setSpacing(7);
    shareRow->setContentsMargins(15, 15, 15, 15);
    shareRow->addStretch(1);
    shareRow->addWidget(new TellWidget(nullptr));
    shareRow->addStretch(1);

    // The cast gives both branches one pointer type; the stretches then centre the button along
    // the direction chosen.
    QBoxLayout* buttonRow = small ? static_cast<QBoxLayout*>(new QVBoxLayout) : new QHBoxLayout;
    buttonRow->setContentsMargins(10, 10, 10, 10);
    buttonRow->setSpacing(7);
    buttonRow->addStretch(1);
    buttonRow->addWidget(closeButton);
    buttonRow->addStretch(1);

    // Installed on the dialog from the start, so the rows added below hand their widgets over to
    // the dialog as they come in.
    auto* mainLayout = new QVBoxLayout(this);
    mainLayout->setSpacing(7);
    mainLayout->setContentsMargins(10, 10, 10, 10);
    mainLayout->addWidget(message);
    mainLayout->addLayout(shareRow);
    mainLayout->addLayout(buttonRow);
}

} // namespace QMWidgets

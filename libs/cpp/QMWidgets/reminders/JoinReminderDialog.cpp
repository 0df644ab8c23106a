/*
 * Fits the ReminderDialog body to an invitation to follow: a JoinWidget goes into the empty
 * content row, and of the four answer buttons two remain, Close and the refusal.
 */
#include "reminders/JoinReminderDialog.h"

#include "reminders/JoinWidget.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace QMWidgets {

JoinReminderDialog::JoinReminderDialog(QWidget* parent)
    : ReminderDialog(parent)
{
    setWindowTitle(tr("Join Us"));

    m_contentLayout->addStretch(1);
    m_contentLayout->addWidget(new JoinWidget(nullptr));
    m_contentLayout->addStretch(1);

    // The Rate button serves as Close: it accepts without an answer.
    m_rateButton->setText(tr("&Close"));
    m_rateButton->setFocus(Qt::OtherFocusReason);
    connect(m_rateButton, &QPushButton::clicked, this, &JoinReminderDialog::accept);

    m_textLabel->hide();
    m_laterButton->hide();
    m_mailButton->hide();

    // This one ends with state() at NeverAskAgain, while Close leaves NoAnswer; both accept, so
    // the dialog's result code does not tell them apart.
    connect(m_dontAskButton, &QPushButton::clicked, this, &JoinReminderDialog::slotNeverAskMeAgain);
}

} // namespace QMWidgets

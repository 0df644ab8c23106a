#include "reminders/TellReminderDialog.h"

#include "reminders/TellWidget.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace QMWidgets {

TellReminderDialog::TellReminderDialog(QWidget* parent)
    : ReminderDialog(parent)
{
    setWindowTitle(tr("Share"));

    m_contentLayout->addStretch(1);
    m_contentLayout->addWidget(new TellWidget(nullptr));
    m_contentLayout->addStretch(1);

    // The Rate button serves as Close: it accepts without an answer.
    m_rateButton->setText(tr("&Close"));
    m_rateButton->setFocus(Qt::OtherFocusReason);
    connect(m_rateButton, &QPushButton::clicked, this, &TellReminderDialog::accept);

    // The message is composed for translators but not shown: the share
    // buttons speak for themselves.
    m_textLabel->setText(QStringLiteral("<CENTER>") + bodyOpenTag() + tr("If you like the app") + tr(",")
        + tr("<br>Share it with Your Friends.<br>Thanks!") + bodyCloseTag() + QStringLiteral("</CENTER>"));
    m_textLabel->hide();
    m_laterButton->hide();
    m_mailButton->hide();

    connect(m_dontAskButton, &QPushButton::clicked, this, &TellReminderDialog::slotNeverAskMeAgain);
}

} // namespace QMWidgets

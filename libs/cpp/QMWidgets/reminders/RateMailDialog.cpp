/*
 * Offers all four answers of ReminderDialog: rate, write an e-mail, later or never again. It sets
 * the texts and connects the buttons; the base slots store the answer in state() and accept.
 */
#include "reminders/RateMailDialog.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

namespace QMWidgets {

RateMailDialog::RateMailDialog(QWidget* parent)
    : ReminderDialog(parent)
{
    setWindowTitle(tr("Feedback about \"") + QCoreApplication::applicationName() + QLatin1Char('"'));

    m_rateButton->setText(tr("&Rate"));
    m_mailButton->setText(tr("&Write email"));

    m_textLabel->setText(QStringLiteral("<CENTER>") + bodyOpenTag()
        + tr("Please rate it on the app store or send us a quick e-mail<br>and tell us what you "
             "didn't enjoy. <br>Your feedback will help us improve this app.")
        + bodyCloseTag() + QStringLiteral("</CENTER>"));

    // The base constructor has already made the button a child of this dialog, and Qt keeps the
    // focus request until the dialog is shown.
    m_rateButton->setFocus(Qt::OtherFocusReason);

    connect(m_rateButton, &QPushButton::clicked, this, &RateMailDialog::slotRate);
    connect(m_mailButton, &QPushButton::clicked, this, &RateMailDialog::slotMail);
    connect(m_laterButton, &QPushButton::clicked, this, &RateMailDialog::slotMaybeLater);
    connect(m_dontAskButton, &QPushButton::clicked, this, &RateMailDialog::slotNeverAskMeAgain);
}

} // namespace QMWidgets

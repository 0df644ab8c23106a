/*
 * Turns the ReminderDialog body into a request for a store rating with three answers: now, later
 * or never again. Each button goes to a base slot that stores its code and accepts, so the result
 * is read from state(); nothing here opens the store.
 */
#include "reminders/RateAppStoreDialog.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

namespace QMWidgets {

RateAppStoreDialog::RateAppStoreDialog(QWidget* parent)
    : ReminderDialog(parent)
{
    const QString name = QCoreApplication::applicationName();
    // A translation may reword the opening, never the name or the closing mark.
    setWindowTitle(tr("Rate \"") + name + QLatin1Char('"'));

    m_mailButton->hide();
    m_rateButton->setText(tr("&Rate It Now"));

    // The tag helpers make the question H2 over an H3 request, or H3 over H4 on a small screen.
    // The name is inserted between two translated pieces.
    m_textLabel->setText(QStringLiteral("<CENTER>") + headingOpenTag() + tr("Enjoying \"") + name + tr("\" ?")
        + headingCloseTag() + bodyOpenTag()
        + tr("Please rate the app on the App Store.<br>This will help us improve <br>the app's "
             "features in the future.")
        + QStringLiteral("<br>") + bodyCloseTag() + QStringLiteral("</CENTER>"));

    m_rateButton->setFocus(Qt::OtherFocusReason);

    connect(m_rateButton, &QPushButton::clicked, this, &RateAppStoreDialog::slotRate);
    connect(m_laterButton, &QPushButton::clicked, this, &RateAppStoreDialog::slotMaybeLater);
    connect(m_dontAskButton, &QPushButton::clicked, this, &RateAppStoreDialog::slotNeverAskMeAgain);
}

} // namespace QMWidgets

/*
 * Builds the shared body of the reminder questions and turns a button press into an answer code.
 * The constructor creates the widgets and lays them out for a small or a normal screen, but
 * connects no button: a subclass sets texts, hides what it does not need and connects the rest.
 * The answer slots all go through answer(), which stores the code and accepts, so state() holds
 * the result once the dialog has closed.
 */
#include "reminders/ReminderDialog.h"

#include "frame/App.h"
#include "frame/WidgetStyle.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace QMWidgets {

ReminderDialog::ReminderDialog(QWidget* parent)
    : ReminderStateDialog(parent)
{
    setObjectName(QStringLiteral("Dialog"));

    // Created without parent: the layouts adopt them.
    m_rateButton = new QPushButton(tr("&Rate"));
    m_mailButton = new QPushButton(tr("&Mail"));
    m_laterButton = new QPushButton(tr("&Later"));
    m_dontAskButton = new QPushButton(tr("&Don't ask me again"));
    for (QPushButton* button : { m_rateButton, m_mailButton, m_laterButton, m_dontAskButton })
        setPushButtonStyle(button);

    // Someone who already declined is not offered to decline again.
    const App* app = App::instance();
    // The setting defaults to true, so the button goes only when AutoReminder was stored as false.
    // Without an App it stays.
    if (app && !app->setting(QStringLiteral("AutoReminder"), true).toBool())
        m_dontAskButton->hide();

    m_textLabel = new QLabel(QString());
    m_textLabel->setMinimumHeight(90);

    // The picture comes from the application style sheet.
    m_logoLabel = new QLabel;
    m_logoLabel->setObjectName(QStringLiteral("LogoLabel"));
    m_logoLabel->setFixedSize(90, 90);

    // Subclasses fill this row after the constructor has installed the layouts, so a widget added
    // then becomes a child of the dialog at once.
    m_contentLayout = new QHBoxLayout;
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(0);

    const bool small = App::isSmallScreen();

    QBoxLayout* topLayout;
    if (small) {
        auto* logoRow = new QHBoxLayout;
        logoRow->addStretch(0);
        logoRow->addWidget(m_logoLabel);
        logoRow->addStretch(0);
        topLayout = new QVBoxLayout;
        topLayout->addLayout(logoRow);
        topLayout->addWidget(m_textLabel);
    } else {
        topLayout = new QHBoxLayout;
        topLayout->addWidget(m_logoLabel);
        topLayout->addWidget(m_textLabel);
    }
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(5);

    QBoxLayout* buttonLayout;
    // The row is the column reversed: the column runs from Mail down to the refusal, the row from
    // the refusal to Mail. A new button has to be added to both branches.
    if (small) {
        buttonLayout = new QVBoxLayout;
        buttonLayout->addWidget(m_mailButton);
        buttonLayout->addWidget(m_rateButton);
        buttonLayout->addWidget(m_laterButton);
        buttonLayout->addWidget(m_dontAskButton);
    } else {
        buttonLayout = new QHBoxLayout;
        buttonLayout->addWidget(m_dontAskButton);
        buttonLayout->addWidget(m_laterButton);
        buttonLayout->addWidget(m_rateButton);
        buttonLayout->addWidget(m_mailButton);
    }
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    buttonLayout->setSpacing(5);

    auto* mainLayout = new QVBoxLayout;
    mainLayout->setContentsMargins(6, 6, 6, 6);
    mainLayout->setSpacing(1);
    mainLayout->addLayout(topLayout);
    mainLayout->addLayout(m_contentLayout);
    mainLayout->addLayout(buttonLayout);
    // Here the widgets in the nested layouts get the dialog as their parent, and with it their
    // owner.
    setLayout(mainLayout);
}

// The code is stored before accept(), because accept() emits its signals at once and a listener
// that reads state() must find the new answer.
void ReminderDialog::answer(int code)
{
    m_state = code;
    accept();
}

void ReminderDialog::slotMail()
{
    answer(Mail);
}

void ReminderDialog::slotRate()
{
    answer(Rate);
}

void ReminderDialog::slotMaybeLater()
{
    answer(Later);
}

void ReminderDialog::slotNeverAskMeAgain()
{
    answer(NeverAskAgain);
}

void ReminderDialog::focusInEvent(QFocusEvent* event)
{
    ReminderStateDialog::focusInEvent(event);
    // Chooses by what the subclass left visible: RateMailDialog passes the focus to Mail,
    // RateAppStoreDialog, which hides Mail, to Later.
    if (m_mailButton->isVisible())
        m_mailButton->setFocus(Qt::OtherFocusReason);
    else
        m_laterButton->setFocus(Qt::OtherFocusReason);
}

QString ReminderDialog::headingOpenTag()
{
    return App::isSmallScreen() ? QStringLiteral("<H3>") : QStringLiteral("<H2>");
}

QString ReminderDialog::headingCloseTag()
{
    return App::isSmallScreen() ? QStringLiteral("</H3>") : QStringLiteral("</H2>");
}

QString ReminderDialog::bodyOpenTag()
{
    return App::isSmallScreen() ? QStringLiteral("<H4>") : QStringLiteral("<H3>");
}

QString ReminderDialog::bodyCloseTag()
{
    return App::isSmallScreen() ? QStringLiteral("</H4>") : QStringLiteral("</H3>");
}

} // namespace QMWidgets

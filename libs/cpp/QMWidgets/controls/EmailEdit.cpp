/*
 * Keeps the two send buttons in step with the text: a change in the line edit is passed on as
 * textChanged, then checked against the address pattern. A click only emits a signal with the
 * current text; the sending is left to whoever is connected.
 */
#include "controls/EmailEdit.h"

#include "StringUtilities.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace QMWidgets {

EmailEdit::EmailEdit(QWidget* parent)
    : QWidget(parent)
{
    m_edit = new QLineEdit;
    m_eCard = new QPushButton;
    m_eCard->setObjectName(QStringLiteral("CardEditButton"));
    m_eCard->setToolTip(tr("Send an ecard"));
    m_email = new QPushButton;
    m_email->setObjectName(QStringLiteral("EmailEditButton"));
    m_email->setToolTip(tr("Send an email"));
    for (QPushButton* button : { m_eCard, m_email }) {
        button->setFixedSize(24, 24);
        button->setFlat(true);
        // The field starts empty and reports nothing until it changes, so the buttons are disabled
        // by hand at first.
        button->setEnabled(false);
    }
    connect(m_edit, &QLineEdit::textChanged, this, &EmailEdit::slotTextChanged);
    connect(m_eCard, &QPushButton::clicked, this, &EmailEdit::slotSendECard);
    connect(m_email, &QPushButton::clicked, this, &EmailEdit::slotSendEmail);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_edit);
    layout->addWidget(m_eCard);
    layout->addWidget(m_email);
}

void EmailEdit::setText(const QString& text)
{
    m_edit->setText(text);
    // QLineEdit emits textChanged only if the text differs; this call sets the buttons in the
    // other case too.
    updateButtons();
}

QString EmailEdit::text() const
{
    return m_edit->text();
}

void EmailEdit::slotSendEmail()
{
    emit sendEmail(m_edit->text());
}

void EmailEdit::slotSendECard()
{
    emit sendECard(m_edit->text());
}

void EmailEdit::slotTextChanged()
{
    emit textChanged(m_edit->text());
    updateButtons();
}

void EmailEdit::updateButtons()
{
    const bool valid = MTools::emailRegExp().exactMatch(m_edit->text());
    m_eCard->setEnabled(valid);
    m_email->setEnabled(valid);
}

} // namespace QMWidgets

/*
 * Makes the buttons exclusive through their clicks: those under the box are all unchecked, then
 * the clicked one is checked again. A setChecked call from elsewhere bypasses this, since it emits
 * no clicked signal.
 */
#include "controls/RadioBox.h"

#include <QAbstractButton>

namespace QMWidgets {

RadioBox::RadioBox(QBoxLayout::Direction direction, QWidget* parent)
    : QWidget(parent)
{
    // Green for the background role, though no automatic fill shows it.
    QPalette palette;
    palette.setBrush(backgroundRole(), QBrush(Qt::green));
    setPalette(palette);
    m_layout = new QBoxLayout(direction, this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

void RadioBox::addButton(QAbstractButton* button)
{
    button->setCheckable(true);
    m_layout->addWidget(button);
    connect(button, &QAbstractButton::clicked, this, &RadioBox::slotButtonClicked);
}

void RadioBox::slotButtonClicked()
{
    auto* clicked = qobject_cast<QAbstractButton*>(sender());
    if (!clicked)
        return;
    const QList<QAbstractButton*> buttons = findChildren<QAbstractButton*>();
    for (QAbstractButton* button : buttons)
        button->setChecked(false);
    // Has to follow the loop, which unchecks this button too; clicking a checked button thus
    // leaves it checked.
    clicked->setChecked(true);
}

} // namespace QMWidgets

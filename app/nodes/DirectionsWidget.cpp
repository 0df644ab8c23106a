/*
 * Lets the user pick one of nine positions from a grid of buttons. The button index is the
 * Direction value, and `value` holds the current choice. A click and setDirection() both update
 * it, leave one button checked and then emit directionChanged.
 */
#include "nodes/DirectionsWidget.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

DirectionsWidget::DirectionsWidget(QWidget* parent)
    : QFrame(parent)
{
    groupBox = new QGroupBox(this);
    groupBox->setFixedSize(58, 58);

    auto* grid = new QGridLayout(groupBox);
    grid->setContentsMargins(1, 1, 1, 1);
    grid->setSpacing(0);
    for (int i = 0; i < buttonCount; ++i) {
        auto* button = new QPushButton(groupBox);
        button->setObjectName(QStringLiteral("DirectionButton"));
        button->setFlat(true);
        button->setCheckable(true);
        button->setFixedSize(16, 16);
        // Row by row, to match the enum: index 5 lands in row 1, column 2, which is MiddleRight.
        grid->addWidget(button, i / 3, i % 3);
        connect(button, &QPushButton::clicked, this, &DirectionsWidget::slotClicked);
        buttons[i] = button;
    }
    // Shows the initial value without emitting directionChanged.
    buttons[value]->setChecked(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(groupBox);

    qRegisterMetaType<Direction>("Direction");
}

int DirectionsWidget::direction() const
{
    return value;
}

void DirectionsWidget::setDirection(int newValue)
{
    if (newValue < 0 || newValue >= buttonCount)
        return;
    value = newValue;
    checkOnly(value);
    emit directionChanged(Direction(value));
}

void DirectionsWidget::checkOnly(int checked)
{
    // setChecked() emits toggled but not clicked, so this never re-enters slotClicked(). An
    // argument of -1 matches no index and unchecks every button.
    for (int i = 0; i < buttonCount; ++i)
        buttons[i]->setChecked(i == checked);
}

void DirectionsWidget::slotClicked()
{
    // A click toggles the button itself, so the checked one would uncheck;
    // the picker always keeps the clicked one checked instead.
    checkOnly(-1);
    auto* button = qobject_cast<QPushButton*>(sender());
    if (!button)
        return;
    button->setChecked(true);
    for (int i = 0; i < buttonCount; ++i) {
        if (buttons[i]->isChecked()) {
            value = i;
            emit directionChanged(Direction(value));
            return;
        }
    }
}

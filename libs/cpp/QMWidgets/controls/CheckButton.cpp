/*
 * Turns the checked state carried by Qt's toggled signal into one of two signals, so listeners
 * need no argument.
 */
#include "controls/CheckButton.h"

namespace QMWidgets {

CheckButton::CheckButton(QWidget* parent)
    : QPushButton(parent)
{
    setCheckable(true);
    setChecked(false);
    connect(this, &QPushButton::toggled, this, &CheckButton::slotClicked);
}

void CheckButton::slotClicked(bool checked)
{
    if (checked)
        emit onClicked();
    else
        emit offClicked();
}

} // namespace QMWidgets

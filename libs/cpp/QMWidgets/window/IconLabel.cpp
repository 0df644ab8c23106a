/*
 * A QLabel whose mouse press handler just passes the event to QLabel.
 */
#include "window/IconLabel.h"

namespace QMWidgets {

IconLabel::IconLabel(QWidget* parent)
    : QLabel(parent)
{
}

void IconLabel::mousePressEvent(QMouseEvent* event)
{
    QLabel::mousePressEvent(event);
}

} // namespace QMWidgets

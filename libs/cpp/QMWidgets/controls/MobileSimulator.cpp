/*
 * Puts widgets side by side into a layout on the frame, which makes the frame their parent;
 * widget() returns the latest one.
 */
#include "controls/MobileSimulator.h"

#include <QHBoxLayout>

namespace QMWidgets {

MobileSimulator::MobileSimulator(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("MobileSimulator"));
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(5, 5, 5, 5);
    m_layout->setSpacing(3);
}

void MobileSimulator::setWidget(QWidget* widget)
{
    m_widget = widget;
    m_layout->addWidget(widget);
}

} // namespace QMWidgets

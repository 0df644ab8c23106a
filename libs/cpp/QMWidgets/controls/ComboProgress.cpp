/*
 * Switches between two faces: the label while idle, the bar and stop button while work runs. The
 * reported value drives the switch, and a press on stop also brings the label back.
 */
#include "controls/ComboProgress.h"

#include "frame/WidgetStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace QMWidgets {

ComboProgress::ComboProgress(QWidget* parent)
    : QWidget(parent)
{
    m_bar = new QProgressBar;
    m_stop = new QPushButton;
    m_label = new QLabel;
    setObjectNameAndToolTip(m_stop, QStringLiteral("ComboProgressStop"), tr("Stop"));
    m_stop->setFixedSize(20, 20);
    m_stop->setFlat(true);
    connect(m_stop, &QPushButton::clicked, this, &ComboProgress::slotStopPressed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(m_stop);
    layout->addWidget(m_label);
    setIdle(true);
}

void ComboProgress::setIdle(bool idle)
{
    m_label->setVisible(idle);
    m_bar->setVisible(!idle);
    m_stop->setVisible(!idle);
}

int ComboProgress::value() const
{
    return m_bar->value();
}

void ComboProgress::slotSetProgress(int value)
{
    // The bar is left as it was, so value() does not report 100 after the work ends.
    if (value >= 100) {
        setIdle(true);
        return;
    }
    // isHidden tells explicit hiding, not visibility on screen, so this works even before the
    // parent is shown.
    if (!m_label->isHidden())
        setIdle(false);
    m_stopped = false;
    m_bar->setValue(value);
}

void ComboProgress::slotStopPressed()
{
    m_stopped = true;
    if (m_label->isHidden())
        setIdle(true);
}

} // namespace QMWidgets

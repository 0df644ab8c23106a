#include "widgets/ComboSlider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>

namespace QMWidgets {

ComboSlider::ComboSlider(const QString& text, QWidget* parent)
    : QFrame(parent)
    , m_caption(new QLabel(text, this))
    , m_slider(new QSlider(Qt::Horizontal, this))
    , m_spinBox(new QSpinBox(this))
    , m_unit(new QLabel(QString(), this))
{
    m_unit->hide();
    m_slider->setTickPosition(QSlider::TicksBothSides);
    m_slider->setTickInterval(20);
    if (text.isEmpty())
        m_caption->hide();

    // The slider only feeds the spin box; the spin box alone reports, so a
    // change coming from either control is announced once.
    connect(m_slider, &QSlider::valueChanged, m_spinBox, &QSpinBox::setValue);
    connect(m_spinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &ComboSlider::slotSpinValueChanged);

    auto* layout = new QHBoxLayout;
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_caption);
    layout->addWidget(m_slider);
    layout->addWidget(m_spinBox);
    layout->addWidget(m_unit);
    setLayout(layout);
}

void ComboSlider::setUnit(const QString& unit)
{
    if (unit.isEmpty()) {
        m_unit->hide();
        return;
    }
    m_unit->setText(unit);
    m_unit->show();
}

void ComboSlider::setRange(int minimum, int maximum)
{
    m_slider->setRange(minimum, maximum);
    m_spinBox->setRange(minimum, maximum);
}

void ComboSlider::setValue(int value)
{
    m_slider->setValue(value);
    m_spinBox->setValue(value);
}

int ComboSlider::value() const
{
    return m_slider->value();
}

void ComboSlider::setSingleStep(int step)
{
    m_slider->setSingleStep(step);
}

void ComboSlider::setTickInterval(int interval)
{
    m_slider->setTickInterval(interval);
}

void ComboSlider::slotSpinValueChanged(int value)
{
    // Without the blocker the slider would hand the value straight back to
    // the spin box.
    const QSignalBlocker blocker(m_slider);
    m_slider->setValue(value);
    emit sliderMoved(value);
}

} // namespace QMWidgets

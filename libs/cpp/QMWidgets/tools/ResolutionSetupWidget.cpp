/*
 * Couples a slider over a list of presets with two spin boxes for width and height. The two preset
 * lists run in parallel, and the slider's position is the index into both. Moving the slider
 * copies a preset into the spin boxes and then emits resolutionChanged(). The spin boxes hold the
 * actual result: resolution() reads them, so a size typed by hand counts too, but typing emits
 * nothing.
 */
#include "tools/ResolutionSetupWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace QMWidgets {

ResolutionSetupWidget::ResolutionSetupWidget(QWidget* parent)
    : QGroupBox(parent)
{
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setTickInterval(1);
    m_slider->setTickPosition(QSlider::TicksBelow);
    m_widthSpinBox = new QSpinBox(this);
    m_heightSpinBox = new QSpinBox(this);
    // A spin box stops at 99 by default, which would cut every usual preset. Values outside this
    // range are clamped, so a preset width of 80 would read back as 100.
    for (QSpinBox* spinBox : { m_widthSpinBox, m_heightSpinBox })
        spinBox->setRange(100, 30000);
    connect(m_slider, &QSlider::valueChanged, this, &ResolutionSetupWidget::slotValueChanged);

    auto* times = new QLabel(QStringLiteral("x"), this);
    times->setMaximumWidth(10);
    auto* sliderRow = new QHBoxLayout;
    sliderRow->setContentsMargins(1, 1, 1, 1);
    sliderRow->setSpacing(1);
    sliderRow->addWidget(new QLabel(tr("Low"), this));
    sliderRow->addWidget(m_slider);
    sliderRow->addWidget(new QLabel(tr("High"), this));
    auto* sizeRow = new QHBoxLayout;
    sizeRow->setContentsMargins(1, 1, 1, 1);
    sizeRow->setSpacing(1);
    sizeRow->addWidget(m_widthSpinBox);
    sizeRow->addWidget(times);
    sizeRow->addWidget(m_heightSpinBox);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(1);
    column->addLayout(sliderRow);
    column->addLayout(sizeRow);
}

void ResolutionSetupWidget::addPreset(int width, int height)
{
    m_presetWidths.append(width);
    m_presetHeights.append(height);
    // Both lists are filled before the range grows, so an index the slider can reach has an entry
    // in each. After the third preset the range is 0 to 2.
    m_slider->setRange(0, m_presetWidths.size() - 1);
    // Each call puts the spin boxes back to the first preset, whatever they showed before.
    m_widthSpinBox->setValue(m_presetWidths.first());
    m_heightSpinBox->setValue(m_presetHeights.first());
}

QSize ResolutionSetupWidget::resolution() const
{
    return QSize(m_widthSpinBox->value(), m_heightSpinBox->value());
}

void ResolutionSetupWidget::slotValueChanged(int n)
{
    // A group without presets keeps the slider's own range: nothing to apply.
    if (n < 0 || n >= m_presetWidths.size())
        return;
    // The spin boxes must be set before the signal, because resolution() reads its value from
    // them.
    m_widthSpinBox->setValue(m_presetWidths.at(n));
    m_heightSpinBox->setValue(m_presetHeights.at(n));
    emit resolutionChanged(resolution());
}

} // namespace QMWidgets

/*
 * Makes the sliders, forms and labels of node pages, leaving them to the layouts that take them
 * in.
 */
#include "nodes/NodeControls.h"

#include "widgets/ComboSlider.h"

#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace NodeControls {

QMWidgets::ComboSlider* slider(
    int minimum, int maximum, int value, int tickInterval, int singleStep, const QString& unit)
{
    // Given no parent here: the page layout the caller adds it to provides one.
    auto* control = new QMWidgets::ComboSlider(QString());
    control->setRange(minimum, maximum);
    control->setValue(value);
    control->setTickInterval(tickInterval);
    control->setSingleStep(singleStep);
    control->setUnit(unit);
    control->setMinimumWidth(290);
    return control;
}

QFormLayout* addForm(QVBoxLayout* pageLayout)
{
    auto* form = new QFormLayout;
    // Equal stretches above and below share the spare height, which keeps the form vertically
    // centred between them.
    pageLayout->addStretch(1);
    pageLayout->addLayout(form);
    pageLayout->addStretch(1);
    return form;
}

void addNoOptionsLabel(QVBoxLayout* pageLayout)
{
    auto* layout = new QVBoxLayout;
    layout->addWidget(new QLabel(QStringLiteral("<H2>No options</H2>")));
    pageLayout->addLayout(layout);
}

} // namespace NodeControls

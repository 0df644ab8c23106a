/*
 * Builds a page with one slider row and hands out an operation that captures nothing, so it can
 * run edge detection on an image without the page's widgets and even outlive them.
 */
#include "nodes/SHSNode.h"

#include "FilterOperations.h"
#include "nodes/NodeControls.h"
#include "widgets/ComboSlider.h"

#include <QFormLayout>

SHSNode::SHSNode(QWidget* parent)
    : BaseNode(QStringLiteral("Blur"), parent)
{
    setNodeIcon(name());

    sharpnessSlider = NodeControls::slider(0, 20, 10, 5, 5);
    connect(sharpnessSlider, &QMWidgets::ComboSlider::sliderMoved, this, &BaseNode::parametersChanged);

    QFormLayout* form = NodeControls::addForm(pageLayout);
    form->addRow(tr("Sharpness:"), sharpnessSlider);
}

BaseNode::Operation SHSNode::operation() const
{
    return [](const QImage& image) { return MGraphX::edgeDetect(image); };
}

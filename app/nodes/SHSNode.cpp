#include "SHSNode.h"

#include "ComboSlider.h"
#include "FilterOperations.h"
#include "NodeControls.h"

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

void SHSNode::process(QImage& image)
{
    if (isActive())
        image = MGraphX::edgeDetect(image);
    finishProcessing(image);
}

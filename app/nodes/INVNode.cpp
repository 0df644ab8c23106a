/*
 * Hands the image to MGraphX::invert through one function, invertTask, which the page runs by
 * runPoolTask and processXml calls directly.
 */
#include "INVNode.h"

#include "ColorOperations.h"
#include "NodeControls.h"

namespace {

QImage invertTask(const QImage& image)
{
    return MGraphX::invert(image);
}

} // namespace

INVNode::INVNode(QWidget* parent)
    : BaseNode(QString::fromUtf8(OperationName), parent)
{
    setNodeIcon(name());
    NodeControls::addNoOptionsLabel(pageLayout);
}

void INVNode::process(QImage& image)
{
    if (isActive())
        image = runPoolTask(&invertTask, image);
    // Reached by an inactive node too, with the image as it came in.
    finishProcessing(image);
}

QImage INVNode::processXml(const QImage& image, const QString& parametersXml)
{
    Q_UNUSED(parametersXml)
    return invertTask(image);
}

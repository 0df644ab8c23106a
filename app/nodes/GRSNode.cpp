/*
 * Turns an image gray, with no settings to load or save, so the page shows only a label and batch
 * and page share grayscaleTask().
 */
#include "GRSNode.h"

#include "ColorOperations.h"
#include "NodeControls.h"

namespace {

QImage grayscaleTask(const QImage& image)
{
    return MGraphX::grayscale(image);
}

} // namespace

GRSNode::GRSNode(QWidget* parent)
    : BaseNode(QString::fromUtf8(OperationName), parent)
{
    setNodeIcon(name());
    NodeControls::addNoOptionsLabel(pageLayout);
}

void GRSNode::process(QImage& image)
{
    // An inactive node leaves the image unchanged but still reports its thumbnail below.
    if (isActive())
        image = runPoolTask(&grayscaleTask, image);
    finishProcessing(image);
}

QImage GRSNode::processXml(const QImage& image, const QString& parametersXml)
{
    Q_UNUSED(parametersXml)
    return grayscaleTask(image);
}

/*
 * Binarizes an image at one threshold, with binarized() shared by the page and the export.
 * process() runs it as a pool task with the slider's value; processXml() calls it directly with
 * the value read from the parameters text.
 */
#include "BINNode.h"

#include "ColorOperations.h"
#include "ComboSlider.h"
#include "NodeControls.h"
#include "Parameters.h"

#include <QFormLayout>

namespace {

// Bounds both the slider and the value read by processXml().
constexpr int thresholdMaximum = 255;
constexpr int thresholdDefault = 127;

const QString ThresholdKey = QStringLiteral("Threshold");

QImage binarized(const QImage& image, int threshold)
{
    return MGraphX::binarize(image, threshold);
}

} // namespace

BINNode::BINNode(QWidget* parent)
    : BaseNode(QString::fromUtf8(OperationName), parent)
{
    setNodeIcon(name());

    thresholdSlider = NodeControls::slider(0, thresholdMaximum, thresholdDefault, 5);
    connect(thresholdSlider, &QMWidgets::ComboSlider::sliderMoved, this, &BaseNode::parametersChanged);

    QFormLayout* form = NodeControls::addForm(pageLayout);
    form->addRow(tr("Threshold:"), thresholdSlider);
}

void BINNode::loadParameters(const QDomNode& parameters)
{
    // Without a matching key the slider stays where it is.
    for (const Parameters::Entry& entry : Parameters::read(parameters).entries()) {
        if (entry.key == ThresholdKey)
            NodeControls::loadSlider(thresholdSlider, entry.text);
    }
}

void BINNode::saveParameters(QDomElement& parameters, QDomDocument document) const
{
    Parameters::append(parameters, document, ThresholdKey, Parameters::intText(thresholdSlider->value()));
}

void BINNode::process(QImage& image)
{
    // Skipped for an inactive node, whose image passes through unchanged.
    if (isActive())
        image = runPoolTask(&binarized, image, thresholdSlider->value());
    finishProcessing(image);
}

QImage BINNode::processXml(const QImage& image, const QString& parametersXml)
{
    // A text without a threshold is processed at 127, the same value the page's slider is created
    // with.
    int threshold = thresholdDefault;
    Parameters::fromXml(parametersXml).readInt(ThresholdKey, threshold, 0, thresholdMaximum);
    return binarized(image, threshold);
}

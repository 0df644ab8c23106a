/*
 * Scales an image's colours by the percentage stored under Bin. The page takes it from its slider
 * and hands it with the image to runPoolTask; processXml reads it from the parameter text. Both
 * end in scaled, with the same default and range.
 */
#include "NCLNode.h"

#include "ColorOperations.h"
#include "ComboSlider.h"
#include "NodeControls.h"
#include "Parameters.h"

#include <QFormLayout>

namespace {

// Upper end for the slider and for processXml's reading, so percentages above 100 are allowed.
constexpr int binMaximum = 255;
// At 32 percent a channel value of 200 becomes 64, so a new page darkens the image.
constexpr int binDefault = 32;

const QString BinKey = QStringLiteral("Bin");

QImage scaled(const QImage& image, int percent)
{
    return MGraphX::scaleRgb(image, percent);
}

} // namespace

NCLNode::NCLNode(QWidget* parent)
    : BaseNode(QString::fromUtf8(OperationName), parent)
{
    setNodeIcon(name());

    binSlider = NodeControls::slider(0, binMaximum, binDefault, 5);
    connect(binSlider, &QMWidgets::ComboSlider::sliderMoved, this, &BaseNode::parametersChanged);

    QFormLayout* form = NodeControls::addForm(pageLayout);
    form->addRow(tr("Blur:"), binSlider);
}

void NCLNode::loadParameters(const QDomNode& parameters)
{
    for (const Parameters::Entry& entry : Parameters::read(parameters).entries()) {
        if (entry.key == BinKey)
            NodeControls::loadSlider(binSlider, entry.text);
    }
}

void NCLNode::saveParameters(QDomElement& parameters, QDomDocument document) const
{
    Parameters::append(parameters, document, BinKey, Parameters::intText(binSlider->value()));
}

void NCLNode::process(QImage& image)
{
    if (isActive())
        image = runPoolTask(&scaled, image, binSlider->value());
    finishProcessing(image);
}

QImage NCLNode::processXml(const QImage& image, const QString& parametersXml)
{
    int bin = binDefault;
    Parameters::fromXml(parametersXml).readInt(BinKey, bin, 0, binMaximum);
    return scaled(image, bin);
}

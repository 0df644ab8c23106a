/*
 * Blurs an image by a radius, with blurred() shared by the page and the export. process() runs it
 * as a pool task with the slider's value; processXml() calls it directly with the radius found in
 * the parameters text.
 */
#include "BLRNode.h"

#include "ComboSlider.h"
#include "FilterOperations.h"
#include "NodeControls.h"
#include "Parameters.h"

#include <QFormLayout>

namespace {

// 18 and above all give the strongest blur; the page stops at 20.
constexpr int radiusMaximum = 20;

const QString RadiusKey = QStringLiteral("Radius");

QImage blurred(const QImage& image, int radius)
{
    // The rectangle spans the full image, so no part is left out of the blur.
    return MGraphX::blur(image, QRect(0, 0, image.width(), image.height()), radius, false);
}

} // namespace

BLRNode::BLRNode(QWidget* parent)
    : BaseNode(QString::fromUtf8(OperationName), parent)
{
    setNodeIcon(name());

    radiusSlider = NodeControls::slider(0, radiusMaximum, 10, 5, 5);
    connect(radiusSlider, &QMWidgets::ComboSlider::sliderMoved, this, &BaseNode::parametersChanged);

    QFormLayout* form = NodeControls::addForm(pageLayout);
    form->addRow(tr("Blur:"), radiusSlider);
}

void BLRNode::loadParameters(const QDomNode& parameters)
{
    for (const Parameters::Entry& entry : Parameters::read(parameters).entries()) {
        if (entry.key == RadiusKey)
            NodeControls::loadSlider(radiusSlider, entry.text);
    }
}

void BLRNode::saveParameters(QDomElement& parameters, QDomDocument document) const
{
    Parameters::append(parameters, document, RadiusKey, Parameters::intText(radiusSlider->value()));
}

void BLRNode::process(QImage& image)
{
    // The radius is read from the slider before the task starts, so the task needs no access to
    // the widget.
    if (isActive())
        image = runPoolTask(&blurred, image, radiusSlider->value());
    finishProcessing(image);
}

QImage BLRNode::processXml(const QImage& image, const QString& parametersXml)
{
    // Used when the text has no radius. It differs from the page, whose slider is created at 10.
    int radius = 2;
    Parameters::fromXml(parametersXml).readInt(RadiusKey, radius, 0, radiusMaximum);
    return blurred(image, radius);
}

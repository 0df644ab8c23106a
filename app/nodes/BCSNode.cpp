/*
 * Adjusts brightness, contrast and saturation along two routes that meet in adjust(). On the page,
 * process() takes the slider values and runs adjust() as a pool task; processXml() reads the same
 * values from a parameters text and calls it directly, without any widget. saveParameters() writes
 * the keys that both loadParameters() and processXml() look up.
 */
#include "BCSNode.h"

#include "ColorOperations.h"
#include "ComboSlider.h"
#include "NodeControls.h"
#include "Parameters.h"

#include <QFormLayout>

namespace {

// The sliders and processXml() share these bounds, so change them here to keep page and export on
// the same range.
constexpr int levelMinimum = -127;
constexpr int levelMaximum = 128;
constexpr int saturationMaximum = 100;

// Saved documents carry these exact texts. After a rename, an older document's value is no longer
// matched: the slider keeps its value and processXml() its starting one.
const QString BrightnessKey = QStringLiteral("Brightness");
const QString ContrastKey = QStringLiteral("Contrast");
const QString SaturationKey = QStringLiteral("Saturation");

// The preview's pool task and the export's operation alike. A saturation of
// 50 keeps the colours; the page's 100 doubles their distance from grey.
QImage adjust(const QImage& image, int brightness, int contrast, int saturation)
{
    // Dividing by 50.0 keeps the fraction: 75 gives 1.5, where an integer division would give 1.
    const float factor = float(saturation / 50.0);
    return MGraphX::brightnessContrastSaturation(image, brightness, contrast, factor);
}

} // namespace

BCSNode::BCSNode(QWidget* parent)
    : BaseNode(QString::fromUtf8(OperationName), parent)
{
    setNodeIcon(name());

    brightnessSlider = NodeControls::slider(levelMinimum, levelMaximum, 0, 10);
    contrastSlider = NodeControls::slider(levelMinimum, levelMaximum, 0, 10);
    saturationSlider = NodeControls::slider(0, saturationMaximum, 100, 10);

    for (QMWidgets::ComboSlider* slider : { brightnessSlider, contrastSlider, saturationSlider })
        connect(slider, &QMWidgets::ComboSlider::sliderMoved, this, &BaseNode::parametersChanged);

    QFormLayout* form = NodeControls::addForm(pageLayout);
    form->addRow(tr("Brightness:"), brightnessSlider);
    form->addRow(tr("Contrast:"), contrastSlider);
    form->addRow(tr("Saturation:"), saturationSlider);
}

// Unknown keys are skipped, and a slider whose key is missing keeps its present value.
void BCSNode::loadParameters(const QDomNode& parameters)
{
    for (const Parameters::Entry& entry : Parameters::read(parameters).entries()) {
        if (entry.key == BrightnessKey)
            NodeControls::loadSlider(brightnessSlider, entry.text);
        else if (entry.key == ContrastKey)
            NodeControls::loadSlider(contrastSlider, entry.text);
        else if (entry.key == SaturationKey)
            NodeControls::loadSlider(saturationSlider, entry.text);
    }
}

void BCSNode::saveParameters(QDomElement& parameters, QDomDocument document) const
{
    Parameters::append(parameters, document, BrightnessKey, Parameters::intText(brightnessSlider->value()));
    Parameters::append(parameters, document, ContrastKey, Parameters::intText(contrastSlider->value()));
    Parameters::append(parameters, document, SaturationKey, Parameters::intText(saturationSlider->value()));
}

// The slider values are read here and passed on as plain integers, so the task touches no widget.
// An inactive node leaves the image as it came, but finishProcessing() still runs so that the
// preview is updated.
void BCSNode::process(QImage& image)
{
    if (isActive())
        image = runPoolTask(
            &adjust, image, brightnessSlider->value(), contrastSlider->value(), saturationSlider->value());
    finishProcessing(image);
}

QImage BCSNode::processXml(const QImage& image, const QString& parametersXml)
{
    // A missing saturation means 0 here, unlike the page: the export then
    // makes the photo grey.
    int brightness = 0;
    int contrast = 0;
    int saturation = 0;
    const Parameters parameters = Parameters::fromXml(parametersXml);
    parameters.readInt(BrightnessKey, brightness, levelMinimum, levelMaximum);
    parameters.readInt(ContrastKey, contrast, levelMinimum, levelMaximum);
    parameters.readInt(SaturationKey, saturation, 0, saturationMaximum);
    return adjust(image, brightness, contrast, saturation);
}

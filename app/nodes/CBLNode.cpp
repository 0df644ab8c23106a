/*
 * Scales an image's three colour channels, either by the slider positions on the page or by the
 * numbers in a parameter text. Both routes end in balance(), so page and batch share one image
 * call. The sliders themselves hold the settings: loading writes to them, and saving and process()
 * read them back.
 */
#include "CBLNode.h"

#include "ColorOperations.h"
#include "ComboSlider.h"
#include "NodeControls.h"
#include "Parameters.h"

#include <QFormLayout>

namespace {

// Bounds the sliders and the batch read alike; changing it for one alone would let the page and a
// flow accept different numbers.
constexpr int channelMaximum = 256;
// 127 keeps a channel as it is.
constexpr int channelNeutral = 127;

const QString RedKey = QStringLiteral("Red");
const QString GreenKey = QStringLiteral("Green");
const QString BlueKey = QStringLiteral("Blue");

QImage balance(const QImage& image, int red, int green, int blue)
{
    return MGraphX::colorBalance(image, red, green, blue);
}

} // namespace

CBLNode::CBLNode(QWidget* parent)
    : BaseNode(QString::fromUtf8(OperationName), parent)
{
    setNodeIcon(name());

    redSlider = NodeControls::slider(0, channelMaximum, channelNeutral, 10);
    greenSlider = NodeControls::slider(0, channelMaximum, channelNeutral, 10);
    blueSlider = NodeControls::slider(0, channelMaximum, channelNeutral, 10);

    for (QMWidgets::ComboSlider* slider : { redSlider, greenSlider, blueSlider })
        connect(slider, &QMWidgets::ComboSlider::sliderMoved, this, &BaseNode::parametersChanged);

    QFormLayout* form = NodeControls::addForm(pageLayout);
    form->addRow(tr("Red:"), redSlider);
    form->addRow(tr("Green:"), greenSlider);
    form->addRow(tr("Blue:"), blueSlider);
}

// A channel the document leaves out keeps its slider's present position, whereas processXml()
// counts it as 0. Unknown keys are skipped.
void CBLNode::loadParameters(const QDomNode& parameters)
{
    for (const Parameters::Entry& entry : Parameters::read(parameters).entries()) {
        if (entry.key == RedKey)
            NodeControls::loadSlider(redSlider, entry.text);
        else if (entry.key == GreenKey)
            NodeControls::loadSlider(greenSlider, entry.text);
        else if (entry.key == BlueKey)
            NodeControls::loadSlider(blueSlider, entry.text);
    }
}

void CBLNode::saveParameters(QDomElement& parameters, QDomDocument document) const
{
    Parameters::append(parameters, document, RedKey, Parameters::intText(redSlider->value()));
    Parameters::append(parameters, document, GreenKey, Parameters::intText(greenSlider->value()));
    Parameters::append(parameters, document, BlueKey, Parameters::intText(blueSlider->value()));
}

void CBLNode::process(QImage& image)
{
    // The slider values are read here, before the task is handed over, and balance() is a free
    // function that takes plain numbers, so the task itself touches no widget.
    if (isActive())
        image = runPoolTask(&balance, image, redSlider->value(), greenSlider->value(), blueSlider->value());
    finishProcessing(image);
}

QImage CBLNode::processXml(const QImage& image, const QString& parametersXml)
{
    // A missing channel is 0 in the export (the channel is removed).
    int red = 0;
    int green = 0;
    int blue = 0;
    const Parameters parameters = Parameters::fromXml(parametersXml);
    parameters.readInt(RedKey, red, 0, channelMaximum);
    parameters.readInt(GreenKey, green, 0, channelMaximum);
    parameters.readInt(BlueKey, blue, 0, channelMaximum);
    return balance(image, red, green, blue);
}

/*
 * Stretches an image's levels with two clip values, one for each end of the range. The page takes
 * them from its sliders and the batch function from a parameter text, and both pass them to
 * stretch(). Loading and saving go directly between the sliders and the two keys.
 */
#include "HSTNode.h"

#include "ColorOperations.h"
#include "ComboSlider.h"
#include "NodeControls.h"
#include "Parameters.h"

#include <QFormLayout>

namespace {

// The upper limit for both the sliders and the values read from text; keep the two uses together.
constexpr int clipMaximum = 100;

const QString LeftKey = QStringLiteral("Left");
const QString RightKey = QStringLiteral("Right");

// "Left" governs the bright end and "Right" the dark end, in that order of
// the operation's parameters.
QImage stretch(const QImage& image, int left, int right)
{
    return MGraphX::autoLevels(image, left, right);
}

} // namespace

HSTNode::HSTNode(QWidget* parent)
    : BaseNode(QString::fromUtf8(OperationName), parent)
{
    setNodeIcon(name());

    leftSlider = NodeControls::slider(0, clipMaximum, 0, 10);
    rightSlider = NodeControls::slider(0, clipMaximum, 0, 10);

    for (QMWidgets::ComboSlider* slider : { leftSlider, rightSlider })
        connect(slider, &QMWidgets::ComboSlider::sliderMoved, this, &BaseNode::parametersChanged);

    QFormLayout* form = NodeControls::addForm(pageLayout);
    form->addRow(tr("Left:"), leftSlider);
    form->addRow(tr("Right:"), rightSlider);
}

void HSTNode::loadParameters(const QDomNode& parameters)
{
    // Only keys that are present move a slider; the other one stays where it was.
    for (const Parameters::Entry& entry : Parameters::read(parameters).entries()) {
        if (entry.key == LeftKey)
            NodeControls::loadSlider(leftSlider, entry.text);
        else if (entry.key == RightKey)
            NodeControls::loadSlider(rightSlider, entry.text);
    }
}

void HSTNode::saveParameters(QDomElement& parameters, QDomDocument document) const
{
    Parameters::append(parameters, document, LeftKey, Parameters::intText(leftSlider->value()));
    Parameters::append(parameters, document, RightKey, Parameters::intText(rightSlider->value()));
}

void HSTNode::process(QImage& image)
{
    // Passes the slider values as plain numbers, so stretch() has no need of the page while it
    // runs.
    if (isActive())
        image = runPoolTask(&stretch, image, leftSlider->value(), rightSlider->value());
    finishProcessing(image);
}

QImage HSTNode::processXml(const QImage& image, const QString& parametersXml)
{
    // Zero is also where the sliders start, so a text without these keys gives the same clip
    // values as a fresh page.
    int left = 0;
    int right = 0;
    const Parameters parameters = Parameters::fromXml(parametersXml);
    parameters.readInt(LeftKey, left, 0, clipMaximum);
    parameters.readInt(RightKey, right, 0, clipMaximum);
    return stretch(image, left, right);
}

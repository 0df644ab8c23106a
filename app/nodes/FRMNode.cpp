/*
 * Draws a coloured border whose width is a percentage. The widgets and the parameter text are both
 * converted to a Settings value, and Settings::apply() is the one place that makes the image call.
 * The page's operation() and the batch processXml() therefore differ only in where their settings
 * come from. footprint() works out sizes from the same settings without an image.
 */
#include "nodes/FRMNode.h"

#include "GeometryOperations.h"
#include "nodes/NodeControls.h"
#include "nodes/NodeSettings.h"
#include "widgets/ColorWidget.h"
#include "widgets/ComboSlider.h"

#include <QFormLayout>

FRMNode::FRMNode(QWidget* parent)
    : BaseNode(QString::fromUtf8(OperationName), parent)
{
    setNodeIcon(name());

    // The swatch starts with its own colour, green.
    colorWidget = new QMWidgets::ColorWidget;
    colorWidget->setFixedSize(64, 32);
    colorWidget->setColor(Settings::pageDefaults().color);
    widthSlider = NodeControls::slider(
        0, Settings::widthMaximum, Settings::pageDefaults().width, 10, 1, QStringLiteral("%"));

    connect(widthSlider, &QMWidgets::ComboSlider::sliderMoved, this, &BaseNode::parametersChanged);
    connect(colorWidget, &QMWidgets::ColorWidget::colorChanged, this, &BaseNode::parametersChanged);

    QFormLayout* form = NodeControls::addForm(pageLayout);
    form->addRow(tr("Width:"), widthSlider);
    form->addRow(tr("Color:"), colorWidget);
}

// `start` supplies the value of a key the text leaves out, so the caller decides what a missing
// key means.
FRMNode::Settings FRMNode::Settings::read(const Parameters& parameters, Settings start)
{
    parameters.readInt(QLatin1String(WidthKey), start.width, 0, widthMaximum);
    parameters.readColor(QLatin1String(ColorKey), start.color);
    return start;
}

void FRMNode::Settings::write(QDomElement& parameters, QDomDocument document) const
{
    Parameters::append(parameters, document, QLatin1String(WidthKey), Parameters::intText(width));
    Parameters::append(parameters, document, QLatin1String(ColorKey), Parameters::colorText(color));
}

QImage FRMNode::Settings::apply(const QImage& image, const Settings& settings)
{
    // The width stays a percentage up to this call, so no preview factor is needed: 2 percent is
    // about 80 pixels on a photo 4000 wide and about 20 on a preview 1000 wide.
    return MGraphX::addFrame(image, settings.width, settings.color);
}

StepFootprint FRMNode::footprint(const QSize& input, const QString& parametersXml)
{
    return NodeSettings::footprintText<Settings>(
        input, parametersXml, [](const QSize& size, const Settings& s) {
            // A photo in another format than the frame's is converted first.
            return StepFootprint { MGraphX::framedSize(size, s.width), StepFootprint::pixels(size) };
        });
}

FRMNode::Settings FRMNode::settings() const
{
    // Filled by position, so the order must follow the members of Settings: width, then color.
    return { widthSlider->value(), colorWidget->color() };
}

void FRMNode::loadParameters(const QDomNode& parameters)
{
    // Starts from what the widgets show now, not from the page defaults.
    const Settings loaded = NodeSettings::loaded(parameters, settings());
    widthSlider->setValue(loaded.width);
    colorWidget->setColor(loaded.color);
}

void FRMNode::saveParameters(QDomElement& parameters, QDomDocument document) const
{
    settings().write(parameters, document);
}

BaseNode::Operation FRMNode::operation() const
{
    // The settings are copied into the lambda, which keeps it independent of the widgets once it
    // is handed out.
    return [settings = settings()](const QImage& image) { return Settings::apply(image, settings); };
}

QImage FRMNode::processXml(const QImage& image, const QString& parametersXml)
{
    return NodeSettings::applyText<Settings>(image, parametersXml);
}

#include "FRMNode.h"

#include "ColorWidget.h"
#include "ComboSlider.h"
#include "GeometryOperations.h"
#include "NodeControls.h"
#include "Parameters.h"

#include <QFormLayout>

namespace {

constexpr int widthMaximum = 100;

const QString WidthKey = QStringLiteral("Width");
const QString ColorKey = QStringLiteral("Color");

QImage framed(const QImage& image, int percent, const QColor& color)
{
    return MGraphX::addFrame(image, percent, color);
}

} // namespace

FRMNode::FRMNode(QWidget* parent)
    : BaseNode(QString::fromUtf8(OperationName), parent)
{
    setNodeIcon(name());

    // The swatch starts with its own colour, green.
    colorWidget = new QMWidgets::ColorWidget;
    colorWidget->setFixedSize(64, 32);
    widthSlider = NodeControls::slider(0, widthMaximum, 2, 10, 1, QStringLiteral("%"));

    connect(widthSlider, &QMWidgets::ComboSlider::sliderMoved, this, &BaseNode::parametersChanged);
    connect(colorWidget, &QMWidgets::ColorWidget::colorChanged, this, &BaseNode::parametersChanged);

    QFormLayout* form = NodeControls::addForm(pageLayout);
    form->addRow(tr("Width:"), widthSlider);
    form->addRow(tr("Color:"), colorWidget);
}

void FRMNode::loadParameters(const QDomNode& parameters)
{
    for (const Parameters::Entry& entry : Parameters::read(parameters).entries()) {
        if (entry.key == WidthKey)
            NodeControls::loadSlider(widthSlider, entry.text);
        else if (entry.key == ColorKey)
            colorWidget->setColor(Parameters::toColor(entry.text));
    }
}

void FRMNode::saveParameters(QDomElement& parameters, QDomDocument document) const
{
    Parameters::append(parameters, document, WidthKey, Parameters::intText(widthSlider->value()));
    Parameters::append(parameters, document, ColorKey, Parameters::colorText(colorWidget->color()));
}

void FRMNode::process(QImage& image)
{
    if (isActive())
        image = runPoolTask(&framed, image, widthSlider->value(), colorWidget->color());
    finishProcessing(image);
}

QImage FRMNode::processXml(const QImage& image, const QString& parametersXml)
{
    int width = 0;
    QColor color(Qt::black);
    const Parameters parameters = Parameters::fromXml(parametersXml);
    parameters.readInt(WidthKey, width, 0, widthMaximum);
    parameters.readColor(ColorKey, color);
    return framed(image, width, color);
}

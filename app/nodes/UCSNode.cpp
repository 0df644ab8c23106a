#include "UCSNode.h"

#include "ColorWidget.h"
#include "ComboSlider.h"
#include "NodeControls.h"
#include "Parameters.h"

#include <QFormLayout>
#include <QPainter>
#include <QRadialGradient>

namespace {

constexpr int radiusMaximum = 100;
constexpr int opacityMaximum = 100;

const QString RadiusKey = QStringLiteral("Radius");
const QString OpacityKey = QStringLiteral("Opacity");
const QString ColorKey = QStringLiteral("Color");

QImage vignetteTask(QImage image, int radius, int opacity, const QColor& color)
{
    return UCSNode::vignette(image, radius, opacity, color);
}

bool paintable(QImage::Format format)
{
    switch (format) {
    case QImage::Format_Invalid:
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8:
        return false;
    default:
        return true;
    }
}

} // namespace

UCSNode::UCSNode(QWidget* parent)
    : BaseNode(QString::fromUtf8(OperationName), parent)
{
    setNodeIcon(name());

    radiusSlider = NodeControls::slider(0, radiusMaximum, 65, 5, 5);
    opacitySlider = NodeControls::slider(0, opacityMaximum, 80, 5, 5);
    colorWidget = new QMWidgets::ColorWidget;
    colorWidget->setFixedSize(64, 32);
    colorWidget->setColor(Qt::black);

    connect(radiusSlider, &QMWidgets::ComboSlider::sliderMoved, this, &BaseNode::parametersChanged);
    connect(opacitySlider, &QMWidgets::ComboSlider::sliderMoved, this, &BaseNode::parametersChanged);
    connect(colorWidget, &QMWidgets::ColorWidget::colorChanged, this, &BaseNode::parametersChanged);

    QFormLayout* form = NodeControls::addForm(pageLayout);
    form->addRow(tr("Radius:"), radiusSlider);
    form->addRow(tr("Opacity:"), opacitySlider);
    form->addRow(tr("Color:"), colorWidget);
}

void UCSNode::loadParameters(const QDomNode& parameters)
{
    for (const Parameters::Entry& entry : Parameters::read(parameters).entries()) {
        if (entry.key == RadiusKey)
            NodeControls::loadSlider(radiusSlider, entry.text);
        else if (entry.key == OpacityKey)
            NodeControls::loadSlider(opacitySlider, entry.text);
        else if (entry.key == ColorKey)
            colorWidget->setColor(Parameters::toColor(entry.text));
    }
}

void UCSNode::saveParameters(QDomElement& parameters, QDomDocument document) const
{
    Parameters::append(parameters, document, RadiusKey, Parameters::intText(radiusSlider->value()));
    Parameters::append(parameters, document, OpacityKey, Parameters::intText(opacitySlider->value()));
    Parameters::append(parameters, document, ColorKey, Parameters::colorText(colorWidget->color()));
}

void UCSNode::process(QImage& image)
{
    if (isActive())
        image = runPoolTask(
            &vignetteTask, image, radiusSlider->value(), opacitySlider->value(), colorWidget->color());
    finishProcessing(image);
}

QImage UCSNode::processXml(const QImage& image, const QString& parametersXml)
{
    // The export's own defaults: a tiny radius at full opacity (127 percent,
    // which the painter takes as 100) leaves almost the whole photo in the
    // colour.
    int radius = 2;
    int opacity = 127;
    QColor color(Qt::black);
    const Parameters parameters = Parameters::fromXml(parametersXml);
    parameters.readInt(RadiusKey, radius, 0, radiusMaximum);
    parameters.readInt(OpacityKey, opacity, 0, opacityMaximum);
    parameters.readColor(ColorKey, color);
    QImage result = image;
    return vignette(result, radius, opacity, color);
}

QImage UCSNode::vignette(QImage& image, int radius, int opacity, const QColor& color)
{
    if (image.isNull())
        return image;
    if (!paintable(image.format()))
        image = image.convertToFormat(QImage::Format_ARGB32);

    // The gradient is drawn round on a square of the longer side, then
    // stretched over the photo, so it becomes an ellipse of the photo's
    // proportions.
    const int side = qMax(image.width(), image.height());
    // The square must keep its transparency, or drawing it would cover the
    // photo: a photo without alpha gets a square with it.
    const QImage::Format squareFormat
        = image.hasAlphaChannel() ? image.format() : QImage::Format_ARGB32_Premultiplied;
    QImage square(side, side, squareFormat);
    if (square.isNull())
        return image; // too large to hold the square: the photo stays as it is
    square.fill(QColor(255, 255, 255, 0));

    const qint64 gradientRadius = qint64(radius) * side / 100;
    const QPointF centre(side / 2, side / 2);
    QRadialGradient gradient(centre, qreal(gradientRadius), centre);
    const int red = color.red();
    const int green = color.green();
    const int blue = color.blue();
    gradient.setColorAt(0, QColor(qMin(red + 200, 255), qMin(green + 200, 255), qMin(blue + 200, 255), 0));
    gradient.setColorAt(0.5, QColor(qMin(red + 40, 255), qMin(green + 40, 255), qMin(blue + 40, 255), 0));
    gradient.setColorAt(1, QColor(red, green, blue, 255));

    QPainter squarePainter(&square);
    squarePainter.setOpacity(opacity / 100.0);
    squarePainter.setPen(Qt::NoPen);
    squarePainter.setBrush(gradient);
    squarePainter.drawRect(square.rect());
    squarePainter.end();

    QPainter painter(&image);
    painter.drawImage(QRect(0, 0, image.width(), image.height()), square);
    painter.end();
    return image;
}

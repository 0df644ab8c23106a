/*
 * Paints a radial colour gradient over a photo, clear in the middle and solid towards the rim,
 * with reach and strength taken from a page or from stored parameters. The widgets are the page's
 * state: settings() gathers them into a Settings value, and loading sets them from one. A copy of
 * that value goes into the operation, which reaches vignette() through Settings::apply().
 */
#include "nodes/UCSNode.h"

#include "nodes/NodeControls.h"
#include "nodes/NodeSettings.h"
#include "widgets/ColorWidget.h"
#include "widgets/ComboSlider.h"

#include <QFormLayout>
#include <QPainter>
#include <QRadialGradient>

namespace {

// These formats hold no pixels, single bits or table indexes, so a gradient's blended colours
// cannot be stored in them; vignette() converts such an image first.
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

    const Settings defaults = Settings::pageDefaults();
    radiusSlider = NodeControls::slider(0, Settings::radiusMaximum, defaults.radius, 5, 5);
    opacitySlider = NodeControls::slider(0, Settings::opacityMaximum, defaults.opacity, 5, 5);
    colorWidget = new QMWidgets::ColorWidget;
    colorWidget->setFixedSize(64, 32);
    colorWidget->setColor(defaults.color);

    connect(radiusSlider, &QMWidgets::ComboSlider::sliderMoved, this, &BaseNode::parametersChanged);
    connect(opacitySlider, &QMWidgets::ComboSlider::sliderMoved, this, &BaseNode::parametersChanged);
    connect(colorWidget, &QMWidgets::ColorWidget::colorChanged, this, &BaseNode::parametersChanged);

    QFormLayout* form = NodeControls::addForm(pageLayout);
    form->addRow(tr("Radius:"), radiusSlider);
    form->addRow(tr("Opacity:"), opacitySlider);
    form->addRow(tr("Color:"), colorWidget);
}

UCSNode::Settings UCSNode::Settings::read(const Parameters& parameters, Settings start)
{
    parameters.readInt(QLatin1String(RadiusKey), start.radius, 0, radiusMaximum);
    parameters.readInt(QLatin1String(OpacityKey), start.opacity, 0, opacityMaximum);
    parameters.readColor(QLatin1String(ColorKey), start.color);
    return start;
}

void UCSNode::Settings::write(QDomElement& parameters, QDomDocument document) const
{
    Parameters::append(parameters, document, QLatin1String(RadiusKey), Parameters::intText(radius));
    Parameters::append(parameters, document, QLatin1String(OpacityKey), Parameters::intText(opacity));
    Parameters::append(parameters, document, QLatin1String(ColorKey), Parameters::colorText(color));
}

QImage UCSNode::Settings::apply(const QImage& image, const Settings& settings)
{
    // vignette() paints on its argument. QImage shares pixels until one copy is written to, so
    // painting on this copy leaves the caller's image alone.
    QImage result = image;
    return vignette(result, settings.radius, settings.opacity, settings.color);
}

UCSNode::Settings UCSNode::settings() const
{
    return { radiusSlider->value(), opacitySlider->value(), colorWidget->color() };
}

void UCSNode::loadParameters(const QDomNode& parameters)
{
    const Settings loaded = NodeSettings::loaded(parameters, settings());
    radiusSlider->setValue(loaded.radius);
    opacitySlider->setValue(loaded.opacity);
    colorWidget->setColor(loaded.color);
}

void UCSNode::saveParameters(QDomElement& parameters, QDomDocument document) const
{
    settings().write(parameters, document);
}

BaseNode::Operation UCSNode::operation() const
{
    // Captures the values rather than the page, so slider moves after this call do not reach an
    // operation already handed out.
    return [settings = settings()](const QImage& image) { return Settings::apply(image, settings); };
}

QImage UCSNode::processXml(const QImage& image, const QString& parametersXml)
{
    return NodeSettings::applyText<Settings>(image, parametersXml);
}

QImage UCSNode::vignette(QImage& image, int radius, int opacity, const QColor& color)
{
    if (image.isNull())
        return image;
    // The argument itself is replaced, so the caller is left holding the converted image too.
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
    // A new QImage has undefined pixels; leftovers would show through the gradient's clear middle.
    square.fill(QColor(255, 255, 255, 0));

    // For a 4000 by 3000 photo and a radius of 65 the side is 4000 and the gradient ends 2600
    // pixels from the centre; stretched over the photo that is 2600 across and 1950 down. The
    // 64-bit product cannot overflow before the division.
    const qint64 gradientRadius = qint64(radius) * side / 100;
    const QPointF centre(side / 2, side / 2);
    QRadialGradient gradient(centre, qreal(gradientRadius), centre);
    const int red = color.red();
    const int green = color.green();
    const int blue = color.blue();
    // Alpha is 0 up to half the radius and climbs to 255 at its end; beyond that the gradient
    // keeps its last colour. With a radius of 2600 the left edge, 2000 from the centre, is about
    // 54 percent covered before the opacity is applied.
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

/*
 * Turns an image by quarter turns. The angle lives in `current` rather than in a widget: the two
 * buttons step it, loading replaces it, and saving and operation() read it. Images are turned by
 * rotateImage through Settings::apply, while footprint() works out the resulting size from the
 * angle alone.
 */
#include "nodes/RTTNode.h"

#include "GeometryOperations.h"
#include "nodes/NodeSettings.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace {

// The style sheet gives the buttons their pictures by object name.
QPushButton* flatButton(const QString& objectName)
{
    auto* button = new QPushButton;
    button->setObjectName(objectName);
    button->setFlat(true);
    return button;
}

} // namespace

RTTNode::RTTNode(QWidget* parent)
    : BaseNode(QString::fromUtf8(OperationName), parent)
{
    setNodeIcon(name());

    rightButton = flatButton(QStringLiteral("RotateRightButton"));
    leftButton = flatButton(QStringLiteral("RotateLeftButton"));
    connect(rightButton, &QPushButton::clicked, this, &RTTNode::slotRightClicked);
    connect(leftButton, &QPushButton::clicked, this, &RTTNode::slotLeftClicked);

    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(leftButton);
    layout->addWidget(rightButton);
    pageLayout->addLayout(layout);
}

RTTNode::Settings RTTNode::Settings::read(const Parameters& parameters, Settings start)
{
    parameters.readInt(QLatin1String(AngleKey), start.angle);
    return start;
}

void RTTNode::Settings::write(QDomElement& parameters, QDomDocument document) const
{
    Parameters::append(parameters, document, QLatin1String(AngleKey), Parameters::intText(angle));
}

QImage RTTNode::Settings::apply(const QImage& image, const Settings& settings)
{
    QImage result = image;
    return rotateImage(result, settings.angle);
}

void RTTNode::loadParameters(const QDomNode& parameters)
{
    current = NodeSettings::loaded(parameters, current);
}

void RTTNode::saveParameters(QDomElement& parameters, QDomDocument document) const
{
    current.write(parameters, document);
}

BaseNode::Operation RTTNode::operation() const
{
    // Captures a copy of `current`, so a click made while the operation runs changes the next one,
    // not this one.
    return [settings = current](const QImage& image) { return Settings::apply(image, settings); };
}

QImage RTTNode::processXml(const QImage& image, const QString& parametersXml)
{
    return NodeSettings::applyText<Settings>(image, parametersXml);
}

StepFootprint RTTNode::footprint(const QSize& input, const QString& parametersXml)
{
    return NodeSettings::footprintText<Settings>(
        input, parametersXml, [](const QSize& size, const Settings& s) {
            // These angles must match the cases in rotateImage, or the stated size would differ
            // from the real one. A 4000x3000 photo becomes 3000x4000 at 90 and stays 4000x3000 at
            // 180; at 45 nothing turns and no extra pixels are counted.
            const bool quarter = s.angle == 90 || s.angle == -270 || s.angle == 270 || s.angle == -90;
            const bool turns = quarter || s.angle == 180 || s.angle == -180;
            if (!turns)
                return StepFootprint { size, 0 };
            // A photo in another format than the turn's is converted first.
            return StepFootprint { quarter ? size.transposed() : size, StepFootprint::pixels(size) };
        });
}

QImage RTTNode::rotateImage(QImage& image, int angle)
{
    // A negative angle shares the case of the positive one that ends in the same position: -270 +
    // 360 = 90. Angles that aren't quarter turns, and 0, leave the image as it is.
    switch (angle) {
    case 90:
    case -270:
        image = MGraphX::rotate90(image);
        break;
    case 180:
    case -180:
        image = MGraphX::rotate180(image);
        break;
    case 270:
    case -90:
        image = MGraphX::rotate270(image);
        break;
    default:
        break;
    }
    return image;
}

void RTTNode::slotRightClicked()
{
    // In 64 bits: a loaded angle may sit at the end of the int range.
    const qint64 next = qint64(current.angle) + 90;
    // Clicks from 0 give 90, 180, 270, then 360 exceeds 270 and wraps to 0. From -90 one click
    // returns to 0. The cast is reached only with values up to 270, which fit an int.
    current.angle = next > 270 ? 0 : int(next);
    emit parametersChanged();
}

void RTTNode::slotLeftClicked()
{
    const qint64 next = qint64(current.angle) - 90;
    // Mirrors the right turn: 0, -90, -180, -270, then -360 wraps to 0, so the angle keeps the
    // sign of the direction clicked.
    current.angle = next < -270 ? 0 : int(next);
    emit parametersChanged();
}

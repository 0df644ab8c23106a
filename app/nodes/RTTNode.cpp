#include "RTTNode.h"

#include "GeometryOperations.h"
#include "Parameters.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace {

const QString AngleKey = QStringLiteral("Angle");

QImage rotateTask(QImage image, int angle)
{
    return RTTNode::rotateImage(image, angle);
}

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

void RTTNode::loadParameters(const QDomNode& parameters)
{
    // Any integer is taken as it is; angles that are no quarter turn rotate
    // nothing.
    for (const Parameters::Entry& entry : Parameters::read(parameters).entries()) {
        if (entry.key == AngleKey)
            Parameters::toInt(entry.text, angle);
    }
}

void RTTNode::saveParameters(QDomElement& parameters, QDomDocument document) const
{
    Parameters::append(parameters, document, AngleKey, Parameters::intText(angle));
}

void RTTNode::process(QImage& image)
{
    if (isActive())
        image = runPoolTask(&rotateTask, image, angle);
    finishProcessing(image);
}

QImage RTTNode::processXml(const QImage& image, const QString& parametersXml)
{
    int angle = 0;
    Parameters::fromXml(parametersXml).readInt(AngleKey, angle);
    QImage result = image;
    return rotateImage(result, angle);
}

QImage RTTNode::rotateImage(QImage& image, int angle)
{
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
    const qint64 next = qint64(angle) + 90;
    angle = next > 270 ? 0 : int(next);
    emit parametersChanged();
}

void RTTNode::slotLeftClicked()
{
    const qint64 next = qint64(angle) - 90;
    angle = next < -270 ? 0 : int(next);
    emit parametersChanged();
}

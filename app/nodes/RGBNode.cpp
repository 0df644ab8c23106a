/*
 * Exchanges two colour channels of an image, the pair being chosen by a mode number. The mode
 * comes from the page's list through settings() or from parameter text through processXml(), and
 * operation() ends in the same Settings::apply and swapChannels, so page and text share one
 * implementation.
 */
#include "nodes/RGBNode.h"

#include "ColorOperations.h"
#include "nodes/NodeSettings.h"

#include <QComboBox>
#include <QVBoxLayout>

RGBNode::RGBNode(QWidget* parent)
    : BaseNode(QString::fromUtf8(OperationName), parent)
{
    setNodeIcon(name());

    modeBox = new QComboBox;
    // The number stored with each entry equals its position: loadParameters selects by position,
    // while settings() reads the stored number. Reordering the entries without keeping the two
    // equal would make a loaded mode come back as another.
    modeBox->addItem(tr("Red<->Blue"), 0);
    modeBox->addItem(tr("Red<->Green"), 1);
    modeBox->addItem(tr("Green<->Blue"), 2);
    connect(modeBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &BaseNode::parametersChanged);

    auto* layout = new QVBoxLayout;
    layout->addWidget(modeBox);
    pageLayout->addLayout(layout);
}

RGBNode::Settings RGBNode::Settings::read(const Parameters& parameters, Settings start)
{
    parameters.readInt(QLatin1String(ModeKey), start.mode);
    return start;
}

void RGBNode::Settings::write(QDomElement& parameters, QDomDocument document) const
{
    Parameters::append(parameters, document, QLatin1String(ModeKey), Parameters::intText(mode));
}

QImage RGBNode::Settings::apply(const QImage& image, const Settings& settings)
{
    // swapChannels assigns to its argument, so it gets a local QImage and the caller's const image
    // stays as it was.
    QImage result = image;
    return swapChannels(result, settings.mode);
}

RGBNode::Settings RGBNode::settings() const
{
    // A list without a selection stands for -1, which leaves the image
    // alone, rather than for the first entry.
    return { modeBox->currentIndex() < 0 ? -1 : modeBox->currentData().toInt() };
}

void RGBNode::loadParameters(const QDomNode& parameters)
{
    // A mode outside the list leaves it without a selection.
    modeBox->setCurrentIndex(NodeSettings::loaded(parameters, settings()).mode);
}

void RGBNode::saveParameters(QDomElement& parameters, QDomDocument document) const
{
    settings().write(parameters, document);
}

BaseNode::Operation RGBNode::operation() const
{
    // The settings are copied when the operation is made, so running it reads no widget and later
    // list changes don't reach it.
    return [settings = settings()](const QImage& image) { return Settings::apply(image, settings); };
}

QImage RGBNode::processXml(const QImage& image, const QString& parametersXml)
{
    return NodeSettings::applyText<Settings>(image, parametersXml);
}

QImage RGBNode::swapChannels(QImage& image, int mode)
{
    switch (mode) {
    case 0:
        image = MGraphX::swapRedBlue(image);
        break;
    case 1:
        image = MGraphX::swapRedGreen(image);
        break;
    case 2:
        image = MGraphX::swapGreenBlue(image);
        break;
    default:
        break;
    }
    return image;
}

#include "RGBNode.h"

#include "ColorOperations.h"
#include "Parameters.h"

#include <QComboBox>
#include <QVBoxLayout>

namespace {

const QString ModeKey = QStringLiteral("Mode");

QImage swapTask(QImage image, int mode)
{
    return RGBNode::swapChannels(image, mode);
}

} // namespace

RGBNode::RGBNode(QWidget* parent)
    : BaseNode(QString::fromUtf8(OperationName), parent)
{
    setNodeIcon(name());

    modeBox = new QComboBox;
    modeBox->addItem(tr("Red<->Blue"), 0);
    modeBox->addItem(tr("Red<->Green"), 1);
    modeBox->addItem(tr("Green<->Blue"), 2);
    connect(modeBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &BaseNode::parametersChanged);

    auto* layout = new QVBoxLayout;
    layout->addWidget(modeBox);
    pageLayout->addLayout(layout);
}

void RGBNode::loadParameters(const QDomNode& parameters)
{
    // A mode outside the list leaves it without a selection.
    for (const Parameters::Entry& entry : Parameters::read(parameters).entries()) {
        int mode = 0;
        if (entry.key == ModeKey && Parameters::toInt(entry.text, mode))
            modeBox->setCurrentIndex(mode);
    }
}

void RGBNode::saveParameters(QDomElement& parameters, QDomDocument document) const
{
    Parameters::append(parameters, document, ModeKey, Parameters::intText(modeBox->currentIndex()));
}

void RGBNode::process(QImage& image)
{
    if (isActive()) {
        // A list without a selection saves the mode -1, which the export
        // leaves alone; the preview does the same rather than reading the
        // empty selection as the first entry.
        const int mode = modeBox->currentIndex() < 0 ? -1 : modeBox->currentData().toInt();
        image = runPoolTask(&swapTask, image, mode);
    }
    finishProcessing(image);
}

QImage RGBNode::processXml(const QImage& image, const QString& parametersXml)
{
    int mode = 0;
    Parameters::fromXml(parametersXml).readInt(ModeKey, mode);
    QImage result = image;
    return swapChannels(result, mode);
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

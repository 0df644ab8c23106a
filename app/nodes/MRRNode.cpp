#include "MRRNode.h"

#include "GeometryOperations.h"
#include "Parameters.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace {

const QString HorizontalKey = QStringLiteral("Horizontal");
const QString VerticalKey = QStringLiteral("Vertical");

QImage mirrored(const QImage& image, bool horizontal, bool vertical)
{
    return MGraphX::mirror(image, horizontal, vertical);
}

// The style sheet gives the buttons their pictures by object name.
QPushButton* toggleButton(const QString& objectName, bool checked)
{
    auto* button = new QPushButton;
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setCheckable(true);
    button->setChecked(checked);
    return button;
}

} // namespace

MRRNode::MRRNode(QWidget* parent)
    : BaseNode(QString::fromUtf8(OperationName), parent)
{
    setNodeIcon(name());

    mirrorVButton = toggleButton(QStringLiteral("MirrorVButton"), true);
    mirrorHButton = toggleButton(QStringLiteral("MirrorHButton"), false);
    connect(mirrorVButton, &QPushButton::clicked, this, &BaseNode::parametersChanged);
    connect(mirrorHButton, &QPushButton::clicked, this, &BaseNode::parametersChanged);

    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(mirrorVButton);
    layout->addWidget(mirrorHButton);
    pageLayout->addLayout(layout);
}

void MRRNode::loadParameters(const QDomNode& parameters)
{
    for (const Parameters::Entry& entry : Parameters::read(parameters).entries()) {
        if (entry.key == HorizontalKey)
            mirrorVButton->setChecked(Parameters::toBool(entry.text));
        else if (entry.key == VerticalKey)
            mirrorHButton->setChecked(Parameters::toBool(entry.text));
    }
}

void MRRNode::saveParameters(QDomElement& parameters, QDomDocument document) const
{
    Parameters::append(parameters, document, HorizontalKey, Parameters::boolText(mirrorVButton->isChecked()));
    Parameters::append(parameters, document, VerticalKey, Parameters::boolText(mirrorHButton->isChecked()));
}

void MRRNode::process(QImage& image)
{
    if (isActive())
        image = runPoolTask(&mirrored, image, mirrorVButton->isChecked(), mirrorHButton->isChecked());
    finishProcessing(image);
}

QImage MRRNode::processXml(const QImage& image, const QString& parametersXml)
{
    bool horizontal = true;
    bool vertical = false;
    const Parameters parameters = Parameters::fromXml(parametersXml);
    parameters.readBool(HorizontalKey, horizontal);
    parameters.readBool(VerticalKey, vertical);
    return mirrored(image, horizontal, vertical);
}

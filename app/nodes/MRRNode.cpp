/*
 * Mirrors an image by two flags that the page keeps only in the checked state of its two buttons.
 * settings() reads the buttons into a Settings value; saving writes that value out, and
 * operation() wraps it in a function for the image work. Loading goes the other way, from the
 * document to the buttons. processXml needs no page and hands the same Settings type to
 * NodeSettings.
 */
#include "nodes/MRRNode.h"

#include "GeometryOperations.h"
#include "nodes/NodeSettings.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace {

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

    // The V button carries the horizontal flag and the H button the vertical one; settings() and
    // loadParameters keep the same pairing.
    mirrorVButton = toggleButton(QStringLiteral("MirrorVButton"), Settings::pageDefaults().horizontal);
    mirrorHButton = toggleButton(QStringLiteral("MirrorHButton"), Settings::pageDefaults().vertical);
    // setChecked does not emit clicked, so loadParameters sets the buttons without sending
    // parametersChanged through these connections.
    connect(mirrorVButton, &QPushButton::clicked, this, &BaseNode::parametersChanged);
    connect(mirrorHButton, &QPushButton::clicked, this, &BaseNode::parametersChanged);

    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(mirrorVButton);
    layout->addWidget(mirrorHButton);
    pageLayout->addLayout(layout);
}

MRRNode::Settings MRRNode::Settings::read(const Parameters& parameters, Settings start)
{
    parameters.readBool(QLatin1String(HorizontalKey), start.horizontal);
    parameters.readBool(QLatin1String(VerticalKey), start.vertical);
    return start;
}

void MRRNode::Settings::write(QDomElement& parameters, QDomDocument document) const
{
    Parameters::append(parameters, document, QLatin1String(HorizontalKey), Parameters::boolText(horizontal));
    Parameters::append(parameters, document, QLatin1String(VerticalKey), Parameters::boolText(vertical));
}

QImage MRRNode::Settings::apply(const QImage& image, const Settings& settings)
{
    return MGraphX::mirror(image, settings.horizontal, settings.vertical);
}

MRRNode::Settings MRRNode::settings() const
{
    return { mirrorVButton->isChecked(), mirrorHButton->isChecked() };
}

void MRRNode::loadParameters(const QDomNode& parameters)
{
    const Settings loaded = NodeSettings::loaded(parameters, settings());
    mirrorVButton->setChecked(loaded.horizontal);
    mirrorHButton->setChecked(loaded.vertical);
}

void MRRNode::saveParameters(QDomElement& parameters, QDomDocument document) const
{
    settings().write(parameters, document);
}

BaseNode::Operation MRRNode::operation() const
{
    // Captures the flags by value: clicks after this call do not alter the function handed out,
    // and running it touches no widget.
    return [settings = settings()](const QImage& image) { return Settings::apply(image, settings); };
}

QImage MRRNode::processXml(const QImage& image, const QString& parametersXml)
{
    return NodeSettings::applyText<Settings>(image, parametersXml);
}

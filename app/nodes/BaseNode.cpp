/*
 * Provides what the operation nodes share: a frame with an icon, a checkable group box that
 * switches the node on or off, and the parameters' way to and from XML. Loading and saving handle
 * the "Active" entry here and leave the rest to the virtual loadParameters() and saveParameters().
 * A subclass supplies its image work either through operation(), which the default process()
 * applies, or by overriding process(). An override must end with finishProcessing(), which
 * announces the preview.
 */
#include "nodes/BaseNode.h"

#include "nodes/Parameters.h"
#include "widgets/Label.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

BaseNode::BaseNode(const QString& name, QWidget* parent)
    : QFrame(parent)
    , disabledImage(QStringLiteral(":/DisabledNode.png"))
    , operationName(name)
{
    groupBox = new QGroupBox(name, this);
    groupBox->setCheckable(true);
    groupBox->setChecked(true);

    iconLabel = new QMWidgets::Label(this);
    iconLabel->setFixedSize(64, 64);
    iconLabel->setObjectName(QStringLiteral("NodeIconLabel"));

    // Subclasses add their controls to this layout. As children of the checkable group box they
    // are disabled while it is unchecked.
    pageLayout = new QVBoxLayout(groupBox);
    pageLayout->setContentsMargins(1, 1, 1, 1);
    pageLayout->setSpacing(3);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(1);
    // The stretches on both sides keep the icon and the group box centred.
    layout->addStretch(1);
    layout->addWidget(iconLabel);
    layout->addWidget(groupBox);
    layout->addStretch(1);

    // clicked() comes only from the user's click on the check mark, so
    // loading the active state from a document triggers no render.
    connect(groupBox, &QGroupBox::clicked, this, &BaseNode::slotActiveStateChanged);
}

BaseNode::~BaseNode() = default;

QString BaseNode::name() const
{
    return operationName;
}

bool BaseNode::isActive() const
{
    return groupBox->isChecked();
}

void BaseNode::setNodeIcon(const QString& name)
{
    iconLabel->setScaledPixmap(nodeIcon(name));
}

// A switched-off node shows the fixed disabled picture as its preview, although process() passes
// the image on unchanged.
void BaseNode::finishProcessing(const QImage& image)
{
    emit previewChanged(isActive() ? image : disabledImage);
}

// The active state is set before the subclass reads its own entries from the same element. Without
// an "Active" entry the check mark stays as it is.
void BaseNode::loadFromDom(const QDomNode& parameters)
{
    for (const Parameters::Entry& entry : Parameters::read(parameters).entries()) {
        if (entry.key == QLatin1String("Active"))
            groupBox->setChecked(Parameters::toBool(entry.text));
    }
    loadParameters(parameters);
}

// The document is passed by value, but a QDomDocument copy refers to the same data, so the
// elements made here belong to the caller's document if that one is not null.
QDomElement BaseNode::toDomElement(QDomDocument document) const
{
    QDomElement parameters = document.createElement(QStringLiteral("Parameters"));
    Parameters::append(parameters, document, QStringLiteral("Active"), Parameters::boolText(isActive()));
    saveParameters(parameters, document);
    return parameters;
}

QDomDocument BaseNode::parametersDocument() const
{
    // A default-constructed QDomDocument is null, and a null document handed
    // on by value creates its elements in a private copy; naming the (empty)
    // document type makes it real without writing a declaration.
    QDomDocument document { QString() };
    document.appendChild(toDomElement(document));
    return document;
}

QString BaseNode::parametersText(const QDomDocument& document)
{
    return document.toString(1);
}

QString BaseNode::toXmlString() const
{
    return parametersText(parametersDocument());
}

// Null means that the node has no operation to apply, and process() then leaves the image
// unchanged.
BaseNode::Operation BaseNode::operation() const
{
    return nullptr;
}

// Applies the operation directly in the calling thread; nodes that want a pool task override this.
void BaseNode::process(QImage& image)
{
    if (isActive()) {
        if (const Operation apply = operation())
            image = apply(image);
    }
    finishProcessing(image);
}

void BaseNode::loadParameters(const QDomNode& parameters)
{
    Q_UNUSED(parameters)
}

void BaseNode::saveParameters(QDomElement& parameters, QDomDocument document) const
{
    Q_UNUSED(parameters)
    Q_UNUSED(document)
}

// Switching the node on or off changes the result just as a moved slider does, so it is reported
// by the same signal.
void BaseNode::slotActiveStateChanged()
{
    emit parametersChanged();
}

QString nodeIconPath(const QString& name)
{
    // Substring test in this order: the first row the name contains wins.
    static const struct {
        const char* text;
        const char* file;
    } icons[] = {
        { "Binarization", "Icon_BIN.png" },
        { "Blur", "Icon_BLR.png" },
        { "Brightness, Contrast, Saturation", "Icon_BRT.png" },
        { "Crop", "Icon_CRP.png" },
        { "Frame", "Icon_FRM.png" },
        { "Histogram optimizer", "Icon_HST.png" },
        { "Invert", "Icon_INV.png" },
        { "Mirror", "Icon_MRR.png" },
        { "RGB-Order", "Icon_RGB.png" },
        { "Resize", "Icon_RSZ.png" },
        { "Rotate", "Icon_RTT.png" },
        { "Vignetting", "Icon_WGN.png" },
        { "Grayscale", "Icon_GRS.png" },
        { "Watermark", "Icon_WMR.png" },
        { "Noise Cleaner", "Icon_WMR.png" }, // there is no icon of its own
        { "Color Balance", "Icon_CBL.png" },
    };
    QString file;
    // The comparison is case-sensitive, and a longer name still matches: "Blur 2" would give
    // ":/Icon_BLR.png".
    for (const auto& icon : icons) {
        if (name.contains(QLatin1String(icon.text))) {
            file = QLatin1String(icon.file);
            break;
        }
    }
    // A name that matches no row gives just ":/", from which nodeIcon() makes a null pixmap.
    return QStringLiteral(":/") + file;
}

// QPixmap needs the application object, so call this only once that exists.
QPixmap nodeIcon(const QString& name)
{
    return QPixmap(nodeIconPath(name));
}

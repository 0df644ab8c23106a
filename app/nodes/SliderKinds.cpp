#include "nodes/SliderKinds.h"

#include "ColorOperations.h"
#include "FilterOperations.h"
#include "PixelWords.h"
#include "nodes/NodeControls.h"
#include "nodes/NodeSettings.h"
#include "nodes/Parameters.h"
#include "photos/PreviewScale.h"
#include "widgets/ComboSlider.h"

#include <QFormLayout>

namespace {

QImage brightnessContrastSaturation(const QImage& image, const QVector<int>& values)
{
    // A saturation of 50 keeps the colours; the page's 100 doubles their
    // distance from grey.
    const float factor = float(values.at(2) / 50.0);
    return MGraphX::brightnessContrastSaturation(image, values.at(0), values.at(1), factor);
}

// The radius is in pixels of the photo: a preview, being a reduced copy,
// takes the radius that spreads as far on it, so it shows the export's blur.
// The blur works on premultiplied pixels; the steps after it get the
// photo's own format.
QImage blur(const QImage& image, const QVector<int>& values)
{
    const int radius = MGraphX::blurRadiusAtScale(values.at(0), PreviewScale::factor(image));
    return MGraphX::inFormatGiven(
        MGraphX::blur(image, QRect(0, 0, image.width(), image.height()), radius, false), image.format());
}

QImage invert(const QImage& image, const QVector<int>&)
{
    return MGraphX::invert(image);
}

QImage grayscale(const QImage& image, const QVector<int>&)
{
    return MGraphX::grayscale(image);
}

QImage colorBalance(const QImage& image, const QVector<int>& values)
{
    return MGraphX::colorBalance(image, values.at(0), values.at(1), values.at(2));
}

// "Left" governs the bright end and "Right" the dark end, in that order of
// the operation's parameters.
QImage autoLevels(const QImage& image, const QVector<int>& values)
{
    return MGraphX::autoLevels(image, values.at(0), values.at(1));
}

QImage binarize(const QImage& image, const QVector<int>& values)
{
    return MGraphX::binarize(image, values.at(0));
}

QImage scaleRgb(const QImage& image, const QVector<int>& values)
{
    return MGraphX::scaleRgb(image, values.at(0));
}

} // namespace

// key, label, minimum, maximum, page default, batch default, tick interval, single step.
// Each row stands for a kind that would otherwise be a class of its own; the
// comment over the row names that class. The labels are marked here so that
// the tr() call that shows them can be extracted for translation.
const QVector<SliderKind>& SliderNode::kinds()
{
    static const QVector<SliderKind> table = {
        // BCSNode. A missing saturation means 0 in the export, unlike the
        // page: the export then makes the photo grey.
        { "Brightness, Contrast, Saturation",
            { { "Brightness", QT_TR_NOOP("Brightness:"), -127, 128, 0, 0, 10, 1 },
                { "Contrast", QT_TR_NOOP("Contrast:"), -127, 128, 0, 0, 10, 1 },
                { "Saturation", QT_TR_NOOP("Saturation:"), 0, 100, 100, 0, 10, 1 } },
            &brightnessContrastSaturation },
        // BLRNode. 18 and above all give the strongest blur; the page stops
        // at 20.
        { "Blur", { { "Radius", QT_TR_NOOP("Blur:"), 0, 20, 10, 2, 5, 5 } }, &blur },
        // INVNode.
        { "Invert", {}, &invert },
        // GRSNode.
        { "Grayscale", {}, &grayscale },
        // CBLNode. 127 keeps a channel as it is; a missing channel is 0 in
        // the export (the channel is removed).
        { "Color Balance",
            { { "Red", QT_TR_NOOP("Red:"), 0, 256, 127, 0, 10, 1 },
                { "Green", QT_TR_NOOP("Green:"), 0, 256, 127, 0, 10, 1 },
                { "Blue", QT_TR_NOOP("Blue:"), 0, 256, 127, 0, 10, 1 } },
            &colorBalance },
        // HSTNode.
        { "Histogram optimizer",
            { { "Left", QT_TR_NOOP("Left:"), 0, 100, 0, 0, 10, 1 },
                { "Right", QT_TR_NOOP("Right:"), 0, 100, 0, 0, 10, 1 } },
            &autoLevels },
        // BINNode.
        { "Binarization", { { "Threshold", QT_TR_NOOP("Threshold:"), 0, 255, 127, 127, 5, 1 } }, &binarize },
        // NCLNode. The key "Bin" under the label "Blur:" is meant, though the
        // slider scales the colour channels: flow documents carry "Bin" and
        // the page has always shown "Blur:".
        { "Noise Cleaner", { { "Bin", QT_TR_NOOP("Blur:"), 0, 255, 32, 32, 5, 1 } }, &scaleRgb },
    };
    return table;
}

QVector<int> SliderKind::pageDefaults() const
{
    QVector<int> values;
    for (const SliderField& field : fields)
        values << field.pageDefault;
    return values;
}

QVector<int> SliderKind::batchDefaults() const
{
    QVector<int> values;
    for (const SliderField& field : fields)
        values << field.batchDefault;
    return values;
}

QVector<int> SliderKind::read(const Parameters& parameters, QVector<int> start) const
{
    for (int i = 0; i < fields.size(); ++i)
        parameters.readInt(
            QLatin1String(fields.at(i).key), start[i], fields.at(i).minimum, fields.at(i).maximum);
    return start;
}

void SliderKind::write(const QVector<int>& values, QDomElement& parameters, QDomDocument document) const
{
    for (int i = 0; i < fields.size(); ++i)
        Parameters::append(
            parameters, document, QLatin1String(fields.at(i).key), Parameters::intText(values.at(i)));
}

QImage SliderKind::apply(const QImage& image, const QVector<int>& values) const
{
    return operation(image, values);
}

QImage SliderKind::applyText(const QImage& image, const QString& parametersXml) const
{
    return NodeSettings::applyTextWith(
        image, parametersXml,
        [this](const Parameters& parameters) { return read(parameters, batchDefaults()); }, operation);
}

NodeKind SliderNode::nodeKind(const char* name)
{
    for (const SliderKind& row : kinds()) {
        if (qstrcmp(row.name, name) != 0)
            continue;
        const SliderKind* kind = &row;
        NodeKind nodeKind;
        nodeKind.name = QString::fromUtf8(kind->name);
        nodeKind.create = [kind](QWidget* parent) -> BaseNode* { return new SliderNode(*kind, parent); };
        nodeKind.processXml = [kind](const QImage& image, const QString& parametersXml) {
            return kind->applyText(image, parametersXml);
        };
        return nodeKind;
    }
    Q_ASSERT_X(false, "SliderNode::nodeKind", name);
    return NodeKind();
}

SliderNode::SliderNode(const SliderKind& kind, QWidget* parent)
    : BaseNode(QString::fromUtf8(kind.name), parent)
    , kind(kind)
{
    setNodeIcon(name());
    if (kind.fields.isEmpty()) {
        NodeControls::addNoOptionsLabel(pageLayout);
        return;
    }
    QFormLayout* form = NodeControls::addForm(pageLayout);
    for (const SliderField& field : kind.fields) {
        QMWidgets::ComboSlider* slider = NodeControls::slider(
            field.minimum, field.maximum, field.pageDefault, field.tickInterval, field.singleStep);
        connect(slider, &QMWidgets::ComboSlider::sliderMoved, this, &BaseNode::parametersChanged);
        form->addRow(tr(field.label), slider);
        sliders << slider;
    }
}

QVector<int> SliderNode::settings() const
{
    QVector<int> values;
    for (const QMWidgets::ComboSlider* slider : sliders)
        values << slider->value();
    return values;
}

void SliderNode::setSettings(const QVector<int>& values)
{
    for (int i = 0; i < sliders.size() && i < values.size(); ++i)
        sliders.at(i)->setValue(values.at(i));
}

void SliderNode::loadParameters(const QDomNode& parameters)
{
    setSettings(kind.read(Parameters::read(parameters), settings()));
}

void SliderNode::saveParameters(QDomElement& parameters, QDomDocument document) const
{
    kind.write(settings(), parameters, document);
}

BaseNode::Operation SliderNode::operation() const
{
    return
        [apply = kind.operation, values = settings()](const QImage& image) { return apply(image, values); };
}

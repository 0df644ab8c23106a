#include "nodes/CRPNode.h"

#include "GeometryOperations.h"
#include "nodes/NodeControls.h"
#include "nodes/NodeSettings.h"
#include "photos/PreviewScale.h"
#include "widgets/ComboSlider.h"

#include <QComboBox>
#include <QFormLayout>
#include <QSignalBlocker>

#include <limits>

namespace {

constexpr int percentMaximum = 100;
// A loaded margin widens its slider to the pixel range in either mode.
constexpr int pixelMaximum = 1000;

// A margin in whole pixels, truncated and kept within 0..size, so that no
// factor or hand-written number can overflow the operation's arithmetic.
int scaledMargin(int margin, double factor, int size)
{
    const double pixels = double(margin) * factor;
    if (!(pixels > 0.0))
        return 0;
    return pixels >= size ? size : int(pixels);
}

// Left, right, top and bottom in pixels of an image of `size`.
QVector<int> pixelMargins(const QSize& size, const QVector<int>& margins, bool percent, double factor)
{
    const auto margin = [&margins](int i) { return i < margins.size() ? margins.at(i) : 0; };
    const int width = size.width();
    const int height = size.height();
    if (percent)
        return { MGraphX::percentMargin(margin(0), width), MGraphX::percentMargin(margin(1), width),
            MGraphX::percentMargin(margin(2), height), MGraphX::percentMargin(margin(3), height) };
    return { scaledMargin(margin(0), factor, width), scaledMargin(margin(1), factor, width),
        scaledMargin(margin(2), factor, height), scaledMargin(margin(3), factor, height) };
}

} // namespace

CRPNode::CRPNode(QWidget* parent)
    : BaseNode(QString::fromUtf8(OperationName), parent)
{
    setNodeIcon(name());

    modeBox = new QComboBox;
    modeBox->addItem(tr("% (percentage)"));
    modeBox->addItem(tr("px (pixel)"));

    leftSlider = NodeControls::slider(0, percentMaximum, 0, 10, 1, QStringLiteral("%"));
    rightSlider = NodeControls::slider(0, percentMaximum, 0, 10, 1, QStringLiteral("%"));
    topSlider = NodeControls::slider(0, percentMaximum, 0, 10, 1, QStringLiteral("%"));
    bottomSlider = NodeControls::slider(0, percentMaximum, 0, 10, 1, QStringLiteral("%"));

    for (QMWidgets::ComboSlider* slider : marginSliders())
        connect(slider, &QMWidgets::ComboSlider::sliderMoved, this, &BaseNode::parametersChanged);
    // activated: the user's choice, also of the entry already shown, resets
    // the margins; a mode set by loading does not.
    connect(modeBox, QOverload<int>::of(&QComboBox::activated), this, &CRPNode::slotModeChanged);

    QFormLayout* form = NodeControls::addForm(pageLayout);
    form->addRow(tr("Mode:"), modeBox);
    form->addRow(tr("Left:"), leftSlider);
    form->addRow(tr("Right:"), rightSlider);
    form->addRow(tr("Top:"), topSlider);
    form->addRow(tr("Buttom:"), bottomSlider);

    slotModeChanged(modeBox->currentIndex());
}

QVector<QMWidgets::ComboSlider*> CRPNode::marginSliders() const
{
    return { leftSlider, rightSlider, topSlider, bottomSlider };
}

void CRPNode::setUnits(bool percent)
{
    for (QMWidgets::ComboSlider* slider : marginSliders())
        slider->setUnit(percent ? QStringLiteral("%") : QStringLiteral("px"));
}

void CRPNode::slotModeChanged(int index)
{
    const bool percent = index == 0;
    for (QMWidgets::ComboSlider* slider : marginSliders()) {
        // One render for the whole reset, announced below.
        const QSignalBlocker blocker(slider);
        slider->setValue(0);
        slider->setRange(0, percent ? percentMaximum : pixelMaximum);
    }
    setUnits(percent);
    emit parametersChanged();
}

CRPNode::Settings CRPNode::Settings::read(const Parameters& parameters, Settings start)
{
    const int maximum = std::numeric_limits<int>::max();
    const char* const keys[] = { LeftKey, RightKey, TopKey, BottomKey };
    for (int i = 0; i < 4; ++i)
        parameters.readInt(QLatin1String(keys[i]), start.margins[i], 0, maximum);
    parameters.readBool(QLatin1String(PercentageModeKey), start.percent);
    return start;
}

void CRPNode::Settings::write(QDomElement& parameters, QDomDocument document) const
{
    const char* const keys[] = { LeftKey, RightKey, TopKey, BottomKey };
    for (int i = 0; i < 4; ++i)
        Parameters::append(
            parameters, document, QLatin1String(keys[i]), Parameters::intText(margins.value(i)));
    Parameters::append(parameters, document, QLatin1String(PercentageModeKey), Parameters::boolText(percent));
}

QImage CRPNode::Settings::apply(const QImage& image, const Settings& settings)
{
    return cropImage(image, settings.margins, settings.percent);
}

CRPNode::Settings CRPNode::settings() const
{
    Settings settings;
    settings.margins.clear();
    for (const QMWidgets::ComboSlider* slider : marginSliders())
        settings.margins << slider->value();
    settings.percent = modeBox->currentIndex() == 0;
    return settings;
}

void CRPNode::loadParameters(const QDomNode& parameters)
{
    const Parameters entries = Parameters::read(parameters);
    const Settings loaded = Settings::read(entries, settings());
    modeBox->setCurrentIndex(loaded.percent ? 0 : 1);
    setUnits(loaded.percent);
    const char* const keys[]
        = { Settings::LeftKey, Settings::RightKey, Settings::TopKey, Settings::BottomKey };
    const QVector<QMWidgets::ComboSlider*> sliders = marginSliders();
    for (int i = 0; i < sliders.size(); ++i) {
        // Every loaded margin gets the pixel range in either mode, whatever
        // its value: a small value must not leave the slider capped at the
        // percent range, so that the user can still type a larger one. In
        // pixel mode that is the mode's own range for the margins the
        // document leaves out as well.
        int parsed = 0;
        if (entries.readInt(QLatin1String(keys[i]), parsed) || !loaded.percent)
            sliders.at(i)->setRange(0, pixelMaximum);
        sliders.at(i)->setValue(loaded.margins.at(i));
    }
}

void CRPNode::saveParameters(QDomElement& parameters, QDomDocument document) const
{
    settings().write(parameters, document);
}

BaseNode::Operation CRPNode::operation() const
{
    return [settings = settings()](const QImage& image) { return Settings::apply(image, settings); };
}

QImage CRPNode::processXml(const QImage& image, const QString& parametersXml)
{
    return NodeSettings::applyText<Settings>(image, parametersXml);
}

StepFootprint CRPNode::footprint(const QSize& input, const QString& parametersXml)
{
    return NodeSettings::footprintText<Settings>(
        input, parametersXml, [](const QSize& size, const Settings& s) {
            const QVector<int> m = pixelMargins(size, s.margins, s.percent, 1.0);
            // A photo in another format than the crop's is converted first.
            return StepFootprint { MGraphX::croppedSize(size, m[0], m[1], m[2], m[3]),
                StepFootprint::pixels(size) };
        });
}

QImage CRPNode::cropImage(const QImage& image, const QVector<int>& margins, bool percent)
{
    const double factor = percent ? 1.0 : PreviewScale::factor(image);
    const QVector<int> m = pixelMargins(image.size(), margins, percent, factor);
    return MGraphX::crop(image, m[0], m[1], m[2], m[3]);
}

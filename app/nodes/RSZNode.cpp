#include "nodes/RSZNode.h"

#include "PixelWords.h"
#include "nodes/NodeControls.h"
#include "nodes/NodeSettings.h"
#include "photos/PreviewScale.h"
#include "widgets/ComboSlider.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QSignalBlocker>

#include <limits>

namespace {

constexpr int percentMinimum = 1;
constexpr int percentMaximum = 100;
constexpr int percentDefault = 50;
constexpr int pixelMinimum = 8;
constexpr int pixelMaximum = 15000;
constexpr int pixelDefault = 290;
// The preview's cap for an exact pixel size.
constexpr int previewCap = 700;

// A size computed in floating point, truncated toward zero and kept inside
// the int range.
int truncated(double value)
{
    if (!(value > 0.0))
        return 0;
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(value);
}

// What the operation does to an image of `source` size.
struct Scaling {
    bool resizes = false;
    QSize size;
    Qt::AspectRatioMode aspect = Qt::IgnoreAspectRatio;
};

Scaling scalingOf(const QSize& source, int width, int height, int mode, bool keepAspect, bool preview)
{
    Scaling scaling;
    switch (mode) {
    case RSZNode::Percentage:
        scaling.resizes = true;
        scaling.size
            = QSize(truncated(width / 100.0 * source.width()), truncated(height / 100.0 * source.height()));
        break;
    case RSZNode::MaximumPixels:
    case RSZNode::Pixels:
        if (mode == RSZNode::MaximumPixels || keepAspect) {
            // The downscaled preview cannot show a box meant for the
            // full-size photo, so it leaves the image as it is.
            if (!preview) {
                scaling.resizes = true;
                scaling.size = QSize(width, height);
                scaling.aspect = Qt::KeepAspectRatio;
            }
            break;
        }
        if (preview) {
            if (width > previewCap) {
                height = truncated(double(previewCap) / width * height);
                width = previewCap;
            } else if (height > previewCap) {
                width = truncated(double(previewCap) / height * width);
                height = previewCap;
            }
        }
        scaling.resizes = true;
        scaling.size = QSize(width, height);
        break;
    default:
        break;
    }
    return scaling;
}

// The size QImage::scaled gives an image of `source` size.
QSize scaledSize(const QSize& source, const Scaling& scaling)
{
    if (scaling.size.isEmpty())
        return QSize();
    QSize size = source.scaled(scaling.size, scaling.aspect);
    return QSize(qMax(size.width(), 1), qMax(size.height(), 1));
}

} // namespace

RSZNode::RSZNode(QWidget* parent)
    : BaseNode(QString::fromUtf8(OperationName), parent)
{
    setNodeIcon(name());

    modeBox = new QComboBox;
    modeBox->addItem(tr("Percentage"), int(Percentage));
    modeBox->addItem(tr("Maximum Pixels"), int(MaximumPixels));
    modeBox->addItem(tr("Pixels"), int(Pixels));

    const QString percent = QStringLiteral("%");
    const Settings defaults = Settings::pageDefaults();
    widthSlider = NodeControls::slider(percentMinimum, percentMaximum, defaults.width, 1, 1, percent);
    heightSlider = NodeControls::slider(percentMinimum, percentMaximum, defaults.height, 1, 1, percent);

    keepAspectBox = new QCheckBox;
    keepAspectBox->setChecked(defaults.keepAspect);
    keepAspectLabel = new QLabel(tr("Keep aspect ratio:"));
    keepAspectLabel->setBuddy(keepAspectBox);

    connect(widthSlider, &QMWidgets::ComboSlider::sliderMoved, this, &RSZNode::slotParametersChangedInternal);
    connect(
        heightSlider, &QMWidgets::ComboSlider::sliderMoved, this, &RSZNode::slotParametersChangedInternal);
    connect(
        modeBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &RSZNode::slotComboItemChanged);
    connect(keepAspectBox, &QCheckBox::clicked, this, &RSZNode::slotKeepAspectClicked);

    QFormLayout* form = NodeControls::addForm(pageLayout);
    form->addRow(tr("Scale by:"), modeBox);
    form->addRow(tr("Width:"), widthSlider);
    form->addRow(tr("Height:"), heightSlider);
    form->addRow(keepAspectLabel, keepAspectBox);
}

void RSZNode::slotComboItemChanged(int index)
{
    if (index >= Percentage && index <= Pixels) {
        const bool pixels = index != Percentage;
        const int minimum = pixels ? pixelMinimum : percentMinimum;
        const int maximum = pixels ? pixelMaximum : percentMaximum;
        const int value = pixels ? pixelDefault : percentDefault;
        const QString unit = pixels ? QStringLiteral("px") : QStringLiteral("%");
        // The mode's own values, set together: the width-height link must
        // not run on the way, and one render follows below.
        const QSignalBlocker blockHeight(heightSlider);
        const QSignalBlocker blockWidth(widthSlider);
        heightSlider->setRange(minimum, maximum);
        widthSlider->setRange(minimum, maximum);
        heightSlider->setUnit(unit);
        widthSlider->setUnit(unit);
        widthSlider->setValue(value);
        heightSlider->setValue(value);
        const bool aspectMatters = index != MaximumPixels;
        keepAspectBox->setEnabled(aspectMatters);
        keepAspectLabel->setEnabled(aspectMatters);
    }
    emit parametersChanged();
}

void RSZNode::slotParametersChangedInternal()
{
    const int mode = modeBox->currentIndex();
    if (keepAspectBox->isChecked() && (mode == Percentage || mode == Pixels)) {
        if (sender() == widthSlider) {
            const QSignalBlocker blocker(heightSlider);
            heightSlider->setValue(widthSlider->value());
        } else if (sender() == heightSlider) {
            const QSignalBlocker blocker(widthSlider);
            widthSlider->setValue(heightSlider->value());
        }
    }
    emit parametersChanged();
}

void RSZNode::slotKeepAspectClicked(bool checked)
{
    if (checked)
        widthSlider->setValue(heightSlider->value());
    emit parametersChanged();
}

RSZNode::Settings RSZNode::Settings::read(const Parameters& parameters, Settings start)
{
    parameters.readInt(QLatin1String(ModeKey), start.mode);
    const bool pixels = start.mode == MaximumPixels || start.mode == Pixels;
    const int minimum = pixels ? pixelMinimum : percentMinimum;
    const int maximum = pixels ? pixelMaximum : percentMaximum;
    parameters.readInt(QLatin1String(WidthKey), start.width, minimum, maximum);
    parameters.readInt(QLatin1String(HeightKey), start.height, minimum, maximum);
    parameters.readBool(QLatin1String(KeepAspectRatioKey), start.keepAspect);
    return start;
}

void RSZNode::Settings::write(QDomElement& parameters, QDomDocument document) const
{
    Parameters::append(parameters, document, QLatin1String(ModeKey), Parameters::intText(mode));
    Parameters::append(parameters, document, QLatin1String(WidthKey), Parameters::intText(width));
    Parameters::append(parameters, document, QLatin1String(HeightKey), Parameters::intText(height));
    Parameters::append(
        parameters, document, QLatin1String(KeepAspectRatioKey), Parameters::boolText(keepAspect));
}

QImage RSZNode::Settings::apply(const QImage& image, const Settings& settings)
{
    QImage result = image;
    return resizeImage(result, { settings.width, settings.height, settings.mode }, settings.keepAspect,
        PreviewScale::isPreview(image));
}

RSZNode::Settings RSZNode::settings() const
{
    // A list without a selection (a mode outside the list was loaded) has
    // no item value; it leaves the image alone, as the export does with the
    // -1 it then receives.
    return { modeBox->currentIndex() < 0 ? -1 : modeBox->currentData().toInt(), widthSlider->value(),
        heightSlider->value(), keepAspectBox->isChecked() };
}

void RSZNode::loadParameters(const QDomNode& parameters)
{
    // Choosing another mode sets the mode's own ranges and values, so on
    // the page only the sizes after the last mode that changed count.
    QVector<Parameters::Entry> entries = Parameters::read(parameters).entries();
    int sizesFrom = 0;
    for (int i = 0; i < entries.size(); ++i) {
        int mode = 0;
        if (entries.at(i).key != QLatin1String(Settings::ModeKey)
            || !Parameters::toInt(entries.at(i).text, mode))
            continue;
        const int before = modeBox->currentIndex();
        modeBox->setCurrentIndex(mode);
        if (modeBox->currentIndex() != before)
            sizesFrom = i + 1;
    }
    entries.remove(0, sizesFrom);
    const Settings loaded = Settings::read(Parameters(entries), settings());

    // Loaded sizes are taken as saved, not linked to each other.
    const int widthBefore = widthSlider->value();
    const int heightBefore = heightSlider->value();
    {
        const QSignalBlocker blockWidth(widthSlider);
        const QSignalBlocker blockHeight(heightSlider);
        widthSlider->setValue(loaded.width);
        heightSlider->setValue(loaded.height);
    }
    keepAspectBox->setChecked(loaded.keepAspect);
    if (widthSlider->value() != widthBefore || heightSlider->value() != heightBefore)
        emit parametersChanged();
}

void RSZNode::saveParameters(QDomElement& parameters, QDomDocument document) const
{
    Settings saved = settings();
    saved.mode = modeBox->currentIndex();
    saved.write(parameters, document);
}

BaseNode::Operation RSZNode::operation() const
{
    return [settings = settings()](const QImage& image) { return Settings::apply(image, settings); };
}

QImage RSZNode::processXml(const QImage& image, const QString& parametersXml)
{
    return NodeSettings::applyText<Settings>(image, parametersXml);
}

StepFootprint RSZNode::footprint(const QSize& input, const QString& parametersXml)
{
    return NodeSettings::footprintText<Settings>(
        input, parametersXml, [](const QSize& size, const Settings& s) {
            const Scaling scaling = scalingOf(size, s.width, s.height, s.mode, s.keepAspect, false);
            if (!scaling.resizes)
                return StepFootprint { size, 0 };
            // Smooth scaling reads a premultiplied copy of a photo with alpha.
            return StepFootprint { scaledSize(size, scaling), StepFootprint::pixels(size) };
        });
}

QImage RSZNode::resizeImage(QImage& image, const QVector<int>& values, bool keepAspect, bool preview)
{
    if (image.isNull() || values.size() < 3)
        return image;
    const int width = values.at(0);
    const int height = values.at(1);
    const int mode = values.at(2);

    const Scaling scaling = scalingOf(image.size(), width, height, mode, keepAspect, preview);
    const QSize fullSize = preview ? PreviewScale::fullSize(image) : QSize();
    // The toolkit's smooth scaling premultiplies; the steps after this one
    // get the photo's own format.
    if (scaling.resizes)
        image = MGraphX::inFormatGiven(
            image.scaled(scaling.size, scaling.aspect, Qt::SmoothTransformation), image.format());

    // Nodes after this one that take pixels of the full-size photo (crop,
    // watermark) scale them by this image's width over the "OrigSize" width:
    // state the size the export gives the photo, also where the preview
    // skipped the box or capped the size.
    if (fullSize.isValid() && !image.isNull()) {
        const QSize exported
            = scaledSize(fullSize, scalingOf(fullSize, width, height, mode, keepAspect, false));
        if (exported.isValid())
            PreviewScale::setFullSize(image, exported);
    }
    return image;
}

#include "RSZNode.h"

#include "ComboSlider.h"
#include "CommonData.h"
#include "NodeControls.h"
#include "Parameters.h"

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

const QString ModeKey = QStringLiteral("Mode");
const QString WidthKey = QStringLiteral("Width");
const QString HeightKey = QStringLiteral("Height");
const QString KeepAspectRatioKey = QStringLiteral("KeepAspectRatio");
const QString OrigSizeKey = QStringLiteral("OrigSize");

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

// The full-size photo's size behind a downscaled preview, from "OrigSize".
QSize fullSizeOf(const QImage& image)
{
    const QString text = image.text(OrigSizeKey);
    bool widthOk = false;
    bool heightOk = false;
    const int width = text.section(QLatin1Char('x'), 0, 0).toInt(&widthOk, 10);
    const int height = text.section(QLatin1Char('x'), 1, 1).toInt(&heightOk, 10);
    if (!widthOk || !heightOk || width <= 0 || height <= 0)
        return QSize();
    return QSize(width, height);
}

QImage resizeTask(QImage image, const QVector<int>& values, bool keepAspect, bool preview)
{
    return RSZNode::resizeImage(image, values, keepAspect, preview);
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
    widthSlider = NodeControls::slider(percentMinimum, percentMaximum, percentDefault, 1, 1, percent);
    heightSlider = NodeControls::slider(percentMinimum, percentMaximum, percentDefault, 1, 1, percent);

    keepAspectBox = new QCheckBox;
    keepAspectBox->setChecked(true);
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

int RSZNode::currentMode() const
{
    // A list without a selection (a mode outside the list was loaded) has
    // no item value; it leaves the image alone, as the export does with the
    // -1 it then receives.
    return modeBox->currentIndex() < 0 ? -1 : modeBox->currentData().toInt();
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

void RSZNode::loadParameters(const QDomNode& parameters)
{
    bool sizeChanged = false;
    const auto loadSize = [&sizeChanged](QMWidgets::ComboSlider* slider, const QString& text) {
        // Loaded sizes are taken as saved, not linked to each other.
        const int before = slider->value();
        const QSignalBlocker blocker(slider);
        NodeControls::loadSlider(slider, text);
        sizeChanged = sizeChanged || slider->value() != before;
    };
    for (const Parameters::Entry& entry : Parameters::read(parameters).entries()) {
        int mode = 0;
        if (entry.key == ModeKey && Parameters::toInt(entry.text, mode))
            modeBox->setCurrentIndex(mode);
        else if (entry.key == WidthKey)
            loadSize(widthSlider, entry.text);
        else if (entry.key == HeightKey)
            loadSize(heightSlider, entry.text);
        else if (entry.key == KeepAspectRatioKey)
            keepAspectBox->setChecked(Parameters::toBool(entry.text));
    }
    if (sizeChanged)
        emit parametersChanged();
}

void RSZNode::saveParameters(QDomElement& parameters, QDomDocument document) const
{
    Parameters::append(parameters, document, ModeKey, Parameters::intText(modeBox->currentIndex()));
    Parameters::append(parameters, document, WidthKey, Parameters::intText(widthSlider->value()));
    Parameters::append(parameters, document, HeightKey, Parameters::intText(heightSlider->value()));
    Parameters::append(
        parameters, document, KeepAspectRatioKey, Parameters::boolText(keepAspectBox->isChecked()));
}

void RSZNode::process(QImage& image)
{
    if (isActive()) {
        const QVector<int> values = { widthSlider->value(), heightSlider->value(), currentMode() };
        image = runPoolTask(
            &resizeTask, image, values, keepAspectBox->isChecked(), CommonData::instance()->isPreviewMode());
    }
    finishProcessing(image);
}

QImage RSZNode::processXml(const QImage& image, const QString& parametersXml)
{
    int mode = Percentage;
    int width = 100;
    int height = 100;
    bool keepAspect = true;
    const Parameters parameters = Parameters::fromXml(parametersXml);
    parameters.readInt(ModeKey, mode);
    // Sizes from flow text stay within what the mode's sliders offer.
    const bool pixels = mode == MaximumPixels || mode == Pixels;
    const int minimum = pixels ? pixelMinimum : percentMinimum;
    const int maximum = pixels ? pixelMaximum : percentMaximum;
    parameters.readInt(WidthKey, width, minimum, maximum);
    parameters.readInt(HeightKey, height, minimum, maximum);
    parameters.readBool(KeepAspectRatioKey, keepAspect);
    QImage result = image;
    return resizeImage(result, { width, height, mode }, keepAspect, false);
}

QImage RSZNode::resizeImage(QImage& image, const QVector<int>& values, bool keepAspect, bool preview)
{
    if (image.isNull() || values.size() < 3)
        return image;
    const int width = values.at(0);
    const int height = values.at(1);
    const int mode = values.at(2);

    const Scaling scaling = scalingOf(image.size(), width, height, mode, keepAspect, preview);
    const QSize fullSize = preview ? fullSizeOf(image) : QSize();
    if (scaling.resizes)
        image = image.scaled(scaling.size, scaling.aspect, Qt::SmoothTransformation);

    // Nodes after this one that take pixels of the full-size photo (crop,
    // watermark) scale them by this image's width over the "OrigSize" width:
    // state the size the export gives the photo, also where the preview
    // skipped the box or capped the size.
    if (fullSize.isValid() && !image.isNull()) {
        const QSize exported
            = scaledSize(fullSize, scalingOf(fullSize, width, height, mode, keepAspect, false));
        if (exported.isValid())
            image.setText(OrigSizeKey, QStringLiteral("%1x%2").arg(exported.width()).arg(exported.height()));
    }
    return image;
}

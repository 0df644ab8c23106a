#include "CRPNode.h"

#include "ComboSlider.h"
#include "GeometryOperations.h"
#include "NodeControls.h"
#include "Parameters.h"

#include <QComboBox>
#include <QFormLayout>
#include <QSignalBlocker>

#include <limits>

namespace {

constexpr int percentMaximum = 100;
// A loaded margin widens its slider to the pixel range in either mode.
constexpr int pixelMaximum = 1000;

const QString LeftKey = QStringLiteral("Left");
const QString RightKey = QStringLiteral("Right");
const QString TopKey = QStringLiteral("Top");
const QString BottomKey = QStringLiteral("Bottom");
const QString PercentageModeKey = QStringLiteral("PercentageMode");

// Preview pixels per full-size pixel: the image's width over the width in
// "OrigSize", or 1 for an image that is not a downscaled preview.
double previewFactor(const QImage& image)
{
    const QString origSize = image.text(QStringLiteral("OrigSize"));
    if (origSize.isEmpty())
        return 1.0;
    bool ok = false;
    const int fullWidth = origSize.section(QLatin1Char('x'), 0, 0).toInt(&ok, 10);
    if (!ok || fullWidth == 0)
        return 1.0;
    return double(image.width()) / fullWidth;
}

// A margin in whole pixels, truncated and kept within 0..size, so that no
// factor or hand-written number can overflow the operation's arithmetic.
int scaledMargin(int margin, double factor, int size)
{
    const double pixels = double(margin) * factor;
    if (!(pixels > 0.0))
        return 0;
    return pixels >= size ? size : int(pixels);
}

QImage cropTask(const QImage& image, const QVector<int>& margins, bool percent)
{
    return CRPNode::cropImage(image, margins, percent);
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

void CRPNode::loadParameters(const QDomNode& parameters)
{
    const QVector<QPair<QString, QMWidgets::ComboSlider*>> margins = { { LeftKey, leftSlider },
        { RightKey, rightSlider }, { TopKey, topSlider }, { BottomKey, bottomSlider } };
    for (const Parameters::Entry& entry : Parameters::read(parameters).entries()) {
        if (entry.key == PercentageModeKey) {
            const bool percent = Parameters::toBool(entry.text);
            modeBox->setCurrentIndex(percent ? 0 : 1);
            setUnits(percent);
            continue;
        }
        for (const auto& margin : margins) {
            int value = 0;
            if (entry.key == margin.first && Parameters::toInt(entry.text, value)) {
                margin.second->setRange(0, pixelMaximum);
                margin.second->setValue(value);
            }
        }
    }
}

void CRPNode::saveParameters(QDomElement& parameters, QDomDocument document) const
{
    Parameters::append(parameters, document, LeftKey, Parameters::intText(leftSlider->value()));
    Parameters::append(parameters, document, RightKey, Parameters::intText(rightSlider->value()));
    Parameters::append(parameters, document, TopKey, Parameters::intText(topSlider->value()));
    Parameters::append(parameters, document, BottomKey, Parameters::intText(bottomSlider->value()));
    Parameters::append(
        parameters, document, PercentageModeKey, Parameters::boolText(modeBox->currentIndex() == 0));
}

void CRPNode::process(QImage& image)
{
    if (isActive()) {
        QVector<int> margins;
        for (const QMWidgets::ComboSlider* slider : marginSliders())
            margins << slider->value();
        image = runPoolTask(&cropTask, image, margins, modeBox->currentIndex() == 0);
    }
    finishProcessing(image);
}

QImage CRPNode::processXml(const QImage& image, const QString& parametersXml)
{
    QVector<int> margins(4, 0);
    bool percent = true;
    const Parameters parameters = Parameters::fromXml(parametersXml);
    // Flow text may carry any number; cropImage ends percentages at 100 and
    // pixel margins at the image's size.
    const int maximum = std::numeric_limits<int>::max();
    parameters.readInt(LeftKey, margins[0], 0, maximum);
    parameters.readInt(RightKey, margins[1], 0, maximum);
    parameters.readInt(TopKey, margins[2], 0, maximum);
    parameters.readInt(BottomKey, margins[3], 0, maximum);
    parameters.readBool(PercentageModeKey, percent);
    return cropImage(image, margins, percent);
}

QImage CRPNode::cropImage(const QImage& image, const QVector<int>& margins, bool percent)
{
    const auto margin = [&margins](int i) { return i < margins.size() ? margins.at(i) : 0; };
    if (percent) {
        const auto share = [](int value) { return qBound(0, value, percentMaximum); };
        return MGraphX::cropPercent(
            image, share(margin(0)), share(margin(1)), share(margin(2)), share(margin(3)));
    }
    const double factor = previewFactor(image);
    const int width = image.width();
    const int height = image.height();
    return MGraphX::crop(image, scaledMargin(margin(0), factor, width),
        scaledMargin(margin(1), factor, width), scaledMargin(margin(2), factor, height),
        scaledMargin(margin(3), factor, height));
}

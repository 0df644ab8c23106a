#include "WMRNode.h"

#include "DirectionsWidget.h"
#include "FontEntry.h"
#include "Parameters.h"

#include "ColorWidget.h"
#include "ComboSlider.h"
#include "DataUri.h"
#include "MMessageBox.h"
#include "Os.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMutex>
#include <QMutexLocker>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Ranges of the page. Percent units are the default; a document may carry
// pixel values, which widen the ranges before they are set.
constexpr int percentSizeMaximum = 100;
constexpr int pixelSizeMaximum = 3000;
constexpr int percentOffsetLimit = 33;
constexpr int pixelOffsetLimit = 999;

QPushButton* styleButton(const QString& objectName, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setCheckable(true);
    button->setFixedSize(24, 24);
    return button;
}

QHBoxLayout* rowLayout(int spacing = 0)
{
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    if (spacing >= 0)
        layout->setSpacing(spacing);
    return layout;
}

// The export decodes the same logo for every photo of a run; the last one
// is kept, keyed by its text.
QImage decodeLogoOnce(const QString& dataUri)
{
    static QMutex mutex;
    static QString lastText;
    static QImage lastImage;
    const QMutexLocker locker(&mutex);
    if (dataUri != lastText) {
        lastImage = MGraphX::imageFromDataUri(dataUri);
        lastText = dataUri;
    }
    return lastImage;
}

// A combo box without a current item (a document asked for an index it
// does not have) stands for -1: no kind to draw, and not percent units,
// which is also what the export makes of the -1 the page then saves.
int currentValue(const QComboBox* box)
{
    return box->currentIndex() < 0 ? -1 : box->currentData().toInt();
}

} // namespace

const char* const WMRNode::builtInLogoName = "tarnvel.png";

WMRNode::WMRNode(QWidget* parent)
    : BaseNode(QString::fromUtf8(OperationName), parent)
    , logo(builtInLogo())
{
    setNodeIcon(name());

    kindBox = new QComboBox(this);
    kindBox->addItem(tr("Text"), 0);
    kindBox->addItem(tr("Image"), 1);

    sizeSlider = new QMWidgets::ComboSlider(QString(), this);
    sizeSlider->setMinimumWidth(290);
    sizeSlider->setRange(1, percentSizeMaximum);
    sizeSlider->setValue(60);
    sizeSlider->setTickInterval(20);
    sizeSlider->setUnit(QStringLiteral("%"));

    textEdit = new QLineEdit(QStringLiteral("Watermark"), this);
    directions = new DirectionsWidget(this);

    expandButton = styleButton(QStringLiteral("WMRShrinkButton"), this);
    boldButton = styleButton(QStringLiteral("BoldButton"), this);
    italicButton = styleButton(QStringLiteral("ItalicButton"), this);
    underlinedButton = styleButton(QStringLiteral("UnderlinedButton"), this);

    offsetsBox = new QGroupBox(this);
    xOffsetBox = new QSpinBox(offsetsBox);
    yOffsetBox = new QSpinBox(offsetsBox);
    for (QSpinBox* box : { xOffsetBox, yOffsetBox }) {
        box->setRange(-percentOffsetLimit, percentOffsetLimit);
        box->setValue(0);
    }
    xUnitLabel = new QLabel(QStringLiteral("%"), offsetsBox);
    yUnitLabel = new QLabel(QStringLiteral("%"), offsetsBox);

    percentModeBox = new QComboBox(this);
    percentModeBox->addItem(tr("% (percentage)"), 0);
    percentModeBox->addItem(tr("px (pixel)"), 1);

    transparencySlider = new QMWidgets::ComboSlider(QString(), this);
    transparencySlider->setMinimumWidth(290);
    transparencySlider->setRange(0, 100);
    transparencySlider->setValue(25);
    transparencySlider->setTickInterval(20);

    textColorWidget = new QMWidgets::ColorWidget(this);
    textColorWidget->setFixedSize(64, 28);
    textColorWidget->setColor(Qt::white);
    backgroundColorWidget = new QMWidgets::ColorWidget(this);
    backgroundColorWidget->setFixedSize(64, 28);
    backgroundColorWidget->setColor(Qt::black);
    backgroundCheck = new QCheckBox(this);
    backgroundCheck->setChecked(true);

    fontBox = new QFontComboBox(this);
    fontBox->setCurrentFont(QFont(QStringLiteral("Lucida Grande")));

    logoEdit = new QLineEdit(QLatin1String(builtInLogoName), this);
    browseButton = new QPushButton(this);
    browseButton->setObjectName(QStringLiteral("WMRBrowseButton"));
    browseButton->setFlat(true);
    browseButton->setFixedSize(24, 24);

    // Labels are kept so that the kind can hide or disable them with their
    // fields; each names its field for keyboard users.
    auto label = [this](const QString& text, QWidget* buddy) {
        auto* created = new QLabel(text, this);
        created->setBuddy(buddy);
        return created;
    };
    QLabel* kindLabel = label(tr("Kind:"), kindBox);
    logoLabel = label(tr("Logo:"), logoEdit);
    expandLabel = label(tr("Expand:"), expandButton);
    textLabel = label(tr("Text:"), textEdit);
    fontLabel = label(tr("Font:"), fontBox);
    textColorLabel = label(tr("Text color:"), textColorWidget);
    backgroundLabel = label(tr("Background:"), backgroundColorWidget);
    QLabel* transparencyLabel = label(tr("Transparency:"), transparencySlider);
    sizeLabel = label(tr("Size:"), sizeSlider);
    positionLabel = label(tr("Position:"), directions);
    QLabel* modeLabel = label(tr("Mode:"), percentModeBox);

    // Kind form: what is drawn.
    QHBoxLayout* logoRow = rowLayout();
    logoRow->addWidget(logoEdit);
    logoRow->addWidget(browseButton);
    QHBoxLayout* textRow = rowLayout();
    textRow->addWidget(textEdit);
    textRow->addWidget(boldButton);
    textRow->addWidget(italicButton);
    textRow->addWidget(underlinedButton);
    QHBoxLayout* backgroundRow = rowLayout(-1);
    backgroundRow->addWidget(backgroundColorWidget);
    backgroundRow->addWidget(backgroundCheck);

    auto* kindForm = new QFormLayout;
    kindForm->addRow(kindLabel, kindBox);
    kindForm->addRow(logoLabel, logoRow);
    kindForm->addRow(expandLabel, expandButton);
    kindForm->addRow(textLabel, textRow);
    kindForm->addRow(fontLabel, fontBox);
    kindForm->addRow(textColorLabel, textColorWidget);
    kindForm->addRow(backgroundLabel, backgroundRow);

    // Main form: how and where it is drawn.
    auto* offsetsForm = new QFormLayout(offsetsBox);
    QHBoxLayout* xRow = rowLayout();
    xRow->addWidget(xOffsetBox);
    xRow->addWidget(xUnitLabel);
    QHBoxLayout* yRow = rowLayout();
    yRow->addWidget(yOffsetBox);
    yRow->addWidget(yUnitLabel);
    auto* xLabel = new QLabel(QStringLiteral("x:"), offsetsBox);
    xLabel->setBuddy(xOffsetBox);
    auto* yLabel = new QLabel(QStringLiteral("y:"), offsetsBox);
    yLabel->setBuddy(yOffsetBox);
    offsetsForm->addRow(xLabel, xRow);
    offsetsForm->addRow(yLabel, yRow);

    QHBoxLayout* positionRow = rowLayout();
    positionRow->addWidget(directions);
    positionRow->addWidget(offsetsBox);

    auto* mainForm = new QFormLayout;
    mainForm->setSpacing(5);
    mainForm->addRow(transparencyLabel, transparencySlider);
    mainForm->addRow(sizeLabel, sizeSlider);
    mainForm->addRow(positionLabel, positionRow);
    mainForm->addRow(modeLabel, percentModeBox);

    auto* mainColumn = new QVBoxLayout;
    mainColumn->addStretch(1);
    mainColumn->addLayout(mainForm);
    mainColumn->addStretch(1);

    auto* separator = new QFrame(this);
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Plain);
    separator->setLineWidth(2);
    separator->setFixedWidth(15);

    QHBoxLayout* row = rowLayout(-1);
    row->addStretch(1);
    row->addLayout(kindForm);
    row->addWidget(separator);
    row->addLayout(mainColumn);
    row->addStretch(1);

    pageLayout->addStretch(1);
    pageLayout->addLayout(row);
    pageLayout->addStretch(1);

    connect(sizeSlider, &QMWidgets::ComboSlider::sliderMoved, this, &BaseNode::parametersChanged);
    connect(transparencySlider, &QMWidgets::ComboSlider::sliderMoved, this, &BaseNode::parametersChanged);
    connect(directions, &DirectionsWidget::directionChanged, this, &BaseNode::parametersChanged);
    connect(textEdit, &QLineEdit::textChanged, this, &BaseNode::parametersChanged);
    for (QPushButton* button : { boldButton, italicButton, underlinedButton })
        connect(button, &QPushButton::clicked, this, &BaseNode::parametersChanged);
    for (QSpinBox* box : { xOffsetBox, yOffsetBox })
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, &BaseNode::parametersChanged);
    connect(fontBox, &QFontComboBox::currentFontChanged, this, &BaseNode::parametersChanged);
    connect(backgroundCheck, &QCheckBox::stateChanged, this, &BaseNode::parametersChanged);
    connect(textColorWidget, &QMWidgets::ColorWidget::colorChanged, this, &BaseNode::parametersChanged);
    connect(backgroundColorWidget, &QMWidgets::ColorWidget::colorChanged, this, &BaseNode::parametersChanged);
    connect(kindBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &WMRNode::slotKindChanged);
    connect(expandButton, &QPushButton::clicked, this, &WMRNode::slotShrinkClicked);
    connect(percentModeBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &WMRNode::slotPercentModeChanged);
    connect(browseButton, &QPushButton::clicked, this, &WMRNode::slotWMRBrowse);

    setSizeControlsEnabled(!expandButton->isChecked());
    emit parametersChanged();
    slotKindChanged(kindBox->currentIndex());
    slotPercentModeChanged(percentModeBox->currentIndex());
}

void WMRNode::setSizeControlsEnabled(bool enabled)
{
    sizeSlider->setEnabled(enabled);
    directions->setEnabled(enabled);
    offsetsBox->setEnabled(enabled);
    positionLabel->setEnabled(enabled);
    sizeLabel->setEnabled(enabled);
}

void WMRNode::slotShrinkClicked(bool checked)
{
    setSizeControlsEnabled(!checked);
    emit parametersChanged();
}

void WMRNode::slotKindChanged(int index)
{
    const bool image = index != 0;
    for (QWidget* widget : std::initializer_list<QWidget*> { textEdit, boldButton, italicButton,
             underlinedButton, fontBox, textColorWidget, backgroundColorWidget, backgroundCheck, textLabel,
             fontLabel, textColorLabel, backgroundLabel })
        widget->setVisible(!image);
    for (QWidget* widget :
        std::initializer_list<QWidget*> { logoEdit, browseButton, expandButton, logoLabel, expandLabel })
        widget->setVisible(image);
    setSizeControlsEnabled(image ? !expandButton->isChecked() : true);
    emit parametersChanged();
}

void WMRNode::slotPercentModeChanged(int index)
{
    const bool pixels = index != 0;
    const QString unit = pixels ? QStringLiteral("px") : QStringLiteral("%");
    xUnitLabel->setText(unit);
    yUnitLabel->setText(unit);
    sizeSlider->setUnit(unit);
    sizeSlider->setRange(1, pixels ? pixelSizeMaximum : percentSizeMaximum);
    sizeSlider->setTickInterval(pixels ? 30 : 20);
    const int offsetLimit = pixels ? pixelOffsetLimit : percentOffsetLimit;
    xOffsetBox->setRange(-offsetLimit, offsetLimit);
    yOffsetBox->setRange(-offsetLimit, offsetLimit);
    emit parametersChanged();
}

void WMRNode::slotWMRBrowse()
{
    const QString path = Os::getOpenFileName(this, tr("Open the watermark file"), QString(), QString());
    if (path.isEmpty())
        return;
    if (logo.load(path)) {
        logoEdit->setText(QFileInfo(path).fileName());
        emit parametersChanged();
        return;
    }
    // The failed load has emptied the logo; it draws nothing until another
    // file or a document brings one.
    QMWidgets::MMessageBox::critical(
        this, tr("Warning"), tr("Can not open the image file:") + path, QMessageBox::Ok);
}

void WMRNode::loadParameters(const QDomNode& parameters)
{
    // Document order matters: Size and the offsets come before PercentMode
    // in a saved node, so a pixel value widens its range first and keeps its
    // value when the units switch afterwards.
    for (const Parameters::Entry& entry : Parameters::read(parameters).entries()) {
        const QString& key = entry.key;
        const QString& text = entry.text;
        int number = 0;
        if (key == QLatin1String("Mode")) {
            if (Parameters::toInt(text, number))
                kindBox->setCurrentIndex(number);
        } else if (key == QLatin1String("PercentMode")) {
            if (Parameters::toInt(text, number))
                percentModeBox->setCurrentIndex(number);
        } else if (key == QLatin1String("Size")) {
            if (Parameters::toInt(text, number)) {
                if (number > percentSizeMaximum)
                    sizeSlider->setRange(1, pixelSizeMaximum);
                sizeSlider->setValue(number);
            }
        } else if (key == QLatin1String("XOffset") || key == QLatin1String("YOffset")) {
            if (Parameters::toInt(text, number)) {
                QSpinBox* box = key == QLatin1String("XOffset") ? xOffsetBox : yOffsetBox;
                if (number < -percentOffsetLimit || number > percentOffsetLimit)
                    box->setRange(-pixelOffsetLimit, pixelOffsetLimit);
                box->setValue(number);
            }
        } else if (key == QLatin1String("Transparency")) {
            if (Parameters::toInt(text, number))
                transparencySlider->setValue(number);
        } else if (key == QLatin1String("Text")) {
            textEdit->setText(text);
        } else if (key == QLatin1String("ImageName")) {
            logoEdit->setText(text);
        } else if (key == QLatin1String("ImageData")) {
            if (!text.isEmpty())
                logo = MGraphX::imageFromDataUri(text);
        } else if (key == QLatin1String("Expand")) {
            expandButton->setChecked(Parameters::toBool(text));
        } else if (key == QLatin1String("Bold")) {
            boldButton->setChecked(Parameters::toBool(text));
        } else if (key == QLatin1String("Italic")) {
            italicButton->setChecked(Parameters::toBool(text));
        } else if (key == QLatin1String("Underlined")) {
            underlinedButton->setChecked(Parameters::toBool(text));
        } else if (key == QLatin1String("BackgroundEnabled")) {
            backgroundCheck->setChecked(Parameters::toBool(text));
        } else if (key == QLatin1String("Color")) {
            textColorWidget->setColor(Parameters::toColor(text));
        } else if (key == QLatin1String("Background")) {
            backgroundColorWidget->setColor(Parameters::toColor(text));
        } else if (key == QLatin1String("Font")) {
            selectFontEntry(fontBox, text);
        } else if (key == QLatin1String("Position")) {
            const int direction = directionFromName(text);
            if (direction >= 0)
                directions->setDirection(direction);
        }
    }
}

void WMRNode::saveParameters(QDomElement& parameters, QDomDocument document) const
{
    auto add = [&](const char* key, const QString& text) {
        Parameters::append(parameters, document, QLatin1String(key), text);
    };
    add("Mode", Parameters::intText(kindBox->currentIndex()));
    add("Size", Parameters::intText(sizeSlider->value()));
    add("Text", textEdit->text());
    add("Position", directionName(directions->direction()));
    add("Expand", Parameters::boolText(expandButton->isChecked()));
    add("Bold", Parameters::boolText(boldButton->isChecked()));
    add("Italic", Parameters::boolText(italicButton->isChecked()));
    add("Underlined", Parameters::boolText(underlinedButton->isChecked()));
    add("XOffset", Parameters::intText(xOffsetBox->value()));
    add("YOffset", Parameters::intText(yOffsetBox->value()));
    add("PercentMode", Parameters::intText(percentModeBox->currentIndex()));
    add("Transparency", Parameters::intText(transparencySlider->value()));
    add("Color", Parameters::colorText(textColorWidget->color()));
    add("Background", Parameters::colorText(backgroundColorWidget->color()));
    add("BackgroundEnabled", Parameters::boolText(backgroundCheck->isChecked()));
    add("Font", fontBox->currentFont().family());
    // The built-in logo travels by name only: every installation has it.
    const bool builtIn = logoEdit->text() == QLatin1String(builtInLogoName);
    add("ImageData", builtIn ? QString() : MGraphX::imageToDataUri(logo, QStringLiteral("PNG"), -1));
    add("ImageName", logoEdit->text());
}

WMRNode::WMRParams WMRNode::pageParams() const
{
    WMRParams params;
    params.kind = currentValue(kindBox);
    params.text = textEdit->text();
    params.xOffset = xOffsetBox->value();
    params.yOffset = yOffsetBox->value();
    params.font = fontBox->currentFont();
    params.bold = boldButton->isChecked();
    params.italic = italicButton->isChecked();
    params.underlined = underlinedButton->isChecked();
    params.size = sizeSlider->value();
    params.position = directions->direction();
    params.transparency = transparencySlider->value();
    params.textColor = textColorWidget->color();
    params.backgroundColor = backgroundColorWidget->color();
    params.backgroundEnabled = backgroundCheck->isChecked();
    params.expand = expandButton->isChecked();
    params.logo = logo;
    params.imageName = logoEdit->text();
    params.pixelMode = currentValue(percentModeBox);
    return params;
}

namespace {

QImage drawTask(QImage image, const WMRNode::WMRParams& params)
{
    return WMRNode::drawWatermark(image, params);
}

} // namespace

void WMRNode::process(QImage& image)
{
    if (isActive())
        image = runPoolTask(&drawTask, image, pageParams());
    finishProcessing(image);
}

QImage WMRNode::processXml(const QImage& image, const QString& parametersXml)
{
    WMRParams params;
    params.imageName = QLatin1String(builtInLogoName);
    params.logo = builtInLogo();

    // Numbers are held to the ranges the page offers (the size may stay at
    // its default 0); a hand-edited document cannot ask for more.
    for (const Parameters::Entry& entry : Parameters::fromXml(parametersXml).entries()) {
        const QString& key = entry.key;
        const QString& text = entry.text;
        int number = 0;
        const bool isNumber = Parameters::toInt(text, number);
        if (key == QLatin1String("Mode")) {
            if (isNumber)
                params.kind = number;
        } else if (key == QLatin1String("PercentMode")) {
            if (isNumber)
                params.pixelMode = number;
        } else if (key == QLatin1String("Size")) {
            if (isNumber)
                params.size = qBound(0, number, pixelSizeMaximum);
        } else if (key == QLatin1String("XOffset")) {
            if (isNumber)
                params.xOffset = qBound(-pixelOffsetLimit, number, pixelOffsetLimit);
        } else if (key == QLatin1String("YOffset")) {
            if (isNumber)
                params.yOffset = qBound(-pixelOffsetLimit, number, pixelOffsetLimit);
        } else if (key == QLatin1String("Transparency")) {
            if (isNumber)
                params.transparency = qBound(0, number, 100);
        } else if (key == QLatin1String("Text")) {
            params.text = text;
        } else if (key == QLatin1String("ImageName")) {
            params.imageName = text;
        } else if (key == QLatin1String("ImageData")) {
            if (!text.isEmpty())
                params.logo = decodeLogoOnce(text);
        } else if (key == QLatin1String("Expand")) {
            params.expand = Parameters::toBool(text);
        } else if (key == QLatin1String("Bold")) {
            params.bold = Parameters::toBool(text);
        } else if (key == QLatin1String("Italic")) {
            params.italic = Parameters::toBool(text);
        } else if (key == QLatin1String("Underlined")) {
            params.underlined = Parameters::toBool(text);
        } else if (key == QLatin1String("BackgroundEnabled")) {
            params.backgroundEnabled = Parameters::toBool(text);
        } else if (key == QLatin1String("Color")) {
            params.textColor = Parameters::toColor(text);
        } else if (key == QLatin1String("Background")) {
            params.backgroundColor = Parameters::toColor(text);
        } else if (key == QLatin1String("Font")) {
            params.font = QFont(text);
        } else if (key == QLatin1String("Position")) {
            const int direction = directionFromName(text);
            if (direction >= 0)
                params.position = direction;
        }
    }

    QImage result = image;
    return drawWatermark(result, params);
}

QString WMRNode::directionName(int direction)
{
    static const char* const names[] = { "TopLeft", "TopMiddle", "TopRight", "MiddleLeft", "Middle",
        "MiddleRight", "BottomLeft", "BottomMiddle" };
    if (direction < 0 || direction > BottomMiddle)
        return QStringLiteral("BottomRight");
    return QLatin1String(names[direction]);
}

int WMRNode::directionFromName(const QString& name)
{
    for (int direction = TopLeft; direction <= BottomRight; ++direction) {
        if (name == directionName(direction))
            return direction;
    }
    return -1;
}

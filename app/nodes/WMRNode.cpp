/*
 * Sets up a text or logo watermark on a page and draws it, with one WMRParams value passed between
 * the steps. The constructor creates the controls, lays them out, connects them and then fills
 * them with the defaults. settings() gathers the controls into a WMRParams, setSettings() spreads
 * one over them, and read() and write() carry it from and to XML. A logo travels as three things
 * that belong together: the picture, its encoded text and a flag saying the text is still to be
 * decoded. The decoding waits until WMRParams::apply() needs the picture.
 */
#include "nodes/WMRNode.h"

#include "nodes/DirectionsWidget.h"
#include "nodes/FontEntry.h"
#include "nodes/LogoCache.h"
#include "nodes/NodeSettings.h"
#include "photos/PhotoReading.h"

#include "DataUri.h"
#include "dialogs/MMessageBox.h"
#include "frame/Os.h"
#include "widgets/ColorWidget.h"
#include "widgets/ComboSlider.h"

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
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QValidator>

#include <functional>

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

// A spacing of 0 sets the widgets edge to edge; a negative one skips setSpacing(), so the row
// keeps the spacing Qt gives it by default.
QHBoxLayout* rowLayout(int spacing = 0)
{
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    if (spacing >= 0)
        layout->setSpacing(spacing);
    return layout;
}

// A combo box without a current item (a document asked for an index it
// does not have) stands for -1: no kind to draw, and not percent units,
// which is also what the export makes of the -1 the page then saves.
int currentValue(const QComboBox* box)
{
    return box->currentIndex() < 0 ? -1 : box->currentData().toInt();
}

// The field takes a character (at most a surrogate pair) past the length
// a watermark keeps, so that the validator sees whether the length falls
// inside a letter, and cuts there: the field's own cut would split it.
constexpr int textFieldLength = WMRNode::maximumTextLength + 2;

// Cuts typed or pasted text to what a watermark keeps. Typing and pasting
// put their text in front of the cursor: what does not fit is cut from the
// end of what came in, so the text that was there stays whole.
class BoundedTextValidator : public QValidator {
public:
    BoundedTextValidator(std::function<void()> cut, QObject* parent)
        : QValidator(parent)
        , onCut(std::move(cut))
    {
    }

    // Shortens over-long input in place and still answers Acceptable, so an edit is trimmed and
    // not refused. If the limit were 10, pasting XYZ after abcd in abcdefgh would give abcdXYZefgh
    // with the cursor at 7. The part after the cursor, efgh, needs 4 places, so the part before it
    // may keep 6 and becomes abcdXY. The result is abcdXYefgh, with the cursor at 6.
    State validate(QString& input, int& position) const override
    {
        QString bounded = WMRNode::boundedText(input);
        if (bounded.size() != input.size()) {
            const QStringRef after = input.midRef(position);
            // Where the new text starts: the end of what it shares with the
            // text before it, up to the part after the cursor.
            const int shared = qMin(position, previous.size() - after.size());
            // Counts the characters in front that the old text and the input have in common, 4
            // when XYZ is pasted after abcd. A negative bound, possible when the old text is
            // shorter than the part after the cursor, leaves it at 0.
            int start = 0;
            while (start < shared && previous.at(start) == input.at(start))
                ++start;
            QString head
                = WMRNode::boundedText(input.left(position), WMRNode::maximumTextLength - after.size());
            // Bounding the front part may drop a whole letter and so reach back into text that was
            // already there; that text goes back in, and the call below does the final cut.
            if (head.size() < start)
                head = input.left(start);
            bounded = WMRNode::boundedText(head + after);
            position = qMin(int(head.size()), int(bounded.size()));
            input = bounded;
            onCut();
        }
        // Stored for short input as well, since the next edit is compared with it; that is why the
        // member is mutable in a const method.
        previous = input;
        return Acceptable;
    }

private:
    std::function<void()> onCut;
    // The text as last accepted: what an edit started from.
    mutable QString previous;
};

} // namespace

const char* const WMRNode::builtInLogoName = "tarnvel.png";

WMRNode::WMRNode(QWidget* parent)
    : BaseNode(QString::fromUtf8(OperationName), parent)
{
    setNodeIcon(name());

    // Created in the order the keyboard visits them.
    kindBox = new QComboBox(this);
    // The item data repeats the index, so a number that setSettings() hands to setCurrentIndex()
    // comes back unchanged through currentValue(). The value 1 is the one for which apply()
    // decodes a logo.
    kindBox->addItem(tr("Text"), 0);
    kindBox->addItem(tr("Image"), 1);
    sizeSlider = pageSlider(1, percentSizeMaximum);
    sizeSlider->setUnit(QStringLiteral("%"));
    buildTextField();
    directions = new DirectionsWidget(this);
    buildStyleButtons();
    buildOffsetsBox();
    percentModeBox = new QComboBox(this);
    percentModeBox->addItem(tr("% (percentage)"), 0);
    percentModeBox->addItem(tr("px (pixel)"), 1);
    transparencySlider = pageSlider(0, 100);
    buildColorFields();
    fontBox = new QFontComboBox(this);
    buildLogoField();
    buildLabels();

    QFormLayout* kindForm = buildKindForm();
    QLayout* placementForm = buildPlacementForm();
    QHBoxLayout* row = rowLayout(-1);
    row->addStretch(1);
    row->addLayout(kindForm);
    row->addWidget(buildSeparator());
    row->addLayout(placementForm);
    row->addStretch(1);

    pageLayout->addStretch(1);
    pageLayout->addLayout(row);
    pageLayout->addStretch(1);

    // Needs the controls to exist already, and comes before the defaults so that a change of index
    // made by them reaches the slots.
    connectControls();

    setSettings(WMRParams::pageDefaults());
    setSizeControlsEnabled(!expandButton->isChecked());
    emit parametersChanged();
    // A combo box selects index 0 as its first item is added, so setting kind 0 changes nothing
    // and sends no signal. The slots are called by hand to hide the logo fields and to set the
    // units and ranges once.
    slotKindChanged(kindBox->currentIndex());
    slotPercentModeChanged(percentModeBox->currentIndex());
}

QMWidgets::ComboSlider* WMRNode::pageSlider(int minimum, int maximum)
{
    auto* slider = new QMWidgets::ComboSlider(QString(), this);
    slider->setMinimumWidth(290);
    slider->setRange(minimum, maximum);
    slider->setTickInterval(20);
    return slider;
}

void WMRNode::buildTextField()
{
    textEdit = new QLineEdit(this);
    // The text takes the field column's whole width, whatever its own
    // preference, and never less than a word's room.
    textEdit->setSizePolicy(QSizePolicy::Ignored, textEdit->sizePolicy().verticalPolicy());
    textEdit->setMinimumWidth(100);
    textEdit->setMaxLength(textFieldLength);
    // The validator just raises a flag, because it runs while the field is still taking in the
    // edit; the textEdited handler in connectControls() picks the flag up afterwards. The field is
    // the validator's parent and deletes it.
    textEdit->setValidator(new BoundedTextValidator([this] { textCutPending = true; }, textEdit));
    const QString textLimits
        = tr("At most %1 characters, and at most %2 accents on a letter; longer text is cut.")
              .arg(maximumTextLength)
              .arg(maximumMarksPerLetter);
    textEdit->setToolTip(textLimits);
    // Says why a text stopped short; the limits are in its tool tip.
    textCutNote = new QLabel(tr("Longer text was cut"), this);
    textCutNote->setToolTip(textLimits);
    textCutNote->setWordWrap(true);
}

void WMRNode::buildStyleButtons()
{
    // Checked means expanded, although the object name and the slot speak of shrinking.
    expandButton = styleButton(QStringLiteral("WMRShrinkButton"), this);
    boldButton = styleButton(QStringLiteral("BoldButton"), this);
    italicButton = styleButton(QStringLiteral("ItalicButton"), this);
    underlinedButton = styleButton(QStringLiteral("UnderlinedButton"), this);
}

void WMRNode::buildOffsetsBox()
{
    // The spin boxes and unit labels are children of this box, so setSizeControlsEnabled()
    // disables them by disabling the box.
    offsetsBox = new QGroupBox(this);
    xOffsetBox = new QSpinBox(offsetsBox);
    yOffsetBox = new QSpinBox(offsetsBox);
    for (QSpinBox* box : { xOffsetBox, yOffsetBox }) {
        box->setRange(-percentOffsetLimit, percentOffsetLimit);
        box->setValue(0);
    }
    xUnitLabel = new QLabel(QStringLiteral("%"), offsetsBox);
    yUnitLabel = new QLabel(QStringLiteral("%"), offsetsBox);
}

void WMRNode::buildColorFields()
{
    textColorWidget = new QMWidgets::ColorWidget(this);
    textColorWidget->setFixedSize(64, 28);
    textColorWidget->setColor(Qt::white);
    backgroundColorWidget = new QMWidgets::ColorWidget(this);
    backgroundColorWidget->setFixedSize(64, 28);
    backgroundColorWidget->setColor(Qt::black);
    backgroundCheck = new QCheckBox(this);
    backgroundCheck->setChecked(true);
}

void WMRNode::buildLogoField()
{
    // Holds a name to show and to save; the picture behind it comes from the built-in logo,
    // slotWMRBrowse() or a loaded document.
    logoEdit = new QLineEdit(this);
    browseButton = new QPushButton(this);
    browseButton->setObjectName(QStringLiteral("WMRBrowseButton"));
    browseButton->setFlat(true);
    browseButton->setFixedSize(24, 24);
}

void WMRNode::buildLabels()
{
    // Labels are kept so that the forms can place them and the kind can
    // hide or disable them with their fields; each names its field for
    // keyboard users.
    auto label = [this](const QString& text, QWidget* buddy) {
        auto* created = new QLabel(text, this);
        created->setBuddy(buddy);
        return created;
    };
    kindLabel = label(tr("Kind:"), kindBox);
    logoLabel = label(tr("Logo:"), logoEdit);
    expandLabel = label(tr("Expand:"), expandButton);
    textLabel = label(tr("Text:"), textEdit);
    fontLabel = label(tr("Font:"), fontBox);
    textColorLabel = label(tr("Text color:"), textColorWidget);
    backgroundLabel = label(tr("Background:"), backgroundColorWidget);
    transparencyLabel = label(tr("Transparency:"), transparencySlider);
    sizeLabel = label(tr("Size:"), sizeSlider);
    positionLabel = label(tr("Position:"), directions);
    modeLabel = label(tr("Mode:"), percentModeBox);
}

// What is drawn.
QFormLayout* WMRNode::buildKindForm()
{
    QHBoxLayout* logoRow = rowLayout();
    logoRow->addWidget(logoEdit);
    logoRow->addWidget(browseButton);
    // The style buttons sit beside the text colour, so the text gets the
    // field column's whole width.
    QHBoxLayout* styleRow = rowLayout();
    styleRow->addWidget(textColorWidget);
    styleRow->addStretch(1);
    styleRow->addWidget(boldButton);
    styleRow->addWidget(italicButton);
    styleRow->addWidget(underlinedButton);
    QHBoxLayout* backgroundRow = rowLayout(-1);
    backgroundRow->addWidget(backgroundColorWidget);
    backgroundRow->addWidget(backgroundCheck);

    // The rows of both kinds share this form; slotKindChanged() shows one set and hides the other,
    // so a field or label added here for one kind must also go into that slot's list.
    auto* kindForm = new QFormLayout;
    kindForm->addRow(kindLabel, kindBox);
    kindForm->addRow(logoLabel, logoRow);
    kindForm->addRow(expandLabel, expandButton);
    auto* textColumn = new QVBoxLayout;
    textColumn->setContentsMargins(0, 0, 0, 0);
    textColumn->setSpacing(0);
    textColumn->addWidget(textEdit);
    textColumn->addWidget(textCutNote);
    kindForm->addRow(textLabel, textColumn);
    kindForm->addRow(fontLabel, fontBox);
    kindForm->addRow(textColorLabel, styleRow);
    kindForm->addRow(backgroundLabel, backgroundRow);
    return kindForm;
}

// How and where it is drawn.
QLayout* WMRNode::buildPlacementForm()
{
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
    // On the narrower pages of smaller screens a slider goes under its label
    // rather than cutting the label off.
    mainForm->setRowWrapPolicy(QFormLayout::WrapLongRows);
    mainForm->addRow(transparencyLabel, transparencySlider);
    mainForm->addRow(sizeLabel, sizeSlider);
    mainForm->addRow(positionLabel, positionRow);
    mainForm->addRow(modeLabel, percentModeBox);

    auto* mainColumn = new QVBoxLayout;
    mainColumn->addStretch(1);
    mainColumn->addLayout(mainForm);
    mainColumn->addStretch(1);
    return mainColumn;
}

QFrame* WMRNode::buildSeparator()
{
    auto* separator = new QFrame(this);
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Plain);
    separator->setLineWidth(2);
    separator->setFixedWidth(15);
    return separator;
}

void WMRNode::connectControls()
{
    connect(sizeSlider, &QMWidgets::ComboSlider::sliderMoved, this, &BaseNode::parametersChanged);
    connect(transparencySlider, &QMWidgets::ComboSlider::sliderMoved, this, &BaseNode::parametersChanged);
    connect(directions, &DirectionsWidget::directionChanged, this, &BaseNode::parametersChanged);
    connect(textEdit, &QLineEdit::textChanged, this, &BaseNode::parametersChanged);
    // The note stays until the field is emptied, so typing on after a cut
    // does not hide why the text stopped short.
    connect(textEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        // The pending flag is consumed here and turned into a lasting one: after a cut, typing on
        // keeps textCut set by way of its old value, and emptying the field clears it. textEdited
        // comes from the user's edits and not from setText(), so loadParameters() works textCut
        // out for itself.
        textCut = !text.isEmpty() && (textCut || textCutPending);
        textCutPending = false;
        showTextCutNote();
    });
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
}

// Disabled controls keep their values and settings() reads them all the same, so size, position
// and offsets survive while expanding is on.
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
    // Any index but 0 brings up the logo fields, -1 included. For a box without a current item
    // settings() gives kind -1, for which apply() decodes no logo.
    const bool image = index != 0;
    for (QWidget* widget : std::initializer_list<QWidget*> { textEdit, boldButton, italicButton,
             underlinedButton, fontBox, textColorWidget, backgroundColorWidget, backgroundCheck, textLabel,
             fontLabel, textColorLabel, backgroundLabel })
        widget->setVisible(!image);
    for (QWidget* widget :
        std::initializer_list<QWidget*> { logoEdit, browseButton, expandButton, logoLabel, expandLabel })
        widget->setVisible(image);
    // The note is in neither list because its visibility depends on the text as well as on the
    // kind.
    showTextCutNote();
    // Expanding is an option of the logo, so text gets the size controls back whatever the hidden
    // button says.
    setSizeControlsEnabled(image ? !expandButton->isChecked() : true);
    emit parametersChanged();
}

// Changes the units without converting numbers: an offset of 20 px becomes 20 %. A spin box pulls
// its value into a narrowed range, so 500 px becomes 33 %, and switching back leaves it at 33. An
// index of -1 counts as pixels here, in line with read(), which applies its percent cap for mode 0
// alone.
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
    QString imageData;
    const QImage picked = pickedLogo(path, &imageData);
    if (picked.isNull()) {
        // A refused pick changes nothing: the old logo stays in the
        // preview, the export and the saved flow.
        QMWidgets::MMessageBox::critical(
            this, tr("Warning"), tr("Can not open the image file:") + path, QMessageBox::Ok);
        return;
    }
    // Picture, flag and text change together. With the flag left set, decodedLogo() would ignore
    // the picture and ask the cache for the text's image.
    logo = picked;
    logoPending = false;
    logoData = imageData;
    logoEdit->setText(QFileInfo(path).fileName());
    emit parametersChanged();
}

// Gives the picture as it comes back from its encoded text, or a null image if reading or encoding
// fails, in which case imageData is left untouched. imageData may be null when the text is not
// wanted.
QImage WMRNode::pickedLogo(const QString& path, QString* imageData)
{
    // Read as a photo is read: a logo file is as much outside data.
    QImage image = readPhoto(path);
    if (image.isNull())
        return QImage();
    // A picture too large on either side is scaled with its proportions kept: if the limit were
    // 1000, 4000 by 2000 would become 1000 by 500. A smaller logo is not enlarged.
    const int side = MGraphX::maximumDataUriImageSide;
    if (image.width() > side || image.height() > side)
        image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const QString data = MGraphX::imageToDataUri(image, QStringLiteral("PNG"), -1);
    // Decoding the fresh text again shows whether it can be read back, and makes the page draw the
    // same pixels that loading the text gives.
    const QImage travelled = MGraphX::imageFromDataUri(data);
    if (travelled.isNull())
        return QImage();
    if (imageData)
        *imageData = data;
    return travelled;
}

WMRNode::WMRParams WMRNode::WMRParams::pageDefaults()
{
    WMRParams params;
    params.kind = 0;
    params.text = QStringLiteral("Watermark");
    params.font = QFont(QStringLiteral("Lucida Grande"));
    params.size = 60;
    params.position = BottomRight;
    params.transparency = 25;
    params.logo = builtInLogo();
    params.imageName = QLatin1String(builtInLogoName);
    return params;
}

// Beyond the logo and its name the member initialisers decide, so changing one of them changes
// these defaults, and also pageDefaults() where that function sets nothing.
WMRNode::WMRParams WMRNode::WMRParams::batchDefaults()
{
    WMRParams params;
    params.imageName = QLatin1String(builtInLogoName);
    params.logo = builtInLogo();
    return params;
}

// Goes through the entries in order, so of two with the same key the later one counts. Unknown
// keys are passed over, and text that is no number leaves a numeric field at its starting value.
WMRNode::WMRParams WMRNode::WMRParams::read(const Parameters& parameters, WMRParams start)
{
    WMRParams params = std::move(start);
    for (const Parameters::Entry& entry : parameters.entries()) {
        const QString& key = entry.key;
        const QString& text = entry.text;
        int number = 0;
        const bool isNumber = Parameters::toInt(text, number);
        if (key == QLatin1String(ModeKey)) {
            if (isNumber)
                params.kind = number;
        } else if (key == QLatin1String(PercentModeKey)) {
            if (isNumber)
                params.pixelMode = number;
        } else if (key == QLatin1String(SizeKey)) {
            // Held to the pixel limit at first: a size of 5000 becomes 3000, and then 100 after
            // the loop if the units are percent.
            if (isNumber)
                params.size = qBound(0, number, pixelSizeMaximum);
        } else if (key == QLatin1String(XOffsetKey)) {
            if (isNumber)
                params.xOffset = qBound(-pixelOffsetLimit, number, pixelOffsetLimit);
        } else if (key == QLatin1String(YOffsetKey)) {
            if (isNumber)
                params.yOffset = qBound(-pixelOffsetLimit, number, pixelOffsetLimit);
        } else if (key == QLatin1String(TransparencyKey)) {
            if (isNumber)
                params.transparency = qBound(0, number, 100);
        } else if (key == QLatin1String(TextKey)) {
            params.text = boundedText(text);
        } else if (key == QLatin1String(ImageNameKey)) {
            params.imageName = text;
        } else if (key == QLatin1String(ImageDataKey)) {
            // write() puts out this key even if there is no encoded text. An empty value therefore
            // keeps the starting logo and does not wipe it.
            if (!text.isEmpty()) {
                params.imageData = text;
                // The old picture is dropped at once and the new text is just marked for decoding,
                // so reading a document costs no image decoding here, even for a text watermark
                // that happens to carry a logo.
                params.logo = QImage();
                params.logoPending = true;
            }
        } else if (key == QLatin1String(ExpandKey)) {
            params.expand = Parameters::toBool(text);
        } else if (key == QLatin1String(BoldKey)) {
            params.bold = Parameters::toBool(text);
        } else if (key == QLatin1String(ItalicKey)) {
            params.italic = Parameters::toBool(text);
        } else if (key == QLatin1String(UnderlinedKey)) {
            params.underlined = Parameters::toBool(text);
        } else if (key == QLatin1String(BackgroundEnabledKey)) {
            params.backgroundEnabled = Parameters::toBool(text);
        } else if (key == QLatin1String(ColorKey)) {
            params.textColor = Parameters::toColor(text);
        } else if (key == QLatin1String(BackgroundKey)) {
            params.backgroundColor = Parameters::toColor(text);
        } else if (key == QLatin1String(FontKey)) {
            // The text is a family name, as write() stores it; bold, italic and underline come
            // from their own keys.
            params.font = QFont(text);
        } else if (key == QLatin1String(PositionKey)) {
            const int direction = directionFromName(text);
            if (direction >= 0)
                params.position = direction;
        }
    }
    // A percent size beyond the photo's width has no use and costs memory:
    // the mode may come after the size, so this waits for all keys.
    if (params.pixelMode == 0)
        params.size = qMin(params.size, percentSizeMaximum);
    return params;
}

void WMRNode::WMRParams::write(QDomElement& parameters, QDomDocument document) const
{
    auto add = [&](const char* key, const QString& text) {
        Parameters::append(parameters, document, QLatin1String(key), text);
    };
    add(ModeKey, Parameters::intText(kind));
    add(SizeKey, Parameters::intText(size));
    add(TextKey, text);
    add(PositionKey, directionName(position));
    add(ExpandKey, Parameters::boolText(expand));
    add(BoldKey, Parameters::boolText(bold));
    add(ItalicKey, Parameters::boolText(italic));
    add(UnderlinedKey, Parameters::boolText(underlined));
    add(XOffsetKey, Parameters::intText(xOffset));
    add(YOffsetKey, Parameters::intText(yOffset));
    add(PercentModeKey, Parameters::intText(pixelMode));
    add(TransparencyKey, Parameters::intText(transparency));
    add(ColorKey, Parameters::colorText(textColor));
    add(BackgroundKey, Parameters::colorText(backgroundColor));
    add(BackgroundEnabledKey, Parameters::boolText(backgroundEnabled));
    add(FontKey, font.family());
    add(ImageDataKey, imageData);
    add(ImageNameKey, imageName);
}

QImage WMRNode::WMRParams::decodedLogo() const
{
    return logoPending ? LogoCache::shared().logo(imageData) : logo;
}

QImage WMRNode::WMRParams::apply(const QImage& image, const WMRParams& params)
{
    QImage result = image;
    // A text watermark is drawn without touching a pending logo, which saves the decoding.
    if (params.kind != 1 || !params.logoPending)
        return drawWatermark(result, params);
    // The parameters are const and may serve several runs of the same operation, so the decoded
    // picture goes into a copy.
    WMRParams decoded = params;
    decoded.logo = params.decodedLogo();
    decoded.logoPending = false;
    return drawWatermark(result, decoded);
}

void WMRNode::loadParameters(const QDomNode& parameters)
{
    const Parameters read = Parameters::read(parameters);
    QString text;
    // Compared here because read() returns the text already cut. A document without this key
    // leaves textCut as it was.
    if (read.readText(QLatin1String(WMRParams::TextKey), text))
        textCut = boundedText(text).size() != text.size();
    setSettings(WMRParams::read(read, settings()));
    // setText() sends no textEdited, so the note has to be brought up to date by hand.
    showTextCutNote();
}

void WMRNode::showTextCutNote()
{
    // A text that was cut and saved can come back exactly at the limit with nothing more to cut;
    // going by length shows the note for it too.
    const bool full = textEdit->text().size() >= maximumTextLength;
    textCutNote->setVisible(kindBox->currentIndex() == 0 && (textCut || full));
}

void WMRNode::saveParameters(QDomElement& parameters, QDomDocument document) const
{
    WMRParams saved = settings();
    // The lists' own positions, -1 included, as the page shows them.
    saved.kind = kindBox->currentIndex();
    saved.pixelMode = percentModeBox->currentIndex();
    saved.write(parameters, document);
}

WMRNode::WMRParams WMRNode::settings() const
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
    // A pending logo is passed on undecoded, so gathering the settings stays cheap.
    params.logo = logo;
    params.logoPending = logoPending;
    params.imageData = logoData;
    params.imageName = logoEdit->text();
    params.pixelMode = currentValue(percentModeBox);
    return params;
}

void WMRNode::setSettings(const WMRParams& params)
{
    // An index the list lacks, such as 7, leaves the box without a current item, which settings()
    // reports as -1.
    kindBox->setCurrentIndex(params.kind);
    // The units first: they set the ranges the numbers then land in.
    percentModeBox->setCurrentIndex(params.pixelMode);
    sizeSlider->setValue(params.size);
    for (QSpinBox* box : { xOffsetBox, yOffsetBox }) {
        const int offset = box == xOffsetBox ? params.xOffset : params.yOffset;
        // A document may carry pixel offsets with percent units.
        if (offset < box->minimum() || offset > box->maximum())
            box->setRange(-pixelOffsetLimit, pixelOffsetLimit);
        // With percent units an offset of 200 would be pulled down to 33 here, had the range not
        // just been widened to 999 either way.
        box->setValue(offset);
    }
    transparencySlider->setValue(params.transparency);
    textEdit->setText(params.text);
    logoEdit->setText(params.imageName);
    // These three have no widget of their own and are set together, so the flag matches the
    // picture and the text.
    logo = params.logo;
    logoPending = params.logoPending;
    logoData = params.imageData;
    expandButton->setChecked(params.expand);
    boldButton->setChecked(params.bold);
    italicButton->setChecked(params.italic);
    underlinedButton->setChecked(params.underlined);
    backgroundCheck->setChecked(params.backgroundEnabled);
    textColorWidget->setColor(params.textColor);
    backgroundColorWidget->setColor(params.backgroundColor);
    selectFontEntry(fontBox, params.font.family());
    directions->setDirection(params.position);
}

BaseNode::Operation WMRNode::operation() const
{
    // A logo still to be decoded is decoded where the operation runs, or
    // taken from the logo cache.
    return [params = settings()](const QImage& image) { return WMRParams::apply(image, params); };
}

QImage WMRNode::processXml(const QImage& image, const QString& parametersXml)
{
    return NodeSettings::applyText<WMRParams>(image, parametersXml);
}

// The table follows the order of the direction values, so 4 gives Middle. BottomRight is the
// answer for its own value and for a number outside the range, so write() stores a name that
// directionFromName() knows.
QString WMRNode::directionName(int direction)
{
    static const char* const names[] = { "TopLeft", "TopMiddle", "TopRight", "MiddleLeft", "Middle",
        "MiddleRight", "BottomLeft", "BottomMiddle" };
    if (direction < 0 || direction > BottomMiddle)
        return QStringLiteral("BottomRight");
    return QLatin1String(names[direction]);
}

// Searches through directionName(), so the names are listed in one place. The match is exact:
// middle in lower case gives -1, and read() then keeps the position it had.
int WMRNode::directionFromName(const QString& name)
{
    for (int direction = TopLeft; direction <= BottomRight; ++direction) {
        if (name == directionName(direction))
            return direction;
    }
    return -1;
}

/*
 * Lets the user edit the export options and keeps them in the application's settings store. The
 * static readers such as format() and quality() look a key up on each call, with a default for a
 * key never saved, so other code can ask for an option without a dialog. The widgets hold only a
 * draft: slotLoadSettings() fills them from those readers, and slotSaveSettings() writes them back
 * on Ok. Cancel writes nothing.
 */
#include "window/AppSettingsDialog.h"

#include "batch/OutputWriting.h"
#include "dialogs/MMessageBox.h"
#include "frame/App.h"
#include "widgets/ColorWidget.h"
#include "widgets/ComboSlider.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The readers and slotSaveSettings() must use the same keys. Changing a string makes values
// already saved under the old one go unread, and the defaults come back.
const QString KeyOpenLocation = QStringLiteral("KeyOpenLocation");
const QString KeyFormat = QStringLiteral("KeyFormat");
const QString KeyQuality = QStringLiteral("KeyQuality");
const QString KeyBackground = QStringLiteral("KeyBackground");
const QString KeyRename = QStringLiteral("KeyRename");
const QString KeyNewName = QStringLiteral("KeyNewName");
const QString KeyNumbers = QStringLiteral("KeyNumbers");

// The preview reads the export format on every render; a program (or test)
// without the frame's application object gets the defaults.
QVariant setting(const QString& key, const QVariant& defaultValue)
{
    // The cast gives null both for a missing application object and for one of another class, so
    // either case falls back to the default.
    auto* app = qobject_cast<QMWidgets::App*>(QCoreApplication::instance());
    return app ? app->setting(key, defaultValue) : defaultValue;
}

// Without the frame's application object the value is dropped silently, and the next read gives
// the default again.
void setSetting(const QString& key, const QVariant& value)
{
    if (auto* app = qobject_cast<QMWidgets::App*>(QCoreApplication::instance()))
        app->setSetting(key, value);
}

// A row of the "Output Format" group: right-aligned label and control.
QHBoxLayout* formatRow(QWidget* label, QWidget* control)
{
    // The row has no parent yet; the addLayout() call that receives it takes ownership.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(label);
    row->addWidget(control);
    return row;
}

} // namespace

AppSettingsDialog::AppSettingsDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QCoreApplication::applicationName() + tr(" Settings"));

    openLocationBox = new QCheckBox(tr("Open Destination Folder When Done"));

    auto* okButton = new QPushButton(tr("Ok"));
    okButton->setObjectName(QStringLiteral("PushButton"));
    connect(okButton, &QPushButton::clicked, this, &AppSettingsDialog::slotSaveSettings);
    auto* cancelButton = new QPushButton(tr("Cancel"));
    cancelButton->setObjectName(QStringLiteral("PushButton"));
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    setWindowFlags(Qt::Tool | Qt::WindowSystemMenuHint);

    qualityLabel = new QLabel(tr("Quiality:"));

    formatCombo = new QComboBox;
    // The item texts are themselves the stored values and are compared with "JPEG" in
    // slotFormatChanged(), so they are not translated.
    formatCombo->addItems({ QStringLiteral("JPEG"), QStringLiteral("PNG"), QStringLiteral("BMP"),
        QStringLiteral("TIFF"), QStringLiteral("PPM"), QStringLiteral("XPM") });
    // Connected after the items are added: the first item added changes the current index, and the
    // slot would then use a slider and a swatch not yet created.
    connect(formatCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &AppSettingsDialog::slotFormatChanged);

    qualitySlider = new QMWidgets::ComboSlider(QString());
    qualitySlider->setFixedWidth(140);
    qualitySlider->setRange(1, 100);

    backgroundSwatch = new QMWidgets::ColorWidget;
    backgroundSwatch->setFixedWidth(140);
    backgroundSwatch->setColor(Qt::white);
    backgroundLabel = new QLabel(tr("Background:"));

    auto* formatGroup = new QGroupBox(tr("Output Format"));
    auto* formatLayout = new QVBoxLayout(formatGroup);
    formatLayout->addLayout(formatRow(new QLabel(tr("Format:")), formatCombo));
    formatLayout->addLayout(formatRow(qualityLabel, qualitySlider));
    formatLayout->addLayout(formatRow(backgroundLabel, backgroundSwatch));

    newNameEdit = new QLineEdit;
    numbersCombo = new QComboBox;
    // Saved by position, 0 for All, 1 for Odd and 2 for Even, so the labels can be translated but
    // their order must stay.
    numbersCombo->addItems({ tr("All"), tr("Odd"), tr("Even") });

    renameGroup = new QGroupBox(tr("Rename"));
    // The group's check mark is the rename option itself; clearing it also disables the two fields
    // inside.
    renameGroup->setCheckable(true);
    auto* renameLayout = new QFormLayout(renameGroup);
    renameLayout->addRow(tr("New Name:"), newNameEdit);
    renameLayout->addRow(tr("Numbers:"), numbersCombo);

    auto* optionsLayout = new QVBoxLayout;
    optionsLayout->setSpacing(20);
    optionsLayout->setContentsMargins(10, 10, 10, 10);
    optionsLayout->addWidget(formatGroup);
    optionsLayout->addWidget(renameGroup);
    optionsLayout->addWidget(openLocationBox);

    auto* buttonsLayout = new QHBoxLayout;
    buttonsLayout->addWidget(cancelButton);
    buttonsLayout->addWidget(okButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(optionsLayout);
    layout->addLayout(buttonsLayout);

    // Comes last, since it sets every input widget created above.
    slotLoadSettings();
}

bool AppSettingsDialog::openLocation()
{
    return setting(KeyOpenLocation, true).toBool();
}

QString AppSettingsDialog::format()
{
    return setting(KeyFormat, QStringLiteral("JPEG")).toString();
}

int AppSettingsDialog::quality()
{
    return setting(KeyQuality, 90).toInt();
}

bool AppSettingsDialog::rename()
{
    return setting(KeyRename, false).toBool();
}

QString AppSettingsDialog::newName()
{
    return setting(KeyNewName, QStringLiteral("NewName")).toString();
}

int AppSettingsDialog::numbers()
{
    return setting(KeyNumbers, 0).toInt();
}

QColor AppSettingsDialog::background()
{
    // A stored text that names no colour gives an invalid QColor, not white; white is only the
    // default for a missing key.
    QColor color;
    color.setNamedColor(setting(KeyBackground, QStringLiteral("#ffffff")).toString());
    return color;
}

// Closing with Cancel only hides the dialog, so edits left in the widgets are replaced by the
// stored values before it appears again.
void AppSettingsDialog::showEvent(QShowEvent* event)
{
    slotLoadSettings();
    QDialog::showEvent(event);
}

void AppSettingsDialog::slotSaveSettings()
{
    // The system reads a file name only up to a NUL: every photo of a run
    // would be written to the same cut-short file. Refused here, where the
    // name can still be corrected, as a flow name is.
    if (newNameEdit->text().contains(QChar(0))) {
        // The NUL is shown as U+FFFD, the replacement character, so the user can see where it sits
        // in the name.
        QMWidgets::MMessageBox::warning(this, tr("Warning"),
            tr("Can not name the photos with \"%1\"")
                .arg(QString(newNameEdit->text()).replace(QChar(0), QChar(0xfffd))),
            QMessageBox::Ok);
        // Leaves before the first write: no option is saved and the dialog stays open.
        return;
    }
    setSetting(KeyOpenLocation, openLocationBox->isChecked());
    setSetting(KeyRename, renameGroup->isChecked());
    setSetting(KeyQuality, qualitySlider->value());
    setSetting(KeyNewName, newNameEdit->text());
    setSetting(KeyFormat, formatCombo->currentText());
    setSetting(KeyNumbers, numbersCombo->currentIndex());
    // name() gives "#rrggbb", so red is stored as "#ff0000", which background() parses back; an
    // alpha value is not kept.
    setSetting(KeyBackground, backgroundSwatch->color().name());
    accept();
}

void AppSettingsDialog::slotLoadSettings()
{
    openLocationBox->setChecked(openLocation());
    renameGroup->setChecked(rename());
    newNameEdit->setText(newName());
    qualitySlider->setValue(quality());
    // A stored format that is no item leaves the box where it is; a change
    // of item runs slotFormatChanged().
    formatCombo->setCurrentText(format());
    numbersCombo->setCurrentIndex(numbers());
    backgroundSwatch->setColor(background());
}

// Disabled controls keep their values, and these are still saved: with PNG chosen, a quality of 75
// is greyed out but is there again when JPEG returns.
void AppSettingsDialog::slotFormatChanged()
{
    const bool jpeg = formatCombo->currentText() == QLatin1String("JPEG");
    qualitySlider->setEnabled(jpeg);
    qualityLabel->setEnabled(jpeg);
    const bool flattened = flattensOntoBackground(formatCombo->currentText());
    backgroundSwatch->setEnabled(flattened);
    backgroundLabel->setEnabled(flattened);
}

/*
 * Lets the user choose a mode and a resolution and reports the choice through signals. A move of
 * the resolution slider goes out at once as virtualResolutionChanged(), while a typed size is sent
 * when Apply is clicked. The dialog keeps no copy of the settings: mode() and virtualResolution()
 * read the widgets whenever they are called, also after the dialog has closed.
 */
#include "tools/VirtualResolutionDialog.h"

#include "frame/WidgetStyle.h"
#include "tools/ResolutionSetupWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace QMWidgets {

namespace {
// In slider order; 1980 x 1250, 2650 x 1600 and 5300 x 3200 are meant as they stand.
const QSize kPresets[] = { { 1024, 768 }, { 1152, 864 }, { 1280, 800 }, { 1280, 1024 }, { 1440, 900 },
    { 1600, 1200 }, { 1680, 1050 }, { 1920, 1200 }, { 1980, 1250 }, { 2048, 1536 }, { 2650, 1600 },
    { 3840, 2400 }, { 4096, 3072 }, { 5300, 3200 } };
} // namespace

VirtualResolutionDialog::VirtualResolutionDialog(QWidget* parent)
    : QDialog(parent)
{
    m_modeComboBox = new QComboBox(this);
    // The order of the items must match the Mode enum, since mode() and slotModeChanged() work
    // with the index.
    m_modeComboBox->addItem(tr("Virtual Resolution Mode"));
    m_modeComboBox->addItem(tr("Normal Model"));
    // activated() reports choices made by the user. A mode set in code through modeComboBox() does
    // not pass through slotModeChanged(), so the group's enabled state stays as it was.
    connect(m_modeComboBox, QOverload<int>::of(&QComboBox::activated), this,
        &VirtualResolutionDialog::slotModeChanged);

    // Kept for the layout's sake; it switches nothing.
    auto* openGlCheckBox = new QCheckBox(this);
    openGlCheckBox->setChecked(false);
    openGlCheckBox->setEnabled(false);

    auto* logo = new QLabel(this);
    const QPixmap logoPixmap(QStringLiteral(":/pix/vrlogo.png"));
    // If the picture cannot be loaded, its size is 0 x 0 and the label takes no space.
    logo->setFixedSize(logoPixmap.size());
    logo->setPixmap(logoPixmap);

    m_resolutionGroup = new ResolutionSetupWidget(this);
    // The 14 presets give slider positions 0 to 13; position 7, for example, is 1920 x 1200. The
    // spin boxes start at the first preset, 1024 x 768.
    for (const QSize& preset : kPresets)
        m_resolutionGroup->addPreset(preset.width(), preset.height());
    connect(m_resolutionGroup, &ResolutionSetupWidget::resolutionChanged, this,
        &VirtualResolutionDialog::virtualResolutionChanged);
    m_windowSizeGroup = new ResolutionSetupWidget(this);
    m_resolutionGroup->setTitle(tr("Virtual Resolution"));
    m_windowSizeGroup->setTitle(tr("Window Size"));
    // A hidden widget gets no space from the layout, so the resolution group has the row to
    // itself.
    m_windowSizeGroup->hide();

    auto* okButton = new QPushButton(tr("&Ok"), this);
    auto* cancelButton = new QPushButton(tr("&Cancel"), this);
    auto* applyButton = new QPushButton(tr("&Apply"), this);
    for (QPushButton* button : { okButton, cancelButton, applyButton })
        setPushButtonStyle(button);
    // Ok and Cancel differ in the dialog's result code. Cancel does not take back resolutions that
    // slider moves have already sent.
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(applyButton, &QPushButton::clicked, this, &VirtualResolutionDialog::slotApply);

    // The rows are created without a parent; addLayout() below hands them to the column, which
    // then owns them.
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(5, 5, 5, 5);
    buttonRow->setSpacing(3);
    buttonRow->addStretch(1);
    buttonRow->addWidget(okButton);
    buttonRow->addWidget(cancelButton);
    buttonRow->addWidget(applyButton);
    auto* groupRow = new QHBoxLayout;
    groupRow->setContentsMargins(5, 5, 5, 5);
    groupRow->setSpacing(5);
    groupRow->addWidget(m_resolutionGroup);
    groupRow->addWidget(m_windowSizeGroup);
    auto* openGlRow = new QHBoxLayout;
    openGlRow->setContentsMargins(5, 5, 5, 5);
    openGlRow->setSpacing(1);
    openGlRow->addWidget(new QLabel(tr("OpenGL Acceleration"), this));
    openGlRow->addWidget(openGlCheckBox);
    openGlRow->addStretch(1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(3);
    column->addWidget(logo);
    column->addLayout(openGlRow);
    column->addWidget(m_modeComboBox);
    column->addLayout(groupRow);
    column->addLayout(buttonRow);
}

VirtualResolutionDialog::Mode VirtualResolutionDialog::mode() const
{
    // Any index other than 0 counts as normal mode, including the -1 of a combo box without a
    // selection.
    return m_modeComboBox->currentIndex() == 0 ? VirtualResolutionMode : NormalMode;
}

QSize VirtualResolutionDialog::virtualResolution() const
{
    return m_resolutionGroup->resolution();
}

void VirtualResolutionDialog::slotModeChanged(int index)
{
    // Disabling stops input but keeps the values: Apply still sends the resolution in normal mode,
    // so a receiver that cares must ask mode().
    m_resolutionGroup->setEnabled(index == 0);
}

void VirtualResolutionDialog::slotApply()
{
    // With direct connections the resolution arrives before the general notice. Neither signal
    // carries the mode.
    emit changeVirtualResolution(virtualResolution());
    emit changeSettings();
}

} // namespace QMWidgets

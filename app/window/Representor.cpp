#include "window/Representor.h"

#include "batch/BatchDialog.h"
#include "frame/App.h"
#include "frame/Os.h"
#include "nodes/BaseNode.h"
#include "nodes/OperationList.h"
#include "window/AppSettingsDialog.h"
#include "window/CommonData.h"
#include "window/ImagePreview.h"
#include "window/ImageViewDialog.h"
#include "window/NodesOptionsPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

Representor::Representor(NodesOptionsPanel* panel, QWidget* parent)
    : QFrame(parent)
    , optionsPanel(panel)
{
    preview = new ImagePreview;
    viewDialog = new ImageViewDialog;
    batchDialog = new BatchDialog;
    titleLabel = new QLabel(QStringLiteral("<H2><CENTER>Result</CENTER></H2>"));

    connect(preview, &ImagePreview::next, this, &Representor::next);
    connect(preview, &ImagePreview::previous, this, &Representor::previous);
    connect(viewDialog, &ImageViewDialog::next, this, &Representor::next);
    connect(viewDialog, &ImageViewDialog::previous, this, &Representor::previous);
    if (optionsPanel) {
        connect(optionsPanel->renderer(), &PreviewRenderer::fullSizeRenderStarted, viewDialog,
            &ImageViewDialog::slotRenderStarted);
        connect(optionsPanel->renderer(), &PreviewRenderer::fullSizeRendered, viewDialog,
            &ImageViewDialog::slotLoadFullSize);
    }

    auto* fullSizeButton = new QPushButton;
    fullSizeButton->setFlat(true);
    fullSizeButton->setObjectName(QStringLiteral("PreviewButton"));
    connect(fullSizeButton, &QPushButton::clicked, this, &Representor::slotPreview);

    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(0);
    titleRow->addWidget(titleLabel);
    titleRow->addWidget(fullSizeButton);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(0);
    layout->addLayout(titleRow);
    layout->addWidget(preview);
    layout->addStretch(1);
}

Representor::~Representor()
{
    delete viewDialog;
    // Waits for a run still finishing its photo.
    delete batchDialog;
}

QSize Representor::viewDialogSize(const QSize& desktop)
{
    // The single-precision 0.7 (0.699999988) widened to double: 1920 gives
    // 1343, where a double 0.7 would give 1344.
    const double factor = double(0.7f);
    return QSize(int(desktop.width() * factor), int(desktop.height() * factor));
}

void Representor::slotSetImage(QImage image)
{
    preview->slotSetImage(image);
    viewDialog->slotLoad(image);
    lastPreview = image;
}

void Representor::slotSetPhotoProblem(const QString& problem)
{
    preview->setPhotoProblem(problem);
}

void Representor::slotPreview()
{
    // The dialog let go of its last picture when it closed.
    viewDialog->slotLoad(lastPreview);
    CommonData::instance()->setPreviewMode(false);
    // The page connects this to the render, which starts on a worker
    // thread; the dialog waits for the result with its indicator showing.
    emit realSizeRequired();
    viewDialog->resize(viewDialogSize(QMWidgets::App::desktopSize()));
    viewDialog->setFocus(Qt::OtherFocusReason);
    viewDialog->exec();
    CommonData::instance()->setPreviewMode(true);
    // Escape or closing leaves a render still running behind, unwaited, and
    // the whole photo read for the view is not kept once it is closed.
    if (optionsPanel)
        optionsPanel->renderer()->closeFullSizeView();
}

ExportSettings Representor::exportSettings()
{
    ExportSettings settings;
    settings.format = AppSettingsDialog::format();
    settings.quality = AppSettingsDialog::quality();
    settings.rename = AppSettingsDialog::rename();
    settings.newName = AppSettingsDialog::newName();
    settings.numbering = AppSettingsDialog::numbers();
    settings.background = AppSettingsDialog::background();
    settings.openLocation = AppSettingsDialog::openLocation();
    settings.photos = CommonData::instance()->urls();
    return settings;
}

void Representor::slotRunBatchClicked()
{
    // The export takes only names and parameters: its thread never touches
    // a node widget, and writes the parameters out itself.
    const OperationDocuments operations
        = optionsPanel ? activeOperationDocuments(optionsPanel->nodes()) : OperationDocuments();
    if (!batchDialog->startBatch(operations, exportSettings()))
        return;
    batchDialog->exec();
    Os::requestReview(false);
}

#include "window/Creator.h"

#include "photos/PhotoReading.h"
#include "window/CommonData.h"
#include "window/CreatorDropArea.h"
#include "window/IconWidget.h"
#include "window/NodesOptionsPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

Creator::Creator(NodesOptionsPanel* panel, QWidget* parent)
    : QWidget(parent)
    , optionsPanel(panel)
{
    setAcceptDrops(true);

    dropArea = new CreatorDropArea;
    iconWidget = new IconWidget;
    titleLabel = new QLabel(QStringLiteral("<H2><CENTER>Original</CENTER></H2>"));

    connect(dropArea, &CreatorDropArea::updateItems, iconWidget, &IconWidget::slotUpdateItems);
    connect(dropArea, &CreatorDropArea::indexChanged, iconWidget, &IconWidget::slotSetCurrentIndex);
    connect(dropArea, &CreatorDropArea::dropped, this, &Creator::slotDropped);
    connect(iconWidget, &IconWidget::itemClicked, dropArea, &CreatorDropArea::slotItemClicked);
    iconWidget->hide();

    if (optionsPanel) {
        connect(optionsPanel, &NodesOptionsPanel::imageChanged, this, &Creator::imageChanged);
        // The view decodes a large photo at preview size; the real-size view
        // reads it whole when it is asked for, on the render's worker: the
        // path is taken here, on the GUI thread.
        QPointer<CreatorDropArea> view(dropArea);
        optionsPanel->setFullSizeReader([view]() -> PreviewRenderer::FullSizeReader {
            const QString path = view ? view->currentPhotoPath() : QString();
            return [path] { return path.isEmpty() ? QImage() : readPhoto(path); };
        });
    }

    auto* modeSwitch = new QPushButton;
    modeSwitch->setFlat(true);
    modeSwitch->setObjectName(QStringLiteral("IconViewButton"));
    modeSwitch->setCheckable(true);
    modeSwitch->setChecked(true);
    connect(modeSwitch, &QPushButton::clicked, this, &Creator::slotShowModeChanged);

    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(0);
    titleRow->addWidget(titleLabel);
    titleRow->addWidget(modeSwitch);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(0);
    layout->addLayout(titleRow);
    layout->addWidget(dropArea);
    layout->addWidget(iconWidget);
    layout->addStretch(1);
    // The box is previewSize() wide and the margins lie beside it; a panel
    // only as wide as the box would cut its right edge off.
    const QMargins margins = layout->contentsMargins();
    setFixedWidth(previewSize() + margins.left() + margins.right());
}

void Creator::setItems(const QList<QUrl>& urls)
{
    dropArea->setItems(urls);
}

void Creator::slotShowModeChanged(bool on)
{
    dropArea->setVisible(on);
    iconWidget->setVisible(!on);
}

void Creator::slotDropped(bool)
{
    // The view decoded this photo a moment ago; decoding the file again for
    // the render would double the wait of every step.
    QImage image = dropArea->currentPhoto();
    image.setDevicePixelRatio(1.0);
    emit photoProblemChanged(dropArea->currentPhotoProblem());
    if (optionsPanel)
        optionsPanel->setSourceImage(image);
}

void Creator::slotNext()
{
    dropArea->slotNext();
}

void Creator::slotPrevious()
{
    dropArea->slotPreviuos();
}

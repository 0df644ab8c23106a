#include "window/ImageViewDialog.h"

#include "widgets/ImageViewer.h"
#include "window/CommonData.h"

#include <QCoreApplication>
#include <QVBoxLayout>

ImageViewDialog::ImageViewDialog(QWidget* parent)
    : QDialog(parent)
{
    viewer = new QMWidgets::ImageViewer;
    viewer->setObjectName(QStringLiteral("ImageViewer"));
    // Once the picture is in the system's viewer this one is not needed.
    connect(viewer, &QMWidgets::ImageViewer::systemPreviewOpened, this, &QDialog::accept);
    connect(viewer, &QMWidgets::ImageViewer::next, this, &ImageViewDialog::next);
    connect(viewer, &QMWidgets::ImageViewer::previous, this, &ImageViewDialog::previous);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(viewer);
}

QString ImageViewDialog::infoText(int index, int count)
{
    return QStringLiteral("<H1>%1 of %2</H1>").arg(index + 1).arg(count);
}

void ImageViewDialog::slotUpdateInfo()
{
    const CommonData* data = CommonData::instance();
    viewer->setInfo(infoText(data->currentIndex(), data->count()));
}

void ImageViewDialog::slotRenderStarted()
{
    viewer->setLoading(true);
}

void ImageViewDialog::slotLoad(QImage image)
{
    const quint64 load = ++loads;
    if (isVisible())
        QCoreApplication::processEvents();
    // Renders finish on their own time: one that arrived while the events
    // ran is newer than this picture, which must not cover it.
    if (load != loads)
        return;
    slotUpdateInfo();
    viewer->slotLoad(image);
    viewer->setControlsHidden(CommonData::instance()->count() < 2);
}

#include "window/ImageViewDialog.h"

#include "widgets/ImageViewer.h"
#include "window/CommonData.h"

#include <QCoreApplication>
#include <QShortcut>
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
    // Right and Left step as Next and Previous do, whichever part of the
    // view has the focus (a button would take the arrows for itself); with
    // one photo there is nothing to step to, and no Next or Previous.
    const auto stepKey = [this](Qt::Key key, void (ImageViewDialog::*step)()) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, step] {
            if (CommonData::instance()->count() >= 2)
                emit(this->*step)();
        });
    };
    stepKey(Qt::Key_Right, &ImageViewDialog::next);
    stepKey(Qt::Key_Left, &ImageViewDialog::previous);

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
    present(image, QImage());
}

void ImageViewDialog::slotLoadFullSize(QImage image, QImage screenCopy)
{
    present(image, screenCopy);
}

void ImageViewDialog::present(const QImage& image, const QImage& screenCopy)
{
    const quint64 load = ++loads;
    if (isVisible())
        QCoreApplication::processEvents();
    // Renders finish on their own time: one that arrived while the events
    // ran is newer than this picture, which must not cover it.
    if (load != loads)
        return;
    slotUpdateInfo();
    viewer->slotLoad(image, screenCopy);
    viewer->setControlsHidden(CommonData::instance()->count() < 2);
}

void ImageViewDialog::done(int result)
{
    QDialog::done(result);
    // A full-size photo is not kept for a view no longer shown; the next
    // opening shows the preview until its render arrives.
    ++loads;
    viewer->slotLoad(QImage());
}

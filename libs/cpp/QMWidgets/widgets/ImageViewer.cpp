/*
 * Surrounds an ImageArea with a zoom slider, zoom buttons and a button that hands the picture to
 * the system's viewer. The slider holds the zoom: the step buttons only change its value, and
 * valueChanged then runs slotZoom, which updates the info line and the checked buttons and passes
 * the percentage to the area. Loading goes straight to the area and leaves slider and buttons as
 * they are. The hand-off takes its copies on the calling thread, writes on a worker and comes back
 * through a future watcher to open the file.
 */
#include "widgets/ImageViewer.h"

#include "BoundedFile.h"
#include "dialogs/MMessageBox.h"
#include "frame/App.h"
#include "frame/Os.h"
#include "widgets/ImageArea.h"

#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QImageReader>
#include <QImageWriter>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QSlider>
#include <QUrl>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace QMWidgets {

// Runs on a worker thread when called for the hand-off, so it must not touch widgets. A null
// picture or a path that mayReplaceWithFile refuses returns false before a file is opened.
bool ImageViewer::writePreview(const QImage& picture, const QString& path)
{
    if (picture.isNull() || !mayReplaceWithFile(path))
        return false;
    // QSaveFile writes to a temporary file and puts it at `path` only in commit(), so a failure on
    // the way leaves what was there before.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, "PNG");
    if (!writer.write(picture)) {
        file.cancelWriting();
        return false;
    }
    // The result counts: commit() also fails when an earlier write did or when the finished file
    // cannot be moved into place.
    return file.commit();
}

namespace {

// One writer shared by all viewers, set up on first use. It has no lock; slotSysPreview reads it
// before the worker starts and gives the worker its own copy.
ImageViewer::PreviewWriter& previewWriter()
{
    static ImageViewer::PreviewWriter writer = ImageViewer::writePreview;
    return writer;
}

} // namespace

void ImageViewer::setPreviewWriter(const PreviewWriter& writer)
{
    // Calling an empty std::function throws, so an empty writer is replaced here and the stored
    // one can always be called.
    previewWriter() = writer ? writer : PreviewWriter(writePreview);
}

ImageViewer::ImageViewer(QWidget* parent)
    : QFrame(parent)
{
    setMinimumHeight(400);

    m_sysPreviewButton = new QPushButton(tr("Open with Preview"), this);
    m_sysPreviewButton->setObjectName(QStringLiteral("SysPreviewButton"));
    m_sysPreviewButton->setFixedHeight(32);
    m_sysPreviewButton->setFlat(true);
    connect(m_sysPreviewButton, &QPushButton::clicked, this, &ImageViewer::slotSysPreview);

    m_area = new ImageArea;
    connect(m_area, &ImageArea::next, this, &ImageViewer::next);
    connect(m_area, &ImageArea::previous, this, &ImageViewer::previous);
    connect(m_area, &ImageArea::infoChanged, this, &ImageViewer::infoChanged);

    m_zoomSlider = new QSlider(Qt::Horizontal, this);
    m_zoomSlider->setMinimumWidth(200);
    m_zoomSlider->setRange(1, 100);
    // Range and value are set before valueChanged is connected: both can emit it, and slotZoom
    // uses m_fitButton and m_actualPixelsButton, which do not exist yet. It also lets the viewer
    // start fitted, not zoomed to 100%.
    m_zoomSlider->setValue(100);
    m_zoomSlider->setObjectName(QStringLiteral("ImageViewSlider"));
    m_zoomSlider->setTickPosition(QSlider::TicksBothSides);
    connect(m_zoomSlider, &QSlider::valueChanged, this, &ImageViewer::slotZoom);
    // Pressing the handle without moving it changes no value, so the press itself has to apply the
    // zoom and show the percentage.
    connect(m_zoomSlider, &QSlider::sliderPressed, this, &ImageViewer::slotShowInfo);
    connect(m_zoomSlider, &QSlider::sliderReleased, m_area, &ImageArea::slotHideInfo);

    m_actualPixelsButton = new QPushButton(tr("Actual Pixels"), this);
    m_actualPixelsButton->setToolTip(tr("100%"));
    m_actualPixelsButton->setFixedHeight(32);
    m_actualPixelsButton->setObjectName(QStringLiteral("ActualPixelsButton"));
    m_actualPixelsButton->setCheckable(true);
    m_actualPixelsButton->setFlat(true);
    connect(m_actualPixelsButton, &QPushButton::clicked, this, &ImageViewer::slotActualPixels);

    m_fitButton = new QPushButton(this);
    m_fitButton->setToolTip(tr("Fit To Window"));
    m_fitButton->setObjectName(QStringLiteral("FitToScreenButton"));
    m_fitButton->setCheckable(true);
    m_fitButton->setChecked(true);
    m_fitButton->setFlat(true);
    connect(m_fitButton, &QPushButton::clicked, this, &ImageViewer::slotFitScreen);

    // The style sheet pictures these by name: "ZoomInButton" shows the way
    // down to a smaller picture, "ZoomOutButton" the way up.
    auto* zoomOutButton = new QPushButton(this);
    zoomOutButton->setObjectName(QStringLiteral("ZoomOutButton"));
    zoomOutButton->setFixedSize(44, 44);
    zoomOutButton->setFlat(true);
    connect(zoomOutButton, &QPushButton::clicked, this, &ImageViewer::slotIncZoom);
    auto* zoomInButton = new QPushButton(this);
    zoomInButton->setObjectName(QStringLiteral("ZoomInButton"));
    zoomInButton->setFixedSize(44, 44);
    zoomInButton->setFlat(true);
    connect(zoomInButton, &QPushButton::clicked, this, &ImageViewer::slotDecZoom);

    auto* topRow = new QHBoxLayout;
    topRow->addStretch(1);
    topRow->addWidget(m_sysPreviewButton);
    topRow->addStretch(1);

    auto* bottomRow = new QHBoxLayout;
    bottomRow->setContentsMargins(5, 5, 5, 5);
    bottomRow->addStretch(1);
    bottomRow->addWidget(zoomInButton);
    bottomRow->addWidget(m_zoomSlider);
    bottomRow->addWidget(zoomOutButton);
    bottomRow->addSpacing(5);
    bottomRow->addWidget(m_actualPixelsButton);
    bottomRow->addSpacing(20);
    bottomRow->addWidget(m_fitButton);
    bottomRow->addStretch(1);

    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(topRow);
    layout->addWidget(m_area);
    layout->addLayout(bottomRow);
    // Installing the layout makes this widget the parent of m_area, which was created without one.
    setLayout(layout);
}

void ImageViewer::setInfo(const QString& text)
{
    m_area->setInfo(text);
}

void ImageViewer::setControlsHidden(bool hidden)
{
    m_area->setControlsHidden(hidden);
}

void ImageViewer::slotLoad(const QString& path)
{
    QImageReader reader(path);
    // The format is taken from the file's bytes, so a picture with the wrong suffix still loads.
    // Auto-transform applies the orientation stored in the file, such as a photo taken on its
    // side.
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    // A file that cannot be read gives a null picture: an empty view.
    slotLoad(reader.read());
}

void ImageViewer::setLoading(bool loading)
{
    m_area->setLoading(loading);
}

bool ImageViewer::isLoading() const
{
    return m_area->isLoading();
}

// Without a screen copy the area gets a null one and has only the full picture to draw from.
void ImageViewer::slotLoad(const QImage& image)
{
    m_area->setPicture(image);
}

void ImageViewer::slotLoad(const QImage& image, const QImage& screenCopy)
{
    m_area->setPicture(image, screenCopy);
}

// Reached from the slider's valueChanged, and called directly where the slider already stands at
// the wanted value and would emit nothing. Any zoom leaves the fitted state, so the fit button is
// cleared.
void ImageViewer::slotZoom(int percent)
{
    m_area->setInfo(QStringLiteral("<H1>") + QString::number(percent) + QStringLiteral("%</H1>"));
    {
        const QSignalBlocker fitBlocker(m_fitButton);
        const QSignalBlocker actualBlocker(m_actualPixelsButton);
        m_fitButton->setChecked(false);
        // Stepping from 99 to 100 checks Actual Pixels, and going back to 99 clears it. The slider
        // already has its new value when valueChanged is emitted.
        m_actualPixelsButton->setChecked(m_zoomSlider->value() == 100);
    }
    m_area->slotZoom(percent);
}

void ImageViewer::slotIncZoom()
{
    if (m_zoomSlider->value() < 100)
        m_zoomSlider->setValue(m_zoomSlider->value() + 1);
}

// Stops at 1, the low end of the slider's range: 2 goes to 1, and at 1 nothing happens. The step
// starts from the slider's value even while the picture is fitted, so with the slider at 100 it
// gives 99%.
void ImageViewer::slotDecZoom()
{
    if (m_zoomSlider->value() >= 2)
        m_zoomSlider->setValue(m_zoomSlider->value() - 1);
}

void ImageViewer::slotShowInfo()
{
    slotZoom(m_zoomSlider->value());
}

// The click has already flipped the button when this runs. A click that unchecks it leaves the
// zoom as it is.
void ImageViewer::slotActualPixels()
{
    {
        const QSignalBlocker blocker(m_fitButton);
        m_fitButton->setChecked(false);
    }
    if (!m_actualPixelsButton->isChecked())
        return;
    // Setting the slider to the value it already has would change nothing.
    if (m_zoomSlider->value() == 100)
        slotZoom(100);
    // From 40 this emits valueChanged, which runs slotZoom(100). From 100 it emits nothing, and
    // the direct call above has done the work, so the zoom is applied once either way.
    m_zoomSlider->setValue(100);
}

// The slider keeps its value while the picture is fitted, so a later zoom step counts from there
// and not from the fitted size.
void ImageViewer::slotFitScreen()
{
    m_area->setInfo(QString());
    m_area->slotHideInfo();
    m_actualPixelsButton->setChecked(false);
    m_area->slotFitScreen();
}

void ImageViewer::slotSysPreview()
{
    // The name is appended as it is, so the directory has to bring its own trailing separator. The
    // name is fixed: each hand-off replaces the picture of the one before.
    const QString path = App::downloadsDirectory(true) + QStringLiteral("preview.png");
    // Encoding a picture of tens of megapixels as PNG takes seconds: it is
    // written on a worker, and the button waits for it. The writer and the
    // picture go along as copies, so a viewer closed meanwhile leaves the
    // worker nothing to reach.
    m_sysPreviewButton->setEnabled(false);
    auto* saving = new QFutureWatcher<bool>(this);
    // Connected before setFuture, so that even a very quick save cannot finish unnoticed. With
    // `this` as context the handler does not run once the viewer is gone.
    connect(saving, &QFutureWatcherBase::finished, this, [this, saving, path] {
        // Deleted later because this runs inside the watcher's own signal.
        saving->deleteLater();
        m_sysPreviewButton->setEnabled(true);
        // Opening an old preview.png after a failed save would show the
        // wrong picture as if all had gone well.
        if (!saving->result()) {
            MMessageBox::warning(this, tr("Open with Preview"),
                tr("The picture could not be saved to %1.").arg(path.toHtmlEscaped()), QMessageBox::Ok);
            return;
        }
        if (Os::openUrl(QUrl::fromLocalFile(path)))
            emit systemPreviewOpened();
        else
            Os::showPathMessage(this, tr("Open with Preview"),
                tr("No program could be opened to show the picture. It is saved as:"), path);
    });
    // The captures are filled here, before the worker starts. QImage shares its pixels between
    // copies, so taking the picture along is cheap.
    saving->setFuture(QtConcurrent::run(
        [writer = previewWriter(), picture = m_area->picture(), path] { return writer(picture, path); }));
}

} // namespace QMWidgets

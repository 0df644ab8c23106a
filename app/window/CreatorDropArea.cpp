/*
 * Keeps the photo list and the current position, and shows the current photo once a PhotoLoader
 * has decoded it. Drops, the open dialog, step buttons and strip clicks all set the current path,
 * call showCurrentPhoto() and then, where a render is due, render(). That order matters, because
 * render() asks the loader whether to emit dropped() at once or leave it to slotPhotoLoaded(). The
 * count and index are also written to CommonData, where the other panels read them.
 */
#include "window/CreatorDropArea.h"

#include "frame/App.h"
#include "frame/Os.h"
#include "photos/PhotoLoader.h"
#include "photos/PhotoReading.h"
#include "window/CommonData.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPixmap>
#include <QPushButton>

#include <cmath>

namespace {
const QString uriListFormat = QStringLiteral("text/uri-list");
}

CreatorDropArea::CreatorDropArea(QWidget* parent)
    : QMWidgets::Label(parent)
{
    const int side = previewSize();
    setFixedSize(side, side);
    setAcceptDrops(true);
    setScaledPixmap(QPixmap(QStringLiteral(":/droparea.png")));
    setObjectName(QStringLiteral("DropArea"));
    setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    setText(tr("<H2>Drop the photos here</H2>"));

    loader = new PhotoLoader(this);
    connect(loader, &PhotoLoader::loaded, this, &CreatorDropArea::slotPhotoLoaded);

    infoLabel = new QLabel;
    nextButton = new QPushButton;
    nextButton->setObjectName(QStringLiteral("NextImageButton"));
    previousButton = new QPushButton;
    previousButton->setObjectName(QStringLiteral("PreviousImageButton"));
    infoLabel->hide();
    nextButton->hide();
    previousButton->hide();

    openButton = new QPushButton(tr("Click to open the photos"));
    openButton->setObjectName(QStringLiteral("PushButton"));
    openButton->setIcon(QIcon(QStringLiteral(":/openfiles.png")));
    openButton->setFixedHeight(32);

    connect(openButton, &QPushButton::clicked, this, &CreatorDropArea::slotOpenClicked);
    connect(nextButton, &QPushButton::clicked, this, &CreatorDropArea::slotNext);
    connect(previousButton, &QPushButton::clicked, this, &CreatorDropArea::slotPreviuos);

    // Sets the layout that updateInfo() later takes its margins from; the open button lands below
    // the counter.
    layOutStepsAndCounter(this, previousButton, nextButton, infoLabel)
        ->addWidget(openButton, 0, Qt::AlignHCenter);
}

QString CreatorDropArea::infoText(int index, int count)
{
    return QStringLiteral("<CENTER><H1>%1 of %2</H1></CENTER>").arg(index + 1).arg(count);
}

// A 3000 x 2000 photo in a 240 x 240 view gets a 480 x 480 box and comes out as 480 x 320. Smaller
// photos are enlarged to the box in the same way.
QSize CreatorDropArea::viewPixmapSize(const QSize& photo, const QSize& view)
{
    const QSize box(qRound(2.0 * view.width()), qRound(2.0 * view.height()));
    return photo.scaled(box, Qt::KeepAspectRatio);
}

void CreatorDropArea::setItems(const QList<QUrl>& urls)
{
    // Only a list that holds photos replaces the current one.
    if (!urls.isEmpty())
        takeItems(urls);
}

// Needs a non-empty list, since first() is taken unchecked; both callers test for that.
void CreatorDropArea::takeItems(const QList<QUrl>& urls)
{
    photoUrls = urls;
    currentIndex = 0;
    currentPath = photoUrls.first().toLocalFile();
    // Photos dropped anew are read anew, even the one shown.
    currentImagePath.clear();
    // Without this a file changed on disk under the same path could still show its earlier
    // decoding.
    loader->clearCache();
    openButton->hide();
    showCurrentPhoto();
    setText(QString());
    render();
    updateInfo();
    emit updateItems(photoUrls);
}

void CreatorDropArea::updateInfo()
{
    CommonData* data = CommonData::instance();
    data->setCount(photoUrls.size());
    data->setCurrentIndex(currentIndex);
    infoLabel->setText(infoText(currentIndex, photoUrls.size()));
    const QMargins margins = layout()->contentsMargins();
    // Measured for the last photo's text, such as "10 of 10" for ten photos, so the font stays the
    // same while stepping from "1 of 10" onwards.
    fitPhotoCounter(infoLabel, infoText(photoUrls.size() - 1, photoUrls.size()),
        contentsRect().width() - margins.left() - margins.right());
}

bool CreatorDropArea::isLoading() const
{
    return !loader->pendingPath().isEmpty();
}

void CreatorDropArea::showCurrentPhoto()
{
    // Stepping from A to B and back while B is still decoding must request A again, although A's
    // image is still held. Otherwise render() would see a load pending and wait for B, whose
    // arrival slotPhotoLoaded() ignores, and A would never be rendered.
    if (currentImagePath == currentPath && !isLoading()) {
        showDecodedPhoto();
        return;
    }
    if (loader->pendingPath() == currentPath)
        return; // on its way already
    loader->request(currentPath, decodeLongSide());
    prefetchNeighbours();
}

int CreatorDropArea::decodeLongSide()
{
    // Decoded at the size the view and the preview show, not at full size:
    // a large JPEG then decodes in a fraction of the time.
    const double ratio = qMax(1.0, QMWidgets::App::devicePixelRatio());
    // Twice the box, as in viewPixmapSize(), times the screen's ratio: a 240 pixel box at ratio
    // 1.5 gives 720. Rounding up keeps a fractional ratio from falling a pixel short.
    return int(std::ceil(2 * previewSize() * ratio));
}

void CreatorDropArea::prefetchNeighbours()
{
    // The photos a step forward or back would show, decoded while the user
    // looks at this one.
    const int count = photoUrls.size();
    if (count < 2)
        return;
    // Both neighbours wrap round the ends: at index 0 of five photos they are 1 and (0 + 5 - 1) %
    // 5 = 4. Adding the count first keeps the remainder from going negative. With two photos, next
    // and previous are the same one, so it is listed once.
    QStringList neighbours { photoUrls.at((currentIndex + 1) % count).toLocalFile() };
    if (count > 2)
        neighbours << photoUrls.at((currentIndex + count - 1) % count).toLocalFile();
    loader->prefetch(neighbours, decodeLongSide());
}

void CreatorDropArea::slotPhotoLoaded(const QString& path, const QImage& image, const QString& problem)
{
    // The user may have moved on while this photo was decoding; a late result must not replace the
    // photo now current.
    if (path != currentPath)
        return;
    currentImage = image;
    currentProblem = problem;
    currentImage.setDevicePixelRatio(1.0);
    currentImagePath = path;
    showDecodedPhoto();
    if (renderWanted) {
        // Cleared before the signal, so that a render asked for by a receiver of dropped() is kept
        // for the next photo. The image and problem are already stored, because receivers read
        // them from here.
        renderWanted = false;
        emit dropped(true);
    }
}

void CreatorDropArea::showDecodedPhoto()
{
    // A photo that could not be read says why, where it would show.
    showPhotoProblem(this, currentImage.isNull() ? currentProblem : QString());
    if (currentImage.isNull()) {
        // Takes the previous photo away, so that the reason does not stand on top of it.
        setScaledPixmap(QPixmap());
        return;
    }
    const QSize target = viewPixmapSize(currentImage.size(), size());
    setScaledPixmap(
        QPixmap::fromImage(currentImage.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void CreatorDropArea::render()
{
    if (isLoading())
        renderWanted = true;
    else
        emit dropped(true);
}

// The index must lie within the list; slotNext() and slotPreviuos() wrap it before calling.
void CreatorDropArea::step(int index)
{
    currentIndex = index;
    currentPath = photoUrls.at(currentIndex).toLocalFile();
    updateInfo();
    showCurrentPhoto();
    // One render per step: a step that came by signal or shows in the view
    // renders; otherwise the view is hidden behind the strip, which echoes
    // the new index back to slotItemClicked, and that renders. While the
    // photo is decoded both only mark the render, which follows the photo.
    if (sender() || isVisible())
        render();
    emit indexChanged(currentIndex);
}

void CreatorDropArea::slotNext()
{
    if (photoUrls.isEmpty())
        return;
    step(currentIndex + 1 >= photoUrls.size() ? 0 : currentIndex + 1);
}

void CreatorDropArea::slotPreviuos()
{
    if (photoUrls.isEmpty())
        return;
    // From the first of five photos this goes to index 4, as slotNext() goes from 4 to 0.
    step(currentIndex <= 0 ? photoUrls.size() - 1 : currentIndex - 1);
}

// Does not emit indexChanged(): the strip already has this row selected. A cleared selection
// arrives as row -1 and is ignored.
void CreatorDropArea::slotItemClicked(int row)
{
    if (row < 0 || row >= photoUrls.size())
        return;
    currentIndex = row;
    currentPath = photoUrls.at(row).toLocalFile();
    updateInfo();
    showCurrentPhoto();
    render();
}

void CreatorDropArea::slotOpenClicked()
{
    const QStringList paths = Os::getOpenFileNames(this, tr("Open the photos"), QString(), QString());
    if (paths.isEmpty())
        return;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    takeItems(urls);
}

void CreatorDropArea::enterEvent(QEvent* event)
{
    if (photoUrls.size() > 1) {
        nextButton->show();
        previousButton->show();
        infoLabel->show();
    }
    QMWidgets::Label::enterEvent(event);
}

void CreatorDropArea::leaveEvent(QEvent* event)
{
    nextButton->hide();
    previousButton->hide();
    infoLabel->hide();
    QMWidgets::Label::leaveEvent(event);
}

void CreatorDropArea::dragEnterEvent(QDragEnterEvent* event)
{
    // Only the format is checked here; a drop without URLs is left to setItems(), which then keeps
    // the current list.
    if (event->mimeData()->hasFormat(uriListFormat))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CreatorDropArea::dropEvent(QDropEvent* event)
{
    setItems(event->mimeData()->urls());
    QMWidgets::Label::dropEvent(event);
}

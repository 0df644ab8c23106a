#include "photos/PhotoLoader.h"

#include "QtImageThreads.h"
#include "photos/PhotoReading.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QtConcurrent>

PhotoLoader::PhotoLoader(QObject* parent)
    : QObject(parent)
    , reader([](const QString& path, int longSide, PhotoProblem* problem, const DecodeCancelled& cancelled) {
        return readPhotoForPreview(path, longSide, problem, cancelled);
    })
{
    pool.setMaxThreadCount(1);
}

PhotoLoader::~PhotoLoader()
{
    cancelDecoding();
    pool.waitForDone();
}

void PhotoLoader::cancelDecoding()
{
    if (decodingCancelled)
        decodingCancelled->store(true);
}

bool PhotoLoader::findDecoded(const QString& path, int longSide, QImage& image) const
{
    for (const Decoded& entry : decoded) {
        if (entry.path != path || entry.longSide != longSide)
            continue;
        // A photo changed on disk since is read again.
        const QFileInfo info(path);
        if (info.lastModified() != entry.modified || info.size() != entry.bytes)
            return false;
        image = entry.image;
        return true;
    }
    return false;
}

void PhotoLoader::keep(const QString& path, int longSide, const QImage& image)
{
    for (int i = 0; i < decoded.size(); ++i) {
        if (decoded.at(i).path == path && decoded.at(i).longSide == longSide) {
            decoded.remove(i);
            break;
        }
    }
    const QFileInfo info(path);
    decoded.prepend({ path, longSide, info.lastModified(), info.size(), image });
    while (decoded.size() > keptPhotos)
        decoded.removeLast();
}

void PhotoLoader::request(const QString& path, int longSide)
{
    // A decode of any other photo only holds this one up: a photo asked for
    // before and left is not looked at any more, and one decoded ahead can
    // wait.
    if (decoding && (decodingPath != path || decodingLongSide != longSide))
        cancelDecoding();
    QImage image;
    if (findDecoded(path, longSide, image)) {
        wantedPath.clear();
        emit loaded(path, image, QString());
        return;
    }
    wantedPath = path;
    wantedLongSide = longSide;
    if (!decoding)
        startDecoding();
}

void PhotoLoader::prefetch(const QStringList& paths, int longSide)
{
    prefetchQueue = paths;
    prefetchLongSide = longSide;
    if (!decoding)
        startDecoding();
}

void PhotoLoader::startDecoding()
{
    // A waiting request first; else the next photo wished for ahead that is
    // not kept already.
    QString path;
    int longSide = 0;
    bool ahead = false;
    if (!wantedPath.isEmpty()) {
        path = wantedPath;
        longSide = wantedLongSide;
    } else {
        ahead = true;
        QImage kept;
        while (!prefetchQueue.isEmpty() && path.isEmpty()) {
            const QString next = prefetchQueue.takeFirst();
            if (!findDecoded(next, prefetchLongSide, kept))
                path = next;
        }
        longSide = prefetchLongSide;
    }
    if (path.isEmpty())
        return;

    decoding = true;
    decodingPath = path;
    decodingLongSide = longSide;
    const auto cancelled = std::make_shared<std::atomic<bool>>(false);
    decodingCancelled = cancelled;
    struct Decoding {
        QImage image;
        PhotoProblem problem = PhotoProblem::None;
    };
    auto* watcher = new QFutureWatcher<Decoding>(this);
    connect(watcher, &QFutureWatcher<Decoding>::finished, this, [this, watcher, path, longSide, ahead] {
        const Decoding result = watcher->result();
        const QImage& image = result.image;
        watcher->deleteLater();
        decoding = false;
        decodingPath.clear();
        decodingCancelled.reset();
        if (result.problem == PhotoProblem::Cancelled) {
            // Ended for a request that came: a photo wished for ahead is
            // decoded once that one is.
            if (ahead && !prefetchQueue.contains(path) && longSide == prefetchLongSide)
                prefetchQueue.prepend(path);
            startDecoding();
            return;
        }
        if (!image.isNull())
            keep(path, longSide, image);
        // Delivered when it is what was asked for last, whether it was
        // decoded on request or ahead.
        if (path == wantedPath && longSide == wantedLongSide) {
            wantedPath.clear();
            emit loaded(path, image, photoProblemText(result.problem));
        }
        startDecoding();
    });
    watcher->setFuture(QtConcurrent::run(&pool, [read = reader, path, longSide, cancelled] {
        Decoding result;
        // Where Qt's scale of the photo to the preview's size waits on
        // nobody's stack (see runWhereQtWorksInline).
        MGraphX::runWhereQtWorksInline([&] {
            result.image = read(path, longSide, &result.problem, [cancelled] { return cancelled->load(); });
        });
        return result;
    }));
}

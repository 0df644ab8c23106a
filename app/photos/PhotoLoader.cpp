#include "photos/PhotoLoader.h"

#include "photos/PhotoReading.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QtConcurrent>

PhotoLoader::PhotoLoader(QObject* parent)
    : QObject(parent)
{
    pool.setMaxThreadCount(1);
}

PhotoLoader::~PhotoLoader()
{
    pool.waitForDone();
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
    if (!wantedPath.isEmpty()) {
        path = wantedPath;
        longSide = wantedLongSide;
    } else {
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
    struct Decoding {
        QImage image;
        PhotoProblem problem = PhotoProblem::None;
    };
    auto* watcher = new QFutureWatcher<Decoding>(this);
    connect(watcher, &QFutureWatcher<Decoding>::finished, this, [this, watcher, path, longSide] {
        const Decoding result = watcher->result();
        const QImage& image = result.image;
        watcher->deleteLater();
        decoding = false;
        decodingPath.clear();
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
    watcher->setFuture(QtConcurrent::run(&pool, [path, longSide] {
        Decoding result;
        result.image = readPhotoForPreview(path, longSide, &result.problem);
        return result;
    }));
}

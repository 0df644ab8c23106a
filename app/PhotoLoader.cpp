/*
 * Decodes on a private one-thread pool and takes the result back through a QFutureWatcher, whose
 * handler compares request counters and then either starts over or emits loaded().
 */
#include "PhotoLoader.h"

#include "PhotoReading.h"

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

void PhotoLoader::request(const QString& path, int longSide)
{
    ++wanted;
    wantedPath = path;
    wantedLongSide = longSide;
    if (!decoding)
        startDecoding();
}

void PhotoLoader::startDecoding()
{
    decoding = true;
    const quint64 request = wanted;
    const QString path = wantedPath;
    const int longSide = wantedLongSide;
    auto* watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, request, path] {
        const QImage image = watcher->result();
        watcher->deleteLater();
        decoding = false;
        if (request != wanted) {
            // A newer request came while this photo was decoded.
            startDecoding();
            return;
        }
        // Cleared before the signal, so a slot that calls request() from loaded() keeps the path
        // it has just set.
        wantedPath.clear();
        emit loaded(path, image);
    });
    watcher->setFuture(
        QtConcurrent::run(&pool, [path, longSide] { return readPhotoForPreview(path, longSide); }));
}

#pragma once

#include "photos/PhotoReading.h"

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>

// Decodes photos for the source view and the preview away from the GUI
// thread, so the window keeps painting while a large photo is read. One
// photo is decoded at a time; requests that arrive meanwhile replace each
// other, so stepping quickly through a folder decodes the photo it stops
// at, not every one on the way. Only the newest request's photo is
// delivered, and a decode under way that a newer request or the loader's
// end makes useless is told to end, so the photo asked for last waits only
// for its own decode.
//
// The last few photos decoded are kept, and the photos around the current
// one can be decoded ahead while nothing is asked for: stepping to them then
// shows them at once instead of waiting for the decoder.
class PhotoLoader : public QObject {
    Q_OBJECT
public:
    explicit PhotoLoader(QObject* parent = nullptr);
    // Tells the decode under way to end, and waits only for that.
    ~PhotoLoader() override;

    // How a photo is read for a longer side of `longSide`;
    // readPhotoForPreview, unless a test puts a reader of its own in place.
    // Only while nothing is being decoded.
    using Reader = std::function<QImage(
        const QString& path, int longSide, PhotoProblem* problem, const DecodeCancelled& cancelled)>;
    void setReader(const Reader& reader) { this->reader = reader; }

    // Reads `path` as readPhotoForPreview reads it for a longer side of
    // `longSide`; loaded() follows unless a newer request came first. A
    // photo decoded ahead (and unchanged on disk since) is delivered at once.
    void request(const QString& path, int longSide);
    // The path of the newest request not yet delivered; empty when none.
    QString pendingPath() const { return wantedPath; }

    // Decodes these photos, in this order, while no request waits; earlier
    // wishes that were not decoded yet are dropped.
    void prefetch(const QStringList& paths, int longSide);
    // Whether nothing is being decoded or waits to be.
    bool isIdle() const { return !decoding && wantedPath.isEmpty() && prefetchQueue.isEmpty(); }
    void clearCache() { decoded.clear(); }

    // How many decoded photos are kept.
    static const int keptPhotos = 4;

signals:
    // `problem` says why a photo gave no image (photoProblemText); empty
    // when it was read.
    void loaded(const QString& path, const QImage& image, const QString& problem);

private:
    struct Decoded {
        QString path;
        int longSide = 0;
        QDateTime modified;
        qint64 bytes = 0;
        QImage image;
    };

    void startDecoding();
    bool findDecoded(const QString& path, int longSide, QImage& image) const;
    void keep(const QString& path, int longSide, const QImage& image);

    void cancelDecoding();

    Reader reader;
    QThreadPool pool;
    bool decoding = false;
    QString decodingPath;
    int decodingLongSide = 0;
    // Set when the decode under way is of no more use; its thread asks it.
    std::shared_ptr<std::atomic<bool>> decodingCancelled;
    QString wantedPath;
    int wantedLongSide = 0;
    QStringList prefetchQueue;
    int prefetchLongSide = 0;
    // Most recently decoded first.
    QVector<Decoded> decoded;
};

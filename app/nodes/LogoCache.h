#pragma once

#include <QImage>
#include <QMutex>
#include <QString>
#include <QThreadPool>
#include <QVector>
#include <QWaitCondition>

#include <functional>
#include <memory>

// The logos of flow documents, decoded once. Every photo of an export and
// every preview render asks for the logo of each Watermark step by its data
// URI; the few asked for last stay decoded, bounded in count and bytes.
//
// A decode runs outside the cache's lock: a caller waits only while the
// same data URI is being decoded for someone else, never behind another
// logo's decode. The keys are compared outside the lock too (a large logo's
// text runs to hundreds of megabytes); an entry's key never changes once
// the entry is listed.
class LogoCache {
public:
    using Decoder = std::function<QImage(const QString& dataUri)>;

    // Logos a flow carries at once in practice (a Watermark step or two),
    // with room to spare.
    static constexpr int maximumLogos = 8;
    // What the kept logos and their texts may hold together. The largest
    // logo a flow may carry holds more: the one asked for last always
    // stays, whatever its size, so a run never decodes its logo twice.
    static constexpr qint64 maximumBytes = qint64(1) << 30;

    explicit LogoCache(
        Decoder decoder = nullptr, int logoLimit = maximumLogos, qint64 byteLimit = maximumBytes);

    // The picture the data URI holds, as MGraphX::imageFromDataUri gives
    // it (a null image for anything it refuses). Any thread. A decode that
    // throws (memory runs out) gives a null image to its caller and to
    // everyone waiting for it, and is not kept: the next caller tries again.
    QImage logo(const QString& dataUri);

    // Starts decoding the data URI on a thread of the cache's own unless it
    // is kept or under way, and returns at once: whoever asks for it
    // meanwhile waits for that decode instead of making one. The preview's
    // step may run on the window's thread (waiting for a pool task takes
    // it over when it has not started), so the page asks this first, and
    // the window never decodes a logo itself.
    void prefetch(const QString& dataUri);

    // What the kept logos hold, in pictures and texts, leaving out the
    // pictures among `pictures` (compared by QImage::cacheKey), which the
    // caller counts itself.
    qint64 bytesBeside(const QVector<QImage>& pictures);

    // The cache that the nodes share.
    static LogoCache& shared();

    // Decodes with `decoder` from now on (null: MGraphX::imageFromDataUri)
    // and forgets what is kept; for tests, which count or hold decodes.
    // Waits for the prefetches under way; other decodes already running
    // end with the decoder they started with.
    void setDecoder(Decoder decoder);
    // How many callers wait for a decode under way; for tests.
    int waitingCallers();

    // Other bounds from now on; for tests, which fill the cache with small
    // logos. Takes effect at the next decode.
    void setBounds(int logoLimit, qint64 byteLimit);

private:
    struct Entry {
        // Written before the entry is listed, read-only after.
        QString key;
        // Under the mutex.
        QImage image;
        bool decoded = false;
        // The decode threw: waiters get a null image, and the entry is off
        // the list.
        bool failed = false;
        quint64 lastUse = 0;
    };
    using EntryPointer = std::shared_ptr<Entry>;

    // The entry of `dataUri`, found or listed anew (then *listed is set and
    // `decode` is the decoder to fill it with).
    EntryPointer entryOf(const QString& dataUri, bool* listed, Decoder* decode);
    QImage awaitDecoded(const EntryPointer& entry);
    void publish(const EntryPointer& entry, const QImage& image);
    // Runs `decode` and publishes what it gives, or a failure when it throws.
    QImage decodeAndPublish(const EntryPointer& entry, const Decoder& decode);
    void keepWithinBoundsLocked(const Entry* newest);

    QMutex mutex;
    QWaitCondition decodedCondition;
    QVector<EntryPointer> entries;
    Decoder decoder;
    quint64 uses = 0;
    int waiting = 0;
    int logoLimit;
    qint64 byteLimit;
    // Runs only decodes, which wait for nothing, so a prefetched entry is
    // always filled. Last: it waits for its decodes before the rest goes.
    QThreadPool prefetchPool;
};

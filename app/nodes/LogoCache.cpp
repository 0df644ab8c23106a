#include "nodes/LogoCache.h"

#include "DataUri.h"
#include "QtImageThreads.h"

#include <QMutexLocker>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

// What an entry holds: the picture and the text it came from.
qint64 entryBytes(const QString& key, const QImage& image)
{
    return qint64(key.size()) * qint64(sizeof(QChar)) + image.sizeInBytes();
}

} // namespace

LogoCache::LogoCache(Decoder decoder, int logoLimit, qint64 byteLimit)
    : decoder(std::move(decoder))
    , logoLimit(logoLimit)
    , byteLimit(byteLimit)
{
    // A flow rarely carries more logos than this: each prefetch starts at
    // once instead of waiting behind another logo's.
    prefetchPool.setMaxThreadCount(maximumLogos);
}

LogoCache& LogoCache::shared()
{
    static LogoCache cache;
    return cache;
}

void LogoCache::setDecoder(Decoder newDecoder)
{
    prefetchPool.waitForDone();
    const QMutexLocker locker(&mutex);
    decoder = std::move(newDecoder);
    // Waiters and the decoder of an entry still being decoded hold it.
    entries.clear();
}

int LogoCache::waitingCallers()
{
    const QMutexLocker locker(&mutex);
    return waiting;
}

void LogoCache::setBounds(int logos, qint64 bytes)
{
    const QMutexLocker locker(&mutex);
    logoLimit = logos;
    byteLimit = bytes;
}

LogoCache::EntryPointer LogoCache::entryOf(const QString& dataUri, bool* listed, Decoder* decode)
{
    // Entries whose key was compared and differs; a key never changes, so
    // each is compared once, outside the lock.
    QVector<EntryPointer> differing;
    for (;;) {
        QVector<EntryPointer> candidates;
        {
            const QMutexLocker locker(&mutex);
            for (const EntryPointer& entry : qAsConst(entries)) {
                if (entry->key.size() == dataUri.size() && !differing.contains(entry))
                    candidates.append(entry);
            }
            if (candidates.isEmpty()) {
                auto own = std::make_shared<Entry>();
                own->key = dataUri;
                own->lastUse = ++uses;
                entries.append(own);
                *decode = decoder ? decoder : Decoder(&MGraphX::imageFromDataUri);
                *listed = true;
                return own;
            }
        }
        for (const EntryPointer& entry : qAsConst(candidates)) {
            if (entry->key == dataUri) {
                *listed = false;
                return entry;
            }
        }
        differing += candidates;
    }
}

QImage LogoCache::logo(const QString& dataUri)
{
    bool listed = false;
    Decoder decode;
    const EntryPointer entry = entryOf(dataUri, &listed, &decode);
    if (!listed)
        return awaitDecoded(entry);
    return decodeAndPublish(entry, decode);
}

QImage LogoCache::decodeAndPublish(const EntryPointer& entry, const Decoder& decode)
{
    QImage image;
    try {
        // A logo's decode may convert it through Qt's image routines: run
        // where those wait on nobody's stack (see runWhereQtWorksInline).
        MGraphX::runWhereQtWorksInline([&] { image = decode(entry->key); });
    } catch (...) {
        // Whoever waits for this logo must hear of it, or waits for ever.
        {
            const QMutexLocker locker(&mutex);
            entry->failed = true;
            entry->decoded = true;
            entries.removeOne(entry);
        }
        decodedCondition.wakeAll();
        return QImage();
    }
    publish(entry, image);
    return image;
}

qint64 LogoCache::bytesBeside(const QVector<QImage>& pictures)
{
    const QMutexLocker locker(&mutex);
    qint64 bytes = 0;
    for (const EntryPointer& entry : qAsConst(entries)) {
        if (!entry->decoded)
            continue;
        const bool counted = std::any_of(pictures.cbegin(), pictures.cend(),
            [&entry](const QImage& picture) { return picture.cacheKey() == entry->image.cacheKey(); });
        bytes += counted && !entry->image.isNull() ? entryBytes(entry->key, QImage())
                                                   : entryBytes(entry->key, entry->image);
    }
    return bytes;
}

void LogoCache::prefetch(const QString& dataUri)
{
    bool listed = false;
    Decoder decode;
    EntryPointer entry = entryOf(dataUri, &listed, &decode);
    if (!listed)
        return;
    // The task holds the entry and its key; the pool ends before the cache.
    QtConcurrent::run(&prefetchPool,
        [this, entry = std::move(entry), decode = std::move(decode)] { decodeAndPublish(entry, decode); });
}

void LogoCache::publish(const EntryPointer& entry, const QImage& image)
{
    {
        const QMutexLocker locker(&mutex);
        entry->image = image;
        entry->decoded = true;
        keepWithinBoundsLocked(entry.get());
    }
    decodedCondition.wakeAll();
}

QImage LogoCache::awaitDecoded(const EntryPointer& entry)
{
    const QMutexLocker locker(&mutex);
    entry->lastUse = ++uses;
    ++waiting;
    while (!entry->decoded)
        decodedCondition.wait(&mutex);
    --waiting;
    return entry->image;
}

void LogoCache::keepWithinBoundsLocked(const Entry* newest)
{
    for (;;) {
        qint64 bytes = 0;
        int leastRecent = -1;
        for (int i = 0; i < entries.size(); ++i) {
            const Entry& entry = *entries.at(i);
            if (!entry.decoded)
                continue;
            bytes += entryBytes(entry.key, entry.image);
            if (&entry != newest && (leastRecent < 0 || entry.lastUse < entries.at(leastRecent)->lastUse))
                leastRecent = i;
        }
        if ((entries.size() <= logoLimit && bytes <= byteLimit) || leastRecent < 0)
            return;
        entries.remove(leastRecent);
    }
}

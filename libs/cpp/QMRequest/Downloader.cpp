#include "Downloader.h"

#include "BoundedFile.h"
#include "DownloadManager.h"

#include <QMutexLocker>
#include <QSaveFile>

namespace QMRequest {

Downloader::Downloader(QObject* parent)
    : QObject(parent)
    , m_manager(new DownloadManager(this))
{
    connect(m_manager, &DownloadManager::done, this, &Downloader::slotFinished);
    connect(m_manager, &DownloadManager::downloadProgress, this, &Downloader::slotProgress);
    connect(m_manager, &DownloadManager::error, this, &Downloader::slotError);
}

// Members go first (result, event loop, mutex), then the QObject base takes the
// manager and any timer bound to this object with it.
Downloader::~Downloader() = default;

QString Downloader::completeUrl(const QString& url)
{
    if (url.startsWith(QLatin1String("http://")) || url.startsWith(QLatin1String("https://")))
        return url;
    return QLatin1String("http://") + url;
}

bool Downloader::fetch(const QString& url, QEventLoop::ProcessEventsFlags flags)
{
    m_result.clear();
    m_busy = true;
    QMutexLocker lock(&m_mutex);

    m_answered = false;
    m_succeeded = false;
    m_manager->get(QUrl(completeUrl(url), QUrl::TolerantMode));

    m_finished = false;
    // An answer that arrived while get() ran must not be waited for again.
    if (!m_answered)
        m_loop.exec(flags);

    m_finished = true;
    m_busy = false;
    return m_succeeded;
}

QByteArray Downloader::download(const QString& url, QEventLoop::ProcessEventsFlags flags)
{
    if (m_busy)
        return QByteArray();
    fetch(url, flags);
    return m_result;
}

void Downloader::downloadToFile(
    const QString& url, const QString& fileName, QEventLoop::ProcessEventsFlags flags)
{
    if (m_busy)
        return;
    // Only a regular file is replaced: opening a FIFO would hold the caller
    // until a reader comes, and a device would take the bytes. Asked again
    // after the download, which runs events meanwhile. The bytes go through
    // a file of their own that is renamed into place, so the target itself
    // is never opened and is replaced whole or not at all.
    if (!mayReplaceWithFile(fileName))
        return;
    if (!fetch(url, flags) || !mayReplaceWithFile(fileName))
        return;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(m_result);
    file.commit();
}

void Downloader::slotFinished(const QUrl&, const QByteArray& bytes)
{
    m_result = bytes;
    m_answered = true;
    m_succeeded = true;
    m_loop.exit(0);
}

void Downloader::slotError()
{
    m_answered = true;
    m_loop.exit(0);
}

void Downloader::slotAbort()
{
    m_manager->slotAbort();
}

void Downloader::slotProgress(qint64 received, qint64 total)
{
    emit progress(int(received));
    // Without a known total (chunked answers report -1) there is no percentage.
    if (total > 0)
        emit progressPercent(int(double(received) * 100.0 / double(total)));
}

} // namespace QMRequest

#include "DownloadManager.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace QMRequest {

// Set on a reply whose abort has already been reported, so a late finished()
// from the network layer does not report it twice.
static const char abortReportedProperty[] = "qmrequestAbortReported";

DownloadManager::DownloadManager(QObject* parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
{
    connect(m_manager, &QNetworkAccessManager::finished, this, &DownloadManager::slotFinished);
}

// The network access manager is a child and takes any reply it still owns with it.
DownloadManager::~DownloadManager() = default;

void DownloadManager::get(const QUrl& url)
{
    m_reply = m_manager->get(QNetworkRequest(url));
    connect(m_reply, &QNetworkReply::downloadProgress, this, &DownloadManager::slotDownloadProgress);
}

void DownloadManager::slotFinished(QNetworkReply* reply)
{
    if (reply == m_reply)
        m_reply = nullptr;
    if (reply->property(abortReportedProperty).toBool())
        return;
    if (reply->error() != QNetworkReply::NoError)
        emit error();
    else
        emit done(reply->url(), reply->readAll());
    reply->deleteLater();
}

void DownloadManager::slotDownloadProgress(qint64 received, qint64 total)
{
    emit downloadProgress(received, total);
}

void DownloadManager::slotAbort()
{
    if (!m_reply)
        return;
    // Work on a copy: aborting normally finishes the reply at once, and
    // slotFinished then reports the error and forgets the current reply.
    QNetworkReply* reply = m_reply;
    reply->abort();
    if (m_reply == reply) {
        // The reply did not finish on abort (it never got under way); report the
        // failure here so that nobody waits for it forever.
        m_reply = nullptr;
        reply->setProperty(abortReportedProperty, true);
        emit error();
    }
    reply->deleteLater();
}

} // namespace QMRequest

#pragma once

#include <QByteArray>
#include <QEventLoop>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QUrl>

namespace QMRequest {

class DownloadManager;

// A download that looks synchronous: download() returns the answer's bytes,
// while a nested event loop keeps the thread responsive until the answer, an
// error or slotAbort() arrives. Meant for small documents.
class Downloader : public QObject {
    Q_OBJECT
public:
    explicit Downloader(QObject* parent = nullptr);
    ~Downloader() override;

    // The answer's bytes; empty on error, abort, or while this object is busy.
    QByteArray download(const QString& url, QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);
    // Downloads like download() and replaces fileName with the bytes, whole or
    // not at all. A failed download leaves the file untouched; anything but a
    // regular file (a folder, FIFO, device or socket) is never written to nor
    // opened.
    void downloadToFile(const QString& url, const QString& fileName,
        QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);

    // "http://" in front of an address without a scheme; an "http://" or
    // "https://" address is kept as it is.
    static QString completeUrl(const QString& url);

    bool isFinished() const { return m_finished; }

signals:
    void progress(int received);
    void progressPercent(int percent);

public slots:
    void slotAbort();

protected slots:
    void slotFinished(const QUrl& url, const QByteArray& bytes);
    void slotProgress(qint64 received, qint64 total);
    void slotError();

private:
    bool fetch(const QString& url, QEventLoop::ProcessEventsFlags flags);

    QMutex m_mutex;
    DownloadManager* m_manager;
    bool m_finished = false;
    bool m_busy = false;
    QEventLoop m_loop;
    QByteArray m_result;
    bool m_answered = false;
    bool m_succeeded = false;
};

} // namespace QMRequest

#pragma once

#include <QByteArray>
#include <QObject>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace QMRequest {

// Thin asynchronous layer around one QNetworkAccessManager: one GET at a time,
// reported as done() with the bytes or as error().
class DownloadManager : public QObject {
    Q_OBJECT
public:
    explicit DownloadManager(QObject* parent = nullptr);
    ~DownloadManager() override;

    void get(const QUrl& url);

signals:
    void done(const QUrl& url, const QByteArray& bytes);
    void error();
    void downloadProgress(qint64 received, qint64 total);

public slots:
    void slotAbort();

private slots:
    void slotFinished(QNetworkReply* reply);
    void slotDownloadProgress(qint64 received, qint64 total);

private:
    QNetworkAccessManager* m_manager;
    QNetworkReply* m_reply = nullptr;
};

} // namespace QMRequest

#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

namespace GwTest {

// Takes over QDesktopServices::openUrl for http, https, mailto, file and
// ms-windows-store while it lives, so no browser or mail program starts;
// every opened address is recorded in order.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    explicit UrlRecorder(QObject* parent = nullptr);
    ~UrlRecorder() override;

    QList<QUrl> urls() const { return m_urls; }
    QUrl last() const { return m_urls.isEmpty() ? QUrl() : m_urls.last(); }
    void clear() { m_urls.clear(); }

public slots:
    void handle(const QUrl& url);

private:
    QList<QUrl> m_urls;
};

} // namespace GwTest

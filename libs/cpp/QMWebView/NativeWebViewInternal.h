#pragma once

#include <QLabel>
#include <QString>

namespace QMWebView {

class WebViewInQt;

// A label that keeps the browser frame at its own full size and passes the
// frame's reports on.
class NativeWebViewInternal : public QLabel {
    Q_OBJECT
public:
    explicit NativeWebViewInternal(QWidget* parent = nullptr);
    ~NativeWebViewInternal() override;

    void load(const QString& url);

signals:
    void loadStart(QString strUrl, QString strHtml);
    void loadFinish(QString strUrl, QString strHtml);
    void loadError();
    void urlChanged(QString strUrl);

public slots:
    void slotLoadStart(QString url, QString html);
    void slotLoadFinish(QString url, QString html);
    void slotLoadError();
    void slotUrlChanged(QString strUrl);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    WebViewInQt* m_frame;
};

} // namespace QMWebView

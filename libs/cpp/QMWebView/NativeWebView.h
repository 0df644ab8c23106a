#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

namespace QMWebView {

class NativeWebViewInternal;

// A small browsing widget: load an address and hear when loading starts,
// finishes or changes address.
class NativeWebView : public QWidget {
    Q_OBJECT
public:
    explicit NativeWebView(QWidget* parent = nullptr);
    ~NativeWebView() override;

    void load(const QUrl& url);

signals:
    void loadStarted();
    void loadFinished(bool ok);
    void urlChanged(QString strUrl);

public slots:
    void slotLoadStart(QString strUrl, QString strHtml);
    void slotLoadFinish(QString strUrl, QString strHtml);
    void slotLoadError();

private:
    NativeWebViewInternal* m_internal;
};

} // namespace QMWebView

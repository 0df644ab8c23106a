/*
 * Declares the frame between the label and the browser control, with load going down to the
 * control and four signals for reports going up.
 */
#pragma once

#include <QFrame>
#include <QString>

// Declared outside QMWebView because the control lives in the global namespace.
class CustomWebView;

namespace QMWebView {

// A frame that holds the browser control.
class WebViewInQt : public QFrame {
    Q_OBJECT
public:
    explicit WebViewInQt(QWidget* parent = nullptr);
    ~WebViewInQt() override;

    void load(const QString& url);

signals:
    void loadStart(QString strUrl, QString strHtml);
    void loadFinish(QString strUrl, QString strHtml);
    void loadError();
    void urlChanged(QString strUrl);

private:
    CustomWebView* m_view;
};

} // namespace QMWebView

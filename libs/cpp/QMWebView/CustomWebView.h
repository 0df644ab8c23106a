#pragma once

#include <QString>
#include <QWidget>

class QNetworkAccessManager;

// The browser control of the hidden web view. Nobody looks at the page it
// loads, so navigating is a plain HTTP GET whose answer is discarded.
class CustomWebView : public QWidget {
    Q_OBJECT
public:
    explicit CustomWebView(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~CustomWebView() override;

    // Fetches the page at url in the background; only http and https addresses
    // are fetched, anything else is ignored.
    void navigate(const QString& url);

    // Keyboard messages (0x100 to 0x109) all belong to the control.
    virtual bool translateKeyEvent(int message, int keycode) const;

private:
    QNetworkAccessManager* m_network;
};

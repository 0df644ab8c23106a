#pragma once

#include "frame/App.h"

#include <QPointer>

namespace QMWebView {
class NativeWebView;
}

// The application object of this product: the frame's application object as
// the independent edition, silent, with the usage report and the update check
// on start.
class ProductApp : public QMWidgets::App {
    Q_OBJECT
public:
    ProductApp(int& argc, char** argv, const QString& organisation = QStringLiteral("Tarnvel"),
        const QString& application = QStringLiteral("Glintwave"));
    ~ProductApp() override;

    QString appStoreUrl(const QString& url) const override;

    // How long after start-up the usage report is sent and the update check
    // runs; read when the object is made. Tests shorten them.
    struct StartDelays {
        int webMetricsMs = 4000;
        int updateCheckMs = 2000;
    };
    static void setStartDelays(const StartDelays& delays);

public slots:
    void slotCheckUpdateOnStart();
    void slotCheckUpdate() override;
    void slotShowMoreApps() override;

private slots:
    void slotDoWebMetrics();

private:
    static StartDelays& startDelays();

    // Never shown; carries the usage report.
    QPointer<QMWebView::NativeWebView> m_webView;
};

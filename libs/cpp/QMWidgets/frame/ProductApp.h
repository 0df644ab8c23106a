#pragma once

#include "App.h"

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

public slots:
    void slotCheckUpdateOnStart();
    void slotCheckUpdate() override;
    void slotShowMoreApps() override;

private slots:
    void slotDoWebMetrics();

private:
    // Never shown; carries the usage report.
    QPointer<QMWebView::NativeWebView> m_webView;
};

/*
 * Sends a GET through one access manager owned by the widget and throws the reply away when it
 * finishes, whether it succeeded or failed.
 */
#include "CustomWebView.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

CustomWebView::CustomWebView(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , m_network(new QNetworkAccessManager(this))
{
    // Deletion must wait for the event loop because the manager is still delivering the reply's
    // signal here.
    connect(m_network, &QNetworkAccessManager::finished, this,
        [](QNetworkReply* reply) { reply->deleteLater(); });
}

CustomWebView::~CustomWebView() = default;

void CustomWebView::navigate(const QString& url)
{
    const QUrl address(url, QUrl::TolerantMode);
    const QString scheme = address.scheme();
    // An address without a scheme, such as page.html, parses as valid but relative, so the scheme
    // test drops it.
    if (!address.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return;
    m_network->get(QNetworkRequest(address));
}

bool CustomWebView::translateKeyEvent(int message, int /*keycode*/) const
{
    return message >= 0x100 && message <= 0x109;
}

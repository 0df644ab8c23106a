/*
 * Sets up the application object and starts two delayed jobs: a usage report loaded through a
 * hidden web view, and an update check that runs once the stored date stamp is more than five days
 * old. The constructor arms single-shot timers with the shared start delays, and the slots then
 * run from the event loop. The update functions supply the stamp, the query and the notices; a
 * check through slotCheckUpdate ignores the stamp.
 */
#include "frame/ProductApp.h"

#include "NativeWebView.h"
#include "frame/Clock.h"
#include "frame/ServiceConfig.h"
#include "frame/UpdateCheck.h"

#include <QDate>
#include <QDesktopServices>
#include <QTimer>
#include <QUrl>

ProductApp::StartDelays& ProductApp::startDelays()
{
    static StartDelays delays;
    return delays;
}

void ProductApp::setStartDelays(const StartDelays& delays)
{
    startDelays() = delays;
}

ProductApp::ProductApp(int& argc, char** argv, const QString& organisation, const QString& application)
    : QMWidgets::App(argc, argv, organisation, application)
{
    m_independentEdition = true;
    installSilentMessageHandler();
    m_webView = new QMWebView::NativeWebView;

    QTimer::singleShot(startDelays().webMetricsMs, this, &ProductApp::slotDoWebMetrics);
    // Read once: switching the check off takes effect on the next start.
    if (isCheckUpdatesOnStart())
        QTimer::singleShot(startDelays().updateCheckMs, this, &ProductApp::slotCheckUpdateOnStart);
}

// The event loop is over by now, so a deferred deletion would never run: the
// hidden view goes at once, while the application still exists.
ProductApp::~ProductApp()
{
    delete m_webView.data();
}

QString ProductApp::appStoreUrl(const QString& url) const
{
    return url;
}

void ProductApp::slotDoWebMetrics()
{
    // A build without a configured service reports nothing.
    const QString service = QMWidgets::ServiceConfig::appServiceAddress();
    if (service.isEmpty() || !m_webView)
        return;
    // "My App" becomes "myapp", so after the first run the address ends in "?a=myapp".
    const QString name = QCoreApplication::applicationName().toLower().remove(QLatin1Char(' '));
    const QString address
        = service + QLatin1Char('?') + (isFirstRun() ? QStringLiteral("f=") : QStringLiteral("a=")) + name;
    m_webView->load(QUrl(address, QUrl::TolerantMode));
}

void ProductApp::slotCheckUpdateOnStart()
{
    const QString format = dateFormat();
    const QDate today = QMWidgets::Clock::today();
    const QDate stamp = QDate::fromString(lastUpdateCheckDate(), format);
    // Without a readable stamp, today is stored and the service is not asked. The first check
    // therefore comes six days later at the earliest, since a difference of five still returns
    // below.
    if (!stamp.isValid()) {
        setLastUpdateCheckDate(today.toString(format));
        return;
    }
    if (stamp.daysTo(today) <= 5)
        return;
    // The stamp moves on together with a notice; without an update it stays old and the next start
    // asks again.
    if (isUpdateAvailable()) {
        showUpdateNotice(true);
        setLastUpdateCheckDate(today.toString(format));
    }
}

void ProductApp::slotCheckUpdate()
{
    // Without this test, the false from isUpdateAvailable would be shown as "latest version".
    if (!isUpdateServiceConfigured()) {
        showUpdateCheckUnavailableNotice();
        return;
    }
    showUpdateNotice(isUpdateAvailable());
}

void ProductApp::slotShowMoreApps()
{
    QDesktopServices::openUrl(
        QUrl(updatePagesBase() + QStringLiteral("/apps/crosspromo.php?appname=\"\""), QUrl::TolerantMode));
}

/*
 * Asks the update service for a short text record, decides from it whether a newer build fits this
 * system, and shows the result in a modal dialog. isUpdateAvailable drives the query: it fetches
 * from the main address or else the fallback, parses the items and stores the build text that
 * showUpdateNotice later displays. So the notice of a newer build must come after that call. The
 * switch for the check on start and its date stamp live in the application's settings; without an
 * application object, reads give defaults and writes are dropped.
 */
#include "frame/UpdateCheck.h"

#include "Downloader.h"
#include "frame/App.h"
#include "frame/AppUpdateDialog.h"
#include "frame/ServiceConfig.h"
#include "frame/WindowsVersion.h"

#include <QCoreApplication>
#include <QDate>
#include <QPixmap>
#include <QStringList>
#include <QTimer>

namespace {

int& buildInfoTimeout()
{
    static int milliseconds = defaultBuildInfoTimeoutMs;
    return milliseconds;
}

QString& storedLatestBuildText()
{
    static QString text;
    return text;
}

} // namespace

void setBuildInfoTimeoutMs(int milliseconds)
{
    buildInfoTimeout() = milliseconds > 0 ? milliseconds : defaultBuildInfoTimeoutMs;
}

// A version value of 0xa0 gives "00_A0". The upper case matters, because isUpdateAvailable
// compares these codes as text.
QString windowsVersionCode()
{
    return QStringLiteral("00_") + QString::number(QMWidgets::windowsVersion(), 16).toUpper();
}

QString fetchBuildInfo(const QString& base)
{
    // A build without a configured service sends nothing.
    if (base.isEmpty())
        return QString();

    // The timer must be armed before download(), which returns the answer itself and so holds this
    // function until it is done. An abort gives the caller whatever bytes download() then returns.
    QMRequest::Downloader downloader;
    const QString path = QStringLiteral("/apps/buildsinfo/") + QCoreApplication::applicationName().toLower()
        + QStringLiteral("_win");
    // Bound to the downloader, so it dies with it when the answer comes first.
    QTimer::singleShot(buildInfoTimeout(), Qt::PreciseTimer, &downloader, &QMRequest::Downloader::slotAbort);
    QByteArray bytes = downloader.download(base + path, QEventLoop::AllEvents);

    // The text ends at the first zero byte; anything after it is dropped before decoding.
    const int end = bytes.indexOf('\0');
    if (end >= 0)
        bytes.truncate(end);
    return QString::fromUtf8(bytes);
}

QString fetchLatestBuildInfo()
{
    const QString text = fetchBuildInfo(QMWidgets::ServiceConfig::updateServiceAddress());
    if (!text.isEmpty())
        return text;
    // With both services silent, the two waits add up: about 14 seconds at the default of 7000 ms.
    return fetchBuildInfo(QMWidgets::ServiceConfig::fallbackUpdateServiceAddress());
}

// Reads items of the form "key:value" separated by ";", such as "build:5.1;windows:all". The
// result is true when the date item is valid and later than this program's build date and a
// windows item accepts the system, so a record lacking either item gives false.
bool isUpdateAvailable()
{
    QString text = fetchLatestBuildInfo();
    // Searched before the whitespace goes, so "build :" does not count.
    if (!text.contains(QLatin1String("build:")))
        return false;
    // Line breaks and blanks around keys would defeat the exact comparisons below. Blanks inside a
    // value go too, so "5.1 b" is stored as "5.1b".
    text.remove(QLatin1Char('\n'));
    text.remove(QLatin1Char('\t'));
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char(' '));

    const QString systemCode = windowsVersionCode();
    QDate date;
    bool systemAcceptable = false;
    const QStringList items = text.split(QLatin1Char(';'));
    for (const QString& item : items) {
        const QStringList pieces = item.split(QLatin1Char(':'));
        // Skips pieces without a colon, such as the empty one after a closing ";".
        if (pieces.size() < 2)
            continue;
        const QString& key = pieces.first();
        const QString& value = pieces.last();
        // Stored whatever the final result is, so latestBuildText() can name a build that is not
        // offered.
        if (key == QLatin1String("build")) {
            storedLatestBuildText() = value;
        } else if (key == QLatin1String("date")) {
            // A malformed date becomes an invalid QDate, which makes the result false.
            date = QDate::fromString(value, QStringLiteral("yyyy-MM-dd"));
        } else if (key == QLatin1String("windows")) {
            // System codes compare as text, code unit by code unit.
            if (value.contains(QLatin1Char('_')) && !(systemCode < value))
                systemAcceptable = true;
            else if (value == QLatin1String("all"))
                systemAcceptable = true;
        }
    }
    // A build of the same day is not newer. For the system, one matching windows item is enough:
    // "00_A0" passes a minimum of "00_90" because "A" sorts after "9", while "00_80" does not.
    return date.isValid() && date > QMWidgets::App::buildDate() && systemAcceptable;
}

QString latestBuildText()
{
    return storedLatestBuildText();
}

// With newer set, the text comes from the last record parsed; exec() then blocks until the dialog
// is closed.
void showUpdateNotice(bool newer)
{
    AppUpdateDialog dialog(nullptr);
    if (newer) {
        // The build text comes from the server: it must not bring markup of its own.
        dialog.setText(QObject::tr("<CENTER><H2>The newer version ") + latestBuildText().toHtmlEscaped()
            + QObject::tr(" of ") + QCoreApplication::applicationName()
            + QObject::tr(" is available.<br>Get the newest version?</H2></CENTER>"));
        dialog.setPixmap(QPixmap(QStringLiteral(":/update_available.png")));
    } else {
        dialog.setText(
            QObject::tr("<CENTER><H2>You are using the latest version available.<br>Go to the app web "
                        "page anyway?</H2></CENTER>"));
        dialog.setPixmap(QPixmap(QStringLiteral(":/update_not_available.png")));
    }
    dialog.exec();
}

bool isUpdateServiceConfigured()
{
    return !QMWidgets::ServiceConfig::updateServiceAddress().isEmpty()
        || !QMWidgets::ServiceConfig::fallbackUpdateServiceAddress().isEmpty();
}

void showUpdateCheckUnavailableNotice()
{
    // Saying "latest version" here would report a check that never ran as
    // its success; so would its picture.
    AppUpdateDialog dialog(nullptr);
    dialog.setText(QObject::tr("<CENTER><H2>Updates cannot be checked in this build.<br>Go to the app web "
                               "page anyway?</H2></CENTER>"));
    // Nothing was checked: the information sign, not the check mark of an
    // up-to-date program.
    dialog.setPixmap(QPixmap(QStringLiteral(":/update_information.png")));
    dialog.exec();
}

// Decides by the main address alone: a configured fallback does not change where the pages open.
QString updatePagesBase()
{
    const QString service = QMWidgets::ServiceConfig::updateServiceAddress();
    return service.isEmpty() ? QMWidgets::ServiceConfig::updatePagesAddress() : service;
}

// The check is on until the user's setting says otherwise.
bool isCheckUpdatesOnStart()
{
    const QMWidgets::App* app = QMWidgets::App::instance();
    return app ? app->setting(QStringLiteral("checkupdates"), true).toBool() : true;
}

void setCheckUpdatesOnStart(bool on)
{
    if (QMWidgets::App* app = QMWidgets::App::instance())
        app->setSetting(QStringLiteral("checkupdates"), on);
}

// A null or empty result makes slotCheckUpdateOnStart start a new waiting period.
QString lastUpdateCheckDate()
{
    const QMWidgets::App* app = QMWidgets::App::instance();
    return app ? app->setting(QStringLiteral("Stamp5"), QString()).toString() : QString();
}

void setLastUpdateCheckDate(const QString& date)
{
    if (QMWidgets::App* app = QMWidgets::App::instance())
        app->setSetting(QStringLiteral("Stamp5"), date);
}

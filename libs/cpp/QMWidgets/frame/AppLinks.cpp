// Web links, editions and the web actions of the application object.

#include "frame/App.h"

#include "frame/Os.h"
#include "frame/ServiceConfig.h"
#include "frame/WindowsVersion.h"

#include <QFile>
#include <QSysInfo>
#include <QUrl>

namespace QMWidgets {

namespace {

// The lower-case name serves both as a page name in addresses and as a key for the Store table,
// whose own key is written in lower case.
QString lowerApplicationName()
{
    return QCoreApplication::applicationName().toLower();
}

// Where nothing opens the address the user is told it, as for a folder.
void openAddress(const QString& address)
{
    Os::openAddress(address);
}

} // namespace

void App::initStoreProductIds()
{
    // Only this application's own entry: the maker's other products are not
    // promoted through the Store by this build.
    m_storeProductIds.insert(QStringLiteral("glintwave"), ServiceConfig::storeId());
}

void App::setWebSite(const QString& url)
{
    m_webSite = url;
}

void App::setWebPage(const QString& url)
{
    m_webPage = url;
}

QString App::webPage() const
{
    return m_webPage;
}

// Builds the page address from the language at the time of the call, so a later language change
// does not alter it, and setLanguages() has to come first for codes other than de and ru. With an
// empty name, application Glintwave and language de, the page is the maker's address followed by
// "de/glintwave"; a code that is not in m_languages gives "org/glintwave".
void App::setWebPageName(const QString& name)
{
    const QString page = name.isEmpty() ? lowerApplicationName() : name;

    const QString code = language();
    QString domain;
    if (code == QLatin1String("de"))
        domain = QStringLiteral("de/");
    else if (code == QLatin1String("ru"))
        domain = QStringLiteral("ru/");
    else if (m_languages.contains(code))
        domain = code + QLatin1Char('/');
    else
        domain = QStringLiteral("org/");

    m_webPage = ServiceConfig::makerSiteTldForm() + domain + page;
    // The share links carry the new page address, so m_webPage must be set before them. Links set
    // earlier through setFacebookLink() or setTwitterLink() are replaced here; the vkontakte link
    // is left alone.
    m_facebookLink = ServiceConfig::facebookSharePage() + m_webPage;
    m_twitterLink = ServiceConfig::twitterSharePage() + m_webPage;
}

// Also replaces m_webPage, so whichever of this and setWebPageName() runs last decides the page
// and the Facebook and Twitter links.
void App::setSocialLinks(const QString& name)
{
    const QString page = name.isEmpty() ? lowerApplicationName() : name;
    // The page name appears twice, as folder and as file prefix: for "abc" the Facebook link ends
    // in "abc/abcfacebook.php".
    const QString folder = ServiceConfig::makerAppFolder() + page + QLatin1Char('/') + page;
    m_facebookLink = folder + QStringLiteral("facebook.php");
    m_twitterLink = folder + QStringLiteral("twitter.php");
    m_vkontakteLink = folder + QStringLiteral("vkontakte.php");
    m_webPage = ServiceConfig::makerAppFolder() + page;
}

QString App::facebookLink() const
{
    return m_facebookLink;
}

void App::setFacebookLink(const QString& link)
{
    m_facebookLink = link;
}

QString App::twitterLink() const
{
    return m_twitterLink;
}

void App::setTwitterLink(const QString& link)
{
    m_twitterLink = link;
}

QString App::vkontakteLink() const
{
    return m_vkontakteLink;
}

void App::setVkontakteLink(const QString& link)
{
    m_vkontakteLink = link;
}

void App::setPrivacyPolicyUrl(const QString& url)
{
    m_privacyPolicyUrl = url;
}

QString App::privacyPolicyUrl() const
{
    return m_privacyPolicyUrl;
}

// The first argument is the text and the second the name; hasPromotedApp() looks at the name, not
// at the text.
void App::setPromotedApp(const QString& first, const QString& second)
{
    m_promotedAppName = second;
    m_promotedAppText = first;
}

// Keeps the Store address rather than the link passed in; a link whose last part has no entry in
// the Store table leaves the field empty.
void App::setPromotedAppLink(const QString& link)
{
    m_promotedAppLink = appStoreUrl(link);
}

bool App::hasPromotedApp() const
{
    return !m_promotedAppName.isEmpty() || !m_promotedAppLink.isEmpty();
}

void App::setDisplayName(const QString& name)
{
    m_displayName = name;
}

QString App::displayName() const
{
    return m_displayName.isEmpty() ? QCoreApplication::applicationName() : m_displayName;
}

void App::setLanguages(const QStringList& languages)
{
    m_languages = languages;
}

bool App::isLanguageSupported(const QString& code) const
{
    return m_languages.contains(code);
}

// Gives "de/" for de, but an empty string for en or en_US, so English pages sit directly in the
// base folder.
QString App::languageFolder() const
{
    const QString code = language();
    return code.contains(QLatin1String("en")) ? QString() : code + QLatin1Char('/');
}

bool App::noExternalLinks() const
{
    return m_noExternalLinks;
}

void App::setNoExternalLinks(bool on)
{
    m_noExternalLinks = on;
}

bool App::isIndependentEdition() const
{
    return m_independentEdition;
}

// Static, so it has to cope with a missing application object, for which it answers false.
// Otherwise two things rule the Store edition out: the m_independentEdition flag, or a file named
// "independent" at the resources path.
bool App::isStoreEdition()
{
    const App* app = instance();
    if (!app || app->m_independentEdition)
        return false;
    // The name is appended without a separator, so resourcesPath() must end in one for the file to
    // be looked up inside that folder.
    return !QFile::exists(app->resourcesPath() + QStringLiteral("independent"));
}

// The last path part, in lower case, is the table key: "apps/Glintwave/" loses its slash and gives
// "glintwave". A bare name works as well, since splitting it yields the name itself. An unknown
// key returns an empty string, which callers can pass on because Os::openAddress() ignores an
// empty address.
QString App::appStoreUrl(const QString& url) const
{
    QString rest = url;
    if (rest.endsWith(QLatin1Char('/')))
        rest.chop(1);
    const QString key = rest.split(QLatin1Char('/')).last().toLower();
    if (!m_storeProductIds.contains(key))
        return QString();
    return QStringLiteral("ms-windows-store://pdp/?productid=") + m_storeProductIds.value(key);
}

// The key is used as given, without the lower-casing that appStoreUrl() does; an unknown one gives
// an empty string.
QString App::storeProductId(const QString& key) const
{
    return m_storeProductIds.value(key);
}

QString App::ownStoreProductId() const
{
    return storeProductId(lowerApplicationName());
}

QString App::windowsVersionName()
{
#ifdef Q_OS_WIN
    return windowsVersionNameFor(windowsVersion());
#else
    return QSysInfo::prettyProductName();
#endif
}

QString App::siteAddress() const
{
    return ServiceConfig::siteAddress();
}

QString App::secureSiteAddress() const
{
    return ServiceConfig::secureSiteAddress();
}

QString App::regionalSiteAddress() const
{
    return ServiceConfig::regionalSiteAddress();
}

void App::slotShowPrivacyPolicy()
{
    if (!m_privacyPolicyUrl.isEmpty())
        openAddress(m_privacyPolicyUrl);
}

void App::slotContactUs()
{
    const QString subject = QStringLiteral("Contact (") + QCoreApplication::applicationName()
        + QLatin1Char(' ') + QCoreApplication::applicationVersion() + QStringLiteral(") ")
        + windowsVersionName() + QLatin1Char(' ') + language() + QLatin1Char(' ')
        + (isStoreEdition() ? QString() : QStringLiteral("I"));
    openAddress(QStringLiteral("mailto:") + ServiceConfig::supportMail() + QStringLiteral("?subject=")
        + subject + QStringLiteral("&body="));
}

void App::slotTellFriend()
{
    QString link = ServiceConfig::recommendationSite() + lowerApplicationName();
    // A configured web page takes precedence over the recommendation address, whatever the
    // edition.
    if (!m_webPage.isEmpty())
        link = m_webPage;
    else if (isStoreEdition())
        link = appStoreUrl(lowerApplicationName())
                   .replace(QLatin1String("macappstore"), QLatin1String("https"));

    openAddress(QStringLiteral("mailto:?subject=Check out the cool ") + QCoreApplication::applicationName()
        + QStringLiteral(" app!&body=") + displayName() + QStringLiteral(" - ") + link);
}

void App::slotRateApp()
{
    QString address;
    // Tests the flag alone, not the marker file that isStoreEdition() also checks.
    if (m_independentEdition) {
        address
            = ServiceConfig::appPagesAddress() + QStringLiteral("rate.php?appname=") + lowerApplicationName();
    } else {
        // The key comes from the last part of the web page, so a page ending in "/glintwave" finds
        // that entry. The replacement then turns the product page address into the one for writing
        // a review.
        address = appStoreUrl(m_webPage);
        address.replace(QLatin1String("//pdp/?productid="), QLatin1String("//review/?ProductId="));
    }
    openAddress(address);
}

void App::slotSupportPage()
{
    openAddress(m_webPage.isEmpty() ? ServiceConfig::makerSite() : m_webPage);
}

void App::slotGoToPromotedApp()
{
    QString address;
    if (!m_promotedAppLink.isEmpty())
        address = m_promotedAppLink;
    // The web site stands in only when neither a promoted name nor a promoted link is set.
    if (!hasPromotedApp() && !m_webSite.isEmpty())
        address = m_webSite;
    openAddress(address);
}

void App::slotShowMoreApps()
{
    openAddress(QStringLiteral("ms-windows-store://publisher/?name=Tarnvel"));
}

} // namespace QMWidgets

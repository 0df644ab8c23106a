/*
 * Holds the service addresses, page prefixes and ids that the program reads, in one process-wide
 * record. The first call of a getter or setter builds the record from the macros of the build
 * configuration. Afterwards getters return the current text and setters replace it until the
 * process ends, as nothing is written to disk. Texts pass through unchecked, so endings that
 * callers append to must already be right in the value. An empty text is accepted; the update
 * query and the usage report take it as a switch-off.
 */
#include "frame/ServiceConfig.h"

#include "GlintwaveServiceConfig.h"

namespace QMWidgets {

namespace {

// The initialisers run when the record is built, so a new address needs its macro, a field here
// and a getter and setter below. fromUtf8 reads the narrow literals as UTF-8 whatever the system's
// locale is, so non-ASCII text survives.
struct Values {
    QString updateServiceAddress = QString::fromUtf8(GW_UPDATE_SERVICE_ADDRESS);
    QString fallbackUpdateServiceAddress = QString::fromUtf8(GW_FALLBACK_UPDATE_SERVICE_ADDRESS);
    QString updatePagesAddress = QString::fromUtf8(GW_UPDATE_PAGES_ADDRESS);
    QString appServiceAddress = QString::fromUtf8(GW_APP_SERVICE_ADDRESS);
    QString appPagesAddress = QString::fromUtf8(GW_APP_PAGES_ADDRESS);
    QString crossPromotionPageAddress = QString::fromUtf8(GW_CROSS_PROMOTION_PAGE_ADDRESS);
    QString appStorePageBase = QString::fromUtf8(GW_APP_STORE_PAGE_BASE);
    QString facebookShareRedirect = QString::fromUtf8(GW_FACEBOOK_SHARE_REDIRECT);
    QString facebookFollowPage = QString::fromUtf8(GW_FACEBOOK_FOLLOW_PAGE);
    QString twitterFollowPage = QString::fromUtf8(GW_TWITTER_FOLLOW_PAGE);
    QString youtubeFollowPage = QString::fromUtf8(GW_YOUTUBE_FOLLOW_PAGE);
    QString otherFollowPage = QString::fromUtf8(GW_OTHER_FOLLOW_PAGE);
    QString facebookSharePage = QString::fromUtf8(GW_FACEBOOK_SHARE_PAGE);
    QString twitterSharePage = QString::fromUtf8(GW_TWITTER_SHARE_PAGE);
    QString supportMail = QString::fromUtf8(GW_SUPPORT_MAIL);
    QString makerSite = QString::fromUtf8(GW_MAKER_SITE);
    QString makerSiteDe = QString::fromUtf8(GW_MAKER_SITE_DE);
    QString makerSiteRu = QString::fromUtf8(GW_MAKER_SITE_RU);
    QString videoService = QString::fromUtf8(GW_VIDEO_SERVICE);
    QString storeId = QString::fromUtf8(GW_STORE_ID);
    QString qtSite = QString::fromUtf8(GW_QT_SITE);
    QString appRedirectsAddress = QString::fromUtf8(GW_APP_REDIRECTS_ADDRESS);
    QString makerSiteTldForm = QString::fromUtf8(GW_MAKER_SITE_TLD_FORM);
    QString recommendationSite = QString::fromUtf8(GW_RECOMMENDATION_SITE);
    QString makerAppFolder = QString::fromUtf8(GW_MAKER_APP_FOLDER);
    QString siteAddress = QString::fromUtf8(GW_SITE_ADDRESS);
    QString secureSiteAddress = QString::fromUtf8(GW_SECURE_SITE_ADDRESS);
    QString regionalSiteAddress = QString::fromUtf8(GW_REGIONAL_SITE_ADDRESS);
    QString videoWatchPrefix = QString::fromUtf8(GW_VIDEO_WATCH_PREFIX);
};

// The function-local static is built on first use, so the record is ready even for a call made
// during another file's static initialisation. C++ guards that construction against concurrent
// threads but not later access: set values before other threads read them. The returned reference
// is the live record, which is how the setters change it.
Values& values()
{
    static Values stored;
    return stored;
}

} // namespace

// fetchLatestBuildInfo asks this address first, and updatePagesBase prefers it for the pages
// opened in the browser. Both uses append a path that starts with "/", so the text must not end in
// one.
QString ServiceConfig::updateServiceAddress()
{
    return values().updateServiceAddress;
}

// Takes effect at the next read, as the update functions fetch the value anew for each query. A
// non-empty value also moves the More Apps page to this address; an empty one sends that page back
// to updatePagesAddress and leaves the update query to the fallback.
void ServiceConfig::setUpdateServiceAddress(const QString& value)
{
    values().updateServiceAddress = value;
}

// Asked after the first address has yielded an empty text. When both are empty,
// isUpdateServiceConfigured returns false and slotCheckUpdate shows that updates cannot be
// checked.
QString ServiceConfig::fallbackUpdateServiceAddress()
{
    return values().fallbackUpdateServiceAddress;
}

void ServiceConfig::setFallbackUpdateServiceAddress(const QString& value)
{
    values().fallbackUpdateServiceAddress = value;
}

// updatePagesBase returns this while updateServiceAddress is empty; otherwise the value has no
// influence there.
QString ServiceConfig::updatePagesAddress()
{
    return values().updatePagesAddress;
}

void ServiceConfig::setUpdatePagesAddress(const QString& value)
{
    values().updatePagesAddress = value;
}

// ProductApp adds "?f=" or "?a=" and the application name straight to this text, so it must hold
// the complete path but no query of its own.
QString ServiceConfig::appServiceAddress()
{
    return values().appServiceAddress;
}

// slotDoWebMetrics reads the value when its timer fires, by default 4000 ms after construction, so
// a change made before then still counts.
void ServiceConfig::setAppServiceAddress(const QString& value)
{
    values().appServiceAddress = value;
}

QString ServiceConfig::appPagesAddress()
{
    return values().appPagesAddress;
}

void ServiceConfig::setAppPagesAddress(const QString& value)
{
    values().appPagesAddress = value;
}

// slotShowMoreApps does not read this; it builds its page address from updatePagesBase.
QString ServiceConfig::crossPromotionPageAddress()
{
    return values().crossPromotionPageAddress;
}

void ServiceConfig::setCrossPromotionPageAddress(const QString& value)
{
    values().crossPromotionPageAddress = value;
}

QString ServiceConfig::appStorePageBase()
{
    return values().appStorePageBase;
}

void ServiceConfig::setAppStorePageBase(const QString& value)
{
    values().appStorePageBase = value;
}

QString ServiceConfig::facebookShareRedirect()
{
    return values().facebookShareRedirect;
}

void ServiceConfig::setFacebookShareRedirect(const QString& value)
{
    values().facebookShareRedirect = value;
}

QString ServiceConfig::facebookFollowPage()
{
    return values().facebookFollowPage;
}

void ServiceConfig::setFacebookFollowPage(const QString& value)
{
    values().facebookFollowPage = value;
}

QString ServiceConfig::twitterFollowPage()
{
    return values().twitterFollowPage;
}

void ServiceConfig::setTwitterFollowPage(const QString& value)
{
    values().twitterFollowPage = value;
}

// Independent of videoService and videoWatchPrefix: pointing the video service elsewhere takes the
// three setters together.
QString ServiceConfig::youtubeFollowPage()
{
    return values().youtubeFollowPage;
}

void ServiceConfig::setYoutubeFollowPage(const QString& value)
{
    values().youtubeFollowPage = value;
}

QString ServiceConfig::otherFollowPage()
{
    return values().otherFollowPage;
}

void ServiceConfig::setOtherFollowPage(const QString& value)
{
    values().otherFollowPage = value;
}

QString ServiceConfig::facebookSharePage()
{
    return values().facebookSharePage;
}

void ServiceConfig::setFacebookSharePage(const QString& value)
{
    values().facebookSharePage = value;
}

QString ServiceConfig::twitterSharePage()
{
    return values().twitterSharePage;
}

void ServiceConfig::setTwitterSharePage(const QString& value)
{
    values().twitterSharePage = value;
}

QString ServiceConfig::supportMail()
{
    return values().supportMail;
}

void ServiceConfig::setSupportMail(const QString& value)
{
    values().supportMail = value;
}

// This value, makerSiteDe and makerSiteRu are stored separately; nothing here picks one by
// language or falls back from one to another.
QString ServiceConfig::makerSite()
{
    return values().makerSite;
}

void ServiceConfig::setMakerSite(const QString& value)
{
    values().makerSite = value;
}

QString ServiceConfig::makerSiteDe()
{
    return values().makerSiteDe;
}

void ServiceConfig::setMakerSiteDe(const QString& value)
{
    values().makerSiteDe = value;
}

QString ServiceConfig::makerSiteRu()
{
    return values().makerSiteRu;
}

void ServiceConfig::setMakerSiteRu(const QString& value)
{
    values().makerSiteRu = value;
}

QString ServiceConfig::videoService()
{
    return values().videoService;
}

void ServiceConfig::setVideoService(const QString& value)
{
    values().videoService = value;
}

QString ServiceConfig::storeId()
{
    return values().storeId;
}

void ServiceConfig::setStoreId(const QString& value)
{
    values().storeId = value;
}

QString ServiceConfig::qtSite()
{
    return values().qtSite;
}

void ServiceConfig::setQtSite(const QString& value)
{
    values().qtSite = value;
}

QString ServiceConfig::appRedirectsAddress()
{
    return values().appRedirectsAddress;
}

void ServiceConfig::setAppRedirectsAddress(const QString& value)
{
    values().appRedirectsAddress = value;
}

// The text stops at the dot so that a domain can follow directly: "example." and "de" give
// "example.de".
QString ServiceConfig::makerSiteTldForm()
{
    return values().makerSiteTldForm;
}

void ServiceConfig::setMakerSiteTldForm(const QString& value)
{
    values().makerSiteTldForm = value;
}

QString ServiceConfig::recommendationSite()
{
    return values().recommendationSite;
}

void ServiceConfig::setRecommendationSite(const QString& value)
{
    values().recommendationSite = value;
}

QString ServiceConfig::makerAppFolder()
{
    return values().makerAppFolder;
}

void ServiceConfig::setMakerAppFolder(const QString& value)
{
    values().makerAppFolder = value;
}

// Neither this nor secureSiteAddress is derived from the other, so redirecting both takes two
// calls.
QString ServiceConfig::siteAddress()
{
    return values().siteAddress;
}

void ServiceConfig::setSiteAddress(const QString& value)
{
    values().siteAddress = value;
}

QString ServiceConfig::secureSiteAddress()
{
    return values().secureSiteAddress;
}

void ServiceConfig::setSecureSiteAddress(const QString& value)
{
    values().secureSiteAddress = value;
}

QString ServiceConfig::regionalSiteAddress()
{
    return values().regionalSiteAddress;
}

void ServiceConfig::setRegionalSiteAddress(const QString& value)
{
    values().regionalSiteAddress = value;
}

QString ServiceConfig::videoWatchPrefix()
{
    return values().videoWatchPrefix;
}

// The value is stored as given: without the "/watch?v=" ending, an id appended to it would not
// form a watch address.
void ServiceConfig::setVideoWatchPrefix(const QString& value)
{
    values().videoWatchPrefix = value;
}

} // namespace QMWidgets

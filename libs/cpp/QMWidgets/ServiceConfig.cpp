/*
 * Keeps one process-wide set of addresses and identifiers behind static getters and setters. The
 * set is filled from build macros on the first call of any accessor, and from then on a setter
 * replaces one entry in memory. Nothing is written to disk, so a replaced value lasts until the
 * process ends. The entries are independent: changing one leaves the others as they were.
 */
#include "ServiceConfig.h"

#include "GlintwaveServiceConfig.h"

namespace QMWidgets {

namespace {

// One member for each getter and setter pair below. A new setting needs a member here, its macro
// in the build configuration, and both accessors.
struct Values
{
    // QStringLiteral works at compile time, so each GW_ macro must expand to a string literal. An
    // undefined macro stops the build instead of giving an empty address at run time.
    QString updateServiceAddress = QStringLiteral(GW_UPDATE_SERVICE_ADDRESS);
    QString fallbackUpdateServiceAddress = QStringLiteral(GW_FALLBACK_UPDATE_SERVICE_ADDRESS);
    QString appServiceAddress = QStringLiteral(GW_APP_SERVICE_ADDRESS);
    QString appPagesAddress = QStringLiteral(GW_APP_PAGES_ADDRESS);
    QString crossPromotionPageAddress = QStringLiteral(GW_CROSS_PROMOTION_PAGE_ADDRESS);
    QString appStorePageBase = QStringLiteral(GW_APP_STORE_PAGE_BASE);
    QString facebookShareRedirect = QStringLiteral(GW_FACEBOOK_SHARE_REDIRECT);
    QString facebookFollowPage = QStringLiteral(GW_FACEBOOK_FOLLOW_PAGE);
    QString twitterFollowPage = QStringLiteral(GW_TWITTER_FOLLOW_PAGE);
    QString youtubeFollowPage = QStringLiteral(GW_YOUTUBE_FOLLOW_PAGE);
    QString otherFollowPage = QStringLiteral(GW_OTHER_FOLLOW_PAGE);
    QString facebookSharePage = QStringLiteral(GW_FACEBOOK_SHARE_PAGE);
    QString twitterSharePage = QStringLiteral(GW_TWITTER_SHARE_PAGE);
    QString supportMail = QStringLiteral(GW_SUPPORT_MAIL);
    QString makerSite = QStringLiteral(GW_MAKER_SITE);
    QString makerSiteDe = QStringLiteral(GW_MAKER_SITE_DE);
    QString makerSiteRu = QStringLiteral(GW_MAKER_SITE_RU);
    QString videoService = QStringLiteral(GW_VIDEO_SERVICE);
    QString storeId = QStringLiteral(GW_STORE_ID);
    QString qtSite = QStringLiteral(GW_QT_SITE);
};

// Built inside the function on first use, so accessors also work while other files' static objects
// are still being constructed. The language guarantees a single initialisation even with several
// threads, but reads and writes afterwards take no lock, so set values before other threads read
// them.
Values& values()
{
    static Values stored;
    return stored;
}

} // namespace

// Returns a QString by value, as the other getters do. A caller that keeps the result holds the
// old address after a later set call, so read it again when the current one matters.
QString ServiceConfig::updateServiceAddress()
{
    return values().updateServiceAddress;
}

// Stores the text as given, without parsing or trimming it, and like the other setters sends no
// notice of the change. An empty string replaces the default rather than restoring it.
void ServiceConfig::setUpdateServiceAddress(const QString& value)
{
    values().updateServiceAddress = value;
}

QString ServiceConfig::fallbackUpdateServiceAddress()
{
    return values().fallbackUpdateServiceAddress;
}

// Separate from the main update address; replacing one does not redirect the other, so a test that
// needs both on its own server must set both.
void ServiceConfig::setFallbackUpdateServiceAddress(const QString& value)
{
    values().fallbackUpdateServiceAddress = value;
}

QString ServiceConfig::appServiceAddress()
{
    return values().appServiceAddress;
}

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

QString ServiceConfig::makerSite()
{
    return values().makerSite;
}

// Changes only this entry. The German and Russian addresses have setters of their own and are not
// derived from it.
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

} // namespace QMWidgets

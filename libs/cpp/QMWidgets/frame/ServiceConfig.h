#pragma once

#include <QString>

namespace QMWidgets {

// Addresses of the maker's services and sites. The defaults come from the
// build configuration; the setters let tests point them at a loopback server
// before the application object is constructed.
class ServiceConfig {
public:
    // Update service: build information and update page; empty sends nothing.
    static QString updateServiceAddress();
    static void setUpdateServiceAddress(const QString& value);

    // Tried when the update service gives no answer; empty sends nothing.
    static QString fallbackUpdateServiceAddress();
    static void setFallbackUpdateServiceAddress(const QString& value);

    // Where the update page and the More Apps page open from when no update
    // service is set (scheme and host; the path is appended). Opened only on
    // a click, so it has a default.
    static QString updatePagesAddress();
    static void setUpdatePagesAddress(const QString& value);

    // Application service that receives the usage report; empty sends nothing.
    static QString appServiceAddress();
    static void setAppServiceAddress(const QString& value);

    // Application service pages opened on a click (the rating page); ends in "/".
    static QString appPagesAddress();
    static void setAppPagesAddress(const QString& value);

    // Cross-promotion page.
    static QString crossPromotionPageAddress();
    static void setCrossPromotionPageAddress(const QString& value);

    // Base of an application's page in a store, ending in "/app/".
    static QString appStorePageBase();
    static void setAppStorePageBase(const QString& value);

    // Facebook share redirect: scheme and host, the path is appended.
    static QString facebookShareRedirect();
    static void setFacebookShareRedirect(const QString& value);

    // Follow page on Facebook.
    static QString facebookFollowPage();
    static void setFacebookFollowPage(const QString& value);

    // Follow page on Twitter.
    static QString twitterFollowPage();
    static void setTwitterFollowPage(const QString& value);

    // Follow page on the video service.
    static QString youtubeFollowPage();
    static void setYoutubeFollowPage(const QString& value);

    // Follow page on VKontakte.
    static QString otherFollowPage();
    static void setOtherFollowPage(const QString& value);

    // Facebook sharer, ending in "sharer.php?u=".
    static QString facebookSharePage();
    static void setFacebookSharePage(const QString& value);

    // Twitter status page, ending in "home?status=".
    static QString twitterSharePage();
    static void setTwitterSharePage(const QString& value);

    // Support e-mail address.
    static QString supportMail();
    static void setSupportMail(const QString& value);

    // The maker's site.
    static QString makerSite();
    static void setMakerSite(const QString& value);

    // The maker's site, German domain.
    static QString makerSiteDe();
    static void setMakerSiteDe(const QString& value);

    // The maker's site, Russian domain.
    static QString makerSiteRu();
    static void setMakerSiteRu(const QString& value);

    // Short-link prefix of the video service (scheme, host and "/").
    static QString videoService();
    static void setVideoService(const QString& value);

    // The application's own Store id.
    static QString storeId();
    static void setStoreId(const QString& value);

    // The Qt project's site, named in the credits.
    static QString qtSite();
    static void setQtSite(const QString& value);

    // Application service for the share and follow redirects: scheme and host.
    static QString appRedirectsAddress();
    static void setAppRedirectsAddress(const QString& value);

    // The maker's site up to and including the dot before its top-level domain.
    static QString makerSiteTldForm();
    static void setMakerSiteTldForm(const QString& value);

    // The maker's site for recommendations, ending in "/".
    static QString recommendationSite();
    static void setRecommendationSite(const QString& value);

    // The maker's application folder, ending in "/".
    static QString makerAppFolder();
    static void setMakerAppFolder(const QString& value);

    // The maker's fixed site address.
    static QString siteAddress();
    static void setSiteAddress(const QString& value);

    // The maker's fixed secure site address.
    static QString secureSiteAddress();
    static void setSecureSiteAddress(const QString& value);

    // The maker's fixed regional site address.
    static QString regionalSiteAddress();
    static void setRegionalSiteAddress(const QString& value);

    // Watch-page prefix of the video service (ending in "/watch?v=").
    static QString videoWatchPrefix();
    static void setVideoWatchPrefix(const QString& value);
};

} // namespace QMWidgets

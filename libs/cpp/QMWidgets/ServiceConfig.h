#pragma once

#include <QString>

namespace QMWidgets {

// Addresses of the maker's services and sites. The defaults come from the
// build configuration; the setters let tests point them at a loopback server
// before the application object is constructed.
class ServiceConfig
{
public:
    // Update service: build information and update page; empty sends nothing.
    static QString updateServiceAddress();
    static void setUpdateServiceAddress(const QString& value);

    // Tried when the update service gives no answer; empty sends nothing.
    static QString fallbackUpdateServiceAddress();
    static void setFallbackUpdateServiceAddress(const QString& value);

    // Application service that receives the usage report; empty sends nothing.
    static QString appServiceAddress();
    static void setAppServiceAddress(const QString& value);

    // Application service pages opened on a click (rating page, redirects).
    static QString appPagesAddress();
    static void setAppPagesAddress(const QString& value);

    // Cross-promotion page.
    static QString crossPromotionPageAddress();
    static void setCrossPromotionPageAddress(const QString& value);

    // Base of an application's page in the maker's store.
    static QString appStorePageBase();
    static void setAppStorePageBase(const QString& value);

    // Facebook share redirect.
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

    // Follow page on the fourth network.
    static QString otherFollowPage();
    static void setOtherFollowPage(const QString& value);

    // Facebook share page.
    static QString facebookSharePage();
    static void setFacebookSharePage(const QString& value);

    // Twitter share page.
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

    // Video service.
    static QString videoService();
    static void setVideoService(const QString& value);

    // The application's own Store id.
    static QString storeId();
    static void setStoreId(const QString& value);

    // The Qt project's site, named in the credits.
    static QString qtSite();
    static void setQtSite(const QString& value);
};

} // namespace QMWidgets

# Addresses of the maker's web service. Those the program requests on its own
# default to empty, so a build without a configured service sends nothing;
# those opened only on a click default to the reserved example domain.
set(GW_UPDATE_SERVICE_ADDRESS "" CACHE STRING "Update service (build information and update page)")
set(GW_FALLBACK_UPDATE_SERVICE_ADDRESS "" CACHE STRING "Fallback update service")
set(GW_APP_SERVICE_ADDRESS "" CACHE STRING "Application service (usage report)")
set(GW_APP_PAGES_ADDRESS "https://apps.tarnvel.example/" CACHE STRING "Application service pages opened on a click (rating page, redirects)")
set(GW_CROSS_PROMOTION_PAGE_ADDRESS "https://apps.tarnvel.example/crosspromo.php" CACHE STRING "Cross-promotion page")
set(GW_APP_STORE_PAGE_BASE "https://store.tarnvel.example/" CACHE STRING "Store page base")
set(GW_FACEBOOK_SHARE_REDIRECT "https://apps.tarnvel.example/social/fbshare.php?link=" CACHE STRING "Facebook share redirect")
set(GW_FACEBOOK_FOLLOW_PAGE "https://social.tarnvel.example/facebook" CACHE STRING "Follow page: Facebook")
set(GW_TWITTER_FOLLOW_PAGE "https://social.tarnvel.example/twitter" CACHE STRING "Follow page: Twitter")
set(GW_YOUTUBE_FOLLOW_PAGE "https://social.tarnvel.example/youtube" CACHE STRING "Follow page: video service")
set(GW_OTHER_FOLLOW_PAGE "https://social.tarnvel.example/blog" CACHE STRING "Follow page: fourth network")
set(GW_FACEBOOK_SHARE_PAGE "https://social.tarnvel.example/share/facebook?u=" CACHE STRING "Facebook share page")
set(GW_TWITTER_SHARE_PAGE "https://social.tarnvel.example/share/twitter?url=" CACHE STRING "Twitter share page")
set(GW_SUPPORT_MAIL "support@tarnvel.example" CACHE STRING "Support e-mail address")
set(GW_MAKER_SITE "https://www.tarnvel.example/" CACHE STRING "Maker's site")
set(GW_MAKER_SITE_DE "https://de.tarnvel.example/" CACHE STRING "Maker's site, German domain")
set(GW_MAKER_SITE_RU "https://ru.tarnvel.example/" CACHE STRING "Maker's site, Russian domain")
set(GW_VIDEO_SERVICE "https://video.tarnvel.example/" CACHE STRING "Video service")
set(GW_STORE_ID "9TARNVEL0GW" CACHE STRING "Store id of the application")
set(GW_QT_SITE "https://www.qt.io/" CACHE STRING "Qt project's site (credits)")

configure_file(${CMAKE_SOURCE_DIR}/cmake/GlintwaveServiceConfig.h.in
               ${CMAKE_BINARY_DIR}/generated/GlintwaveServiceConfig.h @ONLY)

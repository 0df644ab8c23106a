/*
 * Checks that each ServiceConfig setter changes its own value and no other. A table pairs each
 * getter with its setter, and the test runs once per table entry: it takes a snapshot of all
 * values, sets one, compares the whole table with the snapshot and puts the old value back. The
 * values are shared by the whole process, so that last step keeps one row from colouring the next.
 */
#include "TestSupport.h"
#include "frame/ServiceConfig.h"

#include <QtTest>

using QMWidgets::ServiceConfig;

namespace {

// Plain function pointers are enough because the ServiceConfig functions are static. The name
// serves both as the row's label and as part of the test value.
struct Value {
    const char* name;
    QString (*get)();
    void (*set)(const QString&);
};

// A new ServiceConfig value is covered by adding one entry here. Getter and setter must belong
// together: a mismatched pair fails at the first comparison, where the getter does not return what
// was just set.
const Value values[] = {
    { "updateServiceAddress", &ServiceConfig::updateServiceAddress, &ServiceConfig::setUpdateServiceAddress },
    { "fallbackUpdateServiceAddress", &ServiceConfig::fallbackUpdateServiceAddress,
        &ServiceConfig::setFallbackUpdateServiceAddress },
    { "updatePagesAddress", &ServiceConfig::updatePagesAddress, &ServiceConfig::setUpdatePagesAddress },
    { "appServiceAddress", &ServiceConfig::appServiceAddress, &ServiceConfig::setAppServiceAddress },
    { "appPagesAddress", &ServiceConfig::appPagesAddress, &ServiceConfig::setAppPagesAddress },
    { "crossPromotionPageAddress", &ServiceConfig::crossPromotionPageAddress,
        &ServiceConfig::setCrossPromotionPageAddress },
    { "appStorePageBase", &ServiceConfig::appStorePageBase, &ServiceConfig::setAppStorePageBase },
    { "facebookShareRedirect", &ServiceConfig::facebookShareRedirect,
        &ServiceConfig::setFacebookShareRedirect },
    { "facebookFollowPage", &ServiceConfig::facebookFollowPage, &ServiceConfig::setFacebookFollowPage },
    { "twitterFollowPage", &ServiceConfig::twitterFollowPage, &ServiceConfig::setTwitterFollowPage },
    { "youtubeFollowPage", &ServiceConfig::youtubeFollowPage, &ServiceConfig::setYoutubeFollowPage },
    { "otherFollowPage", &ServiceConfig::otherFollowPage, &ServiceConfig::setOtherFollowPage },
    { "facebookSharePage", &ServiceConfig::facebookSharePage, &ServiceConfig::setFacebookSharePage },
    { "twitterSharePage", &ServiceConfig::twitterSharePage, &ServiceConfig::setTwitterSharePage },
    { "supportMail", &ServiceConfig::supportMail, &ServiceConfig::setSupportMail },
    { "makerSite", &ServiceConfig::makerSite, &ServiceConfig::setMakerSite },
    { "makerSiteDe", &ServiceConfig::makerSiteDe, &ServiceConfig::setMakerSiteDe },
    { "makerSiteRu", &ServiceConfig::makerSiteRu, &ServiceConfig::setMakerSiteRu },
    { "videoService", &ServiceConfig::videoService, &ServiceConfig::setVideoService },
    { "storeId", &ServiceConfig::storeId, &ServiceConfig::setStoreId },
    { "qtSite", &ServiceConfig::qtSite, &ServiceConfig::setQtSite },
    { "appRedirectsAddress", &ServiceConfig::appRedirectsAddress, &ServiceConfig::setAppRedirectsAddress },
    { "makerSiteTldForm", &ServiceConfig::makerSiteTldForm, &ServiceConfig::setMakerSiteTldForm },
    { "recommendationSite", &ServiceConfig::recommendationSite, &ServiceConfig::setRecommendationSite },
    { "makerAppFolder", &ServiceConfig::makerAppFolder, &ServiceConfig::setMakerAppFolder },
    { "siteAddress", &ServiceConfig::siteAddress, &ServiceConfig::setSiteAddress },
    { "secureSiteAddress", &ServiceConfig::secureSiteAddress, &ServiceConfig::setSecureSiteAddress },
    { "regionalSiteAddress", &ServiceConfig::regionalSiteAddress, &ServiceConfig::setRegionalSiteAddress },
    { "videoWatchPrefix", &ServiceConfig::videoWatchPrefix, &ServiceConfig::setVideoWatchPrefix },
};

} // namespace

class TestServiceConfig : public QObject {
    Q_OBJECT

private slots:
    void setterReachesOnlyItsValue_data();
    void setterReachesOnlyItsValue();
};

void TestServiceConfig::setterReachesOnlyItsValue_data()
{
    QTest::addColumn<int>("index");
    // Only the index travels in the row, since the test needs the whole table and not just one
    // entry. std::size is unsigned, hence the cast for the int loop.
    for (int i = 0; i < int(std::size(values)); ++i)
        QTest::newRow(values[i].name) << i;
}

void TestServiceConfig::setterReachesOnlyItsValue()
{
    QFETCH(int, index);

    // Filled in table order, so before.at(i) belongs to values[i] in the comparisons below.
    QStringList before;
    for (const Value& value : values)
        before << value.get();

    // The name at the end makes the text different for each row, so it cannot match a value
    // another row had set.
    const QString loopback = QStringLiteral("http://127.0.0.1:9/") + values[index].name;
    values[index].set(loopback);
    // Kept as given: nothing rewrites the scheme or adds a slash.
    QCOMPARE(values[index].get(), loopback);
    // A setter that wrote into a neighbour's storage would pass the check above but fail here, at
    // the neighbour's index. The entry under test is left out, as it is meant to differ from the
    // snapshot.
    for (int i = 0; i < int(std::size(values)); ++i) {
        if (i != index)
            QCOMPARE(values[i].get(), before.at(i));
    }
    // Goes through the same setter, so the final comparison also shows that a value can be set a
    // second time, back to whatever it held at the start.
    values[index].set(before.at(index));
    QCOMPARE(values[index].get(), before.at(index));
}

// The test class carries Q_OBJECT in a source file, so the moc output follows here, after the
// class is complete.
GW_TEST_MAIN(TestServiceConfig)
#include "tst_serviceconfig.moc"

/*
 * Checks how a catalogue of promotion rows turns into entries of the More menu in PromoMenuBar.
 * Most tests set the application name, give a new bar a catalogue built by one of the helpers
 * here, add a key or a category, and read the menu back through moreMenuActions or, as one string,
 * through shape. The results also depend on state outside the bar: the application name, the
 * address of the promotion page and the switches in CatalogueApp. That state outlives a single
 * bar, so init resets it before each test function and each data row.
 */
#include "TestSupport.h"
#include "UrlRecorder.h"
#include "frame/App.h"
#include "frame/ServiceConfig.h"
#include "promotion/PromoCatalogue.h"
#include "promotion/PromoMenuBar.h"

#include <QAction>
#include <QMenu>

using QMWidgets::PromoCatalogue;
using QMWidgets::PromoCondition;
using QMWidgets::PromoGroup;
using QMWidgets::PromoMatch;
using QMWidgets::PromoMenuBar;
using QMWidgets::PromoRow;

// The product's view of store addresses (unchanged), with a switch that makes
// the rewrite empty every address, and a count of "More Apps" requests.
class CatalogueApp : public QMWidgets::App {
    Q_OBJECT
public:
    using QMWidgets::App::App;
    // Handing the address back unchanged lets addPromotedApp compare the opened URL with the one
    // expected from the link key; an empty result makes the bar drop the entry.
    QString appStoreUrl(const QString& url) const override { return emptyRewrite ? QString() : url; }
    void slotShowMoreApps() override { ++moreAppsCalls; }

    bool emptyRewrite = false;
    int moreAppsCalls = 0;
};

namespace {

CatalogueApp* app()
{
    // The cast is unchecked and relies on GW_TEST_MAIN_APP at the end of the file being given
    // CatalogueApp.
    return static_cast<CatalogueApp*>(QMWidgets::App::instance());
}

// The two defaulted arguments leave a row that no application name skips and that has no picture.
PromoRow row(const QString& matchText, PromoMatch match, const QString& linkKey, const QString& pitch,
    const QStringList& skipKeys = QStringList(), const QString& icon = QString())
{
    PromoRow r;
    r.matchText = matchText;
    r.match = match;
    r.linkKey = linkKey;
    r.pitch = pitch;
    r.skipKeys = skipKeys;
    r.icon = icon;
    return r;
}

// Rows for the matching rules: the running application's own row, a row
// hidden from it by a skip key with a later row for the same key, suffix and
// substring rows whose link keys differ from their match texts.
PromoCatalogue matchingCatalogue()
{
    // The order of the rows is part of the fixture, because the first row that matches and is not
    // skipped supplies the entry. With the name Glintwave, the key pixelsmith passes over the
    // second row and lands on the last one, so moving that row up would change which rule is
    // tested.
    PromoCatalogue c;
    c.rows << row("glintwave", PromoMatch::Equal, "glintwave", "Glintwave", {}, ":/moreappsicon.png")
           << row("pixelsmith", PromoMatch::Equal, "pixelsmith", "Pixelsmith",
                  { "glintwave", "pixelsmithpro" })
           << row("studio", PromoMatch::EndsWith, "photostudio", "Photo Studio")
           << row("tune", PromoMatch::Contains, "tunebox", "Tune Box")
           << row("lite", PromoMatch::EndsWith, "anylite", "Lite Editions")
           << row("pixelsmith", PromoMatch::Equal, "pixelsmith2", "Pixelsmith Again", {},
                  ":/no-such-picture.png");
    return c;
}

// The flag selects the text searched for the marker: the application name in lower case when true,
// the name as it stands when false. A marker used with true therefore has to be in lower case
// itself.
PromoCondition unlessName(const QString& marker, bool inLowerCaseName)
{
    PromoCondition condition;
    condition.marker = marker;
    condition.inLowerCaseName = inLowerCaseName;
    return condition;
}

// One equal row per key, and groups that exercise every branch of the
// category table.
PromoCatalogue categoryCatalogue()
{
    PromoCatalogue c;
    const QStringList keys = { "alpha", "beta", "gamma", "delta", "bassapp", "guitarapp", "glintwave" };
    // The entry text is the key with a capital first letter, bassapp giving Bassapp, so the
    // strings expected from shape can be read back to keys directly.
    for (const QString& key : keys)
        c.rows << row(key, PromoMatch::Equal, key, key.left(1).toUpper() + key.mid(1));

    PromoGroup first;
    // beta carries its own condition: it is left out when the lower-case name contains glint,
    // while alpha in the same group stays.
    first.keys << QString("alpha") << QMWidgets::PromoKey("beta", unlessName("glint", true));
    PromoGroup second;
    second.keys << QString("gamma");
    // Here the condition belongs to the whole group. With Pro in the name, both gamma and the
    // separator that would close the group disappear.
    second.unless = unlessName("Pro", false);
    PromoGroup own;
    // For an application named Glintwave this group yields no entry, yet its separator still
    // appears. That accounts for one more "-" in the expected menu.
    own.keys << QString("glintwave");
    c.categories.insert("photo", { first, second, own });

    PromoGroup music;
    music.keys << QString("delta");
    c.categories.insert("music", { music });
    PromoGroup graphics;
    graphics.keys << QString("beta");
    c.categories.insert("graphics", { graphics });
    // Not a category the table knows: never used.
    c.categories.insert("video", { graphics });

    // The shared groups follow the category's own list for music, for instruments and for an empty
    // category, but not for photo or graphics.
    PromoGroup shared;
    shared.keys << QString("alpha");
    c.shared << shared;

    // Instrument lists are looked up by category name or, when the category is empty, by an
    // instrument found in the application name.
    PromoGroup bass;
    bass.keys << QString("bassapp");
    c.instruments.insert("bass", { bass });
    PromoGroup guitar;
    guitar.keys << QString("guitarapp");
    c.instruments.insert("guitar", { guitar });
    return c;
}

// The More menu as one line: entry texts, "-" for separators.
QString shape(const PromoMenuBar& bar)
{
    QStringList parts;
    for (QAction* action : bar.moreMenuActions())
        parts << (action->isSeparator() ? QString("-") : action->text());
    // A group with two entries and its separator comes out as "Alpha|Beta|-", and an empty menu as
    // an empty string.
    return parts.join('|');
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table for the
// slot of the same name without the ending. Q_OBJECT in a .cpp file is also why the .moc file is
// included at the bottom.
class TestPromoCatalogue : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Tests such as selfKeyFollowsTheCurrentName leave another name behind, and a bar derives
        // its own key from this process-wide value.
        QCoreApplication::setApplicationName("Glintwave");
        app()->emptyRewrite = false;
        app()->moreAppsCalls = 0;
        QMWidgets::ServiceConfig::setCrossPromotionPageAddress("https://promo.example.test/crosspromo.php");
    }

    void selfKey_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::newRow("plain name") << "Glintwave"
                                    << "glintwave";
        QTest::newRow("lite edition") << "Glintwave Lite"
                                      << "glintwave";
        QTest::newRow("lite in capitals") << "Glintwave LITE"
                                          << "glintwave";
        // The letters lite are dropped wherever they occur, not just as a separate word: "Elite
        // Photo" becomes "E Photo", then "ephoto" once spaces and capitals are gone.
        QTest::newRow("lite inside a word") << "Elite Photo"
                                            << "ephoto";
        QTest::newRow("spaces everywhere") << " Glint  Wave "
                                           << "glintwave";
    }
    void selfKey()
    {
        QFETCH(QString, name);
        QFETCH(QString, key);
        QCOMPARE(PromoCatalogue::selfKey(name), key);
    }

    // An empty pitch means that no entry is expected, and the link key of such a row is then not
    // looked at.
    void addPromotedApp_data()
    {
        QTest::addColumn<QString>("appName");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("pitch");
        QTest::addColumn<QString>("linkKey");

        QTest::newRow("equal match") << "Other"
                                     << "pixelsmith"
                                     << "Pixelsmith"
                                     << "pixelsmith";
        // The own key glintwave is among the skip keys of the first pixelsmith row, so the search
        // goes on to the last row and its link key pixelsmith2.
        QTest::newRow("skip key passes to a later row") << "Glintwave"
                                                        << "pixelsmith"
                                                        << "Pixelsmith Again"
                                                        << "pixelsmith2";
        QTest::newRow("second skip key") << "Pixelsmith Pro"
                                         << "pixelsmith"
                                         << "Pixelsmith Again"
                                         << "pixelsmith2";
        // Skip keys are compared with the reduced own key, so "Glintwave Lite" is skipped just as
        // "Glintwave" is.
        QTest::newRow("skip key of the lite edition") << "Glintwave Lite"
                                                      << "pixelsmith"
                                                      << "Pixelsmith Again"
                                                      << "pixelsmith2";
        // The link key comes from the row and not from the requested key: myphotostudio matches
        // the suffix studio and links to photostudio.
        QTest::newRow("ends with, longer key") << "Glintwave"
                                               << "myphotostudio"
                                               << "Photo Studio"
                                               << "photostudio";
        QTest::newRow("ends with needs the end") << "Glintwave"
                                                 << "studiox"
                                                 << ""
                                                 << "";
        QTest::newRow("contains, link key differs") << "Glintwave"
                                                    << "bigtunes"
                                                    << "Tune Box"
                                                    << "tunebox";
        QTest::newRow("own key") << "Glintwave"
                                 << "glintwave"
                                 << ""
                                 << "";
        QTest::newRow("own key in the lite edition") << "Glintwave Lite"
                                                     << "glintwave"
                                                     << ""
                                                     << "";
        QTest::newRow("own row seen from elsewhere") << "Other"
                                                     << "glintwave"
                                                     << "Glintwave"
                                                     << "glintwave";
        // The key glintwavelite is not equal to glintwave, so the own row does not match, and the
        // later suffix row for lite takes it.
        QTest::newRow("lite key taken by a later row") << "Glintwave"
                                                       << "glintwavelite"
                                                       << "Lite Editions"
                                                       << "anylite";
        // "Elite Tunes" reduces to etunes, which itself contains tune. The row thus describes the
        // running application and is skipped, although the requested key bigtunes is a different
        // one.
        QTest::newRow("own contains row skipped") << "Elite Tunes"
                                                  << "bigtunes"
                                                  << ""
                                                  << "";
        // The requested key is not lowered before matching, so a capital letter is enough to miss
        // the row.
        QTest::newRow("capital letters") << "Other"
                                         << "Pixelsmith"
                                         << ""
                                         << "";
        QTest::newRow("unknown key") << "Other"
                                     << "nothing"
                                     << ""
                                     << "";
        QTest::newRow("empty key") << "Other"
                                   << ""
                                   << ""
                                   << "";
    }
    void addPromotedApp()
    {
        QFETCH(QString, appName);
        QFETCH(QString, key);
        QFETCH(QString, pitch);
        QFETCH(QString, linkKey);

        // The name has to be set before addPromotedApp, which works out the running application's
        // own key at that moment.
        QCoreApplication::setApplicationName(appName);
        PromoMenuBar bar(nullptr, true);
        bar.setCatalogue(matchingCatalogue());
        bar.addPromotedApp(key);

        const QList<QAction*> actions = bar.moreMenuActions();
        if (pitch.isEmpty()) {
            QVERIFY(actions.isEmpty());
            return;
        }
        QCOMPARE(actions.size(), 1);
        QCOMPARE(actions.first()->text(), pitch);

        // The recorder has to exist before the trigger to see the address that the entry opens.
        GwTest::UrlRecorder recorder;
        actions.first()->trigger();
        QCOMPARE(recorder.urls(),
            QList<QUrl>() << QUrl("https://promo.example.test/crosspromo.php?appname=" + linkKey));
    }

    void entryIcons()
    {
        QCoreApplication::setApplicationName("Other");
        PromoMenuBar bar(nullptr, true);
        bar.setCatalogue(matchingCatalogue());
        bar.addPromotedApp("glintwave");
        bar.addPromotedApp("pixelsmith");
        // Asking for the same key again is expected to give a second entry; the menu does not
        // filter duplicates.
        bar.addPromotedApp("pixelsmith");
        const QList<QAction*> actions = bar.moreMenuActions();
        QCOMPARE(actions.size(), 3);
        QVERIFY(!actions.at(0)->icon().isNull());
        // Missing or no picture: the entry is still there, without an icon.
        QVERIFY(actions.at(1)->icon().isNull());
        QVERIFY(actions.at(2)->icon().isNull());
    }

    void selfKeyFollowsTheCurrentName()
    {
        // One bar is used under two names. The key refused under Glintwave is accepted under
        // Other, so the own key must not be stored when the bar or its catalogue is set up.
        PromoMenuBar bar(nullptr, true);
        bar.setCatalogue(matchingCatalogue());
        bar.addPromotedApp("glintwave");
        QVERIFY(bar.moreMenuActions().isEmpty());
        QCoreApplication::setApplicationName("Other");
        bar.addPromotedApp("glintwave");
        QCOMPARE(bar.moreMenuActions().size(), 1);
    }

    void emptiedLinkAddsNothing()
    {
        app()->emptyRewrite = true;
        PromoMenuBar bar(nullptr, true);
        bar.setCatalogue(matchingCatalogue());
        bar.addPromotedApp("pixelsmith");
        QVERIFY(bar.moreMenuActions().isEmpty());
        bar.setPromoCategory("photo");
        // This catalogue has no category lists, so just the fixed tail is left: two separators,
        // More Apps and a closing separator. More Apps survives the emptied rewrite because it
        // calls the application instead of opening an address.
        QCOMPARE(shape(bar), QString("-|-|More Apps|-"));
    }

    void setPromoCategory_data()
    {
        QTest::addColumn<QString>("appName");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("menu");

        QTest::newRow("unknown category") << "Glintwave"
                                          << "video"
                                          << "-|-|More Apps|-";
        // Category names are matched with their case, so Photo counts as unknown and gives the
        // bare tail.
        QTest::newRow("photo with a capital") << "Glintwave"
                                              << "Photo"
                                              << "-|-|More Apps|-";
        // After Gamma come its separator, the separator of the group holding the own key, and the
        // two that begin the tail: four in a row.
        QTest::newRow("photo: conditional key and own key left out") << "Glintwave"
                                                                     << "photo"
                                                                     << "Alpha|-|Gamma|-|-|-|-|More Apps|-";
        // The gamma group is gone together with its separator. Glintwave is now listed, because
        // the own key is glintwavepro and no longer equals it.
        QTest::newRow("photo: conditional group leaves no separator")
            << "Glintwave Pro"
            << "photo"
            << "Alpha|-|Glintwave|-|-|-|More Apps|-";
        QTest::newRow("photo: unchanged-name marker is case-sensitive")
            << "Glintwave pro"
            << "photo"
            << "Alpha|-|Gamma|-|Glintwave|-|-|-|More Apps|-";
        QTest::newRow("photo in another application") << "Other"
                                                      << "photo"
                                                      << "Alpha|Beta|-|Gamma|-|Glintwave|-|-|-|More Apps|-";
        // beta has no condition in the graphics list, so it shows up here although the photo list
        // leaves it out under the same name.
        QTest::newRow("graphics: own list only") << "Glintwave"
                                                 << "graphics"
                                                 << "Beta|-|-|-|More Apps|-";
        QTest::newRow("music: own list and the shared list") << "Glintwave"
                                                             << "music"
                                                             << "Delta|-|Alpha|-|-|-|More Apps|-";
        QTest::newRow("instrument category and the shared list") << "Glintwave"
                                                                 << "guitar"
                                                                 << "Guitarapp|-|Alpha|-|-|-|More Apps|-";
        // piano is accepted as an instrument even though the catalogue has no list for it, so the
        // shared group still follows, unlike for video.
        QTest::newRow("instrument category without a list") << "Glintwave"
                                                            << "piano"
                                                            << "Alpha|-|-|-|More Apps|-";
        QTest::newRow("empty category, no instrument in the name") << "Glintwave"
                                                                   << ""
                                                                   << "Alpha|-|-|-|More Apps|-";
        QTest::newRow("empty category, instrument from the name") << "GUITAR Tuner"
                                                                  << ""
                                                                  << "Guitarapp|-|Alpha|-|-|-|More Apps|-";
        // Both instruments occur in the name, and bass wins although guitar comes first in the
        // text.
        QTest::newRow("empty category, bass before guitar") << "Guitar Bass Tuner"
                                                            << ""
                                                            << "Bassapp|-|Alpha|-|-|-|More Apps|-";
    }
    void setPromoCategory()
    {
        QFETCH(QString, appName);
        QFETCH(QString, category);
        QFETCH(QString, menu);

        QCoreApplication::setApplicationName(appName);
        PromoMenuBar bar(nullptr, true);
        bar.setCatalogue(categoryCatalogue());
        bar.setPromoCategory(category);
        QCOMPARE(shape(bar), menu);
    }

    void secondCategoryAppends()
    {
        PromoMenuBar bar(nullptr, true);
        bar.setCatalogue(categoryCatalogue());
        bar.setPromoCategory("music");
        // A second call clears nothing: it appends a complete block, tail included.
        bar.setPromoCategory("music");
        const QString once = "Delta|-|Alpha|-|-|-|More Apps|-";
        QCOMPARE(shape(bar), once + '|' + once);
    }

    void moreAppsEntryCallsTheApplication()
    {
        PromoMenuBar bar(nullptr, true);
        bar.setPromoCategory("photo");
        // No catalogue is set here, so the menu is "-|-|More Apps|-" and the entry sits at index
        // 2.
        QAction* moreApps = bar.moreMenuActions().at(2);
        QCOMPARE(moreApps->text(), QString("More Apps"));
        QVERIFY(!moreApps->icon().isNull());
        GwTest::UrlRecorder recorder;
        moreApps->trigger();
        QCOMPARE(app()->moreAppsCalls, 1);
        QVERIFY(recorder.urls().isEmpty());
    }

    void shippedCatalogueGivesOnlyMoreApps_data()
    {
        QTest::addColumn<QString>("category");
        // The empty category needs a readable row name, so the row is called empty while the data
        // stays an empty string.
        for (const char* category : { "photo", "", "music", "guitar", "graphics" })
            QTest::newRow(*category ? category : "empty") << QString(category);
    }
    void shippedCatalogueGivesOnlyMoreApps()
    {
        QFETCH(QString, category);
        // Without setCatalogue the bar works from its built-in catalogue, which is expected to
        // hold nothing for these categories.
        PromoMenuBar bar(nullptr, false);
        bar.setPromoCategory(category);
        QCOMPARE(shape(bar), QString("-|-|More Apps|-"));
        bar.addPromotedApp("glintwave");
        bar.addPromotedApp("pixelsmith");
        // Still the four items from setPromoCategory, so neither key found a row.
        QCOMPARE(bar.moreMenuActions().size(), 4);
    }
};

GW_TEST_MAIN_APP(TestPromoCatalogue, CatalogueApp)
#include "tst_promocatalogue.moc"

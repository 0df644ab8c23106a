/*
 * Checks which addresses the application opens for its web, mail and store actions, and the
 * settings those addresses are built from. initTestCase() fills the shared service configuration
 * once; init() then puts the application back to a known state before each function and each data
 * row. The result of an action depends on the edition, which is made up of a flag in the
 * application object and a marker file in the resources folder, and both are switched together by
 * setEdition(). A recorder or a replaced open call stands in for the browser, so a test can
 * compare the addresses or pretend that nothing could open them. The remaining tests cover
 * language-dependent pages, product lookup, Windows version names and plain stored values.
 */
#include "ModalResponder.h"
#include "TestSupport.h"
#include "UrlRecorder.h"
#include "frame/App.h"
#include "frame/Os.h"
#include "frame/ServiceConfig.h"
#include "frame/SocialLinks.h"
#include "frame/TranslationsManager.h"
#include "frame/WindowsVersion.h"

#include <QFile>
#include <QLabel>
#include <QSysInfo>
#include <QTemporaryDir>

using QMWidgets::ServiceConfig;

// The frame's application object with the two things a product decides on
// reachable: the edition flag and the resources folder (marker file).
class LinksApp : public QMWidgets::App {
public:
    using QMWidgets::App::App;
    void setIndependent(bool on) { m_independentEdition = on; }
    // The path is stored as given, so the caller has to supply the final slash.
    void setResourcesFolder(const QString& path) { m_resourcesPath = path; }
};

namespace {

// The three combinations under test: Independent has the flag and the marker file, Store has
// neither, and MarkedIndependent has the marker file without the flag.
enum Edition { Independent, Store, MarkedIndependent };

LinksApp* app()
{
    // The cast is valid because the main macro at the end creates a LinksApp and not a plain App.
    return static_cast<LinksApp*>(QMWidgets::App::instance());
}

} // namespace

// Lets the enum travel through QTest::addColumn and QFETCH. The macro has to stand at global
// scope, after the enum and before its first use there.
Q_DECLARE_METATYPE(Edition)

class TestAppLinks : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // QtTest calls this before every test function, and again before each data row.
    void init();

    void webActions_data();
    void webActions();
    void linksSayTheAddressWhenNothingOpens_data();
    void linksSayTheAddressWhenNothingOpens();

    void editions_data();
    void editions();

    void setWebPageName_data();
    void setWebPageName();
    void setSocialLinks();

    void appStoreUrl_data();
    void appStoreUrl();
    void storeProductIds();

    void windowsVersionNameFor_data();
    void windowsVersionNameFor();

    void displayNameAndLanguages();
    void storedAddresses();

private:
    void setEdition(Edition edition);

    // The application keeps only the paths, so both folders live as long as the test object and
    // are removed with it.
    QTemporaryDir m_withMarker;
    QTemporaryDir m_withoutMarker;
};

void TestAppLinks::initTestCase()
{
    QVERIFY(m_withMarker.isValid() && m_withoutMarker.isValid());
    // An empty file is enough, since it is its presence under this name that tells the editions
    // apart. Opening it for writing creates it.
    QFile marker(m_withMarker.filePath("independent"));
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.close();

    // The version ends up in the subject of the support mail, as "Glintwave 1.9".
    QCoreApplication::setApplicationVersion("1.9");
    ServiceConfig::setAppPagesAddress("https://apps.example.test/");
    ServiceConfig::setSupportMail("help@example.test");
    ServiceConfig::setMakerSite("https://www.example.test/");
    ServiceConfig::setMakerSiteTldForm("https://www.example.");
    ServiceConfig::setRecommendationSite("https://friends.example.test/");
    ServiceConfig::setMakerAppFolder("https://apps.example.test/folder/");
    ServiceConfig::setFacebookSharePage("https://fb.example.test/sharer.php?u=");
    ServiceConfig::setTwitterSharePage("https://tw.example.test/home?status=");
}

void TestAppLinks::init()
{
    // The translations manager hands the application the language it
    // decides on when it is first asked: made now, its decision cannot
    // overwrite the language a function sets.
    QMWidgets::TranslationsManager::instance();
    app()->setLanguage("en");
    // These resets keep the values of one row from reaching the next, also when a check failed
    // half way. The flag for external links is not among them, so the function that changes it
    // must restore it.
    app()->setLanguages({});
    app()->setWebSite(QString());
    app()->setWebPage(QString());
    app()->setPrivacyPolicyUrl(QString());
    app()->setPromotedApp(QString(), QString());
    app()->setPromotedAppLink(QString());
    // An empty call removes any replacement that a function left behind.
    Os::setOpenUrlCall(Os::OpenUrlCall());
    app()->setDisplayName(QString());
    setEdition(Independent);
}

void TestAppLinks::setEdition(Edition edition)
{
    app()->setIndependent(edition == Independent);
    // Only Store gets the folder without the marker file. QTemporaryDir::path() has no final
    // slash, so it is added here.
    app()->setResourcesFolder((edition == Store ? m_withoutMarker.path() : m_withMarker.path()) + "/");
}

// Each row names a slot, the state it starts from and the addresses it must open; an empty list
// means that nothing may be opened. Rating follows the flag alone, so MarkedIndependent goes to
// the store there, while the contact and tell-a-friend actions treat the marker file like the
// independent edition.
void TestAppLinks::webActions_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<Edition>("edition");
    QTest::addColumn<QString>("webPage");
    QTest::addColumn<QString>("webSite");
    QTest::addColumn<QString>("promotedName");
    QTest::addColumn<QString>("promotedLink");
    QTest::addColumn<QString>("privacy");
    QTest::addColumn<QStringList>("opened");

    const QString id = ServiceConfig::storeId();
    const QString page = "https://www.example.org/glintwave";
    // Taken from the running system, because the support mail contains it and the text differs
    // between machines.
    const QString system = QSysInfo::prettyProductName();
    // Ends exactly where the edition mark goes: rows with the marker file continue with "I&body=",
    // the store row with "&body=" directly.
    const QString contact = "mailto:help@example.test?subject=Contact (Glintwave 1.9) " + system + " en ";
    // There is no address between "mailto:" and the question mark, so the user picks the
    // recipient. The body ends in the link, which each row adds.
    const QString tell = "mailto:?subject=Check out the cool Glintwave app!&body=Glintwave - ";
    const QStringList none;

    // A plain aggregate, so the table below can be written as nested braces. The five strings
    // after the edition are easily swapped: web page, web site, promoted name, promoted link,
    // privacy address.
    struct Row {
        const char* name;
        const char* action;
        Edition edition;
        QString webPage, webSite, promotedName, promotedLink, privacy;
        QStringList opened;
    };
    // For the promoted application, a link to a known product wins and leads to its store page. An
    // unknown product falls back to the web site, but a promoted name without a link opens
    // nothing, even when a web site is set.
    const QList<Row> rows = {
        { "rate, independent", "slotRateApp", Independent, page, "", "", "", "",
            { "https://apps.example.test/rate.php?appname=glintwave" } },
        { "rate, store", "slotRateApp", Store, page, "", "", "", "",
            { "ms-windows-store://review/?ProductId=" + id } },
        { "rate, store, web page not a product", "slotRateApp", Store, "https://www.example.org/other", "",
            "", "", "", none },
        { "rate follows the flag, not the marker", "slotRateApp", MarkedIndependent, page, "", "", "", "",
            { "ms-windows-store://review/?ProductId=" + id } },

        { "contact, independent", "slotContactUs", Independent, "", "", "", "", "", { contact + "I&body=" } },
        { "contact, store", "slotContactUs", Store, "", "", "", "", "", { contact + "&body=" } },
        { "contact, marker file", "slotContactUs", MarkedIndependent, "", "", "", "", "",
            { contact + "I&body=" } },

        { "tell, independent, page set", "slotTellFriend", Independent, page, "", "", "", "",
            { tell + page } },
        { "tell, store, page set", "slotTellFriend", Store, page, "", "", "", "", { tell + page } },
        { "tell, independent, no page", "slotTellFriend", Independent, "", "", "", "", "",
            { tell + "https://friends.example.test/glintwave" } },
        { "tell, store, no page", "slotTellFriend", Store, "", "", "", "", "",
            { tell + "ms-windows-store://pdp/?productid=" + id } },
        { "tell, marker file, no page", "slotTellFriend", MarkedIndependent, "", "", "", "", "",
            { tell + "https://friends.example.test/glintwave" } },

        { "support, page set", "slotSupportPage", Independent, page, "", "", "", "", { page } },
        { "support, store, page set", "slotSupportPage", Store, page, "", "", "", "", { page } },
        { "support, no page", "slotSupportPage", Independent, "", "", "", "", "",
            { "https://www.example.test/" } },

        { "privacy, set", "slotShowPrivacyPolicy", Independent, "", "", "", "",
            "https://www.example.test/privacy", { "https://www.example.test/privacy" } },
        { "privacy, unset", "slotShowPrivacyPolicy", Independent, "", "", "", "", "", none },

        { "promoted, nothing set", "slotGoToPromotedApp", Independent, "", "", "", "", "", none },
        { "promoted, only web site", "slotGoToPromotedApp", Independent, "",
            "https://glintwave.example.test/", "", "", "", { "https://glintwave.example.test/" } },
        { "promoted, name without link", "slotGoToPromotedApp", Independent, "",
            "https://glintwave.example.test/", "Other App", "", "", none },
        { "promoted, link of a known product", "slotGoToPromotedApp", Store, "",
            "https://glintwave.example.test/", "", "https://www.example.org/glintwave/", "",
            { "ms-windows-store://pdp/?productid=" + id } },
        { "promoted, link of an unknown product", "slotGoToPromotedApp", Independent, "",
            "https://glintwave.example.test/", "", "https://www.example.org/unknown", "",
            { "https://glintwave.example.test/" } },

        { "more apps, independent", "slotShowMoreApps", Independent, "", "", "", "", "",
            { "ms-windows-store://publisher/?name=Tarnvel" } },
        { "more apps, store", "slotShowMoreApps", Store, "", "", "", "", "",
            { "ms-windows-store://publisher/?name=Tarnvel" } },
    };
    for (const Row& row : rows)
        QTest::newRow(row.name) << row.action << row.edition << row.webPage << row.webSite << row.promotedName
                                << row.promotedLink << row.privacy << row.opened;
}

void TestAppLinks::webActions()
{
    QFETCH(QString, action);
    QFETCH(Edition, edition);
    QFETCH(QString, webPage);
    QFETCH(QString, webSite);
    QFETCH(QString, promotedName);
    QFETCH(QString, promotedLink);
    QFETCH(QString, privacy);
    QFETCH(QStringList, opened);

    setEdition(edition);
    app()->setWebPage(webPage);
    app()->setWebSite(webSite);
    // Only the second argument, the name, counts for the promoted application; the first is a text
    // without influence on the result.
    app()->setPromotedApp("unused text", promotedName);
    app()->setPromotedAppLink(promotedLink);
    app()->setPrivacyPolicyUrl(privacy);

    // Must exist before the slot runs, so that the addresses are collected from the first one on.
    GwTest::UrlRecorder recorder;
    // invokeMethod() returns false for an unknown slot name. Without this check, a misspelt name
    // would pass in the rows that expect no address.
    QVERIFY(QMetaObject::invokeMethod(app(), action.toLatin1().constData()));
    // The expected texts contain blanks, as in the mail subject. Comparing QUrl values parsed in
    // tolerant mode avoids a dependence on how those are encoded.
    QList<QUrl> expected;
    for (const QString& address : opened)
        expected << QUrl(address, QUrl::TolerantMode);
    // Compares whole lists, so an additional address fails the test as surely as a missing one.
    QCOMPARE(recorder.urls(), expected);
}

// A link nothing opens (no browser, no mail program) says so and gives the
// address to copy, as the folder that no file manager opens does.
void TestAppLinks::linksSayTheAddressWhenNothingOpens_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("address");
    const QString page = "https://www.example.org/glint-wave";
    const QString noBrowser = "No web browser could be opened. The address is:";
    const QString noMail = "No e-mail program could be opened. The address is:";
    QTest::newRow("support page") << "slotSupportPage" << noBrowser << page;
    // The address column holds only the beginning of the address. Here the rest depends on the
    // system, so the scheme alone is compared.
    QTest::newRow("contact us") << "slotContactUs" << noMail << "mailto:";
    QTest::newRow("share by e-mail") << "slotTellFriend" << noMail << "mailto:?subject=Check out the cool ";
    // "share" is no slot of the application; the test function recognises the word and calls
    // SocialLinks::open() itself.
    QTest::newRow("share or join button") << "share" << noBrowser << "https://social.example/share?u=" + page;
}

void TestAppLinks::linksSayTheAddressWhenNothingOpens()
{
    QFETCH(QString, action);
    QFETCH(QString, message);
    QFETCH(QString, address);
    setEdition(Independent);
    app()->setWebPage("https://www.example.org/glint-wave");
    QList<QUrl> tried;
    // Notes the address and returns false, which stands for a system where nothing could open it.
    Os::setOpenUrlCall([&tried](const QUrl& url) {
        tried << url;
        return false;
    });
    QString shownAddress;
    // The message box is modal and holds up the slot until it is closed, so the responder has to
    // be ready before the action starts.
    GwTest::ModalResponder responder([&shownAddress](QWidget* box) {
        // The text must be read before the button is clicked, because the box is gone once the
        // action returns.
        for (QLabel* label : box->findChildren<QLabel*>())
            if (label->text().contains("The address is:"))
                shownAddress = label->text();
        // clickButton() yields a function, which is called on this box right away.
        GwTest::ModalResponder::clickButton(QMessageBox::Ok)(box);
    });
    if (action == "share")
        QMWidgets::SocialLinks::open("https://social.example/share?u=https://www.example.org/glint-wave");
    else
        QVERIFY(QMetaObject::invokeMethod(app(), action.toLatin1().constData()));
    // Back to the normal call before the checks, since a failing check leaves the function at
    // once.
    Os::setOpenUrlCall(Os::OpenUrlCall());
    QCOMPARE(tried.size(), 1);
    QVERIFY(tried.first().toString().startsWith(address));
    QVERIFY(responder.answered());
    QVERIFY2(shownAddress.contains(message), qPrintable(shownAddress));
    // The box shows the address as HTML, where "&" is written "&amp;", so the expected text is
    // escaped in the same way before the search.
    QVERIFY2(shownAddress.contains(address.toHtmlEscaped()), qPrintable(shownAddress));
}

// The two questions are not opposites: with the marker file but without the flag, the answer to
// both is no.
void TestAppLinks::editions_data()
{
    QTest::addColumn<Edition>("edition");
    QTest::addColumn<bool>("independent");
    QTest::addColumn<bool>("store");
    QTest::newRow("independent flag") << Independent << true << false;
    QTest::newRow("no flag, no marker file") << Store << false << true;
    QTest::newRow("no flag, marker file") << MarkedIndependent << false << false;
}

void TestAppLinks::editions()
{
    QFETCH(Edition, edition);
    QFETCH(bool, independent);
    QFETCH(bool, store);
    setEdition(edition);
    QCOMPARE(app()->isIndependentEdition(), independent);
    QCOMPARE(QMWidgets::App::isStoreEdition(), store);
}

// German and Russian have their own domain without being listed; another language needs an entry
// that matches exactly, so "FR" does not match "fr" and ends up at "org". An empty name stands for
// the application name in lower case, while a given name keeps its capitals.
void TestAppLinks::setWebPageName_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("languages");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("page");

    QTest::newRow("German, application name") << "de" << QStringList() << ""
                                              << "https://www.example.de/glintwave";
    QTest::newRow("Russian") << "ru" << QStringList() << ""
                             << "https://www.example.ru/glintwave";
    QTest::newRow("listed language") << "fr" << QStringList { "fr", "it" } << ""
                                     << "https://www.example.fr/glintwave";
    QTest::newRow("unlisted language") << "es" << QStringList { "fr" } << ""
                                       << "https://www.example.org/glintwave";
    QTest::newRow("English") << "en" << QStringList() << ""
                             << "https://www.example.org/glintwave";
    QTest::newRow("list match is exact") << "FR" << QStringList { "fr" } << ""
                                         << "https://www.example.org/glintwave";
    QTest::newRow("given name") << "de" << QStringList() << "PhotoTool"
                                << "https://www.example.de/PhotoTool";
}

void TestAppLinks::setWebPageName()
{
    QFETCH(QString, language);
    QFETCH(QStringList, languages);
    QFETCH(QString, name);
    QFETCH(QString, page);
    app()->setLanguage(language);
    app()->setLanguages(languages);
    // Set beforehand to show that setWebPageName() replaces the Facebook and Twitter links but
    // leaves this one as it was.
    app()->setVkontakteLink("https://vk.example.test/keep");

    app()->setWebPageName(name);
    QCOMPARE(app()->webPage(), page);
    // The share link is the configured share page with the new web page appended, so it changes
    // with language and name too.
    QCOMPARE(app()->facebookLink(), "https://fb.example.test/sharer.php?u=" + page);
    QCOMPARE(app()->twitterLink(), "https://tw.example.test/home?status=" + page);
    QCOMPARE(app()->vkontakteLink(), QString("https://vk.example.test/keep"));
}

void TestAppLinks::setSocialLinks()
{
    // An empty name stands for the application name, "glintwave". It serves both as the folder and
    // as the beginning of each file name.
    app()->setSocialLinks(QString());
    const QString folder = "https://apps.example.test/folder/";
    QCOMPARE(app()->facebookLink(), folder + "glintwave/glintwavefacebook.php");
    QCOMPARE(app()->twitterLink(), folder + "glintwave/glintwavetwitter.php");
    QCOMPARE(app()->vkontakteLink(), folder + "glintwave/glintwavevkontakte.php");
    QCOMPARE(app()->webPage(), folder + "glintwave");

    // A second call replaces the links and the web page of the first.
    app()->setSocialLinks("other");
    QCOMPARE(app()->facebookLink(), folder + "other/otherfacebook.php");
    QCOMPARE(app()->webPage(), folder + "other");
}

// The last part of the address is taken as the product key. One final slash and capitals are
// accepted, and a bare key works without any address, but two final slashes find nothing.
void TestAppLinks::appStoreUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("ownPage");
    QTest::newRow("own page") << "https://www.example.org/glintwave" << true;
    QTest::newRow("own page with final slash") << "https://www.example.org/glintwave/" << true;
    QTest::newRow("key in other case") << "https://www.example.org/GlintWave" << true;
    QTest::newRow("bare key") << "glintwave" << true;
    QTest::newRow("unknown product") << "https://www.example.org/other" << false;
    QTest::newRow("two final slashes") << "https://www.example.org/glintwave//" << false;
    QTest::newRow("empty") << "" << false;
}

void TestAppLinks::appStoreUrl()
{
    QFETCH(QString, url);
    QFETCH(bool, ownPage);
    // An unknown product gives an empty string, not a store address with an empty id.
    const QString expected
        = ownPage ? "ms-windows-store://pdp/?productid=" + ServiceConfig::storeId() : QString();
    QCOMPARE(app()->appStoreUrl(url), expected);
}

void TestAppLinks::storeProductIds()
{
    QCOMPARE(app()->storeProductId("glintwave"), ServiceConfig::storeId());
    // The direct lookup is case-sensitive, unlike appStoreUrl(), which accepts "GlintWave" in an
    // address.
    QCOMPARE(app()->storeProductId("Glintwave"), QString());
    QCOMPARE(app()->storeProductId("unknown"), QString());
    QCOMPARE(app()->ownStoreProductId(), ServiceConfig::storeId());
}

// A value outside the known ones is not an error: its decimal number goes into the name, so 0xF0
// gives "Win (240)" and zero gives "Win (0)".
void TestAppLinks::windowsVersionNameFor_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("name");
    QTest::newRow("2000") << 0x20 << "Win 2000";
    QTest::newRow("XP") << 0x30 << "Win XP";
    QTest::newRow("2003") << 0x40 << "Win 2003";
    QTest::newRow("Vista") << 0x80 << "Win Vista";
    QTest::newRow("7") << 0x90 << "Win 7";
    QTest::newRow("8") << 0xA0 << "Win 8";
    QTest::newRow("8.1") << 0xB0 << "Win 8.1";
    QTest::newRow("10") << 0xC0 << "Win 10";
    QTest::newRow("unknown value") << 0xF0 << "Win (240)";
    QTest::newRow("zero") << 0 << "Win (0)";
}

void TestAppLinks::windowsVersionNameFor()
{
    QFETCH(int, value);
    QFETCH(QString, name);
    QCOMPARE(QMWidgets::windowsVersionNameFor(value), name);
    // This system names itself in support mails.
    QCOMPARE(QMWidgets::App::windowsVersionName(), QSysInfo::prettyProductName());
}

void TestAppLinks::displayNameAndLanguages()
{
    QCOMPARE(app()->displayName(), QString("Glintwave"));
    app()->setDisplayName("Glintwave Photo Batch");
    QCOMPARE(app()->displayName(), QString("Glintwave Photo Batch"));
    // An empty display name does not blank the title but brings back the default.
    app()->setDisplayName(QString());
    QCOMPARE(app()->displayName(), QString("Glintwave"));

    // The display name changes only the body of the mail; the subject keeps the application name.
    // The recorder is made first, so the slot opens no real mail program.
    app()->setDisplayName("Batch Pro");
    GwTest::UrlRecorder recorder;
    app()->setWebPage("https://www.example.org/glintwave");
    app()->slotTellFriend();
    QCOMPARE(recorder.last(),
        QUrl("mailto:?subject=Check out the cool Glintwave app!&body=Batch Pro - "
             "https://www.example.org/glintwave"));

    app()->setLanguages({ "fr", "it" });
    QVERIFY(app()->isLanguageSupported("fr"));
    QVERIFY(!app()->isLanguageSupported("FR"));
    // Only the given list counts here. German is refused although setWebPageName() has a page for
    // it without an entry.
    QVERIFY(!app()->isLanguageSupported("de"));

    app()->setLanguage("en");
    QCOMPARE(app()->languageFolder(), QString());
    // Regional forms of English are treated like "en" and have no folder of their own; other
    // languages get their code with a slash, as in "de/".
    app()->setLanguage("en_GB");
    QCOMPARE(app()->languageFolder(), QString());
    app()->setLanguage("de");
    QCOMPARE(app()->languageFolder(), QString("de/"));
}

void TestAppLinks::storedAddresses()
{
    QVERIFY(!app()->noExternalLinks());
    app()->setNoExternalLinks(true);
    QVERIFY(app()->noExternalLinks());
    // init() does not reset this flag, so it is switched back here for the functions that follow.
    app()->setNoExternalLinks(false);

    // Relies on init() having cleared the name. The text alone does not make a promoted
    // application, the name alone does.
    QVERIFY(!app()->hasPromotedApp());
    app()->setPromotedApp("a text nobody reads", QString());
    QVERIFY(!app()->hasPromotedApp());
    app()->setPromotedApp(QString(), "Other App");
    QVERIFY(app()->hasPromotedApp());

    app()->setPrivacyPolicyUrl("https://www.example.test/privacy");
    QCOMPARE(app()->privacyPolicyUrl(), QString("https://www.example.test/privacy"));
    app()->setFacebookLink("f");
    app()->setTwitterLink("t");
    app()->setVkontakteLink("v");
    // Three different letters joined in order show that each getter returns its own value and that
    // no setter overwrites another link.
    QCOMPARE(app()->facebookLink() + app()->twitterLink() + app()->vkontakteLink(), QString("ftv"));

    // The application only passes these addresses on, so they are compared with the configuration
    // and not with fixed texts.
    QCOMPARE(app()->siteAddress(), ServiceConfig::siteAddress());
    QCOMPARE(app()->secureSiteAddress(), ServiceConfig::secureSiteAddress());
    QCOMPARE(app()->regionalSiteAddress(), ServiceConfig::regionalSiteAddress());
}

// Names LinksApp as the application class, which the cast in app() depends on.
GW_TEST_MAIN_APP(TestAppLinks, LinksApp)
#include "tst_applinks.moc"

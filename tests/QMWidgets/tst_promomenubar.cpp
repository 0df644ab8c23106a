/*
 * Checks the promotion bar, its application button and menu, the More Apps button and the page
 * that holds a bar, largely by what a user would see or set off. Clicks and triggers run inside
 * effectOf, which turns opened addresses, dialogs, windows and calls into the application into one
 * string to compare. Visibility is compared as lists of object names or entry texts. The
 * application object is shared by the tests: initTestCase sets the service addresses once, while
 * init restores the flags before each test, since widgets read some of them while being built.
 */
#include "ModalResponder.h"
#include "TestSupport.h"
#include "UrlRecorder.h"
#include "frame/App.h"
#include "frame/ServiceConfig.h"
#include "promotion/AppButton.h"
#include "promotion/AppMenu.h"
#include "promotion/MoreAppsButton.h"
#include "promotion/PromoMainPage.h"
#include "promotion/PromoMenuBar.h"

#include <QAction>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <functional>

using QMWidgets::AppButton;
using QMWidgets::AppMenu;
using QMWidgets::MoreAppsButton;
using QMWidgets::PromoMainPage;
using QMWidgets::PromoMenuBar;

// The frame's application object with the product's decisions reachable: the
// edition flag, the store rewrite (unchanged or emptied) and counts of the two
// virtual actions a product overrides.
class BarApp : public QMWidgets::App {
    Q_OBJECT
public:
    using QMWidgets::App::App;
    // Writes a flag inherited from App. A menu that is already built does not follow it, so tests
    // set it before creating the button.
    void setIndependent(bool on) { m_independentEdition = on; }
    QString appStoreUrl(const QString& url) const override { return emptyRewrite ? QString() : url; }
    void slotShowMoreApps() override { ++moreAppsCalls; }
    void slotCheckUpdate() override { ++checkUpdateCalls; }

    bool emptyRewrite = false;
    // init does not reset these two counters, so effectOf compares them with their values from
    // before the action.
    int moreAppsCalls = 0;
    int checkUpdateCalls = 0;
};

namespace {

BarApp* app()
{
    // The cast is unchecked and relies on GW_TEST_MAIN_APP below being given BarApp.
    return static_cast<BarApp*>(QMWidgets::App::instance());
}

QStringList entryTexts(const QMenu* menu, bool visibleOnly = false)
{
    QStringList texts;
    for (QAction* action : menu->actions()) {
        // With visibleOnly, hidden actions are left out, so an entry that was hidden but kept in
        // the menu counts as gone.
        if (visibleOnly && !action->isVisible())
            continue;
        texts << (action->isSeparator() ? QString("-") : action->text());
    }
    return texts;
}

QMenu* appMenuOf(const PromoMenuBar& bar)
{
    // The lookup goes by type and object name. A hidden button is found too, so its menu can be
    // examined even when the bar does not show the button.
    auto* button = bar.findChild<AppButton*>("AppButton");
    return button ? button->menu() : nullptr;
}

QAction* entry(const QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    // Callers check for null before they trigger the result, because which entries exist depends
    // on the edition and the privacy address.
    return nullptr;
}

// Object names of the bar's visible widgets from left to right.
QStringList visibleFromLeft(const PromoMenuBar& bar)
{
    // Just the direct children are of interest, not widgets nested inside them. A child is visible
    // only while the bar itself is shown, so the caller has to show the bar and wait for its
    // layout first.
    QList<QWidget*> widgets;
    for (QWidget* widget : bar.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (widget->isVisible())
            widgets << widget;
    }
    // Children are listed in the order they joined the bar, which need not be their order on
    // screen, so they are sorted by x position.
    std::sort(widgets.begin(), widgets.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
    QStringList names;
    for (QWidget* widget : widgets)
        names << widget->objectName();
    return names;
}

// What running an action did: the addresses it opened, the class of the
// modal dialog it showed (closed at once), and the product's virtual actions.
QString effectOf(const std::function<void()>& action)
{
    // The recorder and the responder have to be in place before the action runs. A modal dialog
    // blocks inside the action until the responder closes it, so nothing set up afterwards could
    // end it.
    GwTest::UrlRecorder recorder;
    QString dialogClass;
    GwTest::ModalResponder responder(
        [&dialogClass](QWidget* dialog) {
            dialogClass = QString::fromLatin1(dialog->metaObject()->className());
            // reject ends a dialog's own event loop and lets the action return; other modal
            // widgets are simply closed.
            if (auto* d = qobject_cast<QDialog*>(dialog))
                d->reject();
            else
                dialog->close();
        },
        3000);
    const int moreApps = app()->moreAppsCalls;
    const int checkUpdate = app()->checkUpdateCalls;
    // This snapshot lets the loop below tell windows opened by the action from those that were
    // already there.
    const QWidgetList before = QApplication::topLevelWidgets();
    action();

    QStringList effects;
    for (const QUrl& url : recorder.urls())
        effects << "open " + url.toString();
    if (!dialogClass.isEmpty())
        effects << "dialog " + dialogClass;
    // Windows that stay open without a modal run.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // A visible window counts if it is new since the snapshot or is a dialog, so a dialog
        // object that existed earlier and is merely shown again gets reported as well.
        if (window->isVisible() && (!before.contains(window) || window->windowType() == Qt::Dialog)) {
            effects << "window " + QString::fromLatin1(window->metaObject()->className());
            // Closing the window keeps it from turning up in the result of a later call.
            window->close();
        }
    }
    if (app()->moreAppsCalls != moreApps)
        effects << "more apps";
    if (app()->checkUpdateCalls != checkUpdate)
        effects << "check updates";
    // The parts come in a fixed order: addresses, modal dialog, windows, then the two callbacks.
    // An action that did nothing visible here gives an empty string.
    return effects.join(", ");
}

} // namespace

class TestPromoMenuBar : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // These addresses are set once because no test in this class changes them. They reappear
        // as the beginnings of the addresses that effectOf is expected to report.
        QMWidgets::ServiceConfig::setAppPagesAddress("https://apps.example.test/");
        QMWidgets::ServiceConfig::setSupportMail("help@example.test");
        QMWidgets::ServiceConfig::setAppStorePageBase("https://store.example.test/app/");
    }

    void init()
    {
        // Independent edition with a privacy address is the fullest menu, which lets
        // appMenuCallsTheApplication find entries such as Check Updates without further setup.
        app()->setIndependent(true);
        app()->setPrivacyPolicyUrl("https://privacy.example.test/policy");
        app()->setNoExternalLinks(false);
        app()->emptyRewrite = false;
        app()->setWebPage("https://www.example.test/glintwave/");
    }

    void freshBar()
    {
        PromoMenuBar bar(nullptr, true);
        QCOMPARE(bar.objectName(), QString("MenuBar"));
        bar.resize(700, 42);
        bar.show();
        // Positions are meaningful only after the window has been shown and laid out, and
        // visibleFromLeft sorts by them.
        QVERIFY(QTest::qWaitForWindowExposed(&bar));

        QCOMPARE(visibleFromLeft(bar),
            QStringList({ "MoreButton", "IntroButton", "ShareButton", "JoinButton", "AppButton" }));
        // isHidden reports the button's own state, so these two are hidden on purpose and not
        // merely because a parent is not shown.
        QVERIFY(bar.findChild<QPushButton*>("RateButton")->isHidden());
        QVERIFY(bar.findChild<QPushButton*>("MoreAppsButton")->isHidden());

        auto* more = bar.findChild<QPushButton*>("MoreButton");
        QCOMPARE(more->menu(), bar.moreMenu());
        // The button is the parent of the menu and so deletes it along with itself.
        QCOMPARE(bar.moreMenu()->parent(), more);
        QVERIFY(bar.moreMenuActions().isEmpty());

        auto* layout = qobject_cast<QHBoxLayout*>(bar.layout());
        QVERIFY(layout);
        QCOMPARE(layout->contentsMargins(), QMargins(5, 5, 5, 5));
        QCOMPARE(layout->spacing(), 0);
    }

    void buttonLooks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("toolTip");
        QTest::newRow("intro") << "IntroButton"
                               << "Introduction";
        QTest::newRow("more") << "MoreButton"
                              << "More";
        QTest::newRow("rate") << "RateButton"
                              << "Rate App";
        QTest::newRow("more apps") << "MoreAppsButton"
                                   << "More Apps";
        QTest::newRow("share") << "ShareButton"
                               << "Share";
        QTest::newRow("join") << "JoinButton"
                              << "Join Us";
        QTest::newRow("application") << "AppButton"
                                     << "App Menu";
    }
    void buttonLooks()
    {
        QFETCH(QString, name);
        QFETCH(QString, toolTip);
        PromoMenuBar bar(nullptr, true);
        // findChildren is used instead of findChild so that a second button with the same name
        // would fail the test.
        const QList<QPushButton*> found = bar.findChildren<QPushButton*>(name);
        QCOMPARE(found.size(), 1);
        QPushButton* button = found.first();
        QCOMPARE(button->toolTip(), toolTip);
        QVERIFY(button->isFlat());
        QCOMPARE(button->minimumSize(), QSize(60, 32));
        // Equal minimum and maximum sizes fix the button at 60 by 32, whatever room the layout
        // has.
        QCOMPARE(button->maximumSize(), QSize(60, 32));
        QVERIFY(button->text().isEmpty());
        // With neither text nor icon set, the object name and the tool tip are what tell the
        // buttons apart here.
        QVERIFY(button->icon().isNull());
        QCOMPARE(button->parentWidget(), &bar);
    }

    void buttonsCallTheApplication_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("effect");
        // The bar's button opens the rating page directly, while the menu entry "Rate this App"
        // asks through a dialog first.
        QTest::newRow("rate: the rating page") << "RateButton"
                                               << "open https://apps.example.test/rate.php?appname=glintwave";
        QTest::newRow("more apps") << "MoreAppsButton"
                                   << "more apps";
        // Reported as a window and not as a dialog, because the introduction stays open without a
        // modal run and is picked up by the window loop in effectOf.
        QTest::newRow("intro: the introduction") << "IntroButton"
                                                 << "window QMWidgets::HelpDialog";
        QTest::newRow("share: the share dialog") << "ShareButton"
                                                 << "dialog QMWidgets::TellDialog";
        QTest::newRow("join: the join dialog") << "JoinButton"
                                               << "dialog QMWidgets::JoinDialog";
    }
    void buttonsCallTheApplication()
    {
        QFETCH(QString, name);
        QFETCH(QString, effect);
        PromoMenuBar bar(nullptr, true);
        auto* button = bar.findChild<QPushButton*>(name);
        // click works on a hidden button as long as it is enabled, so the bar need not be shown,
        // and Rate and More Apps can be tested although they start hidden.
        QCOMPARE(effectOf([button] { button->click(); }), effect);
    }

    void appMenuEntries_data()
    {
        QTest::addColumn<bool>("independent");
        QTest::addColumn<QString>("privacyUrl");
        QTest::addColumn<QStringList>("entries");
        // The entries before and after the variable part are the same in each case. Between them,
        // Check Updates depends on the independent edition and Privacy Policy on a non-empty
        // address, which gives the four combinations below.
        const QStringList head
            = { "Rate this App", "Intro", "Share", "Join Us", "More Apps", "Contact Us", "Support Page" };
        const QStringList tail = { "About", "-", "Quit" };
        QTest::newRow("independent, privacy page")
            << true << "https://privacy.example.test/policy"
            << head + QStringList({ "Check Updates", "Privacy Policy" }) + tail;
        QTest::newRow("independent, no privacy page")
            << true << "" << head + QStringList("Check Updates") + tail;
        QTest::newRow("store, privacy page")
            << false << "https://privacy.example.test/policy" << head + QStringList("Privacy Policy") + tail;
        QTest::newRow("store, no privacy page") << false << "" << head + tail;
    }
    void appMenuEntries()
    {
        QFETCH(bool, independent);
        QFETCH(QString, privacyUrl);
        QFETCH(QStringList, entries);
        // Both settings have to be in place before the button is created, because its menu takes
        // its entries from them at that point.
        app()->setIndependent(independent);
        app()->setPrivacyPolicyUrl(privacyUrl);

        AppButton button(nullptr);
        auto* menu = qobject_cast<AppMenu*>(button.menu());
        QVERIFY(menu);
        QCOMPARE(menu->parent(), &button);
        QCOMPARE(entryTexts(menu), entries);
        for (QAction* action : menu->actions())
            QVERIFY(action->shortcut().isEmpty());

        // Decided when the menu is built.
        app()->setIndependent(!independent);
        // Both settings are now the opposite of what the menu was built with, so a menu that
        // looked them up again would show a different list.
        app()->setPrivacyPolicyUrl(privacyUrl.isEmpty() ? "https://privacy.example.test/" : QString());
        QCOMPARE(entryTexts(menu), entries);
    }

    void appMenuIcons()
    {
        AppButton button(nullptr);
        // Check Updates, Privacy Policy and Quit are not in the list and must have no icon: the
        // comparison below fails for a missing icon as well as for an unexpected one.
        const QStringList withIcon = { "Rate this App", "Intro", "Share", "Join Us", "More Apps",
            "Contact Us", "Support Page", "About" };
        for (QAction* action : button.menu()->actions()) {
            if (!action->isSeparator())
                QCOMPARE(!action->icon().isNull(), withIcon.contains(action->text()));
        }
    }

    void appMenuCallsTheApplication_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("effect");
        QTest::newRow("rate: the rating question at once") << "Rate this App"
                                                           << "dialog QMWidgets::RateAppStoreDialog";
        QTest::newRow("intro: the introduction") << "Intro"
                                                 << "window QMWidgets::HelpDialog";
        QTest::newRow("share: the share dialog") << "Share"
                                                 << "dialog QMWidgets::TellDialog";
        QTest::newRow("join: the join dialog") << "Join Us"
                                               << "dialog QMWidgets::JoinDialog";
        QTest::newRow("more apps") << "More Apps"
                                   << "more apps";
        // mailto is a marker and not a full result. The test method compares just the beginning of
        // the address, up to the application name in the subject.
        QTest::newRow("contact us: a mail to support") << "Contact Us"
                                                       << "mailto";
        QTest::newRow("support page") << "Support Page"
                                      << "open https://www.example.test/glintwave/";
        QTest::newRow("check updates") << "Check Updates"
                                       << "check updates";
        QTest::newRow("privacy policy") << "Privacy Policy"
                                        << "open https://privacy.example.test/policy";
        QTest::newRow("about") << "About"
                               << "dialog QMWidgets::AboutDialog";
    }
    void appMenuCallsTheApplication()
    {
        QFETCH(QString, text);
        QFETCH(QString, effect);
        AppButton button(nullptr);
        QAction* action = entry(button.menu(), text);
        QVERIFY(action);
        // The trigger runs inside effectOf because several of these entries open modal dialogs,
        // which would otherwise block the test.
        const QString seen = effectOf([action] { action->trigger(); });
        if (effect == "mailto")
            QVERIFY2(seen.startsWith("open mailto:help@example.test?subject=Contact (Glintwave"),
                qPrintable(seen));
        else
            QCOMPARE(seen, effect);
    }

    void appButtonHides_data()
    {
        QTest::addColumn<bool>("independent");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("hidden");
        // Each operation is tried in both editions, since their menus differ and hiding must
        // remove the same single entry from either.
        for (bool independent : { true, false }) {
            const QByteArray edition = independent ? "independent: " : "store: ";
            QTest::newRow(edition + "hideRate") << independent << "hideRate"
                                                << "Rate this App";
            QTest::newRow(edition + "hideIntro") << independent << "hideIntro"
                                                 << "Intro";
            QTest::newRow(edition + "hideShare") << independent << "hideShare"
                                                 << "Share";
            QTest::newRow(edition + "hideJoin") << independent << "hideJoin"
                                                << "Join Us";
            QTest::newRow(edition + "hideMoreApps") << independent << "hideMoreApps"
                                                    << "More Apps";
            QTest::newRow(edition + "hideSupportPage") << independent << "hideSupportPage"
                                                       << "Support Page";
        }
    }
    void appButtonHides()
    {
        QFETCH(bool, independent);
        QFETCH(QString, operation);
        QFETCH(QString, hidden);
        app()->setIndependent(independent);

        // Test data carries names, and this map turns them into member functions. An operation
        // missing from the map would yield a null pointer that is then called, so a new data row
        // needs an entry here too.
        const QMap<QString, void (AppButton::*)()> operations = { { "hideRate", &AppButton::hideRate },
            { "hideIntro", &AppButton::hideIntro }, { "hideShare", &AppButton::hideShare },
            { "hideJoin", &AppButton::hideJoin }, { "hideMoreApps", &AppButton::hideMoreApps },
            { "hideSupportPage", &AppButton::hideSupportPage } };
        AppButton button(nullptr);
        // The expected list is read from the menu before anything is hidden, so it already fits
        // the edition and differs by one entry.
        QStringList expected = entryTexts(button.menu());
        expected.removeOne(hidden);
        (button.*operations.value(operation))();
        QCOMPARE(entryTexts(button.menu(), true), expected);
    }

    // The pairs differ in reach: hideShare removes the bar's button and the menu entry,
    // hideShareButton just the button. hideMore and hideMoreButton both affect the More button
    // alone, and hideSupportPage has no button to hide.
    void barHides_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("entry");
        QTest::newRow("hideIntro") << "hideIntro" << QStringList("IntroButton") << "Intro";
        QTest::newRow("hideIntroButton") << "hideIntroButton" << QStringList("IntroButton") << "";
        QTest::newRow("hideMoreButton") << "hideMoreButton" << QStringList("MoreButton") << "";
        QTest::newRow("hideMore") << "hideMore" << QStringList("MoreButton") << "";
        QTest::newRow("hideRate") << "hideRate" << QStringList("RateButton") << "Rate this App";
        QTest::newRow("hideRateButton") << "hideRateButton" << QStringList("RateButton") << "";
        QTest::newRow("hideMoreApps") << "hideMoreApps" << QStringList("MoreAppsButton") << "More Apps";
        QTest::newRow("hideMoreAppsButton") << "hideMoreAppsButton" << QStringList("MoreAppsButton") << "";
        QTest::newRow("hideShare") << "hideShare" << QStringList("ShareButton") << "Share";
        QTest::newRow("hideShareButton") << "hideShareButton" << QStringList("ShareButton") << "";
        QTest::newRow("hideJoin") << "hideJoin" << QStringList("JoinButton") << "Join Us";
        QTest::newRow("hideJoinButton") << "hideJoinButton" << QStringList("JoinButton") << "";
        QTest::newRow("hideSupportPage") << "hideSupportPage" << QStringList() << "Support Page";
    }
    void barHides()
    {
        QFETCH(QString, operation);
        QFETCH(QStringList, buttons);
        // Inside this function the variable takes the place of the helper function entry.
        QFETCH(QString, entry);

        const QMap<QString, void (PromoMenuBar::*)()> operations = {
            { "hideIntro", &PromoMenuBar::hideIntro },
            { "hideIntroButton", &PromoMenuBar::hideIntroButton },
            { "hideMoreButton", &PromoMenuBar::hideMoreButton },
            { "hideMore", &PromoMenuBar::hideMore },
            { "hideRate", &PromoMenuBar::hideRate },
            { "hideRateButton", &PromoMenuBar::hideRateButton },
            { "hideMoreApps", &PromoMenuBar::hideMoreApps },
            { "hideMoreAppsButton", &PromoMenuBar::hideMoreAppsButton },
            { "hideShare", &PromoMenuBar::hideShare },
            { "hideShareButton", &PromoMenuBar::hideShareButton },
            { "hideJoin", &PromoMenuBar::hideJoin },
            { "hideJoinButton", &PromoMenuBar::hideJoinButton },
            { "hideSupportPage", &PromoMenuBar::hideSupportPage },
        };
        PromoMenuBar bar(nullptr, true);
        // Rate and More Apps start hidden; show every button to see what goes.
        const QList<QPushButton*> all = bar.findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly);
        // show clears the hidden state of each button even though the bar is not on screen, so
        // isHidden below reports exactly what the operation hid.
        for (QPushButton* button : all)
            button->show();
        QStringList entries = entryTexts(appMenuOf(bar));
        // For operations that touch only a button the text is empty. It matches nothing, since
        // separators are listed as "-", and the full menu stays expected.
        entries.removeOne(entry);

        (bar.*operations.value(operation))();

        QStringList hidden;
        for (QPushButton* button : all) {
            if (button->isHidden())
                hidden << button->objectName();
        }
        // Comparing the whole list also catches an operation that hides a further button by
        // mistake.
        QCOMPARE(hidden, buttons);
        QCOMPARE(entryTexts(appMenuOf(bar), true), entries);
    }

    void noExternalLinks()
    {
        // The flag is on only while the bar is constructed, so what is hidden must have been
        // settled by then and must not come back when the flag is cleared.
        app()->setNoExternalLinks(true);
        PromoMenuBar bar(nullptr, true);
        app()->setNoExternalLinks(false);

        auto* own = new QPushButton;
        own->setObjectName("OwnButton");
        bar.addButton(own);
        auto* extra = new QLabel("middle");
        extra->setObjectName("ExtraLabel");
        bar.addExtraWidget(extra);
        bar.resize(700, 42);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));

        // More, Share, Join and the application button are gone, while widgets added by the caller
        // and the introduction stay.
        QCOMPARE(visibleFromLeft(bar), QStringList({ "ExtraLabel", "OwnButton", "IntroButton" }));
        // The application button is hidden, but its menu still exists and has been reduced too:
        // rating, sharing, joining, More Apps and the support page are missing, while Contact Us
        // and Privacy Policy remain.
        QCOMPARE(entryTexts(appMenuOf(bar), true),
            QStringList({ "Intro", "Contact Us", "Check Updates", "Privacy Policy", "About", "-", "Quit" }));
    }

    void addedWidgets()
    {
        PromoMenuBar bar(nullptr, true);
        auto* own = new QPushButton;
        own->setObjectName("OwnButton");
        bar.addButton(own);
        auto* extra = new QLabel("middle");
        extra->setObjectName("ExtraLabel");
        bar.addExtraWidget(extra);
        // Both widgets were created without a parent. After being added they belong to the bar,
        // which deletes them, so the test must not.
        QCOMPARE(own->parentWidget(), &bar);
        QCOMPARE(extra->parentWidget(), &bar);

        bar.resize(700, 42);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        // The extra widget goes into the middle area, while an added button is placed to the left
        // of the introduction, ahead of the built-in buttons.
        QCOMPARE(visibleFromLeft(bar),
            QStringList({ "MoreButton", "ExtraLabel", "OwnButton", "IntroButton", "ShareButton", "JoinButton",
                "AppButton" }));
        // The middle area sits between two equal stretches.
        const int more = bar.findChild<QPushButton*>("MoreButton")->geometry().right();
        // Both gaps run from the right edge of one widget to the left edge of the next, so they
        // are measured alike and can be compared.
        const int left = extra->geometry().left() - more;
        const int right = own->geometry().left() - extra->geometry().right();
        // Free space that is odd cannot be split evenly, 301 pixels giving 150 and 151, so a small
        // difference is allowed.
        QVERIFY2(qAbs(left - right) <= 2, qPrintable(QString("%1 vs %2").arg(left).arg(right)));
    }

    void addAppAction()
    {
        PromoMenuBar bar(nullptr, true);
        const QString address = "https://promo.example.test/crosspromo.php?appname=pixelsmith";
        QPixmap icon(16, 16);
        icon.fill(Qt::red);
        // In Qt menu texts a doubled ampersand stands for a literal one. The text has to reach the
        // action as passed, or the second word would gain a mnemonic.
        bar.addAppAction(icon, "Pixelsmith && Co", address);
        bar.addSeparator();
        auto* own = new QAction("Own entry", &bar);
        bar.addAction(own);

        const QList<QAction*> actions = bar.moreMenuActions();
        QCOMPARE(actions.size(), 3);
        QCOMPARE(actions.at(0)->text(), QString("Pixelsmith && Co"));
        QVERIFY(!actions.at(0)->icon().isNull());
        // The bar is the parent of actions it creates. An action passed to addAction is used as it
        // is, and this test made the bar its parent itself.
        QCOMPARE(actions.at(0)->parent(), &bar);
        QVERIFY(actions.at(1)->isSeparator());
        QCOMPARE(actions.at(2), own);

        QCOMPARE(effectOf([&] { actions.at(0)->trigger(); }), "open " + address);
        // An action added as it is opens nothing of its own.
        QCOMPARE(effectOf([&] { own->trigger(); }), QString());
    }

    void emptiedAddressAddsNothing()
    {
        app()->emptyRewrite = true;
        PromoMenuBar bar(nullptr, true);
        bar.addSeparator();
        bar.addAppAction(QPixmap(), "Pixelsmith", "https://promo.example.test/crosspromo.php?appname=x");
        bar.addAppStoreAction(QPixmap(), "Pixelsmith", "Pixelsmith", "123");
        // The separator is the one remaining action: both application entries were dropped because
        // their rewritten address was empty.
        QCOMPARE(bar.moreMenuActions().size(), 1);
    }

    void addAppStoreAction()
    {
        PromoMenuBar bar(nullptr, true);
        // The third argument goes into the address in lower case with its space kept, and the
        // fourth follows as the next path part: "Pixel Smith" and id42 become "pixel smith/id42".
        bar.addAppStoreAction(QPixmap(), "Pixelsmith", "Pixel Smith", "id42");
        QCOMPARE(bar.moreMenuActions().size(), 1);
        QCOMPARE(effectOf([&] { bar.moreMenuActions().first()->trigger(); }),
            QString("open https://store.example.test/app/pixel smith/id42?ls=1&mt=12"));
    }

    void moreAppsButton()
    {
        // No store rewrite here: even an address the bar would drop is kept.
        app()->emptyRewrite = true;
        MoreAppsButton button(nullptr);
        QVERIFY(button.menu());
        QCOMPARE(button.menu()->parent(), &button);
        button.addAppAction(QPixmap(), "Pixelsmith", "https://promo.example.test/crosspromo.php?appname=p");
        button.addSeparator();
        button.addAppStoreAction(QPixmap(), "Studio", "Studio", "id7");
        auto* own = new QAction("Own", &button);
        button.addAction(own);
        // An empty address does not prevent the entry here, in contrast to the bar, so "Nothing"
        // is expected at the end of the list.
        button.addAppAction(QPixmap(), "Nothing", QString());

        const QList<QAction*> actions = button.menu()->actions();
        QCOMPARE(entryTexts(button.menu()), QStringList({ "Pixelsmith", "-", "Studio", "Own", "Nothing" }));
        QCOMPARE(actions.at(0)->parent(), &button);
        QCOMPARE(effectOf([&] { actions.at(0)->trigger(); }),
            QString("open https://promo.example.test/crosspromo.php?appname=p"));
        // Index 2 is the store entry, because the separator takes up index 1.
        QCOMPARE(effectOf([&] { actions.at(2)->trigger(); }),
            QString("open https://store.example.test/app/studio/id7?ls=1&mt=12"));
    }

    void mainPage()
    {
        PromoMainPage page(nullptr, false);
        PromoMenuBar* bar = page.menuBar();
        QVERIFY(bar);
        // Asking a second time has to return the same bar and not create another one.
        QCOMPARE(page.menuBar(), bar);
        QCOMPARE(bar->parentWidget(), &page);
        // The page creates the bar but does not place it. Code that builds on the page has to
        // supply the layout, as done below, and an existing one would get in its way.
        QVERIFY(!page.layout());
        QVERIFY(page.objectName().isEmpty());

        // A derived page places the bar in its own layout.
        auto* layout = new QVBoxLayout(&page);
        layout->addWidget(bar);
        layout->addStretch(1);
        page.resize(700, 300);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(bar->isVisible());
        // The bar was a child of the page already, so being put into the layout leaves its parent
        // unchanged.
        QCOMPARE(bar->parentWidget(), &page);
        QVERIFY(bar->findChild<QPushButton*>("MoreButton")->isVisible());
    }

    // Quit goes through the application menu; the test runs the application's
    // own event loop so that a real quit ends it with 0, while a fallback
    // ends it with 42.
    void quit_data()
    {
        QTest::addColumn<bool>("viaSignal");
        QTest::addColumn<int>("pageSignals");
        QTest::addColumn<int>("loopResult");
        // A real quit emits neither signal and ends the loop with 0. In the other mode each signal
        // is emitted once, the application keeps running, and the fallback ends the loop with 42.
        QTest::newRow("quits the application") << false << 0 << 0;
        QTest::newRow("only signals") << true << 1 << 42;
    }
    void quit()
    {
        QFETCH(bool, viaSignal);
        QFETCH(int, pageSignals);
        QFETCH(int, loopResult);

        PromoMainPage page(nullptr, viaSignal);
        // Both spies are connected before the loop starts, so they see signals emitted while it
        // runs.
        QSignalSpy pageQuit(&page, &PromoMainPage::quitApp);
        QSignalSpy barQuit(page.menuBar(), &PromoMenuBar::quitApp);
        QAction* quitEntry = entry(appMenuOf(*page.menuBar()), "Quit");
        QVERIFY(quitEntry);

        // A zero timer fires once exec is processing events. Triggering Quit directly would come
        // before the loop exists, and there would be nothing to end.
        QTimer::singleShot(0, quitEntry, &QAction::trigger);
        // Without this fallback the signal-only case would stay in the loop, since nothing else
        // there ends it.
        QTimer::singleShot(300, [] { QCoreApplication::exit(42); });
        QCOMPARE(QCoreApplication::exec(), loopResult);
        QCOMPARE(pageQuit.count(), pageSignals);
        // The bar's and the page's signals are expected in equal number, since the page passes on
        // the request made through its bar.
        QCOMPARE(barQuit.count(), pageSignals);
    }
};

GW_TEST_MAIN_APP(TestPromoMenuBar, BarApp)
#include "tst_promomenubar.moc"

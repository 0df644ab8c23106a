/*
 * Checks the widgets that share the app or follow its pages, and the two dialogs around them:
 * which buttons show, which address a click opens, and how the parts are laid out. Edition,
 * language and share links live in the application object, and init() puts them back to known
 * values before each test, while initTestCase() sets the service addresses once. A test changes
 * that state first and builds the widget afterwards, because button visibility is settled during
 * construction. Clicks are then judged by the addresses that the shared UrlRecorder has collected.
 */
#include "ModalResponder.h"
#include "TestSupport.h"
#include "UrlRecorder.h"

#include "dialogs/MMessageBox.h"
#include "frame/App.h"
#include "frame/ServiceConfig.h"
#include "reminders/JoinDialog.h"
#include "reminders/JoinWidget.h"
#include "reminders/TellDialog.h"
#include "reminders/TellWidget.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

using GwTest::ModalResponder;
using GwTest::UrlRecorder;
using QMWidgets::ServiceConfig;

namespace {

// The application object as a product builds it: the edition is its choice.
class EditionApp : public QMWidgets::App {
public:
    EditionApp(int& argc, char** argv)
        : App(argc, argv)
    {
    }
    // Sets a flag inherited from App, so one test program can run the same clicks for the
    // independent and the store edition.
    void setIndependent(bool on) { m_independentEdition = on; }
};

EditionApp* app()
{
    // The cast holds only because GW_TEST_MAIN_APP at the end of the file creates an EditionApp.
    // With another application type the behaviour would be undefined.
    return static_cast<EditionApp*>(QMWidgets::App::instance());
}

// Asks isHidden() and not isVisible(): the widgets under test are not shown on screen, so
// isVisible() would be false for all their buttons, while isHidden() is true just for those hidden
// on purpose. The names come in child order, and the callers compare that order too.
QStringList visibleButtons(QWidget* widget)
{
    QStringList names;
    const auto buttons = widget->findChildren<QPushButton*>();
    for (QPushButton* button : buttons) {
        if (!button->isHidden())
            names << button->objectName();
    }
    return names;
}

// Looks the button up by object name at any depth. If it is missing, QVERIFY returns before the
// null pointer is used, but it leaves just this helper, so the calling test goes on and fails
// again at its own checks.
void click(QWidget* widget, const char* objectName)
{
    auto* button = widget->findChild<QPushButton*>(QLatin1String(objectName));
    QVERIFY(button);
    button->click();
}

// Links with their own "?" and "&", which the redirects must keep as they are.
const QString facebookLink = QStringLiteral("https://fbshare.test/sharer.php?u=https://site.test/gw?a=1&b=2");
const QString twitterLink = QStringLiteral("https://twshare.test/home?status=https://site.test/gw");

} // namespace

class TestShareDialogs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void shareButtonsFollowLinks_data();
    void shareButtonsFollowLinks();
    void shareVisibilityDecidedAtConstruction();
    void socialButtonLook();
    void picturesNamedAfterButtons();
    void shareActions_data();
    void shareActions();
    void emailShareRecommendsByMail();

    void followButtonsByLanguage_data();
    void followButtonsByLanguage();
    void followActions_data();
    void followActions();
    void facebookFollowShowsNoticeFirst();
    void followText();

    void tellDialog();
    void joinDialog();
    void dialogsCloseWithoutAnswer_data();
    void dialogsCloseWithoutAnswer();

private:
    UrlRecorder* m_urls = nullptr;
};

void TestShareDialogs::initTestCase()
{
    // Owned by the test object and shared by all tests. The two redirect hosts differ, so an
    // address shows which one was used: sharing on Facebook goes through the first, the other
    // redirected buttons through the second.
    m_urls = new UrlRecorder(this);
    ServiceConfig::setFacebookShareRedirect(QStringLiteral("https://fbredirect.test"));
    ServiceConfig::setAppRedirectsAddress(QStringLiteral("https://apps.test"));
    ServiceConfig::setYoutubeFollowPage(QStringLiteral("https://video.test/channel?sub_confirmation=1"));
    ServiceConfig::setFacebookFollowPage(QStringLiteral("https://fb.test/tarnvel"));
    ServiceConfig::setTwitterFollowPage(QStringLiteral("https://tw.test/tarnvel"));
    ServiceConfig::setOtherFollowPage(QStringLiteral("https://vk.test/tarnvel"));
    // The translations manager picks its language once; the tests set theirs after it.
    app()->language();
}

void TestShareDialogs::init()
{
    // Undoes what the test or row before has recorded or changed, so the order of tests does not
    // matter. A test that wants the store edition, another language or an empty link sets it
    // itself.
    m_urls->clear();
    app()->setIndependent(true);
    app()->setLanguage(QStringLiteral("en"));
    app()->setFacebookLink(facebookLink);
    app()->setTwitterLink(twitterLink);
    app()->setVkontakteLink(QStringLiteral("https://vkshare.test/share?url=x"));
}

void TestShareDialogs::shareButtonsFollowLinks_data()
{
    // A button shows when its link is not empty, and the mail button needs no link, so it appears
    // in all four rows and stands alone in the last.
    QTest::addColumn<bool>("facebook");
    QTest::addColumn<bool>("twitter");
    QTest::addColumn<QStringList>("visible");

    QTest::newRow("both links") << true << true
                                << QStringList { "FaceBookShareButton", "TwitterShareButton",
                                       "EmailShareButton" };
    QTest::newRow("Facebook only") << true << false
                                   << QStringList { "FaceBookShareButton", "EmailShareButton" };
    QTest::newRow("Twitter only") << false << true
                                  << QStringList { "TwitterShareButton", "EmailShareButton" };
    QTest::newRow("no link: mail alone") << false << false << QStringList { "EmailShareButton" };
}

void TestShareDialogs::shareButtonsFollowLinks()
{
    QFETCH(bool, facebook);
    QFETCH(bool, twitter);
    QFETCH(QStringList, visible);

    app()->setFacebookLink(facebook ? facebookLink : QString());
    app()->setTwitterLink(twitter ? twitterLink : QString());
    QMWidgets::TellWidget widget;
    QCOMPARE(visibleButtons(&widget), visible);

    // Top to bottom, hidden ones included.
    auto* layout = qobject_cast<QBoxLayout*>(widget.layout());
    QStringList order;
    // LinkedIn and VKontakte appear here although no row above lists them as visible: they take
    // their place in the layout but stay hidden. The loop also relies on the layout holding
    // widgets and no spacers.
    for (int i = 0; i < layout->count(); ++i)
        order << layout->itemAt(i)->widget()->objectName();
    QCOMPARE(order,
        (QStringList { "FaceBookShareButton", "TwitterShareButton", "LinkedinShareButton",
            "VKontakteShareButton", "EmailShareButton" }));
    QCOMPARE(layout->spacing(), 6);
    QCOMPARE(layout->contentsMargins(), QMargins(10, 10, 10, 10));
}

void TestShareDialogs::shareVisibilityDecidedAtConstruction()
{
    // The first widget is built without links and keeps its single button when the links arrive
    // later. The second, built afterwards, shows Facebook, Twitter and mail, hence 3.
    app()->setFacebookLink(QString());
    app()->setTwitterLink(QString());
    QMWidgets::TellWidget before;
    app()->setFacebookLink(facebookLink);
    app()->setTwitterLink(twitterLink);
    QCOMPARE(visibleButtons(&before), QStringList { "EmailShareButton" });

    QMWidgets::TellWidget after;
    QCOMPARE(visibleButtons(&after).size(), 3);
}

void TestShareDialogs::socialButtonLook()
{
    QMWidgets::TellWidget tell;
    QMWidgets::JoinWidget join;
    auto buttons = tell.findChildren<QPushButton*>() + join.findChildren<QPushButton*>();
    // Five buttons from each widget. findChildren() returns the hidden ones as well, so the look
    // is checked for them too.
    QCOMPARE(buttons.size(), 10);
    for (QPushButton* button : buttons) {
        QVERIFY(button->text().isEmpty());
        QVERIFY(button->isFlat());
        QVERIFY(button->isCheckable());
        QCOMPARE(button->minimumSize(), QSize(190, 35));
        QCOMPARE(button->maximumSize(), QSize(190, 35));
    }

    // A second click takes the checked look back; the page opens both times.
    auto* facebook = tell.findChild<QPushButton*>(QStringLiteral("FaceBookShareButton"));
    facebook->click();
    QVERIFY(facebook->isChecked());
    facebook->click();
    QVERIFY(!facebook->isChecked());
    QCOMPARE(m_urls->urls().size(), 2);
}

void TestShareDialogs::picturesNamedAfterButtons()
{
    QMWidgets::TellWidget tell;
    QMWidgets::JoinWidget join;
    const auto buttons = tell.findChildren<QPushButton*>() + join.findChildren<QPushButton*>();
    for (QPushButton* button : buttons) {
        // "FaceBookShareButton" is painted with ":/facebookshare.png".
        QString name = button->objectName().toLower();
        // Cuts the last six characters: "facebooksharebutton" becomes "facebookshare", which leads
        // to the normal picture and the one ending in "_hover". A renamed button therefore needs
        // renamed pictures, or its image comes back null here.
        name.chop(int(qstrlen("button")));
        for (const QString& picture : { ":/" + name + ".png", ":/" + name + "_hover.png" })
            QVERIFY2(!QImage(picture).isNull(), qPrintable(picture));
    }
    QCOMPARE(QImage(QStringLiteral(":/app.png")).size(), QSize(90, 90));
}

void TestShareDialogs::shareActions_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("independent");
    QTest::addColumn<QString>("address");

    // The independent edition puts a redirect address in front of the link and appends the link
    // without encoding it; the store edition opens the link directly. The Facebook link brings its
    // own "?" and "&", so encoding or cutting it would show.
    QTest::newRow("Facebook, independent")
        << "FaceBookShareButton" << true << "https://fbredirect.test/social/share.php?link=" + facebookLink;
    QTest::newRow("Facebook, store") << "FaceBookShareButton" << false << facebookLink;
    QTest::newRow("Twitter, independent")
        << "TwitterShareButton" << true << "https://apps.test/social/share.php?link=" + twitterLink;
    QTest::newRow("Twitter, store") << "TwitterShareButton" << false << twitterLink;
}

void TestShareDialogs::shareActions()
{
    QFETCH(QString, button);
    QFETCH(bool, independent);
    QFETCH(QString, address);

    app()->setIndependent(independent);
    QMWidgets::TellWidget widget;
    click(&widget, qPrintable(button));
    // Comparing the whole list also catches a click that opens the right page twice or opens a
    // second one.
    QCOMPARE(m_urls->urls(), QList<QUrl> { QUrl(address, QUrl::TolerantMode) });
    // Looks at the tail of the address for Facebook alone, because the Twitter link has no query
    // of its own. In both editions "?a=1&b=2" has to arrive intact.
    QVERIFY(
        m_urls->last().toString().endsWith(QStringLiteral("?a=1&b=2")) || button != "FaceBookShareButton");
}

void TestShareDialogs::emailShareRecommendsByMail()
{
    QMWidgets::TellWidget widget;
    click(&widget, "EmailShareButton");
    QCOMPARE(m_urls->urls().size(), 1);
    QCOMPARE(m_urls->last().scheme(), QStringLiteral("mailto"));

    // Hidden in every edition, yet its action opens the link unchanged.
    for (bool independent : { true, false }) {
        app()->setIndependent(independent);
        m_urls->clear();
        QMWidgets::TellWidget other;
        // Calls the slot by name, since the button is hidden from the user. invokeMethod() returns
        // false if no such slot exists, so renaming it fails here at run time, not when compiling.
        QVERIFY(QMetaObject::invokeMethod(&other, "slotVKontakteClicked"));
        QCOMPARE(m_urls->urls(), QList<QUrl> { QUrl(QStringLiteral("https://vkshare.test/share?url=x")) });
    }
}

void TestShareDialogs::followButtonsByLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("visible");

    // Shown for any language in the table; "ru" adds VKontakte. The code is compared with its
    // case, so "RU" gets the three buttons alone. The mail button is expected in no row.
    const QStringList three { "YouTubeJoinButton", "FaceBookJoinButton", "TwitterJoinButton" };
    QTest::newRow("ru") << "ru" << (three + QStringList { "VKontakteJoinButton" });
    QTest::newRow("RU is not ru") << "RU" << three;
    QTest::newRow("de") << "de" << three;
    QTest::newRow("en") << "en" << three;
}

void TestShareDialogs::followButtonsByLanguage()
{
    QFETCH(QString, language);
    QFETCH(QStringList, visible);
    app()->setLanguage(language);
    QMWidgets::JoinWidget widget;
    QCOMPARE(visibleButtons(&widget), visible);
}

void TestShareDialogs::followActions_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("independent");
    QTest::addColumn<QString>("address");

    // The independent edition sends YouTube and Twitter through join.php, while VKontakte opens
    // its page directly in both editions. Facebook is left out of the rows because it shows a
    // notice first and has a test of its own.
    QTest::newRow("YouTube, independent")
        << "YouTubeJoinButton" << true
        << "https://apps.test/social/join.php?link=https://video.test/channel?sub_confirmation=1";
    QTest::newRow("YouTube, store") << "YouTubeJoinButton" << false
                                    << "https://video.test/channel?sub_confirmation=1";
    QTest::newRow("Twitter, independent")
        << "TwitterJoinButton" << true << "https://apps.test/social/join.php?link=https://tw.test/tarnvel";
    QTest::newRow("Twitter, store") << "TwitterJoinButton" << false << "https://tw.test/tarnvel";
    QTest::newRow("VKontakte, independent") << "VKontakteJoinButton" << true << "https://vk.test/tarnvel";
    QTest::newRow("VKontakte, store") << "VKontakteJoinButton" << false << "https://vk.test/tarnvel";
}

void TestShareDialogs::followActions()
{
    QFETCH(QString, button);
    QFETCH(bool, independent);
    QFETCH(QString, address);

    app()->setIndependent(independent);
    // With "ru" the VKontakte button is on display too, so all rows click a button the user could
    // see.
    app()->setLanguage(QStringLiteral("ru"));
    QMWidgets::JoinWidget widget;
    click(&widget, qPrintable(button));
    QCOMPARE(m_urls->urls(), QList<QUrl> { QUrl(address, QUrl::TolerantMode) });
}

void TestShareDialogs::facebookFollowShowsNoticeFirst()
{
    QWidget main;
    app()->setBlendMainWidget(&main);
    QMWidgets::JoinWidget widget;

    // Starts at -1 so that a notice that did not appear cannot pass for one shown before any page
    // was opened, which gives 0.
    int opensWhileNoticeShown = -1;
    QWidget* noticeParent = nullptr;
    ModalResponder responder([&](QWidget* box) {
        opensWhileNoticeShown = m_urls->urls().size();
        // Noted while the notice is open, since the box may be gone once the click returns.
        noticeParent = box->parentWidget();
        ModalResponder::closeWindow()(box);
    });
    click(&widget, "FaceBookJoinButton");
    QVERIFY(responder.answered());
    // dialog() may be null by now if the box has been destroyed, so its type is checked only while
    // it still exists.
    QVERIFY(qobject_cast<QMWidgets::MMessageBox*>(responder.dialog()) || !responder.dialog());
    QCOMPARE(responder.seenTitle(), QStringLiteral("Information"));
    QVERIFY(responder.seenText().contains(
        QStringLiteral("<H3>\"Like\" Tarnvel on Facebook to join us!<br>Thank you!</H3>")));
    QCOMPARE(opensWhileNoticeShown, 0);
    QCOMPARE(noticeParent, &main);
    // The notice was closed by its window and not by a button, and the page opens all the same: it
    // informs but does not ask.
    QCOMPARE(m_urls->urls(),
        QList<QUrl> {
            QUrl(QStringLiteral("https://apps.test/social/join.php?link=https://fb.test/tarnvel")) });
    // main is a local variable, so the application has to let go of it before it is destroyed.
    app()->setBlendMainWidget(nullptr);
}

void TestShareDialogs::followText()
{
    QMWidgets::JoinWidget widget;
    auto* label = widget.findChild<QLabel*>();
    QVERIFY(label);
    QCOMPARE(label->text(),
        QStringLiteral("<H3>Follow us and stay informed<br>about our</H3><H3>   1. Important "
                       "News<br>   2. New APPs<br>   3. APP Updates<br>   and more...</H3>"));

    auto* layout = qobject_cast<QBoxLayout*>(widget.layout());
    QCOMPARE(layout->direction(), QBoxLayout::TopToBottom);
    QCOMPARE(layout->itemAt(0)->widget(), static_cast<QWidget*>(label));
    auto* row = qobject_cast<QBoxLayout*>(layout->itemAt(1)->layout());
    QCOMPARE(row->direction(), QBoxLayout::LeftToRight);
    auto* column = qobject_cast<QBoxLayout*>(row->itemAt(1)->layout());
    QCOMPARE(column->direction(), QBoxLayout::TopToBottom);
    QStringList order;
    // Walks the layout and not the visible buttons, so VKontakte and mail are listed although the
    // language is "en".
    for (int i = 0; i < column->count(); ++i)
        order << column->itemAt(i)->widget()->objectName();
    QCOMPARE(order,
        (QStringList { "YouTubeJoinButton", "FaceBookJoinButton", "TwitterJoinButton", "VKontakteJoinButton",
            "EmailJoinButton" }));
}

void TestShareDialogs::tellDialog()
{
    QMWidgets::TellDialog dialog(nullptr);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Share Glintwave"));
    QCOMPARE(dialog.objectName(), QStringLiteral("Dialog"));

    auto* main = qobject_cast<QBoxLayout*>(dialog.layout());
    QCOMPARE(main->count(), 3);
    QCOMPARE(main->spacing(), 7);
    QCOMPARE(main->contentsMargins(), QMargins(10, 10, 10, 10));
    auto* message = qobject_cast<QLabel*>(main->itemAt(0)->widget());
    QVERIFY(message);
    QCOMPARE(message->text(),
        QStringLiteral("<CENTER><H2>If you like the app<br>please share it with<br>your "
                       "friends.<br>Thanks!</H2></CENTER>"));

    auto* shareRow = qobject_cast<QBoxLayout*>(main->itemAt(1)->layout());
    QCOMPARE(shareRow->contentsMargins(), QMargins(15, 15, 15, 15));
    // The widget is the second item of its row. Any other item at that place gives a null pointer
    // from the cast and fails the check.
    QVERIFY(qobject_cast<QMWidgets::TellWidget*>(shareRow->itemAt(1)->widget()));

    auto* buttonRow = qobject_cast<QBoxLayout*>(main->itemAt(2)->layout());
    QCOMPARE(buttonRow->direction(), QBoxLayout::LeftToRight);
    auto* close = qobject_cast<QPushButton*>(buttonRow->itemAt(1)->widget());
    QVERIFY(close);
    QCOMPARE(close->text(), QStringLiteral("&Close"));
    QCOMPARE(close->objectName(), QStringLiteral("PushButton"));
    QVERIFY(close->isFlat());
    QCOMPARE(close->minimumHeight(), 32);
}

void TestShareDialogs::joinDialog()
{
    QMWidgets::JoinDialog dialog(nullptr);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Join us"));
    QCOMPARE(dialog.objectName(), QStringLiteral("Dialog"));
    auto* main = qobject_cast<QBoxLayout*>(dialog.layout());
    QCOMPARE(main->count(), 2);
    auto* joinRow = qobject_cast<QBoxLayout*>(main->itemAt(0)->layout());
    QVERIFY(qobject_cast<QMWidgets::JoinWidget*>(joinRow->itemAt(1)->widget()));
    auto* buttonRow = qobject_cast<QBoxLayout*>(main->itemAt(1)->layout());
    QCOMPARE(qobject_cast<QPushButton*>(buttonRow->itemAt(1)->widget())->text(), QStringLiteral("&Close"));
}

void TestShareDialogs::dialogsCloseWithoutAnswer_data()
{
    QTest::addColumn<bool>("share");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("result");

    // The Close button accepts the dialog, while Escape and closing the window reject it. Neither
    // result carries an answer, but code that reads the result of exec() would see the difference.
    QTest::newRow("share: Close") << true << "close button" << int(QDialog::Accepted);
    QTest::newRow("share: Escape") << true << "escape" << int(QDialog::Rejected);
    QTest::newRow("join: Close") << false << "close button" << int(QDialog::Accepted);
    QTest::newRow("join: window closed") << false << "close window" << int(QDialog::Rejected);
}

void TestShareDialogs::dialogsCloseWithoutAnswer()
{
    QFETCH(bool, share);
    QFETCH(QString, action);
    QFETCH(int, result);

    std::unique_ptr<QDialog> dialog;
    if (share)
        dialog = std::make_unique<QMWidgets::TellDialog>(nullptr);
    else
        dialog = std::make_unique<QMWidgets::JoinDialog>(nullptr);
    // The Close button is the default answer; the two other actions replace it, and an action text
    // that matches neither falls back to it.
    ModalResponder::Action answer = ModalResponder::clickButtonWithText(QStringLiteral("&Close"));
    if (action == QLatin1String("escape"))
        answer = ModalResponder::pressEscape();
    else if (action == QLatin1String("close window"))
        answer = ModalResponder::closeWindow();
    // Has to be created before exec(), which blocks until the dialog is closed.
    ModalResponder responder(answer);
    QCOMPARE(dialog->exec(), result);
    QVERIFY(m_urls->urls().isEmpty());
}

// EditionApp is named here, and not App, because app() casts the running application to it.
GW_TEST_MAIN_APP(TestShareDialogs, EditionApp)
#include "tst_sharedialogs.moc"

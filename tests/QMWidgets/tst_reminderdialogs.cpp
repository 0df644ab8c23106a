/*
 * Checks four reminder dialogs through their shared base class: rate, rate or mail, share, and
 * join. Data rows name a dialog by its kind, makeDialog builds it, and the tests compare its
 * answer code, texts, button row, content and focus with the expected ones. The small finder
 * functions depend on the layout order of the dialogs, which is logo and message first, content
 * second, buttons third. The stored AutoReminder setting is shared by all tests, and it has to be
 * set before a dialog is built.
 */
#include "ModalResponder.h"
#include "TestSupport.h"

#include "frame/App.h"
#include "reminders/JoinReminderDialog.h"
#include "reminders/JoinWidget.h"
#include "reminders/RateAppStoreDialog.h"
#include "reminders/RateMailDialog.h"
#include "reminders/TellReminderDialog.h"
#include "reminders/TellWidget.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <memory>

using GwTest::ModalResponder;
using QMWidgets::App;
using QMWidgets::ReminderStateDialog;

namespace {

// The null parent leaves the returned pointer as sole owner. Any kind not matched above the last
// line gives the join dialog, so a misspelt kind in a data row would test the wrong dialog without
// an error.
std::unique_ptr<ReminderStateDialog> makeDialog(const QString& kind)
{
    if (kind == QLatin1String("rate"))
        return std::make_unique<QMWidgets::RateAppStoreDialog>(nullptr);
    if (kind == QLatin1String("rate or mail"))
        return std::make_unique<QMWidgets::RateMailDialog>(nullptr);
    if (kind == QLatin1String("share"))
        return std::make_unique<QMWidgets::TellReminderDialog>(nullptr);
    return std::make_unique<QMWidgets::JoinReminderDialog>(nullptr);
}

// The text must include the "&" of the shortcut. The search also finds hidden buttons and those
// nested in inner widgets, and gives nullptr if nothing matches.
QPushButton* buttonWithText(QWidget* dialog, const QString& text)
{
    const auto buttons = dialog->findChildren<QPushButton*>();
    for (QPushButton* button : buttons) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

QLabel* messageLabel(QWidget* dialog)
{
    const auto labels = dialog->findChildren<QLabel*>();
    for (QLabel* label : labels) {
        // The logo has a minimum height of 90 too, so the height alone would not single out the
        // message; the name rules the logo out.
        if (label->objectName() != QLatin1String("LogoLabel") && label->minimumHeight() == 90)
            return label;
    }
    return nullptr;
}

// Texts of the buttons the user sees, in layout order.
QStringList shownButtons(QWidget* dialog)
{
    auto* main = qobject_cast<QBoxLayout*>(dialog->layout());
    // Item 2 of the main layout is the button row.
    auto* row = qobject_cast<QBoxLayout*>(main->itemAt(2)->layout());
    QStringList texts;
    for (int i = 0; i < row->count(); ++i) {
        // A spacer in the row has no widget, so the cast gives null and the item is skipped.
        auto* button = qobject_cast<QPushButton*>(row->itemAt(i)->widget());
        // isHidden works on a dialog that has not been shown yet, whereas isVisible would be false
        // for all its buttons.
        if (button && !button->isHidden())
            texts << button->text();
    }
    return texts;
}

const char* const autoReminderKey = "AutoReminder";

} // namespace

class TestReminderDialogs : public QObject {
    Q_OBJECT
private slots:
    void init();

    void answers_data();
    void answers();

    void titlesAndMessages_data();
    void titlesAndMessages();
    void buttonsOnNormalScreen_data();
    void buttonsOnNormalScreen();
    void dontAskHiddenOnceRemindersAreOff_data();
    void dontAskHiddenOnceRemindersAreOff();

    void logoBesideMessage();
    void shareAndJoinCarryTheirWidgets();
    void focusStartsOnRateAndFallsBackToLater();
};

// Qt Test runs this before every test function and every data row, so a row that turns the
// reminders off does not affect the next one.
void TestReminderDialogs::init()
{
    App::instance()->setSetting(QLatin1String(autoReminderKey), true);
}

// The codes are 0 for rate, 1 for write email, 2 for later, 3 for don't ask again and 4 for no
// answer. The result is a separate matter: the Close button of share and join gives Accepted with
// code 4, while Escape or closing the window gives Rejected with the same 4.
void TestReminderDialogs::answers_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("result");

    const int accepted = QDialog::Accepted;
    const int rejected = QDialog::Rejected;
    QTest::newRow("rate: Rate It Now") << "rate"
                                       << "&Rate It Now" << 0 << accepted;
    QTest::newRow("rate: Later") << "rate"
                                 << "&Later" << 2 << accepted;
    QTest::newRow("rate: Don't ask") << "rate"
                                     << "&Don't ask me again" << 3 << accepted;
    QTest::newRow("rate: Escape") << "rate"
                                  << "escape" << 4 << rejected;
    QTest::newRow("rate: window closed") << "rate"
                                         << "close" << 4 << rejected;
    QTest::newRow("rate or mail: Rate") << "rate or mail"
                                        << "&Rate" << 0 << accepted;
    QTest::newRow("rate or mail: Write email") << "rate or mail"
                                               << "&Write email" << 1 << accepted;
    QTest::newRow("rate or mail: Later") << "rate or mail"
                                         << "&Later" << 2 << accepted;
    QTest::newRow("rate or mail: Don't ask") << "rate or mail"
                                             << "&Don't ask me again" << 3 << accepted;
    QTest::newRow("rate or mail: Escape") << "rate or mail"
                                          << "escape" << 4 << rejected;
    QTest::newRow("share: Close") << "share"
                                  << "&Close" << 4 << accepted;
    QTest::newRow("share: Don't ask") << "share"
                                      << "&Don't ask me again" << 3 << accepted;
    QTest::newRow("share: Escape") << "share"
                                   << "escape" << 4 << rejected;
    QTest::newRow("join: Close") << "join"
                                 << "&Close" << 4 << accepted;
    QTest::newRow("join: Don't ask") << "join"
                                     << "&Don't ask me again" << 3 << accepted;
    QTest::newRow("join: window closed") << "join"
                                         << "close" << 4 << rejected;
}

void TestReminderDialogs::answers()
{
    QFETCH(QString, kind);
    QFETCH(QString, action);
    QFETCH(int, code);
    QFETCH(int, result);

    auto dialog = makeDialog(kind);
    // The state is already 4 before any answer, so a dialog that is merely dismissed keeps it.
    QCOMPARE(dialog->state(), 4);
    // Any action other than the plain words "escape" and "close" is taken as a button text. The
    // button "&Close" differs from "close" and is therefore clicked.
    ModalResponder::Action answer = ModalResponder::clickButtonWithText(action);
    if (action == QLatin1String("escape"))
        answer = ModalResponder::pressEscape();
    else if (action == QLatin1String("close"))
        answer = ModalResponder::closeWindow();
    // The responder must exist before exec, because exec blocks until the dialog is closed.
    ModalResponder responder(answer);
    QCOMPARE(dialog->exec(), result);
    // Makes sure that exec returned because the responder acted, and not for some other reason.
    QVERIFY(responder.answered());
    QCOMPARE(dialog->state(), code);
}

void TestReminderDialogs::titlesAndMessages_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");

    QTest::newRow("rate") << "rate"
                          << "Rate \"Glintwave\""
                          << "<CENTER><H2>Enjoying \"Glintwave\" ?</H2><H3>Please rate the app on the App "
                             "Store.<br>This will help us improve <br>the app's features in the "
                             "future.<br></H3></CENTER>";
    QTest::newRow("rate or mail") << "rate or mail"
                                  << "Feedback about \"Glintwave\""
                                  << "<CENTER><H3>Please rate it on the app store or send us a quick "
                                     "e-mail<br>and tell us what you didn't enjoy. <br>Your feedback will "
                                     "help us improve this app.</H3></CENTER>";
    QTest::newRow("share") << "share"
                           << "Share"
                           << "<CENTER><H3>If you like the app,<br>Share it with Your "
                              "Friends.<br>Thanks!</H3></CENTER>";
    // The join dialog still has a message label, but with an empty text.
    QTest::newRow("join") << "join"
                          << "Join Us"
                          << "";
}

void TestReminderDialogs::titlesAndMessages()
{
    QFETCH(QString, kind);
    QFETCH(QString, title);
    QFETCH(QString, message);

    auto dialog = makeDialog(kind);
    QCOMPARE(dialog->windowTitle(), title);
    QCOMPARE(dialog->objectName(), QStringLiteral("Dialog"));
    QLabel* label = messageLabel(dialog.get());
    QVERIFY(label);
    QCOMPARE(label->text(), message);
    // Matches both "rate" and "rate or mail". For share and join the label exists and is hidden,
    // so its text can be compared in every row.
    const bool messageShown = kind.startsWith(QLatin1String("rate"));
    QCOMPARE(!label->isHidden(), messageShown);
}

void TestReminderDialogs::buttonsOnNormalScreen_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("buttons");

    QTest::newRow("rate") << "rate" << QStringList { "&Don't ask me again", "&Later", "&Rate It Now" };
    QTest::newRow("rate or mail") << "rate or mail"
                                  << QStringList { "&Don't ask me again", "&Later", "&Rate", "&Write email" };
    QTest::newRow("share") << "share" << QStringList { "&Don't ask me again", "&Close" };
    QTest::newRow("join") << "join" << QStringList { "&Don't ask me again", "&Close" };
}

void TestReminderDialogs::buttonsOnNormalScreen()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, buttons);

    // The expected order, direction and spacing hold for a normal screen, so the test stops here
    // on a small one.
    QVERIFY(!App::isSmallScreen());
    auto dialog = makeDialog(kind);
    QCOMPARE(shownButtons(dialog.get()), buttons);

    auto* main = qobject_cast<QBoxLayout*>(dialog->layout());
    QCOMPARE(main->direction(), QBoxLayout::TopToBottom);
    QCOMPARE(main->spacing(), 1);
    QCOMPARE(main->contentsMargins(), QMargins(6, 6, 6, 6));
    // The same item 2 that shownButtons reads, here checked for its own direction and spacing.
    auto* row = qobject_cast<QBoxLayout*>(main->itemAt(2)->layout());
    QCOMPARE(row->direction(), QBoxLayout::LeftToRight);
    QCOMPARE(row->spacing(), 5);

    const auto pushButtons = dialog->findChildren<QPushButton*>();
    for (QPushButton* button : pushButtons) {
        // findChildren also descends into inner widgets, such as the share and join content. Only
        // buttons that belong directly to the dialog have to follow this style.
        if (button->parentWidget() != dialog.get())
            continue;
        QCOMPARE(button->objectName(), QStringLiteral("PushButton"));
        QVERIFY(button->isFlat());
        QCOMPARE(button->minimumHeight(), 32);
    }
}

void TestReminderDialogs::dontAskHiddenOnceRemindersAreOff_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("rate") << "rate";
    QTest::newRow("rate or mail") << "rate or mail";
    QTest::newRow("share") << "share";
    QTest::newRow("join") << "join";
}

void TestReminderDialogs::dontAskHiddenOnceRemindersAreOff()
{
    QFETCH(QString, kind);
    // This overrides the value from init and must come before makeDialog, since the dialog does
    // not look at the setting again later.
    App::instance()->setSetting(QLatin1String(autoReminderKey), false);
    auto dialog = makeDialog(kind);
    // Only the absence of this one button matters here; the full rows are compared in
    // buttonsOnNormalScreen.
    QVERIFY(!shownButtons(dialog.get()).contains(QStringLiteral("&Don't ask me again")));

    // Read once, when the dialog is built.
    App::instance()->setSetting(QLatin1String(autoReminderKey), true);
    QVERIFY(!shownButtons(dialog.get()).contains(QStringLiteral("&Don't ask me again")));
}

void TestReminderDialogs::logoBesideMessage()
{
    QMWidgets::RateAppStoreDialog dialog(nullptr);
    auto* logo = dialog.findChild<QLabel*>(QStringLiteral("LogoLabel"));
    QVERIFY(logo);
    QVERIFY(logo->text().isEmpty());
    // Equal minimum and maximum sizes pin the logo to 90 by 90, whatever the layout would give it.
    QCOMPARE(logo->minimumSize(), QSize(90, 90));
    QCOMPARE(logo->maximumSize(), QSize(90, 90));

    auto* main = qobject_cast<QBoxLayout*>(dialog.layout());
    // Item 0 of the main layout is the row with the logo on the left and the message on the right.
    auto* top = qobject_cast<QBoxLayout*>(main->itemAt(0)->layout());
    QCOMPARE(top->direction(), QBoxLayout::LeftToRight);
    QCOMPARE(top->itemAt(0)->widget(), static_cast<QWidget*>(logo));
    QCOMPARE(top->itemAt(1)->widget(), static_cast<QWidget*>(messageLabel(&dialog)));
    QCOMPARE(top->spacing(), 5);
}

void TestReminderDialogs::shareAndJoinCarryTheirWidgets()
{
    QMWidgets::TellReminderDialog share(nullptr);
    QMWidgets::JoinReminderDialog join(nullptr);
    // Both addresses are cast to QDialog* because the braced list needs a single element type.
    for (QDialog* dialog : { static_cast<QDialog*>(&share), static_cast<QDialog*>(&join) }) {
        auto* main = qobject_cast<QBoxLayout*>(dialog->layout());
        // Item 1 of the main layout holds the dialog's own content, between the message row and
        // the buttons.
        auto* content = qobject_cast<QBoxLayout*>(main->itemAt(1)->layout());
        // Centred between two stretches of factor 1.
        QCOMPARE(content->count(), 3);
        QVERIFY(content->itemAt(0)->spacerItem());
        QVERIFY(content->itemAt(2)->spacerItem());
        QCOMPARE(content->stretch(0), 1);
        QCOMPARE(content->stretch(2), 1);
        QWidget* widget = content->itemAt(1)->widget();
        // The address tells which dialog this turn handles. qobject_cast gives null for a widget
        // of another class, so a swapped or missing widget fails the check.
        QVERIFY(dialog == &share ? qobject_cast<QMWidgets::TellWidget*>(widget) != nullptr
                                 : qobject_cast<QMWidgets::JoinWidget*>(widget) != nullptr);
    }
}

void TestReminderDialogs::focusStartsOnRateAndFallsBackToLater()
{
    QMWidgets::RateAppStoreDialog dialog(nullptr);
    dialog.show();
    // Activation comes from the window system and takes time, so the initial focus is checked only
    // after the window has become active.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QCOMPARE(dialog.focusWidget(), static_cast<QWidget*>(buttonWithText(&dialog, "&Rate It Now")));

    // Focus given to the window itself moves on: Mail is hidden here.
    dialog.setFocus(Qt::OtherFocusReason);
    // QTRY_COMPARE keeps running the event loop until the focus has moved or the time is up, so
    // the dialog may pass the focus on with a delay.
    QTRY_COMPARE(dialog.focusWidget(), static_cast<QWidget*>(buttonWithText(&dialog, "&Later")));

    // This dialog does show the mail button, so the same focus request ends on "&Write email" and
    // not on "&Later".
    QMWidgets::RateMailDialog mail(nullptr);
    mail.show();
    QVERIFY(QTest::qWaitForWindowActive(&mail));
    mail.setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(mail.focusWidget(), static_cast<QWidget*>(buttonWithText(&mail, "&Write email")));
}

// The tests use App::instance() and its settings, so the program has to run with App as its
// application object.
GW_TEST_MAIN_APP(TestReminderDialogs, QMWidgets::App)
#include "tst_reminderdialogs.moc"

/*
 * Calls the App slots that open windows and checks which window appears, over which parent, and
 * how long it lives. The about, share and join dialogs are modal and block inside their slot, so a
 * ModalResponder is armed first and remember() copies what it saw into a Seen for checking
 * afterwards. Help and style sheet windows are modeless and are looked up once the slot returns.
 * App is shared by all the tests, so those that register a local widget as main widget unregister
 * it before they end. Qt Test runs the slots in order of declaration, which the first one relies
 * on.
 */
#include "ModalResponder.h"
#include "TestSupport.h"

#include "cssedit/CssEditor.h"
#include "dialogs/AboutDialog.h"
#include "dialogs/HelpDialog.h"
#include "dialogs/HelpDisplay.h"
#include "dialogs/HelpViewArea.h"
#include "frame/App.h"
#include "reminders/JoinDialog.h"
#include "reminders/TellDialog.h"

#include <QPointer>
#include <QPushButton>
#include <QSettings>

using GwTest::ModalResponder;
using QMWidgets::App;
using QMWidgets::HelpDialog;

namespace {

App* app()
{
    return App::instance();
}

// topLevelWidgets() lists windows, and a dialog with a parent is still a window, so this finds
// parented help dialogs too. That is why the caller checks parentWidget() separately.
QList<HelpDialog*> helpDialogs()
{
    QList<HelpDialog*> found;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        if (auto* dialog = qobject_cast<HelpDialog*>(w))
            found << dialog;
    }
    return found;
}

// What a modal dialog looked like while it ran.
struct Seen {
    QString className;
    QString title;
    // Kept only to compare addresses with the expected parent.
    QWidget* parent = nullptr;
    // A QPointer becomes null when the dialog is destroyed, which lets the tests prove after the
    // slot returns that the dialog is gone.
    QPointer<QWidget> dialog;
};

// Wraps another action so that the dialog is recorded before it is answered; the order matters
// because the wrapped action closes it. The lambda keeps the raw pointer, so the Seen has to
// outlive the responder, and the tests declare it first for that reason.
ModalResponder::Action remember(Seen* seen, ModalResponder::Action then)
{
    return [seen, then](QWidget* w) {
        seen->className = QLatin1String(w->metaObject()->className());
        seen->title = w->windowTitle();
        seen->parent = w->parentWidget();
        seen->dialog = w;
        then(w);
    };
}

} // namespace

class TestDialogSlots : public QObject {
    Q_OBJECT
private slots:
    // Runs first: no help dialog and no main widget exist yet.
    void helpBeforeMainWidgetIsTopLevel();
    void helpDialogIsMadeOnce();
    void helpOnStartFollowsSetting();

    void aboutBoxRunsOverMainWidget_data();
    void aboutBoxRunsOverMainWidget();
    void shareAndJoinOverActiveWindow_data();
    void shareAndJoinOverActiveWindow();
    void styleSheetEditorWindows();
    void baseUpdateCheckIsNotImplemented();
    void startCountMarksOnce();
};

void TestDialogSlots::helpBeforeMainWidgetIsTopLevel()
{
    QVERIFY(!app()->mainWidget());
    app()->setHelpImages({ QStringLiteral("/slides/a.jpeg") });
    app()->slotHelp();
    const auto dialogs = helpDialogs();
    QCOMPARE(dialogs.size(), 1);
    QVERIFY(!dialogs.first()->parentWidget());
    QVERIFY(dialogs.first()->isVisible());
    QVERIFY(!dialogs.first()->isModal());
    // No parent widget would destroy this dialog, so the test does it and leaves none behind for
    // the next one.
    delete dialogs.first();
}

void TestDialogSlots::helpDialogIsMadeOnce()
{
    QWidget main;
    main.show();
    app()->setBlendMainWidget(&main);
    const QStringList images { QStringLiteral("/slides/GW1_en.jpeg"), QStringLiteral("/slides/GW2_en.jpeg"),
        QStringLiteral("/slides/GW3_en.jpeg") };
    app()->setHelpImages(images);
    app()->setHelpVideoUrl(QStringLiteral("https://video.test/intro"));
    QCOMPARE(app()->helpVideoUrl(), QStringLiteral("https://video.test/intro"));

    app()->slotHelp();
    const auto dialogs = main.findChildren<HelpDialog*>();
    QCOMPARE(dialogs.size(), 1);
    HelpDialog* dialog = dialogs.first();
    QVERIFY(dialog->isVisible());
    // The window system grants activation asynchronously, so this polls instead of checking once.
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(dialog));
    QCOMPARE(dialog->viewArea()->findChildren<QPushButton*>(QStringLiteral("HelpSlideButton")).size(), 3);
    QCOMPARE(dialog->viewArea()->display()->image(), images.first());
    QVERIFY(!dialog->findChild<QPushButton*>(QStringLiteral("VideoButton"))->isHidden());

    // Hidden, the list changed: the same dialog comes back, with its old slides.
    dialog->reject();
    app()->setHelpImages({ QStringLiteral("/slides/other.jpeg") });
    // Takes the activation back to the main window, so that the later check shows slotHelp()
    // activating the dialog again.
    main.activateWindow();
    app()->slotHelp();
    // Equal lists of pointers mean the same object came back, not a second dialog that looks
    // alike.
    QCOMPARE(main.findChildren<HelpDialog*>(), dialogs);
    QVERIFY(dialog->isVisible());
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(dialog));
    // Still three slide buttons, although the list now holds a single image: the images are not
    // read again for an existing dialog.
    QCOMPARE(dialog->viewArea()->findChildren<QPushButton*>(QStringLiteral("HelpSlideButton")).size(), 3);
    app()->setBlendMainWidget(nullptr);
}

void TestDialogSlots::helpOnStartFollowsSetting()
{
    app()->setHelpImages({});
    app()->setSetting(QStringLiteral("NeverShowItAgain"), true);
    QWidget skipped;
    app()->setBlendMainWidget(&skipped);
    const int delayMs = 50;
    App::setHelpOnStartDelay(delayMs);
    App::showHelpOnStart();
    // An absence cannot be polled for, so this waits 150 ms, three times the delay, before
    // concluding that no dialog is coming.
    QTest::qWait(3 * delayMs);
    QVERIFY(skipped.findChildren<HelpDialog*>().isEmpty());

    app()->setSetting(QStringLiteral("NeverShowItAgain"), false);
    QWidget shown;
    app()->setBlendMainWidget(&shown);
    App::showHelpOnStart();
    // Checked before the event loop runs again, so a delayed dialog cannot have appeared yet. A
    // dialog found here would mean that it was opened directly.
    QVERIFY2(shown.findChildren<HelpDialog*>().isEmpty(), "it waits");
    QTRY_COMPARE(shown.findChildren<HelpDialog*>().size(), 1);
    QVERIFY(shown.findChildren<HelpDialog*>().first()->isVisible());
    app()->setBlendMainWidget(nullptr);
    // The delay is static and would otherwise stay at 50 ms for the rest of the run.
    App::setHelpOnStartDelay(App::defaultHelpOnStartDelayMs);
}

void TestDialogSlots::aboutBoxRunsOverMainWidget_data()
{
    QTest::addColumn<bool>("withMainWidget");
    QTest::newRow("main widget registered") << true;
    QTest::newRow("no main widget: top level") << false;
}

void TestDialogSlots::aboutBoxRunsOverMainWidget()
{
    QFETCH(bool, withMainWidget);
    QWidget main;
    app()->setBlendMainWidget(withMainWidget ? &main : nullptr);

    Seen seen;
    ModalResponder responder(remember(&seen, ModalResponder::closeWindow()));
    // Returns only after the responder has closed the dialog, so the checks below look at the
    // recorded values and not at a live window.
    app()->slotAbout();
    QVERIFY(responder.answered());
    QCOMPARE(seen.className, QStringLiteral("QMWidgets::AboutDialog"));
    QCOMPARE(seen.title, QStringLiteral("Glintwave Info"));
    QCOMPARE(seen.parent, withMainWidget ? &main : nullptr);
    QVERIFY2(!seen.dialog, "destroyed after its run");
    app()->setBlendMainWidget(nullptr);
}

void TestDialogSlots::shareAndJoinOverActiveWindow_data()
{
    QTest::addColumn<bool>("share");
    QTest::addColumn<bool>("withActiveWindow");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("title");

    QTest::newRow("share over active window") << true << true << "QMWidgets::TellDialog"
                                              << "Share Glintwave";
    QTest::newRow("share without window") << true << false << "QMWidgets::TellDialog"
                                          << "Share Glintwave";
    QTest::newRow("join over active window") << false << true << "QMWidgets::JoinDialog"
                                             << "Join us";
}

void TestDialogSlots::shareAndJoinOverActiveWindow()
{
    QFETCH(bool, share);
    QFETCH(bool, withActiveWindow);
    QFETCH(QString, className);
    QFETCH(QString, title);

    QWidget window;
    if (withActiveWindow) {
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    } else {
        // Clears any activation left by an earlier test, which could otherwise turn up as the
        // parent in the row without a window.
        QApplication::setActiveWindow(nullptr);
    }

    Seen seen;
    // Answers through the dialog's own Close button, so the test also fails if that button is
    // missing or does not end the dialog.
    ModalResponder responder(remember(&seen, ModalResponder::clickButtonWithText(QStringLiteral("&Close"))));
    if (share)
        app()->slotShareApp();
    else
        app()->slotJoin();
    QVERIFY(responder.answered());
    QCOMPARE(seen.className, className);
    QCOMPARE(seen.title, title);
    QCOMPARE(seen.parent, withActiveWindow ? &window : nullptr);
    QVERIFY(!seen.dialog);
}

void TestDialogSlots::styleSheetEditorWindows()
{
    // Returns QPointers so that the list can be kept across the closing of the windows and then
    // show which of them were destroyed.
    auto editors = [] {
        QList<QPointer<QMWidgets::CssEditor>> found;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* editor = qobject_cast<QMWidgets::CssEditor*>(w))
                found << editor;
        }
        return found;
    };
    app()->slotShowCssEditor();
    app()->slotShowCssEditor();
    const auto opened = editors();
    // Two calls give two windows, unlike help, where a second call brings back the same dialog.
    QCOMPARE(opened.size(), 2);
    for (const auto& editor : opened) {
        QVERIFY(!editor->parentWidget());
        QVERIFY(editor->isVisible());
        editor->close();
    }
    // Closing frees a window; nothing else holds it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const auto& editor : opened)
        QVERIFY(!editor);
}

void TestDialogSlots::baseUpdateCheckIsNotImplemented()
{
    // Must come before the call. Qt Test also fails the test if the announced message does not
    // arrive, so this line is the actual check.
    QTest::ignoreMessage(QtDebugMsg, "Not implemented");
    app()->slotCheckUpdate();
}

void TestDialogSlots::startCountMarksOnce()
{
    QVERIFY(!App::isStoreEdition());
    // Needs settings in which the mark was not stored before; the default of false then comes
    // back. The second initStartCount() below must leave the mark set.
    QVERIFY(!app()->setting(QStringLiteral("Initialized"), false).toBool());
    app()->initStartCount();
    QVERIFY(app()->setting(QStringLiteral("Initialized"), false).toBool());
    app()->initStartCount();
    QVERIFY(app()->setting(QStringLiteral("Initialized"), false).toBool());
}

GW_TEST_MAIN_APP(TestDialogSlots, QMWidgets::App)
#include "tst_dialogslots.moc"

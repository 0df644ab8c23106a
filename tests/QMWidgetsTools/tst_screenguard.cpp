/*
 * Checks two widgets that guard what is on the screen: one hides its child widgets when its window
 * is no longer active or a key is pressed, the other covers the screen and holds keyboard and
 * mouse until its button is clicked. The guard tests switch the active window or send keys and
 * look at which children are visible. The locker tests wait for the first tick of its timer before
 * they check anything, as the lock is not in place until then. They run on the offscreen platform
 * only.
 */
#include "TestSupport.h"
#include "tools/NoScreenShotWidget.h"
#include "tools/ScreenLocker.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

using namespace QMWidgets;

namespace {

// The locker takes the screen on its timer's first tick, whenever a busy
// machine lets that come.
void waitForFirstLock(ScreenLocker& locker)
{
    // The spy counts from here on, so this has to be called before the event loop has run the
    // first tick, or it waits for a later one.
    QSignalSpy ticked(locker.relockTimer(), &QTimer::timeout);
    // A timeout marks the test as failed but returns only from this helper, so the caller carries
    // on.
    QVERIFY(ticked.wait(60000));
}

} // namespace

class TestScreenGuard : public QObject {
    Q_OBJECT

private slots:
    void guardText();
    void contentFollowsTheActiveWindow();
    void keyPressHidesTheContent();
    void lockerTakesTheScreen();
    void hiddenUnlockButtonCannotBeUsed();
    void shownUnlockButtonUnlocks();

private:
    // The locker grabs keyboard and mouse every 10 ms: never on a real screen.
    bool mayLock() { return QGuiApplication::platformName() == QLatin1String("offscreen"); }
};

void TestScreenGuard::guardText()
{
    NoScreenShotWidget plain;
    QCOMPARE(plain.text(), QStringLiteral("<H1><CENTER>No!</CENTER></H1>"));
    NoScreenShotWidget given(QStringLiteral("Private"));
    QCOMPARE(given.text(), QStringLiteral("Private"));
}

void TestScreenGuard::contentFollowsTheActiveWindow()
{
    NoScreenShotWidget guard;
    auto* field = new QLineEdit(&guard);
    auto* combo = new QComboBox(&guard);
    combo->addItems({ QStringLiteral("one"), QStringLiteral("two") });
    auto* menuButton = new QPushButton(QStringLiteral("menu"), &guard);
    auto* menu = new QMenu(menuButton);
    menu->addAction(QStringLiteral("entry"));
    menuButton->setMenu(menu);
    auto* hiddenOnPurpose = new QLineEdit(&guard);
    hiddenOnPurpose->hide();
    // Without a focus policy of its own the guard could not count on taking the focus when the
    // test gives it back below.
    guard.setFocusPolicy(Qt::StrongFocus);
    guard.resize(300, 200);
    guard.show();
    QApplication::setActiveWindow(&guard);
    QVERIFY(QTest::qWaitForWindowActive(&guard));
    // Opens and closes the list once, so that its pop-up window has been used before the content
    // is hidden. Bringing the content back must not open it again.
    combo->showPopup();
    combo->hidePopup();

    // Another application in front.
    QApplication::setActiveWindow(nullptr);
    // The hiding follows from events, so the check is repeated until it holds or times out. The
    // combo box goes with the field.
    QTRY_VERIFY(!field->isVisible());
    QVERIFY(!combo->isVisible());

    QApplication::setActiveWindow(&guard);
    guard.setFocus();
    QTRY_VERIFY(field->isVisible());
    QVERIFY(combo->isVisible());
    QVERIFY(menuButton->isVisible());
    // What was hidden stays hidden; no pop-up comes up.
    QVERIFY(!hiddenOnPurpose->isVisible());
    QVERIFY(!menu->isVisible());
    QVERIFY(!combo->view()->window()->isVisible());
}

void TestScreenGuard::keyPressHidesTheContent()
{
    NoScreenShotWidget guard;
    auto* field = new QLineEdit(&guard);
    guard.resize(300, 200);
    guard.show();
    QVERIFY(QTest::qWaitForWindowExposed(&guard));
    // The filters reach the children that exist at this moment. The field added after the call is
    // not watched, which the first key press below shows.
    guard.installFilters();
    auto* later = new QLineEdit(&guard);
    later->move(0, 40);
    later->show();

    QTest::keyClick(later, Qt::Key_B);
    // A key in the unwatched field is typed as usual and hides nothing.
    QCOMPARE(later->text(), QStringLiteral("b"));
    QVERIFY(field->isVisible());

    QTest::keyClick(field, Qt::Key_A);
    // In the watched field the key is swallowed before it becomes text, and it hides all the
    // content, the unwatched field included.
    QVERIFY(field->text().isEmpty());
    QVERIFY(!field->isVisible());
    QVERIFY(!later->isVisible());
    // The focus leaving the hidden field is no reason to show it again.
    QCoreApplication::processEvents();
    QVERIFY(!field->isVisible());
}

void TestScreenGuard::lockerTakesTheScreen()
{
    if (!mayLock())
        QSKIP("the screen locker is tried on the offscreen platform only");
    ScreenLocker locker;
    waitForFirstLock(locker);
    QVERIFY(locker.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(locker.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(locker.windowState() & Qt::WindowFullScreen);
    // Both grabs belong to the unlock button even while it is hidden, so input goes to a widget
    // that does not react to it.
    QCOMPARE(QWidget::keyboardGrabber(), locker.unlockButton());
    QCOMPARE(QWidget::mouseGrabber(), locker.unlockButton());
    QVERIFY(!locker.unlockButton()->isVisible());
}

void TestScreenGuard::hiddenUnlockButtonCannotBeUsed()
{
    if (!mayLock())
        QSKIP("the screen locker is tried on the offscreen platform only");
    ScreenLocker locker;
    QSignalSpy unlocked(&locker, &ScreenLocker::unlocked);
    waitForFirstLock(locker);
    // Tries the key and the click through the window, where the grab redirects them, and then a
    // click straight on the button. None of them may unlock.
    QTest::keyClick(locker.windowHandle(), Qt::Key_Space);
    QTest::mouseClick(locker.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseClick(locker.unlockButton(), Qt::LeftButton);
    // Two periods of the 10 ms timer, time enough for a late unlock to show.
    QTest::qWait(20);
    QCOMPARE(unlocked.count(), 0);
    QCOMPARE(QWidget::keyboardGrabber(), locker.unlockButton());
}

void TestScreenGuard::shownUnlockButtonUnlocks()
{
    if (!mayLock())
        QSKIP("the screen locker is tried on the offscreen platform only");
    ScreenLocker locker;
    QSignalSpy unlocked(&locker, &ScreenLocker::unlocked);
    // Called before the first lock: the button must still be visible once the locker has taken the
    // screen.
    locker.showUnlockButton();
    waitForFirstLock(locker);
    QVERIFY(locker.unlockButton()->isVisible());
    QTest::mouseClick(locker.unlockButton(), Qt::LeftButton);
    QCOMPARE(unlocked.count(), 1);
    QVERIFY(!QWidget::keyboardGrabber());
    QVERIFY(!QWidget::mouseGrabber());
    // Unlocked stays unlocked until the next explicit lock.
    QVERIFY(!locker.relockTimer()->isActive());
    // Four timer periods pass without the grab coming back, so the stopped timer really ends the
    // locking.
    QTest::qWait(40);
    QVERIFY(!QWidget::keyboardGrabber());
    // An explicit lock acts at once, without waiting for a tick, and starts the timer again.
    locker.slotLock();
    QCOMPARE(QWidget::keyboardGrabber(), locker.unlockButton());
    QVERIFY(locker.relockTimer()->isActive());
    // The second unlock shows that the cycle can be repeated, and it lets go of the grabs before
    // the locker is destroyed.
    QTest::mouseClick(locker.unlockButton(), Qt::LeftButton);
    QCOMPARE(unlocked.count(), 2);
}

GW_TEST_MAIN(TestScreenGuard)
#include "tst_screenguard.moc"

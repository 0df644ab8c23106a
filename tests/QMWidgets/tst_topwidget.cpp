/*
 * Tests a frameless window that draws its own title row: its construction, the answers that end
 * exec(), the overlay tied to the title, and dragging by the title. exec() blocks until it is
 * answered, so a test first queues the answer on a zero timer, which fires inside the loop, and
 * then checks the returned value. Overlay tests use QPointer to see when a widget is deleted. Each
 * test creates its own window, so none depends on the order of the others.
 */
#include "TestSupport.h"

#include "frame/App.h"
#include "window/IconLabel.h"
#include "window/TitleLabel.h"
#include "window/TopWidget.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace QMWidgets;

class TestTopWidget : public QObject {
    Q_OBJECT
private slots:
    void construction_data();
    void construction();
    void titleRowOrder();
    void execResult_data();
    void execResult();
    void escapeEndsLoop();
    void ownerDestroyedEndsLoop();
    void secondAnswerIsIgnored();
    void rejectWithoutExecHides();
    void iconIsSqueezed();
    void overlaysAreOwned();
    void overlaySetTwiceIsKept();
    void overlayDeletedElsewhereIsForgotten();
    void pixmapOverlayFollowsTitle();
    void dragMovesWindow_data();
    void dragMovesWindow();
    void buttonsHideAndShow();
};

void TestTopWidget::construction_data()
{
    QTest::addColumn<bool>("separateBody");
    QTest::newRow("body in the window's layout") << false;
    QTest::newRow("separate body") << true;
}

void TestTopWidget::construction()
{
    QFETCH(bool, separateBody);
    TopWidget window(separateBody);
    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(window.isHidden());
    QCOMPARE(window.titleLabel()->objectName(), QString("TopWidgetTitle"));
    QCOMPARE(window.titleLabel()->toolTip(), QString("Title"));
    QCOMPARE(window.titleLabel()->height(), 28);
    QCOMPARE(window.titleLabel()->alignment(), Qt::AlignCenter);
    // isHidden() reports a child's own hidden state, so it is meaningful although the window has
    // not been shown; isVisible() would be false for every child.
    QVERIFY(window.iconLabel()->isHidden());
    QCOMPARE(window.iconLabel()->size(), QSize(24, 24));
    for (const char* name : { "TopWidgetClose", "TopWidgetMaximize", "TopWidgetMinimize" }) {
        auto* button = window.findChild<QPushButton*>(name);
        QVERIFY2(button, name);
        QCOMPARE(button->size(), QSize(24, 24));
        QVERIFY(button->isFlat());
    }
    QCOMPARE(window.findChild<QPushButton*>("TopWidgetClose")->toolTip(), QString("Close"));
    // The extra body widget exists only in the separate-body form; without it the content sits in
    // the window's own layout, inside a margin of 1.
    QCOMPARE(bool(window.findChild<QWidget*>("TopOverWidget")), separateBody);
    QCOMPARE(window.contentLayout()->contentsMargins().left(), separateBody ? 0 : 1);
    window.setTitle("Hello");
    QCOMPARE(window.windowTitle(), QString("Hello"));
    QCOMPARE(window.titleLabel()->text(), QString("Hello"));
    window.setTitleHeight(40);
    // The minimum is compared, so the check does not depend on a layout pass having resized the
    // title.
    QCOMPARE(window.titleLabel()->minimumHeight(), 40);
}

void TestTopWidget::titleRowOrder()
{
    TopWidget window;
    auto* row = window.titleLabel()->layout();
    QStringList order;
    for (int i = 0; i < row->count(); ++i) {
        // A layout item without a widget is a spacer and is recorded as "stretch"; the icon label
        // is recognised by its pointer.
        QWidget* w = row->itemAt(i)->widget();
        order << (w ? (w == window.iconLabel() ? QString("icon") : w->objectName()) : QString("stretch"));
    }
    // The store edition mirrors the row: close comes first, and the icon stands between two
    // stretches.
    if (App::isStoreEdition())
        QCOMPARE(order,
            QStringList({ "TopWidgetClose", "TopWidgetMaximize", "TopWidgetMinimize", "stretch", "icon",
                "stretch" }));
    else
        QCOMPARE(order,
            QStringList({ "icon", "stretch", "TopWidgetMinimize", "TopWidgetMaximize", "TopWidgetClose" }));
}

void TestTopWidget::execResult_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("result");
    QTest::newRow("close button") << "close" << 0;
    QTest::newRow("accept") << "accept" << 1;
    QTest::newRow("reject") << "reject" << 0;
}

void TestTopWidget::execResult()
{
    QFETCH(QString, answer);
    TopWidget window;
    // The timer cannot fire before exec() spins its loop, so the window is already visible and
    // running when the answer is given.
    QTimer::singleShot(0, &window, [&] {
        QVERIFY(window.isVisible());
        QVERIFY(window.isRunning());
        if (answer == "close")
            window.findChild<QPushButton*>("TopWidgetClose")->click();
        else if (answer == "accept")
            window.accept();
        else
            window.reject();
    });
    // QTEST compares the return value with the row's "result" column: 1 for accept, 0 for reject
    // and for the close button.
    QTEST(window.exec(), "result");
    QVERIFY(window.isHidden());
    QVERIFY(!window.isRunning());
}

void TestTopWidget::escapeEndsLoop()
{
    TopWidget window;
    // The same window is run twice, to show that exec() can be repeated and that a run does not
    // add another Escape action.
    for (int run = 0; run < 2; ++run) {
        QTimer::singleShot(0, &window, [&] {
            window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window));
            QTest::keyClick(&window, Qt::Key_Escape);
        });
        QCOMPARE(window.exec(), 0);
    }
    int escapes = 0;
    for (QAction* action : window.actions())
        escapes += action->shortcut() == QKeySequence(Qt::Key_Escape);
    // Two actions on the same key would make the shortcut ambiguous, so exactly one may remain
    // after both runs.
    QCOMPARE(escapes, 1);
}

void TestTopWidget::ownerDestroyedEndsLoop()
{
    auto* owner = new QWidget;
    // The window is on the heap because its owner deletes it as a child; on the stack it would be
    // destroyed twice.
    auto* window = new TopWidget(false, owner);
    QPointer<TopWidget> guard(window);
    QTimer::singleShot(0, [owner] { delete owner; });
    // The window is destroyed while its exec() is still on the call stack. The loop must end all
    // the same, with 0, and afterwards only the guard may be used, since the pointer dangles.
    QCOMPARE(window->exec(), 0);
    QVERIFY(guard.isNull());
}

void TestTopWidget::secondAnswerIsIgnored()
{
    TopWidget window;
    int returns = 0;
    QTimer::singleShot(0, &window, [&] {
        // All three answers arrive in one timer call, before exec() can return. The first decides:
        // accept gives 1, and the later reject and close must not turn it into 0.
        window.accept();
        window.reject();
        window.findChild<QPushButton*>("TopWidgetClose")->click();
    });
    const int result = window.exec();
    ++returns;
    QCOMPARE(result, 1);
    QCOMPARE(returns, 1);
    window.accept(); // no loop: nothing happens
    QVERIFY(window.isHidden());
}

void TestTopWidget::rejectWithoutExecHides()
{
    TopWidget window;
    window.show();
    window.accept();
    // Without a running loop the two answers differ: accept() leaves the window shown, while
    // reject() hides it.
    QVERIFY(window.isVisible());
    window.reject();
    QVERIFY(window.isHidden());
}

void TestTopWidget::iconIsSqueezed()
{
    TopWidget window;
    // The 48x32 source is not square on purpose: keeping its proportions would give 24x16, but the
    // label must hold a full 24x24.
    QPixmap pixmap(48, 32);
    pixmap.fill(Qt::red);
    window.setIcon(pixmap);
    QVERIFY(!window.iconLabel()->isHidden());
    QCOMPARE(window.iconLabel()->pixmap(Qt::ReturnByValue).size(), QSize(24, 24));
}

void TestTopWidget::overlaysAreOwned()
{
    QPointer<QWidget> first = new QWidget;
    QPointer<QWidget> second = new QWidget;
    {
        TopWidget window;
        window.setOverlay(first, QPoint(5, 5));
        QVERIFY(first->windowFlags() & Qt::ToolTip);
        window.setOverlay(second, QPoint(5, 5));
        // The replaced overlay must be gone at once; no event loop runs in between that could
        // carry out a deferred deletion.
        QVERIFY(first.isNull());
        QVERIFY(!second.isNull());
    }
    // The inner scope has destroyed the window, which must take its current overlay with it.
    QVERIFY(second.isNull());
}

void TestTopWidget::overlaySetTwiceIsKept()
{
    TopWidget window;
    QPointer<QWidget> overlay = new QWidget;
    window.setOverlay(overlay, QPoint(5, 5));
    // Setting the current overlay again must only change its offset; treating it as a replaced one
    // would delete the widget being set.
    window.setOverlay(overlay, QPoint(8, 2));
    QVERIFY(!overlay.isNull());
    QCOMPARE(window.titleLabel()->overlay(), overlay.data());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.titleLabel()->repaint();
    // The overlay is placed in screen coordinates, so its offset (8, 2) in the title has to be
    // mapped to global ones first.
    QCOMPARE(overlay->pos(), window.titleLabel()->mapToGlobal(QPoint(8, 2)));
}

void TestTopWidget::overlayDeletedElsewhereIsForgotten()
{
    TopWidget window;
    auto* overlay = new QWidget;
    window.setOverlay(overlay, QPoint(5, 5));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    delete overlay;
    QVERIFY(!window.titleLabel()->overlay());
    // Repainting, hiding and showing the title reach no deleted overlay.
    window.titleLabel()->repaint();
    window.hide();
    window.show();
    // A new overlay must be accepted after the old one has disappeared without the window's doing.
    window.setOverlay(new QWidget, QPoint(1, 1));
}

void TestTopWidget::pixmapOverlayFollowsTitle()
{
    TopWidget window;
    window.resize(300, 200);
    QPixmap pixmap(20, 10);
    pixmap.fill(Qt::green);
    window.setOverlayPixmap(pixmap, QPoint(30, 4));
    QWidget* overlay = window.titleLabel()->overlay();
    QVERIFY(overlay);
    QCOMPARE(overlay->size(), QSize(20, 10));
    // The overlay has to stay hidden until the window appears, and from then on it follows the
    // window's showing and hiding.
    QVERIFY(overlay->isHidden());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(overlay->isVisible());
    window.titleLabel()->repaint();
    QCOMPARE(overlay->pos(), window.titleLabel()->mapToGlobal(QPoint(30, 4)));
    window.hide();
    QVERIFY(overlay->isHidden());
}

void TestTopWidget::dragMovesWindow_data()
{
    QTest::addColumn<bool>("separateBody");
    QTest::newRow("title inside a margin") << false;
    QTest::newRow("title at the edge") << true;
}

void TestTopWidget::dragMovesWindow()
{
    QFETCH(bool, separateBody);
    TopWidget window(separateBody);
    window.resize(300, 200);
    window.move(100, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Read back instead of assuming (100, 100), because a window manager may place the window
    // elsewhere.
    const QPoint start = window.pos();
    TitleLabel* title = window.titleLabel();
    const QPoint grip(100, 10);
    QMouseEvent press(QEvent::MouseButtonPress, grip, title->mapToGlobal(grip), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(title, &press);
    // The pointer moves by (37, 21) on the screen, so the window must move by just that: from
    // (100, 100) it would reach (137, 121). Running this with and without a margin shows that the
    // title's place in the window does not add to the distance.
    const QPoint moved = title->mapToGlobal(grip) + QPoint(37, 21);
    // A move event names no button that caused it; the held left button is given in the buttons
    // state instead.
    QMouseEvent move(
        QEvent::MouseMove, grip + QPoint(37, 21), moved, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(title, &move);
    QCOMPARE(window.pos(), start + QPoint(37, 21));
}

void TestTopWidget::buttonsHideAndShow()
{
    TopWidget window;
    window.hideCloseButton();
    window.hideMaximizeButton();
    window.hideMinimizeButton();
    QVERIFY(window.findChild<QPushButton*>("TopWidgetClose")->isHidden());
    QVERIFY(window.findChild<QPushButton*>("TopWidgetMaximize")->isHidden());
    QVERIFY(window.findChild<QPushButton*>("TopWidgetMinimize")->isHidden());
    window.showCloseButton();
    window.showMaximizeButton();
    window.showMinimizeButton();
    QVERIFY(!window.findChild<QPushButton*>("TopWidgetClose")->isHidden());
    QVERIFY(!window.findChild<QPushButton*>("TopWidgetMinimize")->isHidden());
}

GW_TEST_MAIN_APP(TestTopWidget, QMWidgets::App)
#include "tst_topwidget.moc"

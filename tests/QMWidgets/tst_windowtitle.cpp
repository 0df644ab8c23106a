/*
 * Drives a title widget by finding its buttons by object name, clicking them or sending mouse
 * events, and counting the signals that come out. A last, data-driven test covers the free
 * function that opens a target with the default program, with UrlRecorder showing which address
 * was handed on. Each test builds its own WindowTitle, so no state passes from one to the next.
 */
#include "TestSupport.h"
#include "UrlRecorder.h"

#include "window/WindowTitle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

using namespace QMWidgets;

class TestWindowTitle : public QObject {
    Q_OBJECT
private slots:
    void parts();
    void dragReportsPosition();
    void closeButton();
    void optimiseToggles();
    void zoomButtonsRelay();
    void menuShownFlag();
    void toolsLayout();
    void openWithDefaultProgram_data();
    void openWithDefaultProgram();
};

void TestWindowTitle::parts()
{
    WindowTitle title;
    for (const char* name : { "AlwaysOptimizeButton", "100PercentButton", "CloseButton", "Actions",
             "ZoomInButton", "ZoomOutButton" }) {
        auto* button = title.findChild<QPushButton*>(name);
        QVERIFY2(button, name);
        QVERIFY(button->isFlat());
    }
    QVERIFY(title.findChild<QWidget*>("WindowTitleTools"));
    QVERIFY(title.findChild<QFrame*>("WindowTitleBar"));
    QCOMPARE(title.actionsButton()->text(), QString("Actions"));
    // The title is never shown here, so isVisible() would be false for every child. isHidden()
    // tells that this button was hidden explicitly.
    QVERIFY(title.actionsButton()->isHidden());
    QStringList items;
    // A separator is written as "-" so that its place among the entries can be checked like a
    // text.
    for (QAction* action : title.actionsButton()->menu()->actions())
        items << (action->isSeparator() ? QString("-") : action->text());
    QCOMPARE(items.size(), 5);
    QCOMPARE(items.at(0), QString("Save as..."));
    QCOMPARE(items.at(1), QString("Open with default program"));
    QCOMPARE(items.at(2), QString("-"));
    QCOMPARE(items.at(4), QString("Forward via e-mail"));
    QCOMPARE(title.findChild<QPushButton*>("AlwaysOptimizeButton")->size(), QSize(32, 32));
}

void TestWindowTitle::dragReportsPosition()
{
    WindowTitle title;
    QSignalSpy moved(&title, &WindowTitle::changePosition);
    // The press fixes the grab point, (10, 5) inside the title; the later move is measured against
    // it.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 5), QPointF(110, 105), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&title, &press);
    // A move has no button of its own, hence NoButton, but the held left button must be in the
    // button state for it to count as a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(200, 100), QPointF(300, 200), Qt::NoButton, Qt::LeftButton,
        Qt::NoModifier);
    QApplication::sendEvent(&title, &move);
    QCOMPARE(moved.count(), 1);
    // The reported position is the global pointer less the grab point: (300 - 10, 200 - 5) = (290,
    // 195).
    QCOMPARE(moved.at(0).at(0).toPoint(), QPoint(290, 195));
}

void TestWindowTitle::closeButton()
{
    WindowTitle title;
    QSignalSpy closed(&title, &WindowTitle::closeWindow);
    QSignalSpy moved(&title, &WindowTitle::changePosition);
    QSignalSpy zoom(&title, &WindowTitle::zoomInClicked);
    title.findChild<QPushButton*>("CloseButton")->click();
    QCOMPARE(closed.count(), 1);
    QCOMPARE(moved.count(), 0);
    QCOMPARE(zoom.count(), 0);
}

void TestWindowTitle::optimiseToggles()
{
    WindowTitle title;
    auto* optimise = title.findChild<QPushButton*>("AlwaysOptimizeButton");
    QVERIFY(optimise->isCheckable());
    // The button starts checked, so the first click switches it off and the second on again.
    QVERIFY(optimise->isChecked());
    optimise->click();
    QVERIFY(!optimise->isChecked());
    optimise->click();
    QVERIFY(optimise->isChecked());
}

void TestWindowTitle::zoomButtonsRelay()
{
    WindowTitle title;
    QSignalSpy in(&title, &WindowTitle::zoomInClicked);
    QSignalSpy out(&title, &WindowTitle::zoomOutClicked);
    QSignalSpy hundred(&title, &WindowTitle::hundertPercentClicked);
    QSignalSpy optimise(&title, &WindowTitle::doOptimize);
    title.findChild<QPushButton*>("ZoomInButton")->click();
    title.findChild<QPushButton*>("ZoomOutButton")->click();
    title.findChild<QPushButton*>("100PercentButton")->click();
    title.findChild<QPushButton*>("AlwaysOptimizeButton")->click();
    // Four clicks must give four signals in all; a button that also fired a neighbour's signal
    // would push the sum above 4.
    QCOMPARE(in.count() + out.count() + hundred.count() + optimise.count(), 4);
    QCOMPARE(in.count(), 1);
    QCOMPARE(optimise.count(), 1);
}

void TestWindowTitle::menuShownFlag()
{
    WindowTitle title;
    QMenu* menu = title.actionsButton()->menu();
    QVERIFY(!title.isMenuShown());
    bool shownWhileOpen = false;
    // exec() returns only when the menu has closed, so the flag has to be read from inside its
    // event loop. The timer is set before exec(), fires once that loop runs, and closes the menu
    // to let the test go on.
    QTimer::singleShot(0, menu, [&] {
        shownWhileOpen = title.isMenuShown();
        menu->close();
    });
    menu->exec(QPoint(10, 10));
    QVERIFY(shownWhileOpen);
    QVERIFY(!title.isMenuShown());
}

void TestWindowTitle::toolsLayout()
{
    WindowTitle title;
    auto* tools = new QHBoxLayout;
    auto* label = new QLabel("tool");
    tools->addWidget(label);
    // The layout was made without a parent, so the label has none either until the layout is
    // installed in the tools area.
    title.setToolsLayout(tools);
    QWidget* area = title.findChild<QWidget*>("WindowTitleTools");
    QCOMPARE(label->parentWidget(), area);
    QCOMPARE(area->layout()->contentsMargins(), QMargins());
}

void TestWindowTitle::openWithDefaultProgram_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<bool>("result");
    QTest::newRow("web address") << "https://www.tarnvel.example/page"
                                 << "https://www.tarnvel.example/page" << true;
    QTest::newRow("other scheme refused") << "foo:bar"
                                          << "" << false;
    QTest::newRow("missing file") << "/no/such/file.jpg"
                                  << "" << false;
    // The test swaps "FILE" for a real path, because the temporary directory is made anew for
    // every row and its name isn't known here.
    QTest::newRow("existing file") << "FILE"
                                   << "FILE" << true;
}

void TestWindowTitle::openWithDefaultProgram()
{
    QFETCH(QString, target);
    QFETCH(QString, opened);
    QFETCH(bool, result);
    QTemporaryDir dir;
    // The space in the name checks that the path reaches the opener as a proper local file URL.
    const QString file = dir.filePath("shot one.png");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    if (target == "FILE")
        target = file;
    // The recorder has to exist before the call, or there would be nothing to compare with
    // afterwards.
    GwTest::UrlRecorder urls;
    // The qualifier is needed: inside this class the plain name finds the test slot of the same
    // name first.
    QCOMPARE(QMWidgets::openWithDefaultProgram(target), result);
    if (opened.isEmpty())
        QVERIFY(urls.urls().isEmpty());
    else if (opened == "FILE")
        QCOMPARE(urls.last(), QUrl::fromLocalFile(file));
    else
        QCOMPARE(urls.last(), QUrl(opened));
}

GW_TEST_MAIN(TestWindowTitle)
#include "tst_windowtitle.moc"

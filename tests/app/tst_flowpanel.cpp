/*
 * Builds a flow panel and an options panel wired together, then checks that the position-to-node
 * map, the tab bar and the options panel agree however the flow is edited. Tests that need panels
 * build their own Panels, while the node kinds registered once in initTestCase are shared. Edits
 * reach the options panel through signals; after direct addNode calls, tests that rely on that
 * panel emit flowChanged by hand. checkFlowInvariant is the shared measure of agreement, and
 * signal spies check what is announced and how often.
 */
#include "FixtureNodes.h"
#include "TestSupport.h"

#include "flow/FlowPanel.h"
#include "flow/NodesTabBar.h"
#include "flow/TabLabel.h"
#include "nodes/NodeRegistry.h"
#include "nodes/OperationList.h"
#include "window/NodesOptionsPanel.h"

#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using Fixture::FixtureNode;
using Fixture::PlainNode;

// Lets a QVariant carry the pointer, so that arguments recorded by a signal spy can be read back
// with value<BaseNode*>().
Q_DECLARE_METATYPE(BaseNode*)

namespace {

// The options panel and the flow panel as the main page holds them.
struct Panels {
    Panels()
        : window(std::make_unique<QWidget>())
    {
        // The options panel comes first because the flow panel's constructor takes it.
        options = new NodesOptionsPanel;
        flow = new FlowPanel(options);
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(options);
        layout->addWidget(flow);
        // These connections keep the options panel's nodes in step; without them the last
        // comparison in checkFlowInvariant would have nothing to follow the edits.
        QObject::connect(flow, &FlowPanel::flowChanged, options, &NodesOptionsPanel::slotFlowChanged);
        QObject::connect(flow, &FlowPanel::nodeRemoved, options, &NodesOptionsPanel::slotNodeRemoved);
        QObject::connect(flow, &FlowPanel::showOptions, options, &NodesOptionsPanel::slotShowOptions);
        // Wide enough to leave bare bar to the right of three tabs, which clickShowsOptions clicks
        // and checks for.
        window->resize(1200, 400);
    }

    // Looks up by object name, not by caption; a name that matches no button inside the flow panel
    // gives null.
    QPushButton* button(const QString& objectName) const { return flow->findChild<QPushButton*>(objectName); }

    // Adding the panels to the layout makes them children of this window, so it deletes them and
    // the two raw pointers are valid only while it lives.
    std::unique_ptr<QWidget> window;
    NodesOptionsPanel* options;
    FlowPanel* flow;
};

// The values come in ascending key order, so with keys 0..n−1 the list index is the tab position.
QList<BaseNode*> nodesInOrder(const FlowMap& flow)
{
    return flow.values();
}

// Keys exactly 0..n−1, no null node, tab i showing node i's name and
// carrying node i's thumbnail label; and the options panel renders the same
// flow.
void checkFlowInvariant(const Panels& panels)
{
    const FlowMap& flow = panels.flow->flowMap();
    NodesTabBar* bar = panels.flow->nodesTabBar();
    // A failing check here returns from this helper only, not from the test that called it; a
    // caller that must stop has to ask QTest::currentTestFailed().
    QCOMPARE(flow.size(), bar->count());
    QCOMPARE(flow.keys(), [&] {
        QList<int> keys;
        for (int i = 0; i < bar->count(); ++i)
            keys << i;
        return keys;
    }());
    for (int i = 0; i < bar->count(); ++i) {
        BaseNode* node = flow.value(i);
        QVERIFY(node);
        QCOMPARE(bar->tabText(i), node->name());
        // Checked before the comparison below, since a tab without a button also gives null and
        // two nulls would compare equal.
        QVERIFY(panels.flow->tabLabel(node));
        QCOMPARE(bar->tabButton(i, QTabBar::LeftSide), panels.flow->tabLabel(node));
    }
    QCOMPARE(panels.options->nodes(), flow);
}

// The colour has full alpha, so a trip through a pixmap and back cannot change it by
// premultiplication rounding, and exact image comparison is possible.
QImage opaqueImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(10, 100, 200));
    return image;
}

} // namespace

// QtTest runs initTestCase before the other slots, and a slot ending in _data supplies the rows
// for the test whose name it extends.
class TestFlowPanel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void plusAddsWatermarkTabs();
    void unknownNameAddsNothing();
    void removeKeepsPositionsContiguous_data();
    void removeKeepsPositionsContiguous();
    void moveReordersFlow_data();
    void moveReordersFlow();
    void dragReportsEachStep();
    void anySequenceKeepsTheMap();
    void tabsShowEachNodesOutput();
    void clickShowsOptions();
    void clearRemovesEveryNode();
    void buttonsRequestExportAndSettings();
    void exportTakesActiveNodesInOrder();
};

void TestFlowPanel::initTestCase()
{
    // Both types must be registered before a spy is made on a signal that carries them, or its
    // arguments could not be recorded.
    qRegisterMetaType<BaseNode*>();
    qRegisterMetaType<FlowMap>();
    // Makes the names "Fixture" and "Plain" known to addNode in the tests that follow.
    QVERIFY(NodeRegistry::add(NodeRegistry::kindOf<FixtureNode>()));
    QVERIFY(NodeRegistry::add(NodeRegistry::kindOf<PlainNode>()));
}

void TestFlowPanel::plusAddsWatermarkTabs()
{
    Panels panels;
    QSignalSpy changed(panels.flow, &FlowPanel::flowChanged);
    QVERIFY(!panels.button("PushButtonRemove")->isEnabled());
    QVERIFY(!panels.flow->saveFlowAction()->isEnabled());

    for (int click = 1; click <= 3; ++click) {
        QTest::mouseClick(panels.button("PushButtonAdd"), Qt::LeftButton);
        // No hand-made emission here: each click on the button must announce the change exactly
        // once, with the map as it stands after the add.
        QCOMPARE(changed.count(), click);
        QCOMPARE(changed.last().at(0).value<FlowMap>(), panels.flow->flowMap());
    }
    QCOMPARE(panels.flow->nodeNames(),
        QStringList(
            { QStringLiteral("Watermark"), QStringLiteral("Watermark"), QStringLiteral("Watermark") }));
    // The newest tab becomes the current one, so after three clicks the index is 2.
    QCOMPARE(panels.flow->currentIndex(), 2);
    checkFlowInvariant(panels);
    for (BaseNode* node : panels.flow->flowMap())
        QCOMPARE(panels.flow->tabLabel(node)->size(), QSize(70, 70));
    QCOMPARE(panels.flow->nodesTabBar()->tabToolTip(1), QStringLiteral("Watermark"));
    QVERIFY(panels.button("PushButtonRemove")->isEnabled());
    QVERIFY(panels.flow->saveFlowAction()->isEnabled());
}

void TestFlowPanel::unknownNameAddsNothing()
{
    Panels panels;
    // One accepted name goes first, so the checks below also show that refused names leave an
    // existing flow as it was.
    panels.flow->addNode(QStringLiteral("Grayscale"));
    QVERIFY(!panels.flow->addNode(QStringLiteral("Sharpen")));
    QVERIFY(!panels.flow->addNode(QStringLiteral("grayscale"))); // names are compared exactly
    QCOMPARE(panels.flow->nodeNames(), QStringList { QStringLiteral("Grayscale") });
    QCOMPARE(panels.flow->flowMap().size(), 1);
}

void TestFlowPanel::removeKeepsPositionsContiguous_data()
{
    QTest::addColumn<int>("nodes");
    QTest::addColumn<int>("removedAt");
    QTest::addColumn<QStringList>("namesAfter");
    QTest::addColumn<int>("currentAfter");

    const QString a = QStringLiteral("Grayscale"), b = QStringLiteral("Invert"), c = QStringLiteral("Plain");
    // The nodes start as a, b, c. Removing position 1 leaves a, c, and c slides from 2 to 1 and
    // becomes current. Removing the last falls back to the new last, 1, and removing the only node
    // leaves no current tab, −1.
    QTest::newRow("middle of three") << 3 << 1 << QStringList { a, c } << 1;
    QTest::newRow("last of three") << 3 << 2 << QStringList { a, b } << 1;
    QTest::newRow("first of three") << 3 << 0 << QStringList { b, c } << 0;
    QTest::newRow("only node") << 1 << 0 << QStringList() << -1;
}

void TestFlowPanel::removeKeepsPositionsContiguous()
{
    QFETCH(int, nodes);
    QFETCH(int, removedAt);
    QFETCH(QStringList, namesAfter);
    QFETCH(int, currentAfter);

    Panels panels;
    const QStringList kinds { QStringLiteral("Grayscale"), QStringLiteral("Invert"),
        QStringLiteral("Plain") };
    for (int i = 0; i < nodes; ++i)
        panels.flow->addNode(kinds.at(i));
    // Gives the options panel the starting map, which it must hold before the removal for the
    // later comparison to mean anything.
    emit panels.flow->flowChanged(panels.flow->flowMap());
    BaseNode* removedNode = panels.flow->flowMap().value(removedAt);
    // A QPointer turns null when its object is deleted, which lets the test watch the label go
    // without owning it.
    QPointer<TabLabel> removedLabel = panels.flow->tabLabel(removedNode);

    QSignalSpy removed(panels.flow, &FlowPanel::nodeRemoved);
    // The button removes the current tab, so the one to remove is selected first.
    panels.flow->setCurrentIndex(removedAt);
    QTest::mouseClick(panels.button("PushButtonRemove"), Qt::LeftButton);

    QCOMPARE(removed.count(), 1);
    QCOMPARE(panels.flow->nodeNames(), namesAfter);
    QCOMPARE(panels.flow->currentIndex(), currentAfter);
    QCOMPARE(removed.at(0).at(0).value<FlowMap>(), panels.flow->flowMap());
    // The old pointer is only compared as an address; the node behind it may already be gone.
    QCOMPARE(removed.at(0).at(1).value<BaseNode*>(), removedNode);
    // The third argument is the node that is current afterwards. For the only-node row the key −1
    // is not in the map, so value() gives null and null is expected.
    QCOMPARE(removed.at(0).at(2).value<BaseNode*>(), panels.flow->flowMap().value(currentAfter));
    checkFlowInvariant(panels);
    QVERIFY(!panels.flow->tabLabel(removedNode));
    // Retried because the label may be deleted later, from the event loop, rather than during the
    // click.
    QTRY_VERIFY(removedLabel.isNull());

    const bool empty = namesAfter.isEmpty();
    QCOMPARE(panels.button("PushButtonRemove")->isEnabled(), !empty);
    QCOMPARE(panels.flow->saveFlowAction()->isEnabled(), !empty);
}

void TestFlowPanel::moveReordersFlow_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QList<int>>("order");

    // Each list gives, for every new position, the old position of the node now there. A move
    // shifts the nodes between rather than swapping two: 0 to 3 gives 1, 2, 3, 0.
    QTest::newRow("one step right") << 0 << 1 << QList<int> { 1, 0, 2, 3 };
    QTest::newRow("one step left") << 3 << 2 << QList<int> { 0, 1, 3, 2 };
    QTest::newRow("first to the end at once") << 0 << 3 << QList<int> { 1, 2, 3, 0 };
    QTest::newRow("last to the front at once") << 3 << 0 << QList<int> { 3, 0, 1, 2 };
    QTest::newRow("two steps in the middle") << 1 << 3 << QList<int> { 0, 2, 3, 1 };
}

void TestFlowPanel::moveReordersFlow()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QList<int>, order);

    Panels panels;
    for (int i = 0; i < 4; ++i)
        panels.flow->addNode(QStringLiteral("Plain"));
    emit panels.flow->flowChanged(panels.flow->flowMap());
    const QList<BaseNode*> before = nodesInOrder(panels.flow->flowMap());

    // Created after the hand-made emission, so only what the move itself causes is counted.
    QSignalSpy changed(panels.flow, &FlowPanel::flowChanged);
    panels.flow->nodesTabBar()->moveTab(from, to);

    // One moveTab call gives one signal however many positions it crosses, unlike a drag, which
    // reports each position.
    QCOMPARE(changed.count(), 1);
    QList<BaseNode*> expected;
    // For the row 1 to 3 this builds before[0], before[2], before[3], before[1]. Comparing
    // pointers matters because all four nodes have the same name.
    for (int index : order)
        expected << before.at(index);
    QCOMPARE(nodesInOrder(panels.flow->flowMap()), expected);
    checkFlowInvariant(panels);
}

void TestFlowPanel::dragReportsEachStep()
{
    Panels panels;
    for (const char* kind : { "Grayscale", "Invert", "Plain" })
        panels.flow->addNode(QString::fromLatin1(kind));
    emit panels.flow->flowChanged(panels.flow->flowMap());
    // The drag works from tab rectangles and mouse positions, so the window must be laid out and
    // exposed first.
    panels.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(panels.window.get()));
    NodesTabBar* bar = panels.flow->nodesTabBar();
    const QList<BaseNode*> before = nodesInOrder(panels.flow->flowMap());

    QSignalSpy changed(panels.flow, &FlowPanel::flowChanged);
    const QPoint start = bar->tabRect(0).center();
    // Ends at the last tab's right edge, beyond its centre, so the dragged tab passes both of the
    // others.
    const QPoint end = bar->tabRect(2).center() + QPoint(bar->tabRect(2).width() / 2, 0);
    QMouseEvent press(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &press);
    const int steps = 40;
    for (int step = 1; step <= steps; ++step) {
        // Multiplies before dividing, so rounding does not build up and step 40 lands exactly on
        // the end; over 400 pixels each step would advance 10.
        const QPoint at = start + (end - start) * step / steps;
        // A move event changes no button but reports the left one as held, which is what makes the
        // bar treat it as a drag.
        QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &release);

    QCOMPARE(nodesInOrder(panels.flow->flowMap()), (QList<BaseNode*> { before[1], before[2], before[0] }));
    QCOMPARE(bar->tabText(2), QStringLiteral("Grayscale"));
    // The bar reports the drag one position at a time.
    QCOMPARE(changed.count(), 2);
    checkFlowInvariant(panels);
}

void TestFlowPanel::anySequenceKeepsTheMap()
{
    Panels panels;
    // The fixed seed repeats the same draws on every run, so a reported step can be reached again.
    QRandomGenerator random(20240611);
    // "Unknown" is never registered here, so some adds are refused and must leave the map intact.
    const QStringList kinds { QStringLiteral("Grayscale"), QStringLiteral("Invert"), QStringLiteral("Plain"),
        QStringLiteral("Fixture"), QStringLiteral("Unknown") };
    for (int step = 0; step < 300; ++step) {
        const int count = panels.flow->flowMap().size();
        const int action = random.bounded(3);
        // With fewer than two nodes the step always adds, so a removal starts from at least two
        // and bounded(count) gets a positive range.
        if (action == 0 || count < 2) {
            panels.flow->addNode(kinds.at(random.bounded(kinds.size())));
            emit panels.flow->flowChanged(panels.flow->flowMap());
        } else if (action == 1) {
            panels.flow->setCurrentIndex(random.bounded(count));
            QTest::mouseClick(panels.button("PushButtonRemove"), Qt::LeftButton);
        } else {
            // The two positions may be equal, in which case the move must change nothing.
            panels.flow->nodesTabBar()->moveTab(random.bounded(count), random.bounded(count));
        }
        checkFlowInvariant(panels);
        // Needed because a failed check only left the helper; this stops the loop at the first bad
        // step and names it.
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("after step %1").arg(step)));
    }
}

void TestFlowPanel::tabsShowEachNodesOutput()
{
    Panels panels;
    // The cast relies on initTestCase having registered FixtureNode as the kind named "Fixture".
    auto* first = static_cast<FixtureNode*>(panels.flow->addNode(QStringLiteral("Fixture")));
    auto* second = static_cast<FixtureNode*>(panels.flow->addNode(QStringLiteral("Fixture")));
    // The amounts must differ, 5 for the untouched node and 20 here, or swapped previews would go
    // unnoticed.
    second->setAmount(20);
    emit panels.flow->flowChanged(panels.flow->flowMap());

    const QImage photo = opaqueImage(40, 30);
    panels.options->setSourceImage(photo);
    // Previews are rendered in the background, so the labels are read only once the renderer is
    // idle.
    QTRY_VERIFY_WITH_TIMEOUT(!panels.options->renderer()->isRenderingPreview(), 60000);

    // Expected pictures are chained as the flow is: the second node works on the first one's
    // output, not on the photo.
    const QImage afterFirst = Fixture::addRed(photo, 5);
    const QImage afterSecond = Fixture::addRed(afterFirst, 20);
    // The pixmap may hand back another pixel format, so both sides are brought to ARGB32 before
    // comparing.
    QCOMPARE(panels.flow->tabLabel(first)->previewPixmap().toImage().convertToFormat(QImage::Format_ARGB32),
        afterFirst);
    QCOMPARE(panels.flow->tabLabel(second)->previewPixmap().toImage().convertToFormat(QImage::Format_ARGB32),
        afterSecond);

    // After a move, each label still shows its own node's output.
    panels.flow->nodesTabBar()->moveTab(0, 1);
    QTRY_VERIFY_WITH_TIMEOUT(!panels.options->renderer()->isRenderingPreview(), 60000);
    // Now first in the flow, this node works straight on the photo, so only its own 20 is added.
    const QImage secondFirst = Fixture::addRed(photo, 20);
    QCOMPARE(panels.flow->tabLabel(second)->previewPixmap().toImage().convertToFormat(QImage::Format_ARGB32),
        secondFirst);
    QCOMPARE(panels.flow->nodesTabBar()->tabButton(0, QTabBar::LeftSide), panels.flow->tabLabel(second));
}

void TestFlowPanel::clickShowsOptions()
{
    Panels panels;
    for (const char* kind : { "Grayscale", "Invert", "Plain" })
        panels.flow->addNode(QString::fromLatin1(kind));
    emit panels.flow->flowChanged(panels.flow->flowMap());
    panels.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(panels.window.get()));
    NodesTabBar* bar = panels.flow->nodesTabBar();
    QSignalSpy shown(panels.flow, &FlowPanel::showOptions);

    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(0).center());
    QCOMPARE(shown.count(), 1);
    BaseNode* firstNode = panels.flow->flowMap().value(0);
    QCOMPARE(shown.last().at(0).value<BaseNode*>(), firstNode);
    // The node is itself the widget shown in the options panel's stack.
    QCOMPARE(panels.options->findChild<QStackedWidget*>()->currentWidget(), firstNode);

    // The empty part of the bar shows the current tab's node.
    const QPoint empty(bar->tabRect(2).right() + 30, bar->height() / 2);
    // Confirms that the point lies on no tab yet still inside the bar, or the click below would
    // test something else.
    QVERIFY(bar->tabAt(empty) < 0 && empty.x() < bar->width());
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, empty);
    QCOMPARE(shown.count(), 2);
    QCOMPARE(shown.last().at(0).value<BaseNode*>(), firstNode);

    // An empty bar shows nothing.
    Panels emptyPanels;
    emptyPanels.window->show();
    QSignalSpy none(emptyPanels.flow, &FlowPanel::showOptions);
    QTest::mouseClick(emptyPanels.flow->nodesTabBar(), Qt::LeftButton);
    QCOMPARE(none.count(), 0);
}

void TestFlowPanel::clearRemovesEveryNode()
{
    Panels panels;
    for (int i = 0; i < 4; ++i)
        panels.flow->addNode(QStringLiteral("Plain"));
    emit panels.flow->flowChanged(panels.flow->flowMap());
    // Starts from a middle tab, so clearing cannot depend on the last one being current.
    panels.flow->setCurrentIndex(1);
    QSignalSpy removed(panels.flow, &FlowPanel::nodeRemoved);

    QAction* clear = panels.flow->flowsMenu()->actions().value(0);
    QCOMPARE(clear->text(), QStringLiteral("&Clear"));
    clear->trigger();

    // Clearing reports each node separately; after the last one no node is left to be current, so
    // its third argument is null.
    QCOMPARE(removed.count(), 4);
    QVERIFY(!removed.last().at(2).value<BaseNode*>());
    QVERIFY(panels.flow->flowMap().isEmpty());
    QCOMPARE(panels.flow->nodesTabBar()->count(), 0);
    QVERIFY(panels.options->nodes().isEmpty());
    QVERIFY(!panels.button("PushButtonRemove")->isEnabled());
}

void TestFlowPanel::buttonsRequestExportAndSettings()
{
    Panels panels;
    QSignalSpy run(panels.flow, &FlowPanel::runBatch);
    QSignalSpy settings(panels.flow, &FlowPanel::showSettings);
    QTest::mouseClick(panels.button("RunBatchButton"), Qt::LeftButton);
    QCOMPARE(run.count(), 1);
    // Checked between the clicks to show that the export button does not also ask for the
    // settings.
    QCOMPARE(settings.count(), 0);
    QTest::mouseClick(panels.button("ExportSettingsButton"), Qt::LeftButton);
    QCOMPARE(settings.count(), 1);
    QCOMPARE(panels.button("RunBatchButton")->text(), QStringLiteral("Export Results"));
}

void TestFlowPanel::exportTakesActiveNodesInOrder()
{
    Panels panels;
    auto* first = static_cast<FixtureNode*>(panels.flow->addNode(QStringLiteral("Fixture")));
    first->setAmount(7);
    panels.flow->addNode(QStringLiteral("Plain"));
    BaseNode* inactive = panels.flow->addNode(QStringLiteral("Invert"));
    // Braces are needed: with parentheses this line would declare a function instead of a
    // document.
    QDomDocument document { QString() };
    QDomElement off = document.createElement(QStringLiteral("Parameters"));
    Parameters::append(off, document, QStringLiteral("Active"), QStringLiteral("no"));
    inactive->loadFromDom(off);
    panels.flow->addNode(QStringLiteral("Grayscale"));
    // Brings the flow to Grayscale, Fixture, Plain, Invert. With Invert inactive, three operations
    // remain, in tab order rather than in the order of adding.
    panels.flow->nodesTabBar()->moveTab(3, 0);

    const OperationList operations = activeOperations(panels.flow->flowMap());
    QCOMPARE(operations.size(), 3);
    QCOMPARE(operations.at(0).first, QStringLiteral("Grayscale"));
    // Compared as exact text, so the order of the parameters, the one-space indent and the final
    // line break all count.
    QCOMPARE(operations.at(0).second, QStringLiteral("<Parameters>\n <Active>yes</Active>\n</Parameters>\n"));
    QCOMPARE(operations.at(1).first, QStringLiteral("Fixture"));
    QCOMPARE(operations.at(1).second,
        QStringLiteral("<Parameters>\n <Active>yes</Active>\n <Amount>7</Amount>\n <Flag>yes</Flag>\n"
                       " <Tint>#00ff00</Tint>\n <Label>x</Label>\n</Parameters>\n"));
    QCOMPARE(operations.at(2).first, QStringLiteral("Plain"));
    QVERIFY(activeOperations({}).isEmpty());
}

GW_TEST_MAIN(TestFlowPanel)
#include "tst_flowpanel.moc"

/*
 * Drives a NodesOptionsPanel and its renderer through Qt Test, with small node kinds whose effect
 * on size, image text or thread is known beforehand. A test builds a flow, hands the panel a
 * source photo and lets the event loop run until the renderer is idle or a signal has arrived;
 * only then does it read what the nodes recorded and what was published. The nodes run on worker
 * threads, so they report through namespace-level records and gates, which are cleared before each
 * test. One half of the tests checks the small preview, the other the full-size render that takes
 * over when preview mode is switched off.
 */
#include "FixtureNodes.h"
#include "ImageCompare.h"
#include "TestSupport.h"

#include "frame/App.h"
#include "nodes/NodeRegistry.h"
#include "photos/PreviewScale.h"
#include "widgets/Label.h"
#include "window/CommonData.h"
#include "window/NodesOptionsPanel.h"

#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QtTest>

#include <atomic>
#include <memory>

using Fixture::FixtureNode;
using Fixture::holdGate;
using Fixture::HoldNode;

namespace {

// The image text key under which a reduced image states the pixel size of the whole photo, written
// as "1450x1000".
const QString OrigSize = QStringLiteral("OrigSize");

// What the probe saw of the image that reached it.
struct ProbeRecord {
    QSize size;
    // Empty when the image carried no such text, which is what a full-size render shows.
    QString origSize;
    // QImage gives copies that share their pixels the same key, so equal keys in two renders mean
    // that the scaled source was reused and not made again.
    qint64 cacheKey = 0;
};
// Written by the worker that runs the probe and not locked. Read it only after the render that
// filled it has been waited for; each probe run overwrites the one before.
ProbeRecord lastProbe;

// Size-changing and observing kinds for the pipeline's own rules.
class HalveNode : public BaseNode {
public:
    // The name under which the kind is registered and by which buildFlow asks the panel for it.
    static constexpr const char* OperationName = "Halve";
    explicit HalveNode(QWidget* parent = nullptr)
        : BaseNode(QString::fromUtf8(OperationName), parent)
    {
    }
    // QImage::scaled keeps the text keys of its source.
    static QImage processXml(const QImage& image, const QString&)
    {
        // Whole-number division drops an odd pixel, so 145 x 100 becomes 72 x 50. The default
        // aspect mode of scaled() stretches to exactly that size.
        return image.scaled(image.width() / 2, image.height() / 2);
    }
    Operation operation() const override
    {
        // The returned function captures nothing, so it can run on another thread without touching
        // this widget. The other kinds here do the same.
        return [](const QImage& image) { return processXml(image, {}); };
    }
};

class TurnNode : public BaseNode {
public:
    static constexpr const char* OperationName = "Turn";
    explicit TurnNode(QWidget* parent = nullptr)
        : BaseNode(QString::fromUtf8(OperationName), parent)
    {
    }
    // A quarter turn into an image built anew, which carries no text keys.
    static QImage processXml(const QImage& image, const QString&)
    {
        // Width and height change places: 145 x 100 becomes 100 x 145.
        QImage turned(image.height(), image.width(), QImage::Format_ARGB32);
        // Both images need 32 bits per pixel in the same layout, because the loop below reads and
        // writes whole QRgb values through raw row pointers.
        const QImage source = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < turned.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(turned.scanLine(y));
            // The turn is clockwise: target column x comes from source row height - 1 - x, and
            // target row y from source column y. Target (0, 0) thus takes the bottom left pixel of
            // the source.
            for (int x = 0; x < turned.width(); ++x)
                row[x] = reinterpret_cast<const QRgb*>(source.constScanLine(source.height() - 1 - x))[y];
        }
        return turned;
    }
    Operation operation() const override
    {
        return [](const QImage& image) { return processXml(image, {}); };
    }
};

// Scales to 70 × 50 and states that the full-size result is 800 × 600, as a
// resize to fixed pixels does.
class StateSizeNode : public BaseNode {
public:
    static constexpr const char* OperationName = "StateSize";
    explicit StateSizeNode(QWidget* parent = nullptr)
        : BaseNode(QString::fromUtf8(OperationName), parent)
    {
    }
    static QImage processXml(const QImage& image, const QString&) { return image.scaled(70, 50); }
    Operation operation() const override
    {
        return [](const QImage& image) {
            QImage result = processXml(image, QString());
            // Set after the scaling, because scaled() carries over the text of its source and the
            // size stated there has to be replaced.
            result.setText(OrigSize, QStringLiteral("800x600"));
            return result;
        };
    }
};

class ProbeNode : public BaseNode {
public:
    static constexpr const char* OperationName = "Probe";
    explicit ProbeNode(QWidget* parent = nullptr)
        : BaseNode(QString::fromUtf8(OperationName), parent)
    {
    }
    // The full-size render applies the batch function on its worker; the
    // tests wait for its result before they read the record.
    static QImage processXml(const QImage& image, const QString&)
    {
        // Taken from the image exactly as it arrived. Returning that same image afterwards leaves
        // its pixels shared, so the probe does not alter what later nodes or the published result
        // show.
        lastProbe = { image.size(), image.text(OrigSize), image.cacheKey() };
        return image;
    }
    Operation operation() const override
    {
        return [](const QImage& image) { return processXml(image, {}); };
    }
};

// The preview renders on a pool thread and hands its image back later.
#define WAIT_FOR_PREVIEW(panel) QTRY_VERIFY_WITH_TIMEOUT(!(panel).renderer()->isRenderingPreview(), 60000)

// The threads the preview ran ThreadNode operations on, in order.
struct ThreadLog {
    // Guards the thread list, which the workers append to while the GUI thread may read it, and
    // the flag that each operation copies.
    QMutex mutex;
    QVector<QThread*> threads;
    // When set, each operation waits here until the test lets it go.
    bool hold = false;
    // Gains one permit for each operation that has reached its waiting point; a test acquires it
    // to know that a node is being held.
    QSemaphore entered;
    // Each permit lets one held operation go on.
    QSemaphore open;
    // Counts the held operations that have got past the wait. Zero after an acquired `entered`
    // means that the node is still held.
    QAtomicInt left;

    // A semaphore has no reset of its own, so the permits left over are taken out by acquiring as
    // many as are available. A leftover permit in `open` would let the next held node run straight
    // through.
    void reset()
    {
        const QMutexLocker locker(&mutex);
        threads.clear();
        hold = false;
        entered.tryAcquire(entered.available());
        open.tryAcquire(open.available());
        left.storeRelaxed(0);
    }
    QVector<QThread*> seen()
    {
        // The list is copied under the lock, so the caller can walk through it while workers go on
        // appending.
        const QMutexLocker locker(&mutex);
        return threads;
    }
};
ThreadLog threadLog;

// Records the thread its operation runs on, and may hold it there: a node
// slower than the window can wait for.
class ThreadNode : public BaseNode {
public:
    static constexpr const char* OperationName = "Thread";
    explicit ThreadNode(QWidget* parent = nullptr)
        : BaseNode(QString::fromUtf8(OperationName), parent)
    {
    }
    static QImage processXml(const QImage& image, const QString&) { return image; }
    Operation operation() const override
    {
        return [](const QImage& image) {
            bool hold = false;
            {
                // The lock covers only the append and the copy of the flag. Were it held during
                // the wait below, seen() and reset() would block the GUI thread for as long as the
                // node is held.
                const QMutexLocker locker(&threadLog.mutex);
                threadLog.threads.append(QThread::currentThread());
                hold = threadLog.hold;
            }
            if (hold) {
                // Announced before the wait, since the test opens the gate only after it has seen
                // this permit.
                threadLog.entered.release();
                // A bound, so that a render waited for on the wrong thread
                // fails the test instead of hanging it.
                threadLog.open.tryAcquire(1, 60000);
                threadLog.left.ref();
            }
            return image;
        };
    }
};

// Builds a picture with three regions that tests sample by position: a fully transparent top left
// corner, a half-transparent red right half and opaque blue elsewhere.
QImage photo(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(10, 120, 200));
    QPainter painter(&image);
    // With the default mode, painting a transparent colour would change nothing and the red would
    // blend with the blue. Source mode writes the alpha values into the image as they are.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // For 1450 x 1000 this corner is 483 x 333 pixels, about 48 x 33 once scaled to a preview 145
    // wide.
    painter.fillRect(0, 0, width / 3, height / 3, Qt::transparent);
    painter.fillRect(width / 2, 0, width / 2, height, QColor(250, 20, 30, 128));
    return image;
}

// Reads a whole photo of 2000 x 1000, counting the reads in `reads`.
// The count is shared with the reader: a render still running when a failed
// check ends the test calls it on its own thread afterwards.
std::function<PreviewRenderer::FullSizeReader()> countingReader(
    const std::shared_ptr<std::atomic<int>>& reads)
{
    // Two steps: the outer function only hands out a reader, and the count rises when that reader
    // is run. Asking for a reader therefore does not count as a read.
    return [reads]() -> PreviewRenderer::FullSizeReader {
        return [reads] {
            ++*reads;
            return photo(2000, 1000);
        };
    };
}

QMWidgets::App* app()
{
    return QMWidgets::App::instance();
}

} // namespace

class TestNodesOptionsPanel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void emptyFlowPublishesThePreviewSource_data();
    void emptyFlowPublishesThePreviewSource();
    void fullSizeRenderIsNotScaled();
    void fullSizeRenderHandsOverACopyForTheView();
    void nullSourceStillRendersTheNodes();
    void everyNodeReportsOnceInOrderThenOneResult();
    void createNode_data();
    void createNode();
    void editsOfANodeRender();
    void removingNodes();
    void nestedRenderLeavesACleanResult_data();
    void nestedRenderLeavesACleanResult();
    void origSizeFollowsTheImage_data();
    void origSizeFollowsTheImage();
    void downscaledSourceIsKeptBetweenRenders();
    void sourceDecodedSmallKeepsItsFullSize();
    void fullSizePhotoIsLetGoOf_data();
    void fullSizePhotoIsLetGoOf();
    void fullSizeRenderRunsOffTheGuiThread();
    void fullSizeRenderNoLongerWantedPublishesNothing_data();
    void fullSizeRenderNoLongerWantedPublishesNothing();
    void previewRunsNoNodeOnTheGuiThread_data();
    void previewRunsNoNodeOnTheGuiThread();
    void slowNodeLeavesTheWindowFree();

private:
    static FlowMap buildFlow(NodesOptionsPanel& panel, const QStringList& names);
    // The image is the first argument of both imageChanged and fullSizeRendered. The spy must hold
    // at least one emission, as last() may not be called on an empty list.
    static QImage lastImage(const QSignalSpy& spy) { return spy.last().first().value<QImage>(); }
};

void TestNodesOptionsPanel::initTestCase()
{
    // Done once for the whole run, because the registry refuses a name that it already holds.
    // Without these kinds createNode would return null for the names that the flows use.
    QVERIFY(NodeRegistry::add(NodeRegistry::kindOf<FixtureNode>()));
    QVERIFY(NodeRegistry::add(NodeRegistry::kindOf<HalveNode>()));
    QVERIFY(NodeRegistry::add(NodeRegistry::kindOf<TurnNode>()));
    QVERIFY(NodeRegistry::add(NodeRegistry::kindOf<StateSizeNode>()));
    QVERIFY(NodeRegistry::add(NodeRegistry::kindOf<ProbeNode>()));
    QVERIFY(NodeRegistry::add(NodeRegistry::kindOf<HoldNode>()));
    QVERIFY(NodeRegistry::add(NodeRegistry::kindOf<ThreadNode>()));
    QVERIFY(!NodeRegistry::add(NodeRegistry::kindOf<ProbeNode>())); // one kind per name
    // The offscreen screen is 800 pixels wide at ratio 1: the box is 145.
    QCOMPARE(previewSize(), 145);
    // The expected sizes in the tests are written out as numbers, such as 1450 x 1000 shown at 145
    // x 100, and hold only for this box and ratio.
    QCOMPARE(QMWidgets::App::devicePixelRatio(), 1.0);
}

// Runs before each test function and each data row. The settings and the preview mode belong to
// application-wide objects, so a test that changes them would otherwise pass the change on to the
// next.
void TestNodesOptionsPanel::init()
{
    app()->setSetting(QStringLiteral("KeyFormat"), QStringLiteral("PNG"));
    app()->setSetting(QStringLiteral("KeyBackground"), QStringLiteral("#ffffff"));
    CommonData::instance()->setPreviewMode(true);
    lastProbe = ProbeRecord();
    holdGate().reset();
    threadLog.reset();
}

// Makes the nodes in the order of the names and keys them 0, 1, 2 and so on, so a test can fetch a
// node by its position. Names have to be registered ones: for others createNode gives null.
FlowMap TestNodesOptionsPanel::buildFlow(NodesOptionsPanel& panel, const QStringList& names)
{
    FlowMap flow;
    for (const QString& name : names)
        flow.insert(flow.size(), panel.createNode(name));
    // createNode only adds a page. The nodes take part in rendering once the panel is told of the
    // flow.
    panel.slotFlowChanged(flow);
    return flow;
}

void TestNodesOptionsPanel::emptyFlowPublishesThePreviewSource_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("PNG keeps transparency") << "PNG";
    QTest::newRow("JPEG shows the background") << "JPEG";
    QTest::newRow("BMP shows the background") << "BMP";
    QTest::newRow("PPM shows the background") << "PPM";
    QTest::newRow("TIFF keeps transparency") << "TIFF";
    QTest::newRow("XPM keeps full transparency only") << "XPM";
    QTest::newRow("jpeg in lower case is not JPEG") << "jpeg";
}

void TestNodesOptionsPanel::emptyFlowPublishesThePreviewSource()
{
    QFETCH(QString, format);
    // Replaces the PNG and white that init() set. Pure green is easy to tell from the blue and red
    // of the photo.
    app()->setSetting(QStringLiteral("KeyFormat"), format);
    app()->setSetting(QStringLiteral("KeyBackground"), QStringLiteral("#00ff00"));

    NodesOptionsPanel panel;
    QSignalSpy images(&panel, &NodesOptionsPanel::imageChanged);
    panel.setSourceImage(photo(1450, 1000));
    WAIT_FOR_PREVIEW(panel);
    QCOMPARE(images.count(), 1);

    const QImage result = lastImage(images);
    QCOMPARE(result.size(), QSize(145, 100));
    QCOMPARE(result.text(OrigSize), QStringLiteral("1450x1000"));
    // The same scaling without the panel, so any difference from the result comes from how the
    // format treats transparency.
    const QImage expected = PreviewScale::previewOf(photo(1450, 1000), 145);
    // The comparison is case-sensitive, so the "jpeg" row takes the other branch and is expected
    // to keep its transparency.
    if (QStringList { "JPEG", "BMP", "PPM", "XPM" }.contains(format)) {
        // The transparent corner: XPM holds full transparency, the others
        // show the background there.
        if (format == QLatin1String("XPM"))
            QCOMPARE(qAlpha(result.pixel(2, 2)), 0);
        else
            QCOMPARE(result.pixel(2, 2), qRgba(0, 255, 0, 255));
        // This point lies in the opaque blue, left of column 72 and below the transparent corner,
        // where a background must not show.
        QCOMPARE(result.pixel(40, 90), expected.pixel(40, 90));
        // Row 50 lies below the transparent corner and crosses both the blue and the
        // half-transparent red. The result must be opaque along it, for XPM too.
        for (int x = 0; x < result.width(); x += 7)
            QCOMPARE(qAlpha(result.pixel(x, 50)), 255);
        // The half-transparent red over green, as an export lays it.
        const QColor half = expected.pixelColor(100, 50);
        QCOMPARE(half.alpha(), 128);
        // Blends one channel over the background by its alpha. Red 250 at alpha 128 over 0 gives
        // 32000 / 255, rounded to 125; green 20 over 255 gives 34945 / 255, rounded to 137. The
        // check below allows a difference of one for rounding.
        const auto over = [&half](int colour, int background) {
            return qRound((colour * half.alpha() + background * (255 - half.alpha())) / 255.0);
        };
        const QColor seen = result.pixelColor(100, 50);
        QVERIFY2(qAbs(seen.red() - over(half.red(), 0)) <= 1
                && qAbs(seen.green() - over(half.green(), 255)) <= 1
                && qAbs(seen.blue() - over(half.blue(), 0)) <= 1,
            qPrintable(seen.name()));
    } else {
        GW_COMPARE_IMAGES(result, expected, 0);
        QCOMPARE(qAlpha(result.pixel(2, 2)), 0);
    }
}

void TestNodesOptionsPanel::fullSizeRenderIsNotScaled()
{
    CommonData::instance()->setPreviewMode(false);
    NodesOptionsPanel panel;
    buildFlow(panel, { "Probe" });
    QSignalSpy images(panel.renderer(), &PreviewRenderer::fullSizeRendered);
    panel.setSourceImage(photo(1450, 1000));
    QTRY_COMPARE_WITH_TIMEOUT(images.count(), 1, 60000);
    QCOMPARE(lastProbe.size, QSize(1450, 1000));
    // A full-size image is its own original, so no size is stated, neither to the nodes nor in the
    // result.
    QCOMPARE(lastProbe.origSize, QString());
    QCOMPARE(lastImage(images).size(), QSize(1450, 1000));
    QVERIFY(lastImage(images).text(OrigSize).isEmpty());
}

// A result larger than the view gets a copy that fits it, made on the
// worker: the window never scales the whole photo.
void TestNodesOptionsPanel::fullSizeRenderHandsOverACopyForTheView()
{
    CommonData::instance()->setPreviewMode(false);
    NodesOptionsPanel panel;
    buildFlow(panel, { "Probe" });
    QSignalSpy images(panel.renderer(), &PreviewRenderer::fullSizeRendered);
    // The largest size handed over without a copy is twice the desktop in each direction, counted
    // in device pixels.
    const QSize view = 2 * QMWidgets::App::desktopSize() * QMWidgets::App::devicePixelRatio();
    // Only the width exceeds the view, so the width decides the scale. With a view 1600 wide, the
    // photo is 4800 wide and the copy is 1600 wide at a third of the view's height.
    panel.setSourceImage(photo(view.width() * 3, view.height()));
    QTRY_COMPARE_WITH_TIMEOUT(images.count(), 1, 60000);
    const QImage result = lastImage(images);
    // The signal carries the whole result first and the copy for the view second.
    const QImage copy = images.last().at(1).value<QImage>();
    QCOMPARE(result.size(), QSize(view.width() * 3, view.height()));
    QCOMPARE(copy.size(), result.size().scaled(view, Qt::KeepAspectRatio));
    // Fractions of the size, so that the same spot can be read from both images: one in the
    // transparent corner, one in the blue and one in the red. They keep away from the edges
    // between regions, where smoothing mixes colours.
    for (const QPointF at : { QPointF(0.1, 0.1), QPointF(0.4, 0.5), QPointF(0.8, 0.5) }) {
        const QColor whole = result.pixelColor(int(at.x() * result.width()), int(at.y() * result.height()));
        const QColor shown = copy.pixelColor(int(at.x() * copy.width()), int(at.y() * copy.height()));
        QVERIFY2(qAbs(whole.red() - shown.red()) <= 2 && qAbs(whole.green() - shown.green()) <= 2
                && qAbs(whole.blue() - shown.blue()) <= 2 && qAbs(whole.alpha() - shown.alpha()) <= 2,
            qPrintable(
                whole.name(QColor::HexArgb) + QStringLiteral(" against ") + shown.name(QColor::HexArgb)));
    }

    // One that fits the view needs none.
    panel.setSourceImage(photo(view.width() / 2, view.height() / 2));
    QTRY_COMPARE_WITH_TIMEOUT(images.count(), 2, 60000);
    QVERIFY(images.last().at(1).value<QImage>().isNull());
}

// A null source does not cut the render short: the node still sends its report, and a null image
// is published after it.
void TestNodesOptionsPanel::nullSourceStillRendersTheNodes()
{
    NodesOptionsPanel panel;
    QSignalSpy images(&panel, &NodesOptionsPanel::imageChanged);
    FlowMap flow = buildFlow(panel, { "Fixture" });
    QSignalSpy previews(flow.value(0), &BaseNode::previewChanged);
    panel.setSourceImage(QImage());
    WAIT_FOR_PREVIEW(panel);
    QCOMPARE(previews.count(), 1);
    QVERIFY(lastImage(images).isNull());
}

void TestNodesOptionsPanel::everyNodeReportsOnceInOrderThenOneResult()
{
    NodesOptionsPanel panel;
    const FlowMap flow = buildFlow(panel, { "Fixture", "Probe", "Halve" });
    QDomDocument inactive;
    // Switches the probe off through the same XML that holds a node's parameters. An inactive node
    // must still report, in its place in the order.
    QVERIFY(inactive.setContent(QStringLiteral("<Parameters><Active>no</Active></Parameters>")));
    flow.value(1)->loadFromDom(inactive.documentElement());

    QStringList log;
    // Each connection keeps its own copy of the node pointer, since the loop variable changes with
    // every turn.
    for (BaseNode* node : flow)
        connect(node, &BaseNode::previewChanged, this, [&log, node] { log << node->name(); });
    connect(&panel, &NodesOptionsPanel::imageChanged, this, [&log] { log << "image"; });

    panel.setSourceImage(photo(300, 200));
    WAIT_FOR_PREVIEW(panel);
    QCOMPARE(log, QStringList({ "Fixture", "Probe", "Halve", "image" }));
    // Being inactive does not take a node out of the flow that the panel gives back.
    QCOMPARE(panel.nodes(), flow);
}

void TestNodesOptionsPanel::createNode_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("made");

    QTest::newRow("registered kind") << "Fixture" << true;
    QTest::newRow("unknown name") << "Sharpen" << false;
    QTest::newRow("kind without factory row") << "Colorize" << false;
    QTest::newRow("other letter case") << "fixture" << false;
    QTest::newRow("empty name") << "" << false;
}

void TestNodesOptionsPanel::createNode()
{
    QFETCH(QString, name);
    QFETCH(bool, made);

    NodesOptionsPanel panel;
    auto* stack = panel.findChild<QStackedWidget*>();
    QVERIFY(stack);
    // Before any node is made the stack holds just the start page, a label.
    QCOMPARE(stack->count(), 1);
    QWidget* startPage = stack->currentWidget();
    QVERIFY(qobject_cast<QMWidgets::Label*>(startPage));

    QSignalSpy images(&panel, &NodesOptionsPanel::imageChanged);
    BaseNode* node = panel.createNode(name);
    // A name that is not known gives null and leaves the stack as it was; a known one adds a page
    // and shows it.
    QCOMPARE(node != nullptr, made);
    QCOMPARE(stack->count(), made ? 2 : 1);
    QCOMPARE(stack->currentWidget(), made ? static_cast<QWidget*>(node) : startPage);
    if (made)
        QCOMPARE(node->name(), name);
    QCOMPARE(images.count(), 0); // the flow panel's report renders, not the factory
}

void TestNodesOptionsPanel::editsOfANodeRender()
{
    NodesOptionsPanel panel;
    const FlowMap flow = buildFlow(panel, { "Fixture" });
    auto* node = static_cast<FixtureNode*>(flow.value(0));
    panel.setSourceImage(photo(100, 80));
    WAIT_FOR_PREVIEW(panel);
    // Attached after the first preview has finished, so the counts below contain only what the
    // edits bring about.
    QSignalSpy images(&panel, &NodesOptionsPanel::imageChanged);

    // No slot is called here: changing the node's setting has to bring on the render by itself.
    node->setAmount(40);
    WAIT_FOR_PREVIEW(panel);
    QCOMPARE(images.count(), 1);
    // A photo of 100 x 80 fits the preview box and is not scaled, so the expected image can be
    // computed from the photo directly.
    GW_COMPARE_IMAGES(lastImage(images), Fixture::addRed(photo(100, 80), 40), 0);

    // A page that is not in the flow still asks for a render, which runs
    // the flow without it.
    BaseNode* loose = panel.createNode(QStringLiteral("Fixture"));
    // The loose node would add its own red if it took part, so an unchanged result shows that it
    // was left out.
    emit loose->parametersChanged();
    WAIT_FOR_PREVIEW(panel);
    QCOMPARE(images.count(), 2);
    GW_COMPARE_IMAGES(lastImage(images), Fixture::addRed(photo(100, 80), 40), 0);

    // Null leaves the current page alone. That is the loose node's page, shown since it was
    // created.
    panel.slotShowOptions(nullptr);
    QCOMPARE(panel.findChild<QStackedWidget*>()->currentWidget(), static_cast<QWidget*>(loose));
    panel.slotShowOptions(node);
    QCOMPARE(panel.findChild<QStackedWidget*>()->currentWidget(), static_cast<QWidget*>(node));
}

void TestNodesOptionsPanel::removingNodes()
{
    NodesOptionsPanel panel;
    auto* stack = panel.findChild<QStackedWidget*>();
    QWidget* startPage = stack->currentWidget();
    FlowMap flow = buildFlow(panel, { "Fixture", "Halve" });
    // A QPointer turns null when its object is destroyed, so the deletion can be checked without
    // touching a dead node.
    QPointer<BaseNode> first = flow.value(0);
    QPointer<BaseNode> second = flow.value(1);
    panel.setSourceImage(photo(100, 80));
    WAIT_FOR_PREVIEW(panel);
    QSignalSpy images(&panel, &NodesOptionsPanel::imageChanged);

    // The arguments are the flow that remains, the node removed from it and the node to show next.
    panel.slotNodeRemoved({ { 0, first } }, second, first);
    WAIT_FOR_PREVIEW(panel);
    QCOMPARE(stack->currentWidget(), static_cast<QWidget*>(first));
    QCOMPARE(stack->count(), 2);
    QCOMPARE(images.count(), 1);
    QCOMPARE(lastImage(images).size(), QSize(100, 80)); // the halving is gone
    // The removed node is deleted later and not at once. Sending the pending deletions here makes
    // sure that they have been carried out before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(second.isNull());

    // With no node to show next, the panel goes back to its start page, and the empty flow
    // publishes the source as it is.
    panel.slotNodeRemoved({}, first, nullptr);
    WAIT_FOR_PREVIEW(panel);
    QCOMPARE(stack->count(), 1);
    QCOMPARE(stack->currentWidget(), startPage);
    QCOMPARE(images.count(), 2);
    GW_COMPARE_IMAGES(lastImage(images), photo(100, 80), 0);
    QVERIFY(panel.nodes().isEmpty());
}

void TestNodesOptionsPanel::nestedRenderLeavesACleanResult_data()
{
    QTest::addColumn<bool>("queued");
    QTest::newRow("edit from inside the node's previewChanged") << false;
    QTest::newRow("edit handled after the node's report") << true;
}

// An edit while the preview renders starts a render while the other still
// runs. The image published last must be a clean render of the new
// settings, not the first render's mix of old and new.
void TestNodesOptionsPanel::nestedRenderLeavesACleanResult()
{
    QFETCH(bool, queued);

    NodesOptionsPanel panel;
    const FlowMap flow = buildFlow(panel, { "Fixture", "Fixture" });
    auto* first = static_cast<FixtureNode*>(flow.value(0));
    auto* second = static_cast<FixtureNode*>(flow.value(1));
    second->setAmount(20);
    const QImage source = photo(120, 90);
    panel.setSourceImage(source);
    WAIT_FOR_PREVIEW(panel);

    QSignalSpy images(&panel, &NodesOptionsPanel::imageChanged);
    bool edited = false;
    // The lambda refers to local variables and is therefore disconnected by hand before the test
    // ends.
    auto connection = connect(first, &BaseNode::previewChanged, this, [&] {
        // The edit starts a render in which this node reports again. Without the guard each report
        // would edit the node once more.
        if (edited)
            return;
        edited = true;
        // Queued, the edit runs from the event loop after the report has returned; otherwise it
        // runs inside the signal, while the report is still being delivered.
        if (queued)
            QMetaObject::invokeMethod(
                first, [first] { first->setAmount(60); }, Qt::QueuedConnection);
        else
            first->setAmount(60);
    });
    panel.slotParametersChanged();
    QTRY_VERIFY_WITH_TIMEOUT(edited, 60000);
    WAIT_FOR_PREVIEW(panel);
    disconnect(connection);
    QCOMPARE(first->values().amount, 60);

    // Whether the overtaken render publishes as well is left open, so only the last image counts.
    QVERIFY(images.count() >= 1);
    const QImage published = lastImage(images);
    // The nodes apply in flow order, 60 from the first and then 20 from the second. An image from
    // the overtaken render would still have the first node's old amount.
    GW_COMPARE_IMAGES(published, Fixture::addRed(Fixture::addRed(source, 60), 20), 0);

    // Rendering again with nothing changed must give the same image, which would show any trace
    // left by the overlapping renders.
    panel.slotParametersChanged();
    WAIT_FOR_PREVIEW(panel);
    GW_COMPARE_IMAGES(published, lastImage(images), 0);
}

void TestNodesOptionsPanel::origSizeFollowsTheImage_data()
{
    QTest::addColumn<QStringList>("flow");
    QTest::addColumn<QSize>("seen");
    QTest::addColumn<QString>("origSize");

    // The photo is 1450 × 1000, shown at 145 × 100: ten photo pixels per
    // preview pixel, whatever the nodes before the probe did.
    QTest::newRow("same size") << QStringList({ "Fixture", "Probe" }) << QSize(145, 100) << "1450x1000";
    // 145 / 2 is 72, and ten photo pixels for each of them make 720, not the 725 that halving the
    // photo itself would give.
    QTest::newRow("halved") << QStringList({ "Halve", "Probe" }) << QSize(72, 50) << "720x500";
    // The turned image has lost its text, so the size the probe sees must be worked out from the
    // image before it: 100 x 145 at ten to one is 1000 x 1450.
    QTest::newRow("turned into a new image")
        << QStringList({ "Turn", "Probe" }) << QSize(100, 145) << "1000x1450";
    QTest::newRow("halved then turned")
        << QStringList({ "Halve", "Turn", "Probe" }) << QSize(50, 72) << "500x720";
    QTest::newRow("turned twice") << QStringList({ "Turn", "Turn", "Probe" }) << QSize(145, 100)
                                  << "1450x1000";
    // A node that knows its full-size result states it; later nodes follow.
    QTest::newRow("stated full size")
        << QStringList({ "StateSize", "Halve", "Probe" }) << QSize(35, 25) << "400x286";
}

void TestNodesOptionsPanel::origSizeFollowsTheImage()
{
    QFETCH(QStringList, flow);
    QFETCH(QSize, seen);
    QFETCH(QString, origSize);

    NodesOptionsPanel panel;
    buildFlow(panel, flow);
    QSignalSpy images(&panel, &NodesOptionsPanel::imageChanged);
    panel.setSourceImage(photo(1450, 1000));
    WAIT_FOR_PREVIEW(panel);
    QCOMPARE(lastProbe.size, seen);
    // In the stated row 800 / 70 makes about 11.43 photo pixels per pixel, and that ratio from the
    // width serves both directions. After halving, 35 gives 400 and 25 gives 285.7, rounded to
    // 286; the height's own ratio of 12 would have given 300.
    QCOMPARE(lastProbe.origSize, origSize);
    QCOMPARE(lastImage(images).text(OrigSize), origSize);
}

void TestNodesOptionsPanel::downscaledSourceIsKeptBetweenRenders()
{
    NodesOptionsPanel panel;
    buildFlow(panel, { "Probe" });
    QSignalSpy images(&panel, &NodesOptionsPanel::imageChanged);

    panel.setSourceImage(photo(1450, 1000));
    WAIT_FOR_PREVIEW(panel);
    // Copied, because the next render overwrites the record.
    const ProbeRecord first = lastProbe;
    const QImage firstResult = lastImage(images);
    panel.slotParametersChanged();
    WAIT_FOR_PREVIEW(panel);
    QCOMPARE(lastProbe.cacheKey, first.cacheKey); // the same scaled image, not a new one
    GW_COMPARE_IMAGES(lastImage(images), firstResult, 0);
    QCOMPARE(lastImage(images).text(OrigSize), QStringLiteral("1450x1000"));

    // The same size as before but other pixels, so a scaled image kept by size alone would be
    // caught.
    QImage other = photo(1450, 1000);
    other.fill(Qt::black);
    panel.setSourceImage(other);
    WAIT_FOR_PREVIEW(panel);
    QVERIFY(lastProbe.cacheKey != first.cacheKey);
    // This point was transparent in the first photo, so opaque black can only come from the new
    // one.
    QCOMPARE(lastImage(images).pixel(10, 10), qRgba(0, 0, 0, 255));

    // Leaving preview mode and coming back scales again from the source.
    CommonData::instance()->setPreviewMode(false);
    QSignalSpy fullImages(panel.renderer(), &PreviewRenderer::fullSizeRendered);
    panel.slotParametersChanged();
    QTRY_COMPARE_WITH_TIMEOUT(fullImages.count(), 1, 60000);
    QCOMPARE(lastProbe.size, QSize(1450, 1000));
    CommonData::instance()->setPreviewMode(true);
    panel.slotParametersChanged();
    WAIT_FOR_PREVIEW(panel);
    QCOMPARE(lastProbe.size, QSize(145, 100));
    QCOMPARE(lastImage(images).pixel(10, 10), qRgba(0, 0, 0, 255));
}

// The source view hands over a large photo decoded at a fraction of its
// size, stating its full size: pixel settings still scale by the full
// size, and the real-size render reads the whole photo.
void TestNodesOptionsPanel::sourceDecodedSmallKeepsItsFullSize()
{
    NodesOptionsPanel panel;
    buildFlow(panel, { "Probe" });
    const auto fullReads = std::make_shared<std::atomic<int>>(0);
    panel.setFullSizeReader(countingReader(fullReads));
    QSignalSpy images(&panel, &NodesOptionsPanel::imageChanged);
    // An eighth of the full size in each direction, which is stated in the image text.
    QImage reduced = photo(250, 125);
    reduced.setText(OrigSize, QStringLiteral("2000x1000"));
    panel.setSourceImage(reduced);
    WAIT_FOR_PREVIEW(panel);
    // 125 rows at 145 / 250 come to 72.5, which ends as 72.
    QCOMPARE(lastProbe.size, QSize(145, 72));
    QCOMPARE(lastProbe.origSize, QStringLiteral("2000x1000"));
    QCOMPARE(lastImage(images).text(OrigSize), QStringLiteral("2000x1000"));
    // The preview works from the reduced image alone and never asks for the whole photo.
    QCOMPARE(fullReads->load(), 0);

    // Smaller than the preview box, it is used as it is, still stating the
    // full size.
    QImage small = photo(125, 100);
    small.setText(OrigSize, QStringLiteral("1000x800"));
    panel.setSourceImage(small);
    WAIT_FOR_PREVIEW(panel);
    QCOMPARE(lastProbe.size, QSize(125, 100));
    QCOMPARE(lastProbe.origSize, QStringLiteral("1000x800"));

    panel.setSourceImage(reduced);
    CommonData::instance()->setPreviewMode(false);
    QSignalSpy fullImages(panel.renderer(), &PreviewRenderer::fullSizeRendered);
    panel.slotParametersChanged();
    QTRY_COMPARE_WITH_TIMEOUT(fullImages.count(), 1, 60000);
    // The full-size render takes its pixels from the reader and not from the reduced source, so
    // the probe sees 2000 x 1000 with no stated size.
    QCOMPARE(fullReads->load(), 1);
    QCOMPARE(lastProbe.size, QSize(2000, 1000));
    QCOMPARE(lastProbe.origSize, QString());
    QCOMPARE(lastImage(fullImages).size(), QSize(2000, 1000));
    panel.slotParametersChanged();
    QTRY_COMPARE_WITH_TIMEOUT(fullImages.count(), 2, 60000);
    QCOMPARE(fullReads->load(), 1); // kept while the source stays
    QVERIFY(panel.renderer()->holdsFullSizePhoto());
}

// The whole photo read for the full-size view goes once the view closes or
// another photo becomes the source; a new full-size render reads it again.
void TestNodesOptionsPanel::fullSizePhotoIsLetGoOf_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("the view closed") << "close";
    QTest::newRow("another photo") << "another";
}

void TestNodesOptionsPanel::fullSizePhotoIsLetGoOf()
{
    QFETCH(QString, how);
    NodesOptionsPanel panel;
    buildFlow(panel, { "Probe" });
    const auto fullReads = std::make_shared<std::atomic<int>>(0);
    panel.setFullSizeReader(countingReader(fullReads));
    QImage reduced = photo(250, 125);
    reduced.setText(OrigSize, QStringLiteral("2000x1000"));
    panel.setSourceImage(reduced);
    QSignalSpy fullImages(panel.renderer(), &PreviewRenderer::fullSizeRendered);
    CommonData::instance()->setPreviewMode(false);
    panel.slotParametersChanged();
    QTRY_COMPARE_WITH_TIMEOUT(fullImages.count(), 1, 60000);
    // Makes sure that there is a photo to let go of before the test takes it away.
    QVERIFY(panel.renderer()->holdsFullSizePhoto());

    if (how == QLatin1String("close")) {
        panel.renderer()->closeFullSizeView();
    } else {
        // It too states a larger full size, so its full-size render has to go through the reader
        // and raises the count.
        QImage other = photo(200, 100);
        other.setText(OrigSize, QStringLiteral("1600x800"));
        panel.setSourceImage(other);
    }
    // Checked without returning to the event loop: the photo must be gone when the call returns,
    // not some time later.
    QVERIFY(!panel.renderer()->holdsFullSizePhoto());
    QCOMPARE(fullImages.count(), 1);

    // Open again (another photo renders at once): the photo is read anew.
    if (how == QLatin1String("close"))
        panel.slotParametersChanged();
    // In both rows two renders and two reads are due in all: closing needs the explicit request
    // above, while the new source has already started its render.
    QTRY_COMPARE_WITH_TIMEOUT(fullImages.count(), 2, 60000);
    QCOMPARE(fullReads->load(), 2);
}

void TestNodesOptionsPanel::fullSizeRenderRunsOffTheGuiThread()
{
    NodesOptionsPanel panel;
    // The first node stops the render at a gate, so the test can look around in the middle of it;
    // the probe behind it shows whether the render went on.
    buildFlow(panel, { "Hold", "Probe" });
    QSignalSpy images(panel.renderer(), &PreviewRenderer::fullSizeRendered);
    QSignalSpy started(panel.renderer(), &PreviewRenderer::fullSizeRenderStarted);
    panel.setSourceImage(photo(300, 200));
    // Counts are compared with this value, so emissions from before the switch to full size do not
    // matter.
    const int before = images.count();

    CommonData::instance()->setPreviewMode(false);
    panel.slotParametersChanged();
    // Back on the GUI thread while the render is held in its first step.
    QVERIFY(holdGate().entered.tryAcquire(1, 60000));
    QVERIFY(Fixture::operationThread().loadRelaxed() != QThread::currentThread());
    QCOMPARE(started.count(), 1);
    QVERIFY(panel.renderer()->isRenderingFullSize());
    // Nothing may be published while the first node is still held.
    QCOMPARE(images.count(), before);

    holdGate().open.release();
    QTRY_COMPARE_WITH_TIMEOUT(images.count(), before + 1, 60000);
    QCOMPARE(lastImage(images).size(), QSize(300, 200));
    QCOMPARE(lastProbe.size, QSize(300, 200));
    QVERIFY(!panel.renderer()->isRenderingFullSize());
}

void TestNodesOptionsPanel::fullSizeRenderNoLongerWantedPublishesNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("cancelled") << "cancel";
    QTest::newRow("the view closed") << "close";
    QTest::newRow("a preview render after it") << "preview";
    QTest::newRow("its panel destroyed") << "destroy";
}

void TestNodesOptionsPanel::fullSizeRenderNoLongerWantedPublishesNothing()
{
    QFETCH(QString, how);
    // Made on the heap so that one row can destroy it in the middle of a render.
    auto* panel = new NodesOptionsPanel;
    buildFlow(*panel, { "Hold", "Probe" });
    panel->setSourceImage(photo(300, 200));
    QList<QSize> published;
    // A failed check returns with the panel alive and its render held: the
    // connection ends with `published` all the same.
    QObject scope;
    // Both signals feed one list, so a late image is noticed whichever way it comes out.
    connect(panel, &NodesOptionsPanel::imageChanged, &scope,
        [&published](const QImage& image) { published << image.size(); });
    connect(panel->renderer(), &PreviewRenderer::fullSizeRendered, &scope,
        [&published](const QImage& image) { published << image.size(); });

    CommonData::instance()->setPreviewMode(false);
    panel->slotParametersChanged();
    QVERIFY(holdGate().entered.tryAcquire(1, 60000));
    if (how == QLatin1String("cancel")) {
        panel->renderer()->cancelFullSizeRender();
    } else if (how == QLatin1String("close")) {
        panel->renderer()->closeFullSizeView();
    } else if (how == QLatin1String("preview")) {
        CommonData::instance()->setPreviewMode(true);
        panel->slotParametersChanged();
        WAIT_FOR_PREVIEW(*panel);
    } else {
        delete panel;
        // Keeps the check at the end from using the destroyed panel, and makes the final delete do
        // nothing.
        panel = nullptr;
    }
    // The preview row has published by now, so the later comparison is with this snapshot and not
    // with an empty list.
    const QList<QSize> before = published;
    // Neither the cancel nor the destruction waited for the held render.
    QCOMPARE(holdGate().left.loadRelaxed(), 0);

    holdGate().open.release();
    // Waits until the held node has really left the gate; before that, an unchanged list would
    // prove nothing.
    QTRY_COMPARE_WITH_TIMEOUT(holdGate().left.loadRelaxed(), 1, 60000);
    // Gives an unwanted image time to arrive through the event loop before the list is compared.
    QTest::qWait(100);
    QCOMPARE(published, before);
    // Only the full-size render would show the probe 300 x 200, since the preview is scaled to a
    // width of 145. Another size here means that the render stopped after the held node.
    QVERIFY2(lastProbe.size != QSize(300, 200), "the step after the held one still ran");
    if (panel)
        QVERIFY(!panel->renderer()->isRenderingFullSize());
    delete panel;
}

void TestNodesOptionsPanel::previewRunsNoNodeOnTheGuiThread_data()
{
    QTest::addColumn<QStringList>("flow");
    QTest::addColumn<bool>("editWhileRendering");
    QTest::newRow("one node") << QStringList({ "Thread" }) << false;
    QTest::newRow("among other nodes") << QStringList({ "Fixture", "Thread", "Halve", "Thread" }) << false;
    QTest::newRow("an edit while it renders") << QStringList({ "Thread", "Fixture", "Thread" }) << true;
}

void TestNodesOptionsPanel::previewRunsNoNodeOnTheGuiThread()
{
    QFETCH(QStringList, flow);
    QFETCH(bool, editWhileRendering);
    NodesOptionsPanel panel;
    const FlowMap nodes = buildFlow(panel, flow);
    WAIT_FOR_PREVIEW(panel);
    // Clears what the render of the new flow logged, so the list holds the threads used for the
    // photo alone.
    threadLog.reset();
    QSignalSpy images(&panel, &NodesOptionsPanel::imageChanged);
    panel.setSourceImage(photo(300, 200));
    // Index 1 is the Fixture node in the one row that sets this flag, which the cast relies on.
    if (editWhileRendering)
        static_cast<FixtureNode*>(nodes.value(1))->setAmount(30);
    WAIT_FOR_PREVIEW(panel);
    QVERIFY(!images.isEmpty());
    const QVector<QThread*> threads = threadLog.seen();
    // The loop below would pass on an empty list, so at least one logged operation is required
    // first.
    QVERIFY(!threads.isEmpty());
    for (QThread* thread : threads)
        QVERIFY(thread != QThread::currentThread());
}

// A node that takes long holds neither the render's caller nor the window;
// its result still arrives.
void TestNodesOptionsPanel::slowNodeLeavesTheWindowFree()
{
    NodesOptionsPanel panel;
    buildFlow(panel, { "Fixture", "Thread" });
    WAIT_FOR_PREVIEW(panel);
    threadLog.reset();
    // Set once the earlier preview has finished and before the photo is handed over, so the first
    // operation to wait is the one on the photo.
    threadLog.hold = true;
    QSignalSpy images(&panel, &NodesOptionsPanel::imageChanged);
    panel.setSourceImage(photo(300, 200));
    // Back here while the node is held.
    QVERIFY(threadLog.entered.tryAcquire(1, 60000));
    // Shows that the node is still held and that its wait has not simply run out.
    QCOMPARE(threadLog.left.loadRelaxed(), 0);
    QVERIFY(panel.renderer()->isRenderingPreview());
    QCOMPARE(images.count(), 0);

    threadLog.open.release();
    QTRY_COMPARE_WITH_TIMEOUT(images.count(), 1, 60000);
    // The photo is scaled to the preview box first, then the Fixture node adds its untouched
    // amount of 5; the held node returns its image unchanged.
    GW_COMPARE_IMAGES(
        lastImage(images), Fixture::addRed(PreviewScale::previewOf(photo(300, 200), 145), 5), 0);
}

// The application object has to be a QMWidgets::App, because the settings, desktop size and pixel
// ratio that the tests use are reached through that class.
GW_TEST_MAIN_APP(TestNodesOptionsPanel, QMWidgets::App)
#include "tst_nodesoptionspanel.moc"

/*
 * Checks the resize step at three levels: the static RSZNode::resizeImage with explicit arguments,
 * a node driven through its widgets, saved settings and process(), and a whole panel in which a
 * crop follows the resize. Sizes are compared exactly, so the expected numbers fix how results are
 * truncated. The thread through the tests is the image text "OrigSize": an image that carries it
 * is treated as a reduced preview, one without it as the photo to export. Functions ending in
 * _data supply the rows for the test of the same name, and init() puts the shared preview flag in
 * a known state first.
 */
#include "ImageCompare.h"
#include "NodeFixtures.h"
#include "TestSupport.h"

#include "frame/App.h"
#include "nodes/CRPNode.h"
#include "nodes/Parameters.h"
#include "nodes/RSZNode.h"
#include "widgets/ComboSlider.h"
#include "window/CommonData.h"
#include "window/NodesOptionsPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDomDocument>
#include <QLabel>
#include <QtTest>

namespace {

using NodeFixtures::field;
using NodeFixtures::labelOf;
using NodeFixtures::load;
using NodeFixtures::valueOf;

// Key of the image text that holds the full-size photo's dimensions as "WIDTHxHEIGHT", for example
// "3600x2700".
const QString OrigSize = QStringLiteral("OrigSize");

// One flat colour, so scaling cannot blend different pixels: a pixel of the result must equal the
// fill exactly, whatever the sizes.
QImage photo(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(30, 140, 220));
    return image;
}

} // namespace

class TestResizeNode : public QObject {
    Q_OBJECT
private slots:
    void init();
    void resizeImage_data();
    void resizeImage();
    void previewStatesTheExportedSize_data();
    void previewStatesTheExportedSize();
    void previewFlagComesFromTheImage();
    void exportClampsSizesToTheModesRange_data();
    void exportClampsSizesToTheModesRange();
    void widthAndHeightLink();
    void modesSetTheirOwnValues();
    void loadingTakesSizesAsSaved();
    void modeOutsideTheListLeavesThePhoto();
    void pixelMarginsKeepTheirProportionAfterAResize_data();
    void pixelMarginsKeepTheirProportionAfterAResize();
};

// CommonData is one instance for the whole process, so a value set by one test would reach the
// next. Starting with preview mode on also means that the uncapped sizes expected from processXml
// cannot be due to the flag being off.
void TestResizeNode::init()
{
    CommonData::instance()->setPreviewMode(true);
}

void TestResizeNode::resizeImage_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<bool>("keepAspect");
    QTest::addColumn<bool>("preview");
    QTest::addColumn<QSize>("result"); // an empty size: a null image

    // Mode 0 takes the box as percentages, each for its own side: 360 x 50 / 100 = 180 and 270 x
    // 50 / 100 = 135.
    QTest::newRow("percentage 50 of a preview")
        << QSize(360, 270) << 0 << QSize(50, 50) << true << true << QSize(180, 135);
    QTest::newRow("percentage 50 of the photo")
        << QSize(3600, 2700) << 0 << QSize(50, 50) << true << false << QSize(1800, 1350);
    // The height takes its own 10 percent, 270 x 10 / 100 = 27, although the aspect flag is on.
    QTest::newRow("percentage ignores the aspect")
        << QSize(360, 270) << 0 << QSize(50, 10) << true << false << QSize(180, 27);
    // 29 / 100 is not exact in binary; 0.29 x 100 truncates to 28.
    QTest::newRow("percentage truncated in floating point")
        << QSize(100, 100) << 0 << QSize(29, 29) << true << false << QSize(28, 28);
    // The width is 50 x 1 / 100 = 0.5, truncated to 0. One side of 0 is enough for a null image,
    // even though the height would be 2.
    QTest::newRow("1 percent of less than 100 pixels")
        << QSize(50, 200) << 0 << QSize(1, 1) << true << false << QSize();
    // A preview is held to 700 pixels and the other side shrinks with it: 800 becomes 700, and 600
    // x 700 / 800 = 525.
    QTest::newRow("pixels 800x600, preview capped")
        << QSize(360, 270) << 2 << QSize(800, 600) << false << true << QSize(700, 525);
    QTest::newRow("pixels 800x600, export")
        << QSize(360, 270) << 2 << QSize(800, 600) << false << false << QSize(800, 600);
    // Here the height exceeds 700: 900 becomes 700 and the width 600 x 700 / 900 = 466.7,
    // truncated to 466.
    QTest::newRow("pixels 600x900, preview capped by the height")
        << QSize(360, 270) << 2 << QSize(600, 900) << false << true << QSize(466, 700);
    // The cap is applied once, for the width: 15000 x 700 / 800 = 13125. The height stays far
    // above 700, so callers cannot take 700 as a limit for both sides.
    QTest::newRow("pixels 800x15000, only the width capped")
        << QSize(36, 27) << 2 << QSize(800, 15000) << false << true << QSize(700, 13125);
    QTest::newRow("pixels within the cap")
        << QSize(360, 270) << 2 << QSize(300, 20) << false << true << QSize(300, 20);
    // In a preview, mode 1 leaves the pixels alone, so the 360 x 270 image comes back in its own
    // size.
    QTest::newRow("maximum pixels skipped in the preview")
        << QSize(360, 270) << 1 << QSize(290, 290) << true << true << QSize(360, 270);
    // The longer side fills the box and the other follows: 290 x 2700 / 3600 = 217.5, truncated to
    // 217. The aspect flag is off, yet the proportion is kept in this mode.
    QTest::newRow("maximum pixels, export: the largest fit")
        << QSize(3600, 2700) << 1 << QSize(290, 290) << false << false << QSize(290, 217);
    QTest::newRow("maximum pixels grows a small photo")
        << QSize(40, 20) << 1 << QSize(100, 100) << false << false << QSize(100, 50);
    QTest::newRow("pixels keeping the aspect skipped in the preview")
        << QSize(360, 270) << 2 << QSize(100, 100) << true << true << QSize(360, 270);
    // With the aspect flag on, mode 2 fits the photo into the box instead of stretching it: 100 x
    // 270 / 360 = 75.
    QTest::newRow("pixels keeping the aspect, export")
        << QSize(360, 270) << 2 << QSize(100, 100) << true << false << QSize(100, 75);
    // Modes other than 0, 1 and 2 leave the image as it is, both above the range and at -1, the
    // value of a combo box with no selection.
    QTest::newRow("unknown mode") << QSize(36, 27) << 3 << QSize(10, 10) << false << false << QSize(36, 27);
    QTest::newRow("no mode") << QSize(36, 27) << -1 << QSize(10, 10) << false << false << QSize(36, 27);
}

void TestResizeNode::resizeImage()
{
    QFETCH(QSize, source);
    QFETCH(int, mode);
    QFETCH(QSize, box);
    QFETCH(bool, keepAspect);
    QFETCH(bool, preview);
    QFETCH(QSize, result);

    QImage image = photo(source.width(), source.height());
    const QImage returned
        = RSZNode::resizeImage(image, { box.width(), box.height(), mode }, keepAspect, preview);
    // isEmpty() is true as soon as one side is 0 or less, so this covers the 1 percent row. The
    // early return matters: there is no centre pixel to read in a null image.
    if (result.isEmpty()) {
        QVERIFY(returned.isNull());
        QVERIFY(image.isNull());
        return;
    }
    QCOMPARE(returned.size(), result);
    QCOMPARE(image.size(), result); // the argument is replaced too
    // A result of the right size but with blank or wrong content would pass the size checks; the
    // centre pixel catches it.
    QCOMPARE(returned.pixel(result.width() / 2, result.height() / 2), qRgba(30, 140, 220, 255));
    // The source carried no size text, so the resize must not invent one, not even in the preview
    // rows.
    QVERIFY(returned.text(OrigSize).isEmpty());
}

// A preview image carries its full-size photo's size; after a resize it
// says what the export makes of the photo, so that pixel settings of later
// nodes (crop, watermark) keep their proportion.
void TestResizeNode::previewStatesTheExportedSize_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<bool>("keepAspect");
    QTest::addColumn<QSize>("result");
    QTest::addColumn<QString>("origSize");

    // The same percentages apply to both sizes: the preview becomes 180 x 54, and 3600 x 2700
    // becomes 1800 x 540.
    QTest::newRow("percentage") << 0 << QSize(50, 20) << false << QSize(180, 54) << "1800x540";
    // The cap concerns the preview's pixels alone. The text states the uncapped 800x600, because
    // the export is not held to 700.
    QTest::newRow("pixels capped") << 2 << QSize(800, 600) << false << QSize(700, 525) << "800x600";
    // The pixels are left alone but the text still changes: 290 x 2700 / 3600 = 217.5 gives
    // 290x217, the size the export would have.
    QTest::newRow("maximum pixels skipped") << 1 << QSize(290, 290) << true << QSize(360, 270) << "290x217";
    QTest::newRow("pixels keeping the aspect skipped")
        << 2 << QSize(1000, 1000) << true << QSize(360, 270) << "1000x750";
    QTest::newRow("unknown mode") << 7 << QSize(10, 10) << true << QSize(360, 270) << "3600x2700";
}

void TestResizeNode::previewStatesTheExportedSize()
{
    QFETCH(int, mode);
    QFETCH(QSize, box);
    QFETCH(bool, keepAspect);
    QFETCH(QSize, result);
    QFETCH(QString, origSize);

    QImage image = photo(360, 270);
    image.setText(OrigSize, "3600x2700");
    const QImage resized = RSZNode::resizeImage(image, { box.width(), box.height(), mode }, keepAspect, true);
    QCOMPARE(resized.size(), result);
    QCOMPARE(resized.text(OrigSize), origSize);

    // An image that is no downscaled preview gets no size to state.
    QImage plain = photo(360, 270);
    QVERIFY(RSZNode::resizeImage(plain, { box.width(), box.height(), mode }, keepAspect, true)
                .text(OrigSize)
                .isEmpty());
}

// The node knows a preview by the full-size photo's size it carries, not by
// asking the program's shared state.
void TestResizeNode::previewFlagComesFromTheImage()
{
    RSZNode node;
    load(node, "<Mode>2</Mode><Width>800</Width><Height>600</Height><KeepAspectRatio>no</KeepAspectRatio>");

    // The text repeats the image's own size, so nothing was really reduced. Its presence alone
    // makes this a preview, and 800 x 600 is capped to 700 x 525.
    QImage image = photo(80, 60);
    image.setText(OrigSize, "80x60");
    node.process(image);
    QCOMPARE(image.size(), QSize(700, 525));
    QCOMPARE(image.text(OrigSize), QStringLiteral("800x600"));

    // Preview mode is on, yet an image without the text gets the full 800 x 600. The XML written
    // by the node must give the same through processXml.
    CommonData::instance()->setPreviewMode(true);
    image = photo(80, 60);
    node.process(image);
    QCOMPARE(image.size(), QSize(800, 600));
    QCOMPARE(RSZNode::processXml(photo(80, 60), node.toXmlString()).size(), QSize(800, 600));
}

void TestResizeNode::exportClampsSizesToTheModesRange_data()
{
    QTest::addColumn<QString>("children");
    QTest::addColumn<QSize>("result");

    QTest::newRow("defaults keep the size") << "" << QSize(80, 60);
    // Percentages are limited to 100, so even the largest int leaves the photo at 80 x 60 and
    // cannot overflow the multiplication.
    QTest::newRow("percent above 100") << "<Width>500</Width><Height>2147483647</Height>" << QSize(80, 60);
    // Both values are raised to 1 percent, and 80 x 1 / 100 and 60 x 1 / 100 both truncate to 0.
    // The result is therefore a null image, not a 1 x 1 one.
    QTest::newRow("percent below 1") << "<Width>0</Width><Height>-5</Height>" << QSize(0, 0);
    QTest::newRow("pixels below 8") << "<Mode>2</Mode><Width>1</Width><Height>-2147483648</Height>"
                                       "<KeepAspectRatio>no</KeepAspectRatio>"
                                    << QSize(8, 8);
    QTest::newRow("pixels above 15000") << "<Mode>2</Mode><Width>8</Width><Height>99999</Height>"
                                           "<KeepAspectRatio>no</KeepAspectRatio>"
                                        << QSize(8, 15000);
    // The range has to come from the mode even when the sizes are read first. Taken as
    // percentages, 8 and 20 would give 6 x 12 instead of 8 x 20.
    QTest::newRow("mode after the sizes still sets the range")
        << "<Width>8</Width><Height>20</Height><Mode>2</Mode><KeepAspectRatio>no</KeepAspectRatio>"
        << QSize(8, 20);
}

void TestResizeNode::exportClampsSizesToTheModesRange()
{
    QFETCH(QString, children);
    QFETCH(QSize, result);

    const QImage resized = RSZNode::processXml(photo(80, 60), "<Parameters>" + children + "</Parameters>");
    if (result.isEmpty())
        QVERIFY(resized.isNull());
    else
        QCOMPARE(resized.size(), result);
}

void TestResizeNode::widthAndHeightLink()
{
    RSZNode node;
    auto* width = field<QMWidgets::ComboSlider>(node, "Width:");
    auto* height = field<QMWidgets::ComboSlider>(node, "Height:");
    auto* keep = field<QCheckBox>(node, "Keep aspect ratio:");
    QVERIFY(width && height && keep);
    QVERIFY(keep->isChecked());
    QSignalSpy renders(&node, &BaseNode::parametersChanged);

    // The linked height moves along, but both changes together must announce themselves once; two
    // signals would mean two renders for one edit.
    width->setValue(30);
    QCOMPARE(height->value(), 30);
    QCOMPARE(renders.count(), 1);
    height->setValue(70);
    QCOMPARE(width->value(), 70);

    // With the link off the height keeps its 70 while the width goes to 40, which leaves the two
    // unequal for the next step.
    keep->click();
    QVERIFY(!keep->isChecked());
    width->setValue(40);
    QCOMPARE(height->value(), 70);

    // Checking it again makes the width follow the height.
    keep->click();
    QCOMPARE(width->value(), 70);
    QCOMPARE(height->value(), 70);

    // In "Pixels" the link makes the box square.
    auto* mode = field<QComboBox>(node, "Scale by:");
    // Choosing a mode sets new values, so it has to come before the height is changed. The link
    // stays on throughout.
    mode->setCurrentIndex(2);
    height->setValue(400);
    QCOMPARE(width->value(), 400);
}

void TestResizeNode::modesSetTheirOwnValues()
{
    RSZNode node;
    auto* mode = field<QComboBox>(node, "Scale by:");
    auto* width = field<QMWidgets::ComboSlider>(node, "Width:");
    auto* height = field<QMWidgets::ComboSlider>(node, "Height:");
    auto* keep = field<QCheckBox>(node, "Keep aspect ratio:");
    QLabel* keepLabel = labelOf(node, "Keep aspect ratio:");
    QVERIFY(mode && width && height && keep && keepLabel);
    QCOMPARE(mode->count(), 3);

    // Choosing a mode overwrites both sizes: 290 for the two pixel modes, 50 for percentages. The
    // aspect box and its label are disabled in mode 1, where the proportion is kept anyway.
    mode->setCurrentIndex(1);
    QCOMPARE(width->value(), 290);
    QCOMPARE(height->value(), 290);
    QVERIFY(!keep->isEnabled());
    QVERIFY(!keepLabel->isEnabled());
    width->setValue(20000);
    QCOMPARE(width->value(), 15000);
    QCOMPARE(height->value(), 290); // no link in "Maximum Pixels"

    mode->setCurrentIndex(0);
    QCOMPARE(width->value(), 50);
    QCOMPARE(height->value(), 50);
    QVERIFY(keep->isEnabled());
    QVERIFY(keepLabel->isEnabled());

    mode->setCurrentIndex(2);
    QCOMPARE(width->value(), 290);
    // The lower limit in pixels is 8, the same as in the export, so the page cannot show a size
    // that the export would change.
    width->setValue(3);
    QCOMPARE(width->value(), 8);
}

void TestResizeNode::loadingTakesSizesAsSaved()
{
    RSZNode node;
    QSignalSpy renders(&node, &BaseNode::parametersChanged);
    load(node, "<Mode>2</Mode><Width>800</Width><Height>600</Height><KeepAspectRatio>no</KeepAspectRatio>");
    // The number of signals a load sends is left open; what matters is that a change is announced
    // at all.
    QVERIFY(renders.count() >= 1);
    QCOMPARE(valueOf(node, "Mode"), QStringLiteral("2"));
    QCOMPARE(valueOf(node, "Width"), QStringLiteral("800"));
    QCOMPARE(valueOf(node, "Height"), QStringLiteral("600"));
    QCOMPARE(valueOf(node, "KeepAspectRatio"), QStringLiteral("no"));

    // With the link on, loaded sizes still stay as they were saved.
    RSZNode linked;
    // If the link acted during loading, reading 600 for the height would overwrite the 800. The
    // upper-case YES is also accepted and written back as "yes".
    load(
        linked, "<Mode>2</Mode><Width>800</Width><Height>600</Height><KeepAspectRatio>YES</KeepAspectRatio>");
    QCOMPARE(valueOf(linked, "Width"), QStringLiteral("800"));
    QCOMPARE(valueOf(linked, "Height"), QStringLiteral("600"));
    QCOMPARE(valueOf(linked, "KeepAspectRatio"), QStringLiteral("yes"));

    // A mode after the sizes sets the mode's own values.
    RSZNode late;
    // A new node shows mode 0, so Mode 1 is a real change and replaces 20 and 30. The export
    // differs: processXml keeps sizes that precede the mode.
    load(late, "<Width>20</Width><Height>30</Height><Mode>1</Mode>");
    QCOMPARE(valueOf(late, "Width"), QStringLiteral("290"));
    QCOMPARE(valueOf(late, "Height"), QStringLiteral("290"));

    // The mode the page already shows resets nothing.
    RSZNode same;
    // This first load puts the page in mode 2. The second then changes no selection, so 20 and 30
    // survive although Mode comes last.
    load(same, "<Mode>2</Mode>");
    load(same, "<Width>20</Width><Height>30</Height><Mode>2</Mode>");
    QCOMPARE(valueOf(same, "Width"), QStringLiteral("20"));
    QCOMPARE(valueOf(same, "Height"), QStringLiteral("30"));
}

void TestResizeNode::modeOutsideTheListLeavesThePhoto()
{
    RSZNode node;
    load(node, "<Mode>5</Mode>");
    // A mode that is not in the list clears the selection, and -1 is what gets saved. Both
    // process() and processXml must accept that value and leave the size alone.
    QCOMPARE(valueOf(node, "Mode"), QStringLiteral("-1"));
    QImage image = photo(36, 27);
    node.process(image);
    QCOMPARE(image.size(), QSize(36, 27));
    QCOMPARE(RSZNode::processXml(photo(36, 27), node.toXmlString()).size(), QSize(36, 27));
}

// The whole preview: a 1450 x 1450 photo is shown at 145 x 145 (the
// offscreen screen's box), ten photo pixels per preview pixel. A crop in
// pixels after a resize cuts what the export cuts, in proportion.
void TestResizeNode::pixelMarginsKeepTheirProportionAfterAResize_data()
{
    QTest::addColumn<QString>("resize");
    QTest::addColumn<int>("left");
    // Both widths are what remains after the left margin is cut. For 50 percent the preview has 72
    // - 9 = 63 pixels and the export 725 - 100 = 625.
    QTest::addColumn<int>("previewWidth");
    QTest::addColumn<int>("exportWidth");

    // 72 of 725 export pixels: 100 of them are 9.93, truncated to 9.
    QTest::newRow("percentage 50") << "<Mode>0</Mode><Width>50</Width><Height>50</Height>" << 100 << 63
                                   << 625;
    // The preview shows 700 for the export's 800: 100 become 87.
    QTest::newRow("pixels 800x600, capped in the preview")
        << "<Mode>2</Mode><Width>800</Width><Height>600</Height><KeepAspectRatio>no</KeepAspectRatio>" << 100
        << 613 << 700;
    // The preview keeps 145 for the export's 290: 29 become 14.
    QTest::newRow("maximum pixels, skipped in the preview")
        << "<Mode>1</Mode><Width>290</Width><Height>290</Height>" << 29 << 131 << 261;
}

void TestResizeNode::pixelMarginsKeepTheirProportionAfterAResize()
{
    QFETCH(QString, resize);
    QFETCH(int, left);
    QFETCH(int, previewWidth);
    QFETCH(int, exportWidth);

    // The expected widths rest on this size; with another preview box they would all be wrong, so
    // the test stops here first.
    QCOMPARE(previewSize(), 145);
    QMWidgets::App::instance()->setSetting("KeyFormat", "PNG");
    // PercentageMode "no" makes the margin a count of pixels. Those count in the resized export,
    // so the preview has to scale them down.
    const QString crop = QStringLiteral("<Left>%1</Left><PercentageMode>no</PercentageMode>").arg(left);

    NodesOptionsPanel panel;
    // The keys give the order of the steps: resize first, then crop. The other way round, the
    // margin would be cut from the unresized photo.
    FlowMap flow;
    flow.insert(0, panel.createNode("Resize"));
    flow.insert(1, panel.createNode("Crop"));
    load(*flow[0], resize);
    load(*flow[1], crop);
    panel.slotFlowChanged(flow);
    // The spy has to exist before the photo is set, since that starts the render whose result is
    // read below.
    QSignalSpy images(&panel, &NodesOptionsPanel::imageChanged);
    panel.setSourceImage(photo(1450, 1450));
    // The render runs asynchronously, so the test waits for it to end. The last picture sent is
    // then the finished one.
    QTRY_VERIFY_WITH_TIMEOUT(!panel.renderer()->isRenderingPreview(), 60000);
    QVERIFY(!images.isEmpty());
    const QImage shown = images.last().first().value<QImage>();
    QCOMPARE(shown.width(), previewWidth);

    // The export runs the two steps directly, with the same settings text as the preview, so a
    // difference can only come from how each path treats the image.
    QImage exported = RSZNode::processXml(photo(1450, 1450), "<Parameters>" + resize + "</Parameters>");
    exported = CRPNode::processXml(exported, "<Parameters>" + crop + "</Parameters>");
    QCOMPARE(exported.width(), exportWidth);
}

GW_TEST_MAIN_APP(TestResizeNode, QMWidgets::App)
#include "tst_resizenode.moc"

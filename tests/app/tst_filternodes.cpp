// Behaviour of the filter kinds beyond what the table over all kinds checks:
// the pages' particular controls and the values that reach the operations.
#include "ImageCompare.h"
#include "NodeFixtures.h"
#include "TestSupport.h"

#include "ColorOperations.h"
#include "FilterOperations.h"
#include "nodes/CLRNode.h"
#include "nodes/FRMNode.h"
#include "nodes/MRRNode.h"
#include "nodes/NodeRegistry.h"
#include "nodes/Parameters.h"
#include "nodes/RGBNode.h"
#include "nodes/RTTNode.h"
#include "nodes/SHSNode.h"
#include "nodes/SliderKinds.h"
#include "widgets/ColorWidget.h"
#include "widgets/ComboSlider.h"

#include <QComboBox>
#include <QDomDocument>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {

using NodeFixtures::field;
using NodeFixtures::load;
using NodeFixtures::valueOf;

// A picture given pixel by pixel, row by row.
QImage pixels(int width, int height, const QVector<QRgb>& values)
{
    // In this format a scan line is a row of QRgb values, which the cast below relies on. The list
    // must hold width * height entries, since at() may not be called past the end.
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = values.at(y * width + x);
    }
    return image;
}

QImage filled(int width, int height, QRgb value)
{
    return pixels(width, height, QVector<QRgb>(width * height, value));
}

// process() changes the picture in place. Writing to the copy detaches it from the caller's image,
// which therefore stays as it was for the export comparison that often follows.
QImage preview(BaseNode& node, const QImage& image)
{
    QImage working = image;
    node.process(working);
    return working;
}

// Takes the batch path, with no node involved: the kind is named by its registry name, and the
// caller passes just the parameter elements, which are wrapped here.
QImage exported(const QString& name, const QImage& image, const QString& children)
{
    return NodeRegistry::processXml(name, image, QStringLiteral("<Parameters>%1</Parameters>").arg(children));
}

} // namespace

// The recurring check applies an operation twice, once through a node's process() and once through
// processXml(), and holds both results against the same expected picture. Usually the export is
// fed the node's own toXmlString(), so a value that is lost when saving shows up as well.
class TestFilterNodes : public QObject {
    Q_OBJECT
private slots:
    void brightnessContrastSaturation_data();
    void brightnessContrastSaturation();
    void loadedSliderValueIsPulledIntoRangeAndRenders();
    void colorBalance();
    void noiseCleanerBinHonouredByPreviewAndExport();
    void histogramResultIsOpaque();
    void channelOrder_data();
    void channelOrder();
    void rotateButtonsCycleTheAngle();
    void rotation_data();
    void rotation();
    void mirror_data();
    void mirror();
    void mirrorLoadingIsSilent();
    void frame_data();
    void frame();
    void frameColourLoadsSilently();
    void kindsNoFlowCanName();
};

// The page's saturation is a factor of value / 50: the new node's 100
// doubles every channel's distance from the pixel's weighted grey.
void TestFilterNodes::brightnessContrastSaturation_data()
{
    QTest::addColumn<QString>("children");
    QTest::addColumn<QRgb>("input");
    QTest::addColumn<QRgb>("expected");

    // g = sqrt(0.299 * 100² + 0.587 * 50² + 0.114 * 50²) = 68.87; each
    // channel becomes g + 2 (c - g) = 2c - g, truncated.
    QTest::newRow("new node doubles the saturation")
        << "" << qRgba(100, 50, 50, 255) << qRgba(131, 31, 31, 255);
    // 50 / 50 is a factor of 1, and g + (c - g) is c again.
    QTest::newRow("saturation 50 keeps the picture")
        << "<Saturation>50</Saturation>" << qRgba(100, 50, 50, 255) << qRgba(100, 50, 50, 255);
    // A factor of 0 leaves g alone: 68.87, cut to 68, in all three channels.
    QTest::newRow("saturation 0 gives the grey")
        << "<Saturation>0</Saturation>" << qRgba(100, 50, 50, 255) << qRgba(68, 68, 68, 255);
    // Saturation 50 is named here and in the next row so that contrast or brightness acts alone;
    // left out, the new node's 100 would change the colours too.
    QTest::newRow("contrast -127 blackens, alpha kept")
        << "<Saturation>50</Saturation><Contrast>-127</Contrast>" << qRgba(100, 50, 50, 200)
        << qRgba(0, 0, 0, 200);
    // Contrast keeps its default, so the sums come out unscaled: 100 + 20 = 120 and 50 + 20 = 70.
    QTest::newRow("brightness adds before the contrast factor")
        << "<Saturation>50</Saturation><Brightness>20</Brightness>" << qRgba(100, 50, 50, 255)
        << qRgba(120, 70, 70, 255);
}

void TestFilterNodes::brightnessContrastSaturation()
{
    QFETCH(QString, children);
    QFETCH(QRgb, input);
    QFETCH(QRgb, expected);

    QScopedPointer<BaseNode> owner(NodeRegistry::create("Brightness, Contrast, Saturation"));
    BaseNode& node = *owner;
    load(node, children);
    const QImage image = filled(2, 1, input);
    GW_COMPARE_IMAGES(preview(node, image), filled(2, 1, expected), 0);
    // The export reads what the node has just written, so each row also covers saving the loaded
    // values and reading them back.
    GW_COMPARE_IMAGES(NodeRegistry::processXml("Brightness, Contrast, Saturation", image, node.toXmlString()),
        filled(2, 1, expected), 0);
}

void TestFilterNodes::loadedSliderValueIsPulledIntoRangeAndRenders()
{
    QScopedPointer<BaseNode> owner(NodeRegistry::create("Brightness, Contrast, Saturation"));
    BaseNode& node = *owner;
    QSignalSpy renders(&node, &BaseNode::parametersChanged);
    load(node, "<Brightness>500</Brightness>");
    // 500 is above the slider's top and is cut to 128. The cut value still differs from the
    // default, hence exactly one request to render.
    QCOMPARE(valueOf(node, "Brightness"), QStringLiteral("128"));
    QCOMPARE(renders.count(), 1);

    // Brightness already is 128, and text that is no number reads as 0, which Contrast already is.
    // Both elements are handled without a change, so the count stays at one.
    load(node, "<Brightness>128</Brightness><Contrast>zero</Contrast>");
    QCOMPARE(renders.count(), 1); // nothing changed, nothing to render
    QCOMPARE(valueOf(node, "Contrast"), QStringLiteral("0"));
}

void TestFilterNodes::colorBalance()
{
    const QImage image = filled(1, 1, qRgba(100, 50, 200, 77));
    auto node = QScopedPointer<BaseNode>(NodeRegistry::create("Color Balance"));
    // A new node must leave the picture alone. 127 is the value that keeps a channel, as the
    // export below shows for green and blue.
    GW_COMPARE_IMAGES(preview(*node, image), image, 0);

    // Red alone is loaded; 50 and 200 coming through unchanged shows that an element left out does
    // not disturb its neighbours.
    load(*node, "<Red>0</Red>");
    GW_COMPARE_IMAGES(preview(*node, image), filled(1, 1, qRgba(0, 50, 200, 77)), 0);
    GW_COMPARE_IMAGES(exported("Color Balance", image, "<Red>0</Red><Green>127</Green><Blue>127</Blue>"),
        filled(1, 1, qRgba(0, 50, 200, 77)), 0);
}

void TestFilterNodes::noiseCleanerBinHonouredByPreviewAndExport()
{
    const QImage image = filled(1, 1, qRgba(100, 51, 3, 90));
    // Half of each channel, cut to a whole number: 51 becomes 25 and 3 becomes 1. The odd inputs
    // are there to tell cutting from rounding, and alpha keeps its 90.
    const QImage half = filled(1, 1, qRgba(50, 25, 1, 90));
    auto node = QScopedPointer<BaseNode>(NodeRegistry::create("Noise Cleaner"));
    // The default differs from the 50 loaded next, so the value at work below is the loaded one.
    QCOMPARE(valueOf(*node, "Bin"), QStringLiteral("32"));
    load(*node, "<Bin>50</Bin>");
    GW_COMPARE_IMAGES(preview(*node, image), half, 0);
    GW_COMPARE_IMAGES(exported("Noise Cleaner", image, "<Bin>50</Bin>"), half, 0);
}

void TestFilterNodes::histogramResultIsOpaque()
{
    // One pixel is fully transparent and the other nearly so; an alpha carried over from the input
    // would fail the check for 255.
    QImage image = pixels(2, 1, { qRgba(0, 0, 0, 0), qRgba(255, 255, 255, 10) });
    auto node = QScopedPointer<BaseNode>(NodeRegistry::create("Histogram optimizer"));
    const QImage result = preview(*node, image);
    for (int x = 0; x < result.width(); ++x)
        QCOMPARE(qAlpha(result.pixel(x, 0)), 255);
}

void TestFilterNodes::channelOrder_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QRgb>("expected");
    QTest::addColumn<QString>("saved");

    // The input made in channelOrder() is red 10, green 20, blue 30 with alpha 40. A mode
    // exchanges two of the colours and leaves alpha alone, so mode 0 gives 30, 20, 10.
    QTest::newRow("red and blue") << "0" << qRgba(30, 20, 10, 40) << "0";
    QTest::newRow("red and green") << "1" << qRgba(20, 10, 30, 40) << "1";
    QTest::newRow("green and blue") << "2" << qRgba(10, 30, 20, 40) << "2";
    // No entry is selected: the page saves -1, and neither the preview nor
    // the export swaps anything.
    QTest::newRow("outside the list") << "3" << qRgba(10, 20, 30, 40) << "-1";
    QTest::newRow("negative") << "-1" << qRgba(10, 20, 30, 40) << "-1";
}

void TestFilterNodes::channelOrder()
{
    QFETCH(QString, mode);
    QFETCH(QRgb, expected);
    QFETCH(QString, saved);

    const QImage image = filled(1, 1, qRgba(10, 20, 30, 40));
    RGBNode node;
    load(node, "<Mode>" + mode + "</Mode>");
    QCOMPARE(valueOf(node, "Mode"), saved);
    GW_COMPARE_IMAGES(preview(node, image), filled(1, 1, expected), 0);
    // For a mode outside the list the export is given the saved -1 and not the number that was
    // loaded.
    GW_COMPARE_IMAGES(RGBNode::processXml(image, node.toXmlString()), filled(1, 1, expected), 0);
}

void TestFilterNodes::rotateButtonsCycleTheAngle()
{
    {
        RTTNode node;
        auto* right = node.findChild<QPushButton*>("RotateRightButton");
        QVERIFY(right);
        QSignalSpy renders(&node, &BaseNode::parametersChanged);
        QStringList angles;
        for (int i = 0; i < 3; ++i) {
            right->click();
            angles << valueOf(node, "Angle");
        }
        // A new node stands at 90, so three quarter turns to the right give 180, 270 and, at the
        // full circle, 0.
        QCOMPARE(angles, QStringList({ "180", "270", "0" }));
        QCOMPARE(renders.count(), 3);
    }
    {
        RTTNode node;
        auto* left = node.findChild<QPushButton*>("RotateLeftButton");
        QVERIFY(left);
        QStringList angles;
        for (int i = 0; i < 5; ++i) {
            left->click();
            angles << valueOf(node, "Angle");
        }
        // Going left, the angle passes through 0 into negative values and is not turned into its
        // positive equal: -90 stays -90 and is not written as 270. At -360 it becomes 0.
        QCOMPARE(angles, QStringList({ "0", "-90", "-180", "-270", "0" }));
    }
    {
        // A loaded angle at the end of the int range turns over to 0 rather
        // than overflowing.
        RTTNode node;
        load(node, "<Angle>2147483647</Angle>");
        node.findChild<QPushButton*>("RotateRightButton")->click();
        QCOMPARE(valueOf(node, "Angle"), QStringLiteral("0"));
        // The lowest int is the same case from the other side: 90 less would leave the range.
        load(node, "<Angle>-2147483648</Angle>");
        node.findChild<QPushButton*>("RotateLeftButton")->click();
        QCOMPARE(valueOf(node, "Angle"), QStringLiteral("0"));
    }
}

void TestFilterNodes::rotation_data()
{
    QTest::addColumn<QString>("angle");
    QTest::addColumn<QImage>("expected");

    const QRgb a = qRgb(255, 0, 0);
    const QRgb b = qRgb(0, 0, 255);
    // The picture is the row [a b].
    QTest::newRow("new node: quarter clockwise") << "" << pixels(1, 2, { a, b });
    // The result is a column, one wide and two high. A clockwise quarter carries the left pixel a
    // to the top, and three quarters to the left end in the same place.
    QTest::newRow("90") << "90" << pixels(1, 2, { a, b });
    QTest::newRow("-270") << "-270" << pixels(1, 2, { a, b });
    QTest::newRow("180") << "180" << pixels(2, 1, { b, a });
    QTest::newRow("-180") << "-180" << pixels(2, 1, { b, a });
    QTest::newRow("270") << "270" << pixels(1, 2, { b, a });
    // A quarter to the left brings the right-hand pixel b to the top.
    QTest::newRow("-90") << "-90" << pixels(1, 2, { b, a });
    QTest::newRow("0") << "0" << pixels(2, 1, { a, b });
    // An angle that is no multiple of 90 has no effect on the picture but is kept: rotation()
    // checks that 45 reads back as 45.
    QTest::newRow("45 is taken and turns nothing") << "45" << pixels(2, 1, { a, b });
}

void TestFilterNodes::rotation()
{
    QFETCH(QString, angle);
    QFETCH(QImage, expected);

    const QImage image = pixels(2, 1, { qRgb(255, 0, 0), qRgb(0, 0, 255) });
    RTTNode node;
    QSignalSpy renders(&node, &BaseNode::parametersChanged);
    // An empty angle stands for the untouched new node, which has to behave as the row for 90
    // does.
    if (!angle.isEmpty()) {
        load(node, "<Angle>" + angle + "</Angle>");
        QCOMPARE(valueOf(node, "Angle"), angle);
    }
    QCOMPARE(renders.count(), 0); // loading the angle asks for no render
    GW_COMPARE_IMAGES(preview(node, image), expected, 0);
    GW_COMPARE_IMAGES(RTTNode::processXml(image, node.toXmlString()), expected, 0);
}

void TestFilterNodes::mirror_data()
{
    QTest::addColumn<bool>("vButton");
    QTest::addColumn<bool>("hButton");
    QTest::addColumn<QImage>("expected");

    // Four different reds make each pixel recognisable, so the expected pictures tell the two
    // flips and the half turn apart.
    const QRgb a = qRgb(1, 0, 0), b = qRgb(2, 0, 0), c = qRgb(3, 0, 0), d = qRgb(4, 0, 0);
    // The picture is [a b; c d].
    QTest::newRow("new node flips left to right") << true << false << pixels(2, 2, { b, a, d, c });
    QTest::newRow("top to bottom") << false << true << pixels(2, 2, { c, d, a, b });
    QTest::newRow("both: half turn") << true << true << pixels(2, 2, { d, c, b, a });
    QTest::newRow("neither") << false << false << pixels(2, 2, { a, b, c, d });
}

void TestFilterNodes::mirror()
{
    QFETCH(bool, vButton);
    QFETCH(bool, hButton);
    QFETCH(QImage, expected);

    const QImage image = pixels(2, 2, { qRgb(1, 0, 0), qRgb(2, 0, 0), qRgb(3, 0, 0), qRgb(4, 0, 0) });
    MRRNode node;
    auto* v = node.findChild<QPushButton*>("MirrorVButton");
    auto* h = node.findChild<QPushButton*>("MirrorHButton");
    QVERIFY(v && h);
    QVERIFY(v->isChecked());
    QVERIFY(!h->isChecked());
    QSignalSpy renders(&node, &BaseNode::parametersChanged);
    // A click toggles, so a button is clicked just where its state differs from the row's.
    if (v->isChecked() != vButton)
        v->click();
    if (h->isChecked() != hButton)
        h->click();
    // The V button starts pressed and the H button released. The row false, true therefore takes 1
    // + 1 = 2 clicks and asks for two renders, while true, false takes none.
    QCOMPARE(renders.count(), int(!vButton) + int(hButton));

    // The names cross over: the V button swaps left and right and is saved as Horizontal, the H
    // button swaps top and bottom and is saved as Vertical.
    QCOMPARE(valueOf(node, "Horizontal"), Parameters::boolText(vButton));
    QCOMPARE(valueOf(node, "Vertical"), Parameters::boolText(hButton));
    GW_COMPARE_IMAGES(preview(node, image), expected, 0);
    GW_COMPARE_IMAGES(MRRNode::processXml(image, node.toXmlString()), expected, 0);
}

void TestFilterNodes::mirrorLoadingIsSilent()
{
    MRRNode node;
    QSignalSpy renders(&node, &BaseNode::parametersChanged);
    // Both values are the opposite of a new node's, so loading really moves both buttons and the
    // count of 0 renders means something. Upper-case letters in yes and no make no difference.
    load(node, "<Horizontal>NO</Horizontal><Vertical>Yes</Vertical>");
    QCOMPARE(renders.count(), 0);
    QVERIFY(!node.findChild<QPushButton*>("MirrorVButton")->isChecked());
    QVERIFY(node.findChild<QPushButton*>("MirrorHButton")->isChecked());
}

void TestFilterNodes::frame_data()
{
    QTest::addColumn<QString>("width");
    QTest::addColumn<QSize>("size");

    // The border is int(width x image width / 100) on every side of a 4 x 2
    // picture.
    QTest::newRow("0 keeps the size") << "0" << QSize(4, 2);
    // 2 x 4 / 100 is 0.08, cut to 0, so a picture this small gets no border at all.
    QTest::newRow("new node: 2 percent of 4 pixels is none") << "" << QSize(4, 2);
    QTest::newRow("25 percent: one pixel") << "25" << QSize(6, 4);
    // The border is 4 on each side: 4 + 8 = 12 wide and 2 + 8 = 10 high. It follows from the width
    // alone, so the height grows fivefold.
    QTest::newRow("100 triples the width") << "100" << QSize(12, 10);
}

void TestFilterNodes::frame()
{
    QFETCH(QString, width);
    QFETCH(QSize, size);

    const QImage image = filled(4, 2, qRgba(9, 8, 7, 255));
    FRMNode node;
    if (!width.isEmpty())
        load(node, "<Width>" + width + "</Width><Color>#102030</Color>");
    const QImage result = preview(node, image);
    QCOMPARE(result.size(), size);
    // Worked back from the expected width, for example (12 - 4) / 2 = 4. The pixel at (border,
    // border) is then the first one of the picture itself.
    const int border = (size.width() - 4) / 2;
    QCOMPARE(result.pixel(border, border), qRgba(9, 8, 7, 255));
    // Without a border the corner is a pixel of the picture, so there is no frame colour to look
    // for.
    if (border > 0)
        QCOMPARE(result.pixel(0, 0), qRgba(0x10, 0x20, 0x30, 255));
    GW_COMPARE_IMAGES(FRMNode::processXml(image, node.toXmlString()), result, 0);
}

void TestFilterNodes::frameColourLoadsSilently()
{
    FRMNode node;
    QCOMPARE(valueOf(node, "Color"), QStringLiteral("#00ff00"));
    QSignalSpy renders(&node, &BaseNode::parametersChanged);
    load(node, "<Color>#ABCDEF</Color>");
    QCOMPARE(renders.count(), 0);
    QCOMPARE(valueOf(node, "Color"), QStringLiteral("#abcdef"));
    // Text that names no colour ends as black and does not leave the colour loaded before it in
    // place.
    load(node, "<Color>no colour</Color>");
    QCOMPARE(valueOf(node, "Color"), QStringLiteral("#000000"));

    // A colour chosen on the swatch asks for a render.
    auto* swatch = node.findChild<QMWidgets::ColorWidget*>();
    QVERIFY(swatch);
    // Sent by hand in place of a choice made in the widget, so the test needs no dialog.
    emit swatch->colorChanged(Qt::red);
    QCOMPARE(renders.count(), 1);
}

// Colorize and the second "Blur" kind are complete pages, but no flow can
// create them: they keep no parameters and have no batch function.
void TestFilterNodes::kindsNoFlowCanName()
{
    QVERIFY(!NodeRegistry::find("Colorize"));
    QScopedPointer<BaseNode> blur(NodeRegistry::create("Blur"));
    // The registry's "Blur" is a slider kind. The SHSNode further down reports the same name, but
    // it is reached here by constructing it directly.
    QVERIFY(qobject_cast<SliderNode*>(blur.data()));

    // Red, green, blue and grey repeat every four values in a picture four wide, which gives
    // vertical stripes with hard edges between them.
    const QImage image = pixels(4, 4,
        { qRgb(200, 10, 10), qRgb(10, 200, 10), qRgb(10, 10, 200), qRgb(90, 90, 90), qRgb(200, 10, 10),
            qRgb(10, 200, 10), qRgb(10, 10, 200), qRgb(90, 90, 90), qRgb(200, 10, 10), qRgb(10, 200, 10),
            qRgb(10, 10, 200), qRgb(90, 90, 90), qRgb(200, 10, 10), qRgb(10, 200, 10), qRgb(10, 10, 200),
            qRgb(90, 90, 90) });

    CLRNode colorize;
    QCOMPARE(colorize.name(), QStringLiteral("Colorize"));
    QCOMPARE(colorize.toXmlString(), QStringLiteral("<Parameters>\n <Active>yes</Active>\n</Parameters>\n"));
    const QList<QMWidgets::ColorWidget*> swatches = colorize.findChildren<QMWidgets::ColorWidget*>();
    QCOMPARE(swatches.size(), 2);
    // The order matters: the first swatch found has to supply the first colour argument of
    // replaceHue and the second swatch the other.
    swatches.at(0)->setColor(QColor(200, 10, 10));
    swatches.at(1)->setColor(QColor(10, 10, 200));
    GW_COMPARE_IMAGES(
        preview(colorize, image), MGraphX::replaceHue(image, QColor(200, 10, 10), QColor(10, 10, 200)), 0);

    SHSNode sharpen;
    QCOMPARE(sharpen.name(), QStringLiteral("Blur"));
    // Active is all that is saved; the "Sharpness:" slider looked up next has no element of its
    // own.
    QCOMPARE(sharpen.toXmlString(), QStringLiteral("<Parameters>\n <Active>yes</Active>\n</Parameters>\n"));
    QVERIFY(field<QMWidgets::ComboSlider>(sharpen, "Sharpness:"));
    // In spite of the page's name and its slider's label, the preview is the edge detection.
    GW_COMPARE_IMAGES(preview(sharpen, image), MGraphX::edgeDetect(image), 0);
}

GW_TEST_MAIN(TestFilterNodes)
#include "tst_filternodes.moc"

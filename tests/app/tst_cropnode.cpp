/*
 * Checks how CRPNode cuts margins off a photo along three routes: cropImage with plain numbers,
 * processXml with flow text, and a node whose page is loaded, edited and then run with process.
 * The expected picture is cut with QImage::copy from an image whose pixels encode their
 * coordinates, so a cut that is off by one pixel changes the colours. The page tests read the
 * margins back with valueOf, which shows the range in force after a mode is chosen or a flow is
 * loaded.
 */
#include "ImageCompare.h"
#include "NodeFixtures.h"
#include "TestSupport.h"

#include "nodes/CRPNode.h"
#include "nodes/Parameters.h"
#include "widgets/ComboSlider.h"

#include <QComboBox>
#include <QDomDocument>
#include <QSpinBox>
#include <QtTest>

#include <climits>

namespace {

using NodeFixtures::load;
using NodeFixtures::valueOf;

// Every pixel tells its own position: red = x, green = y.
QImage positions(int width, int height)
{
    // Format_ARGB32 stores one QRgb per pixel, which the cast of the scan line below relies on.
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        // The colours repeat every 256 pixels: in the 1005 wide image, columns 100 and 356 look
        // the same.
        for (int x = 0; x < width; ++x)
            row[x] = qRgba(x % 256, y % 256, 7, 255);
    }
    return image;
}

} // namespace

class TestCropNode : public QObject {
    Q_OBJECT
private slots:
    void cropImage_data();
    void cropImage();
    void exportClampsFlowNumbers_data();
    void exportClampsFlowNumbers();
    void choosingAModeResetsTheMargins();
    void loadedMarginsWidenTheirRange();
    void typingAfterLoadingReachesThePixelRange_data();
    void typingAfterLoadingReachesThePixelRange();
    void percentageModeText_data();
    void percentageModeText();
};

void TestCropNode::cropImage_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("origSize");
    // Ordered left, right, top, bottom. In the first row 5, 3, 2, 1 on 40 × 30 leaves x 5, y 2,
    // width 40 - 5 - 3 = 32 and height 30 - 2 - 1 = 27.
    QTest::addColumn<QVector<int>>("margins");
    QTest::addColumn<bool>("percent");
    QTest::addColumn<QRect>("kept"); // a null rectangle: nothing is left

    using M = QVector<int>;
    QTest::newRow("pixels, full size")
        << QSize(40, 30) << "" << M { 5, 3, 2, 1 } << false << QRect(5, 2, 32, 27);
    // A photo 400 wide shown 40 wide: 100 photo pixels are 10 preview pixels.
    QTest::newRow("pixels, preview of a 400 wide photo")
        << QSize(40, 30) << "400x300" << M { 100, 0, 50, 0 } << false << QRect(10, 5, 30, 25);
    // 100 × 40 / 300 is 13.3, so 13 columns go on each side and 40 - 26 = 14 stay. Shortening 300
    // / 40 = 7.5 to 7 first would cut 14 instead.
    QTest::newRow("pixels, factor truncated")
        << QSize(40, 30) << "300x225" << M { 100, 100, 0, 0 } << false << QRect(13, 0, 14, 30);
    // Without a readable width there is nothing to scale by, so the margin of 4 is taken as it is.
    QTest::newRow("pixels, OrigSize without a number")
        << QSize(40, 30) << "abcx300" << M { 4, 0, 0, 0 } << false << QRect(4, 0, 36, 30);
    // A width of 0 must not be used as a scale either; the margin stays 4.
    QTest::newRow("pixels, OrigSize width 0")
        << QSize(40, 30) << "0x0" << M { 4, 0, 0, 0 } << false << QRect(4, 0, 36, 30);
    // A negative width is no full size: the margins are full-size pixels.
    QTest::newRow("pixels, OrigSize with a negative width")
        << QSize(40, 30) << "-400x300" << M { 4, 0, 0, 0 } << false << QRect(4, 0, 36, 30);
    // The width alone is enough: 100 × 40 / 400 = 10.
    QTest::newRow("pixels, OrigSize without x")
        << QSize(40, 30) << "400" << M { 100, 0, 0, 0 } << false << QRect(10, 0, 30, 30);
    // 5 + 5 uses up all 10 columns, and the result is a null image rather than one of zero width.
    QTest::newRow("pixels, margins meet") << QSize(10, 10) << "" << M { 5, 5, 0, 0 } << false << QRect();
    QTest::newRow("pixels, beyond the image") << QSize(10, 10) << "" << M { 0, 0, 0, 11 } << false << QRect();
    // Scaling from width 1 to 40 multiplies the margin by 40, far past the int range; the outcome
    // must still be "nothing left" and not a wrapped, small margin.
    QTest::newRow("pixels, huge margin with a large factor")
        << QSize(40, 30) << "1x1" << M { INT_MAX, 0, 0, 0 } << false << QRect();
    QTest::newRow("pixels, negative margin")
        << QSize(10, 10) << "" << M { -5, 0, 0, 0 } << false << QRect(0, 0, 10, 10);
    // 10 percent of 1005 is 100.5, truncated to 100 on each side.
    QTest::newRow("percent, truncated")
        << QSize(1005, 1) << "" << M { 10, 10, 0, 0 } << true << QRect(100, 0, 805, 1);
    // Top and bottom are shares of the height: 25 percent of 20 is 5, 10 percent is 2, and 13 rows
    // stay.
    QTest::newRow("percent of the height")
        << QSize(10, 20) << "" << M { 0, 0, 25, 10 } << true << QRect(0, 5, 10, 13);
    QTest::newRow("percent ignores OrigSize")
        << QSize(10, 20) << "1000x2000" << M { 20, 0, 0, 0 } << true << QRect(2, 0, 8, 20);
    // 150 percent of 10 is 15 columns, more than the image has.
    QTest::newRow("percent above 100") << QSize(10, 10) << "" << M { 150, 0, 0, 0 } << true << QRect();
}

void TestCropNode::cropImage()
{
    QFETCH(QSize, size);
    QFETCH(QString, origSize);
    QFETCH(QVector<int>, margins);
    QFETCH(bool, percent);
    QFETCH(QRect, kept);

    QImage image = positions(size.width(), size.height());
    // Rows with an empty text leave the key unset, so the margins count as pixels of the image
    // itself.
    if (!origSize.isEmpty())
        image.setText("OrigSize", origSize);
    const QImage result = CRPNode::cropImage(image, margins, percent);
    // This case needs its own branch: QImage::copy takes a null rectangle to mean the whole image,
    // so the comparison below would expect an uncut photo.
    if (kept.isNull()) {
        QVERIFY(result.isNull());
        return;
    }
    GW_COMPARE_IMAGES(result, positions(size.width(), size.height()).copy(kept), 0);
}

// The export gets numbers as the flow text has them; they reach the
// operation only within the page's ranges and the image's size.
void TestCropNode::exportClampsFlowNumbers_data()
{
    QTest::addColumn<QString>("children");
    QTest::addColumn<QRect>("kept");

    QTest::newRow("defaults keep the photo") << "" << QRect(0, 0, 40, 30);
    // With no mode given, 10 means percent: 4 of the 40 columns.
    QTest::newRow("percent by default") << "<Left>10</Left>" << QRect(4, 0, 36, 30);
    QTest::newRow("pixels") << "<Left>10</Left><PercentageMode>no</PercentageMode>" << QRect(10, 0, 30, 30);
    // The top margin is the lowest int, whose negation does not fit an int.
    QTest::newRow("negative margins count as 0")
        << "<Left>-30</Left><Top>-2147483648</Top><PercentageMode>no</PercentageMode>" << QRect(0, 0, 40, 30);
    QTest::newRow("percent margin at the int limit") << "<Bottom>2147483647</Bottom>" << QRect();
    // The sum of these two margins does not fit an int, so it must not be what decides whether
    // columns remain.
    QTest::newRow("pixel margins at the int limit")
        << "<Left>2147483647</Left><Right>2147483647</Right><PercentageMode>no</PercentageMode>" << QRect();
    QTest::newRow("pixel margin beyond the image")
        << "<Top>31</Top><PercentageMode>no</PercentageMode>" << QRect();
}

void TestCropNode::exportClampsFlowNumbers()
{
    QFETCH(QString, children);
    QFETCH(QRect, kept);

    const QImage result = CRPNode::processXml(positions(40, 30), "<Parameters>" + children + "</Parameters>");
    // Null is checked apart here as well, since copy would return the full image for it.
    if (kept.isNull())
        QVERIFY(result.isNull());
    else
        GW_COMPARE_IMAGES(result, positions(40, 30).copy(kept), 0);
}

void TestCropNode::choosingAModeResetsTheMargins()
{
    CRPNode node;
    auto* box = node.findChild<QComboBox*>();
    QVERIFY(box);
    // Entry 0 is percent and entry 1 is pixels, as the steps below rely on.
    QCOMPARE(box->count(), 2);
    load(node, "<Left>7</Left><Right>8</Right><Top>9</Top><Bottom>10</Bottom>");

    // The user's choice, also of the entry already shown, starts again
    // from no margins.
    QSignalSpy renders(&node, &BaseNode::parametersChanged);
    // QComboBox sends activated only for a user's choice, even of the current entry, so the test
    // emits it by hand.
    emit box->activated(0);
    QVERIFY(renders.count() >= 1);
    for (const char* key : { "Left", "Right", "Top", "Bottom" })
        QCOMPARE(valueOf(node, key), QStringLiteral("0"));
    QCOMPARE(valueOf(node, "PercentageMode"), QStringLiteral("yes"));

    // setCurrentIndex moves the shown entry without sending activated; the signal after it stands
    // for the user's pick.
    box->setCurrentIndex(1);
    emit box->activated(1);
    QCOMPARE(valueOf(node, "PercentageMode"), QStringLiteral("no"));
    // The pixel range reaches 1000.
    for (auto* slider : node.findChildren<QMWidgets::ComboSlider*>())
        slider->setValue(5000);
    // 5000 is cut to the top of the range, so the saved value reveals the limit of the mode just
    // chosen.
    QCOMPARE(valueOf(node, "Left"), QStringLiteral("1000"));

    box->setCurrentIndex(0);
    emit box->activated(0);
    for (auto* slider : node.findChildren<QMWidgets::ComboSlider*>())
        slider->setValue(5000);
    // Going back to percent narrows the range again, from 1000 to 100.
    QCOMPARE(valueOf(node, "Left"), QStringLiteral("100"));
}

void TestCropNode::loadedMarginsWidenTheirRange()
{
    CRPNode node;
    load(node, "<Left>500</Left><PercentageMode>no</PercentageMode>");
    QCOMPARE(valueOf(node, "Left"), QStringLiteral("500"));
    QCOMPARE(valueOf(node, "PercentageMode"), QStringLiteral("no"));

    // A percent margin above 100 can be loaded; the photo is then cut away
    // in the preview and the export alike.
    load(node, "<Right>150</Right><PercentageMode>yes</PercentageMode>");
    QCOMPARE(valueOf(node, "Right"), QStringLiteral("150"));
    QCOMPARE(valueOf(node, "Left"), QStringLiteral("500")); // loading the mode resets nothing
    QImage preview = positions(40, 30);
    // process changes the image in place, and a null image is how it reports that nothing is left.
    node.process(preview);
    QVERIFY(preview.isNull());
    // The node's own saved text is fed to the export, so both routes work from the same numbers.
    QVERIFY(CRPNode::processXml(positions(40, 30), node.toXmlString()).isNull());

    // Above 1000 the slider stops.
    load(node, "<Top>5000</Top>");
    QCOMPARE(valueOf(node, "Top"), QStringLiteral("1000"));
}

void TestCropNode::typingAfterLoadingReachesThePixelRange_data()
{
    QTest::addColumn<QString>("keys");

    QTest::newRow("pixel mode, margins 200 and 100")
        << "<Left>200</Left><Right>200</Right><Top>100</Top><Bottom>100</Bottom>"
           "<PercentageMode>no</PercentageMode>";
    QTest::newRow("pixel mode, every margin 0")
        << "<Left>0</Left><Right>0</Right><Top>0</Top><Bottom>0</Bottom><PercentageMode>no</PercentageMode>";
    QTest::newRow("percent mode, small margins") << "<Left>5</Left><Right>0</Right><Top>10</Top><Bottom>100</"
                                                    "Bottom><PercentageMode>yes</PercentageMode>";
    QTest::newRow("pixel mode, only the left margin") << "<Left>20</Left><PercentageMode>no</PercentageMode>";
}

// What the user types after loading a flow: every margin takes values up to
// 1000, not just those loaded above 100.
void TestCropNode::typingAfterLoadingReachesThePixelRange()
{
    QFETCH(QString, keys);
    CRPNode node;
    load(node, keys);
    // The labels the fields are found by, paired by index with the element names below. The last
    // pair is spelled differently, so one list cannot be derived from the other.
    const char* const rows[] = { "Left:", "Right:", "Top:", "Buttom:" };
    const char* const saved[] = { "Left", "Right", "Top", "Bottom" };
    for (int i = 0; i < 4; ++i) {
        auto* slider = NodeFixtures::field<QMWidgets::ComboSlider>(node, QLatin1String(rows[i]));
        QVERIFY2(slider, rows[i]);
        auto* spin = slider->findChild<QSpinBox*>();
        QVERIFY(spin);
        // With the old number selected, the typed digits replace it instead of being added to it.
        spin->selectAll();
        // A spin box refuses a key that would take it past its maximum: limited to 100, it would
        // drop the last 0 and keep 30.
        QTest::keyClicks(spin, QStringLiteral("300"));
        QTest::keyClick(spin, Qt::Key_Enter);
        QCOMPARE(valueOf(node, QLatin1String(saved[i])), QStringLiteral("300"));
    }
}

void TestCropNode::percentageModeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("percent");

    // Only "yes", in whatever case, means percent; the other texts below mean pixels.
    QTest::newRow("yes") << "yes" << true;
    QTest::newRow("YES") << "YES" << true;
    QTest::newRow("yEs") << "yEs" << true;
    QTest::newRow("no") << "no" << false;
    QTest::newRow("true") << "true" << false;
    QTest::newRow("1") << "1" << false;
    // An empty element differs from an absent one: empty gives pixels, while leaving the element
    // out gives percent.
    QTest::newRow("empty") << "" << false;
}

void TestCropNode::percentageModeText()
{
    QFETCH(QString, text);
    QFETCH(bool, percent);

    const QString children = "<Left>10</Left><PercentageMode>" + text + "</PercentageMode>";
    CRPNode node;
    load(node, children);
    // The saved text is normalised: a loaded "YES" comes back in the one spelling boolText has for
    // true.
    QCOMPARE(valueOf(node, "PercentageMode"), Parameters::boolText(percent));

    // 10 percent of 40 pixels is 4; 10 pixels are 10.
    const QRect kept = percent ? QRect(4, 0, 36, 30) : QRect(10, 0, 30, 30);
    QImage preview = positions(40, 30);
    node.process(preview);
    GW_COMPARE_IMAGES(preview, positions(40, 30).copy(kept), 0);
    GW_COMPARE_IMAGES(CRPNode::processXml(positions(40, 30), "<Parameters>" + children + "</Parameters>"),
        positions(40, 30).copy(kept), 0);
}

GW_TEST_MAIN(TestCropNode)
#include "tst_cropnode.moc"

#include "ImageCompare.h"
#include "NodeFixtures.h"
#include "TestSupport.h"

#include "nodes/Parameters.h"
#include "nodes/UCSNode.h"

#include <QDomDocument>
#include <QtTest>

#include <cmath>
#include <cstdlib>

namespace {

using NodeFixtures::valueOf;

// Opaque colour ramps, so that the blend shows on every channel.
QImage photo(int width, int height, QImage::Format format = QImage::Format_ARGB32)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = qRgb(255 - (x * 255) / width, (y * 255) / height, 60 + (x + y) % 120);
    }
    return image.convertToFormat(format);
}

// The vignette written out from its definition, one pixel at a time: the
// gradient's share of the colour at a point of the square of the longer
// side S (nothing up to half the radius, rising linearly to all of it at the
// radius and beyond), weighted by the opacity and laid over the photo's
// pixel.
struct Reference {
    int side;
    double radius;
    double centre;
    double opacity;
    QColor color;

    Reference(const QSize& size, int radiusPercent, int opacityPercent, const QColor& vignetteColor)
        : side(qMax(size.width(), size.height()))
        , radius(double(radiusPercent * side / 100))
        , centre(double(side / 2))
        , opacity(qBound(0.0, opacityPercent / 100.0, 1.0))
        , color(vignetteColor)
    {
    }

    // The share at the square's pixel (sx, sy), sampled at its centre.
    double share(int sx, int sy) const
    {
        const double distance = std::hypot(sx + 0.5 - centre, sy + 0.5 - centre);
        const double t = radius > 0 ? distance / radius : 1.0;
        const double gradient = t <= 0.5 ? 0.0 : t >= 1.0 ? 1.0 : (t - 0.5) * 2.0;
        return gradient * opacity;
    }

    QRgb over(QRgb pixel, double a) const
    {
        const auto mix
            = [a](int below, int above) { return int(std::lround(below * (1.0 - a) + above * a)); };
        return qRgb(mix(qRed(pixel), color.red()), mix(qGreen(pixel), color.green()),
            mix(qBlue(pixel), color.blue()));
    }
};

bool close(QRgb actual, QRgb expected, int delta)
{
    return std::abs(qRed(actual) - qRed(expected)) <= delta
        && std::abs(qGreen(actual) - qGreen(expected)) <= delta
        && std::abs(qBlue(actual) - qBlue(expected)) <= delta && qAlpha(actual) == qAlpha(expected);
}

// The square's pixels under the photo's pixel `i` along one side: itself
// where the side is not stretched.
QPair<int, int> covered(int i, double scale, int side)
{
    const int first = int(i * scale);
    return { first, scale == 1.0 ? first : qMin(int((i + 1) * scale), side - 1) };
}

// Compares the vignetted photo with the reference. The square is stretched
// over the photo without smoothing, so a photo pixel shows one of the
// square's pixels under it; along the stretched side any of them is
// accepted.
QString compareWithReference(
    const QImage& source, const QImage& result, int radius, int opacity, const QColor& color)
{
    if (result.size() != source.size())
        return QStringLiteral("size %1x%2").arg(result.width()).arg(result.height());
    const Reference reference(source.size(), radius, opacity, color);
    const QImage before = source.convertToFormat(QImage::Format_ARGB32);
    const QImage after = result.convertToFormat(QImage::Format_ARGB32);
    const double scaleX = double(reference.side) / source.width();
    const double scaleY = double(reference.side) / source.height();
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x) {
            const QRgb pixel = reinterpret_cast<const QRgb*>(before.constScanLine(y))[x];
            const QRgb actual = reinterpret_cast<const QRgb*>(after.constScanLine(y))[x];
            bool matched = false;
            QRgb expected = 0;
            const QPair<int, int> rows = covered(y, scaleY, reference.side);
            const QPair<int, int> columns = covered(x, scaleX, reference.side);
            for (int sy = rows.first; !matched && sy <= rows.second; ++sy) {
                for (int sx = columns.first; !matched && sx <= columns.second; ++sx) {
                    expected = reference.over(pixel, reference.share(sx, sy));
                    matched = close(actual, expected, 2);
                }
            }
            if (!matched)
                return QStringLiteral("pixel (%1,%2): actual #%3, expected about #%4")
                    .arg(x)
                    .arg(y)
                    .arg(actual, 8, 16, QLatin1Char('0'))
                    .arg(expected, 8, 16, QLatin1Char('0'));
        }
    }
    return QString();
}

} // namespace

class TestVignettingNode : public QObject {
    Q_OBJECT
private slots:
    void followsItsDefinition_data();
    void followsItsDefinition();
    void opacityZeroLeavesThePhoto();
    void defaultsOnWhite();
    void batchDefaultsLeaveAlmostOnlyTheColour();
    void loadingTheColour();
    void nullPhoto();
};

void TestVignettingNode::followsItsDefinition_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("radius");
    QTest::addColumn<int>("opacity");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<int>("format");

    const int argb = QImage::Format_ARGB32;
    QTest::newRow("page defaults on a square") << QSize(40, 40) << 65 << 80 << QColor(Qt::black) << argb;
    QTest::newRow("radius 100 touches the edge midpoints")
        << QSize(40, 40) << 100 << 100 << QColor(200, 0, 0) << argb;
    QTest::newRow("wide photo: the circle squeezed to an ellipse")
        << QSize(64, 32) << 65 << 80 << QColor(Qt::black) << argb;
    QTest::newRow("tall photo") << QSize(20, 40) << 50 << 100 << QColor(0, 0, 255) << argb;
    QTest::newRow("light colour") << QSize(30, 30) << 80 << 60 << QColor(250, 240, 100) << argb;
    QTest::newRow("odd side") << QSize(33, 21) << 70 << 90 << QColor(10, 90, 40) << argb;
    QTest::newRow("premultiplied photo")
        << QSize(40, 40) << 65 << 80 << QColor(Qt::black) << int(QImage::Format_ARGB32_Premultiplied);
    QTest::newRow("photo without alpha")
        << QSize(40, 40) << 65 << 80 << QColor(Qt::black) << int(QImage::Format_RGB32);
}

void TestVignettingNode::followsItsDefinition()
{
    QFETCH(QSize, size);
    QFETCH(int, radius);
    QFETCH(int, opacity);
    QFETCH(QColor, color);
    QFETCH(int, format);

    const QImage source = photo(size.width(), size.height(), QImage::Format(format));
    QImage image = source;
    const QImage result = UCSNode::vignette(image, radius, opacity, color);
    QCOMPARE(int(result.format()), format);
    const QString diff = compareWithReference(source, result, radius, opacity, color);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    GW_COMPARE_IMAGES(image, result, 0); // painted in place
}

void TestVignettingNode::opacityZeroLeavesThePhoto()
{
    const QImage source = photo(30, 20);
    QImage image = source;
    GW_COMPARE_IMAGES(UCSNode::vignette(image, 65, 0, Qt::black), source, 0);
}

// The page's 65, 80 and black on a white photo: the centre stays white and
// the corners darken to 80 percent black.
void TestVignettingNode::defaultsOnWhite()
{
    UCSNode node;
    QCOMPARE(valueOf(node, "Radius"), QStringLiteral("65"));
    QCOMPARE(valueOf(node, "Opacity"), QStringLiteral("80"));
    QCOMPARE(valueOf(node, "Color"), QStringLiteral("#000000"));

    QImage image(50, 50, QImage::Format_ARGB32);
    image.fill(Qt::white);
    node.process(image);
    QCOMPARE(image.pixel(25, 25), qRgb(255, 255, 255));
    QCOMPARE(image.pixel(20, 20), qRgb(255, 255, 255));
    for (const QPoint corner : { QPoint(0, 0), QPoint(49, 0), QPoint(0, 49), QPoint(49, 49) }) {
        const QRgb pixel = image.pixel(corner);
        QVERIFY2(std::abs(qRed(pixel) - 51) <= 1, qPrintable(QString::number(pixel, 16)));
        QCOMPARE(qRed(pixel), qGreen(pixel));
        QCOMPARE(qRed(pixel), qBlue(pixel));
    }
}

// The export's own defaults (radius 2, opacity 127 taken as full) make
// almost the whole photo the colour.
void TestVignettingNode::batchDefaultsLeaveAlmostOnlyTheColour()
{
    QImage white(50, 50, QImage::Format_ARGB32);
    white.fill(Qt::white);
    const QImage result = UCSNode::processXml(white, QString());
    int notBlack = 0;
    for (int y = 0; y < result.height(); ++y)
        for (int x = 0; x < result.width(); ++x)
            notBlack += result.pixel(x, y) != qRgb(0, 0, 0);
    QVERIFY2(notBlack <= 4, qPrintable(QString::number(notBlack)));
    QVERIFY(notBlack >= 1); // the very centre is still lighter

    GW_COMPARE_IMAGES(
        UCSNode::processXml(white, "<Parameters><Opacity>127</Opacity></Parameters>"), result, 0);
}

void TestVignettingNode::loadingTheColour()
{
    UCSNode node;
    QDomDocument document;
    QVERIFY(document.setContent(QStringLiteral(
        "<Parameters><Radius>30</Radius><Opacity>x</Opacity><Color>#FF8000</Color></Parameters>")));
    node.loadFromDom(document.documentElement());
    QCOMPARE(valueOf(node, "Radius"), QStringLiteral("30"));
    QCOMPARE(valueOf(node, "Opacity"), QStringLiteral("80"));
    QCOMPARE(valueOf(node, "Color"), QStringLiteral("#ff8000"));

    // An unknown colour name draws as black, as it is written back.
    QVERIFY(document.setContent(QStringLiteral("<Parameters><Color>nocolour</Color></Parameters>")));
    node.loadFromDom(document.documentElement());
    QCOMPARE(valueOf(node, "Color"), QStringLiteral("#000000"));
    QImage preview = photo(20, 20);
    node.process(preview);
    QImage expected = photo(20, 20);
    GW_COMPARE_IMAGES(preview, UCSNode::vignette(expected, 30, 80, Qt::black), 0);
}

void TestVignettingNode::nullPhoto()
{
    QImage image;
    QVERIFY(UCSNode::vignette(image, 65, 80, Qt::black).isNull());
    QVERIFY(UCSNode::processXml(QImage(), QString()).isNull());
}

GW_TEST_MAIN(TestVignettingNode)
#include "tst_vignettingnode.moc"

// The preview's scale: the full-size size a preview image carries, the
// factor pixel settings are scaled by, and the renderer that keeps both in
// step from the photo to the published result.
#include "ImageCompare.h"
#include "PhotoFixtures.h"
#include "TestSupport.h"

#include "ColorOperations.h"

#include "batch/OutputWriting.h"
#include "frame/App.h"
#include "nodes/BaseNode.h"
#include "nodes/NodeRegistry.h"
#include "nodes/PreviewRenderer.h"
#include "photos/PreviewScale.h"

#include <QDomDocument>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

const QString OrigSize = QStringLiteral("OrigSize");

using Step = QPair<QString, QString>;
using Steps = QVector<Step>;

QImage photo(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(30, 140, 220));
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x)
            image.setPixel(x, y, qRgba(0, 0, 0, 0));
    }
    return image;
}

std::unique_ptr<BaseNode> node(const QString& name, const QString& children)
{
    std::unique_ptr<BaseNode> created(NodeRegistry::create(name));
    QDomDocument document;
    if (!document.setContent(QStringLiteral("<Parameters>%1</Parameters>").arg(children)))
        return nullptr;
    created->loadFromDom(document.documentElement());
    return created;
}

// Black and white squares of `side` pixels: every edge shows how far a blur
// reaches.
QImage checkerboard(int width, int height, int side)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = (x / side + y / side) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    }
    return image;
}

// The mean difference of the colour channels over two images of one size.
double meanChannelDifference(const QImage& first, const QImage& second)
{
    const QImage a = first.convertToFormat(QImage::Format_RGB32);
    const QImage b = second.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            sum += qAbs(qRed(rowA[x]) - qRed(rowB[x])) + qAbs(qGreen(rowA[x]) - qGreen(rowB[x]))
                + qAbs(qBlue(rowA[x]) - qBlue(rowB[x]));
        }
    }
    return sum / (3.0 * a.width() * a.height());
}

} // namespace

class TestPreviewScale : public QObject {
    Q_OBJECT
private slots:
    void readingOrigSize_data();
    void readingOrigSize();
    void previewSource_data();
    void previewSource();
    void pixelSettingsFollowAResizeOfASmallPhoto_data();
    void pixelSettingsFollowAResizeOfASmallPhoto();
    void rendererUsesTheOptionsItIsHanded();
    void previewLooksLikeTheScaledExport_data();
    void previewLooksLikeTheScaledExport();
};

void TestPreviewScale::readingOrigSize_data()
{
    QTest::addColumn<QString>("text"); // null: no key at all
    QTest::addColumn<int>("fullWidth");
    QTest::addColumn<QSize>("fullSize");
    QTest::addColumn<double>("factor"); // for a 400 wide image

    QTest::newRow("missing") << QString() << 0 << QSize() << 1.0;
    QTest::newRow("empty") << "" << 0 << QSize() << 1.0;
    QTest::newRow("width and height") << "4000x3000" << 4000 << QSize(4000, 3000) << 0.1;
    QTest::newRow("width alone") << "800" << 800 << QSize() << 0.5;
    QTest::newRow("smaller than the image") << "200x100" << 200 << QSize(200, 100) << 2.0;
    QTest::newRow("zero width") << "0x3000" << 0 << QSize() << 1.0;
    QTest::newRow("zero height") << "4000x0" << 4000 << QSize() << 0.1;
    QTest::newRow("negative width") << "-4000x3000" << 0 << QSize() << 1.0;
    QTest::newRow("negative height") << "4000x-3000" << 4000 << QSize() << 0.1;
    QTest::newRow("malformed") << "wide x high" << 0 << QSize() << 1.0;
    QTest::newRow("letters after the number") << "4000px" << 0 << QSize() << 1.0;
    QTest::newRow("beyond int") << "99999999999x3" << 0 << QSize() << 1.0;
}

void TestPreviewScale::readingOrigSize()
{
    QFETCH(QString, text);
    QFETCH(int, fullWidth);
    QFETCH(QSize, fullSize);
    QFETCH(double, factor);

    QImage image = photo(400, 300);
    if (!text.isNull())
        image.setText(OrigSize, text);
    QCOMPARE(PreviewScale::fullWidth(image), fullWidth);
    QCOMPARE(PreviewScale::fullSize(image), fullSize);
    QCOMPARE(PreviewScale::factor(image), factor);
    QCOMPARE(PreviewScale::isPreview(image), fullWidth > 0);
}

void TestPreviewScale::previewSource_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<int>("edge");
    QTest::addColumn<QSize>("preview");

    QTest::newRow("narrower than the box") << QSize(100, 80) << 145 << QSize(100, 80);
    QTest::newRow("exactly the box wide") << QSize(145, 300) << 145 << QSize(145, 300);
    QTest::newRow("narrow and very tall") << QSize(100, 5000) << 145 << QSize(100, 5000);
    QTest::newRow("4000x3000 into 360") << QSize(4000, 3000) << 360 << QSize(360, 270);
    QTest::newRow("1450x1000 into 145") << QSize(1450, 1000) << 145 << QSize(145, 100);
    QTest::newRow("panorama into 240") << QSize(3000, 500) << 240 << QSize(240, 40);
    QTest::newRow("portrait into 240") << QSize(480, 960) << 240 << QSize(120, 240);
}

// Every preview carries its photo's size, also a photo that fits the box:
// a resize after it then states its full-size result, and pixel settings
// after that keep their proportion.
void TestPreviewScale::previewSource()
{
    QFETCH(QSize, source);
    QFETCH(int, edge);
    QFETCH(QSize, preview);

    QImage image(source, QImage::Format_ARGB32);
    image.fill(Qt::gray);
    const QImage scaled = PreviewScale::previewOf(image, edge);
    QCOMPARE(scaled.size(), preview);
    // The nodes get the format the export hands them: the photo's own.
    QCOMPARE(scaled.format(), image.format());
    QCOMPARE(scaled.text(OrigSize), PreviewScale::sizeText(source.width(), source.height()));
    QVERIFY(image.text(OrigSize).isEmpty()); // the source itself stays as it was
    QVERIFY(PreviewScale::previewOf(QImage(), edge).isNull());

    // A photo decoded at reduced size keeps the full size it states.
    QImage reduced = image;
    reduced.setText(OrigSize, QStringLiteral("8000x6000"));
    QCOMPARE(PreviewScale::previewOf(reduced, edge).text(OrigSize), QStringLiteral("8000x6000"));
}

void TestPreviewScale::pixelSettingsFollowAResizeOfASmallPhoto_data()
{
    QTest::addColumn<QString>("resize");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("secondKeys");
    QTest::addColumn<QSize>("exported");

    const QString maximumPixels = QStringLiteral("<Mode>1</Mode><Width>1000</Width><Height>1000</Height>");
    const QString keptPixels = QStringLiteral(
        "<Mode>2</Mode><Width>1000</Width><Height>1000</Height><KeepAspectRatio>yes</KeepAspectRatio>");
    const QString cropLeft = QStringLiteral("<Left>500</Left><PercentageMode>no</PercentageMode>");
    QTest::newRow("maximum pixels, crop left 500 px")
        << maximumPixels << "Crop" << cropLeft << QSize(500, 666);
    QTest::newRow("pixels keeping proportions, crop left 500 px")
        << keptPixels << "Crop" << cropLeft << QSize(500, 666);
    QTest::newRow("maximum pixels, crop top 333 px")
        << maximumPixels << "Crop"
        << "<Top>333</Top><PercentageMode>no</PercentageMode>" << QSize(1000, 333);
}

// A 120 x 80 photo fits the preview box, so the preview shows it as it is
// and skips the resize to a box meant for the full-size photo; the pixel
// crop after it must still cut the same share the export cuts.
void TestPreviewScale::pixelSettingsFollowAResizeOfASmallPhoto()
{
    QFETCH(QString, resize);
    QFETCH(QString, second);
    QFETCH(QString, secondKeys);
    QFETCH(QSize, exported);

    auto resizeNode = node(QStringLiteral("Resize"), resize);
    auto secondNode = node(second, secondKeys);
    QVERIFY(resizeNode && secondNode);

    PreviewRenderer renderer;
    PreviewOptions options;
    options.edge = 145;
    renderer.setOptions(options);
    renderer.setFlow({ { 0, resizeNode.get() }, { 1, secondNode.get() } });
    QSignalSpy images(&renderer, &PreviewRenderer::imageChanged);
    renderer.setSourceImage(photo(120, 80));
    QTRY_VERIFY_WITH_TIMEOUT(!renderer.isRenderingPreview(), 60000);
    QCOMPARE(images.count(), 1);
    const QImage shown = images.last().first().value<QImage>();

    QImage full
        = NodeRegistry::processXml(QStringLiteral("Resize"), photo(120, 80), resizeNode->toXmlString());
    full = NodeRegistry::processXml(second, full, secondNode->toXmlString());
    QCOMPARE(full.size(), exported);

    // The preview stands for the export at 120 / 1000 of its size; the
    // preview's whole pixels put it within two of them (the margin is
    // truncated, the resized size rounded).
    QVERIFY(!shown.isNull());
    QVERIFY2(
        qAbs(shown.width() - exported.width() * 0.12) <= 2.0, qPrintable(QString::number(shown.width())));
    QVERIFY2(
        qAbs(shown.height() - exported.height() * 0.12) <= 2.0, qPrintable(QString::number(shown.height())));
    const QSize stated = PreviewScale::fullSize(shown);
    QVERIFY2(qAbs(stated.width() - exported.width()) <= 17 && qAbs(stated.height() - exported.height()) <= 17,
        qPrintable(shown.text(OrigSize)));
}

void TestPreviewScale::rendererUsesTheOptionsItIsHanded()
{
    PreviewRenderer renderer;
    QSignalSpy images(&renderer, &PreviewRenderer::imageChanged);
    PreviewOptions options;
    options.edge = 100;
    options.flatten = true;
    options.background = QColor(0, 255, 0);
    renderer.setOptions(options);
    renderer.setSourceImage(photo(400, 200));
    QTRY_VERIFY_WITH_TIMEOUT(!renderer.isRenderingPreview(), 60000);
    QImage shown = images.last().first().value<QImage>();
    QCOMPARE(shown.size(), QSize(100, 50));
    QCOMPARE(shown.text(OrigSize), QStringLiteral("400x200"));
    QCOMPARE(shown.pixel(0, 0), qRgba(0, 255, 0, 255));

    // The full-size view: the photo as it is, no preview scale on it.
    options.previewMode = false;
    options.flatten = false;
    renderer.setOptions(options);
    QSignalSpy fullSize(&renderer, &PreviewRenderer::fullSizeRendered);
    renderer.render();
    QTRY_COMPARE_WITH_TIMEOUT(fullSize.count(), 1, 60000);
    shown = fullSize.last().first().value<QImage>();
    QCOMPARE(shown.size(), QSize(400, 200));
    QVERIFY(shown.text(OrigSize).isEmpty());
    QCOMPARE(qAlpha(shown.pixel(0, 0)), 0);

    // As an XPM export shows it: clear pixels stay clear, the partly
    // transparent ones are laid over the background.
    options.previewMode = true;
    options.flatten = true;
    options.keepClear = true;
    renderer.setOptions(options);
    QImage faded = photo(400, 200);
    faded.setPixel(300, 100, qRgba(255, 0, 0, 128));
    renderer.setSourceImage(faded);
    QTRY_VERIFY_WITH_TIMEOUT(!renderer.isRenderingPreview(), 60000);
    shown = images.last().first().value<QImage>();
    QCOMPARE(qAlpha(shown.pixel(0, 0)), 0);
    QCOMPARE(shown.pixel(99, 49), qRgba(30, 140, 220, 255));
    QImage exported = faded;
    QImage output = pictureForOutput(exported, QStringLiteral("XPM"), options.background);
    QCOMPARE(qAlpha(output.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(output.pixel(300, 100)), 255);
    options.edge = 0;
    renderer.setOptions(options);
    renderer.setSourceImage(faded);
    QTRY_VERIFY_WITH_TIMEOUT(!renderer.isRenderingPreview(), 60000);
    QCOMPARE(images.last().first().value<QImage>().pixel(300, 100), output.pixel(300, 100));
    QCOMPARE(images.last().first().value<QImage>().pixel(3, 3), output.pixel(3, 3));

    // Options asked at each render.
    int asked = 0;
    renderer.setOptionsSource([&asked] {
        ++asked;
        PreviewOptions handed;
        handed.edge = 40;
        return handed;
    });
    renderer.render();
    renderer.render();
    QCOMPARE(asked, 2);
    QTRY_VERIFY_WITH_TIMEOUT(!renderer.isRenderingPreview(), 60000);
    QCOMPARE(images.last().first().value<QImage>().size(), QSize(40, 20));
}

void TestPreviewScale::previewLooksLikeTheScaledExport_data()
{
    QTest::addColumn<QImage>("full");
    QTest::addColumn<Steps>("steps");
    // The part of the picture compared, as shares of its width and height.
    QTest::addColumn<QRectF>("focus");

    const QRectF whole(0, 0, 1, 1);
    const QImage board = checkerboard(2400, 1600, 20);
    const auto blur = [](int radius) {
        return Steps { { "Blur", QStringLiteral("<Radius>%1</Radius>").arg(radius) } };
    };
    QTest::newRow("blur 0 leaves the photo") << board << blur(0) << whole;
    QTest::newRow("blur 2, finer than the preview shows") << board << blur(2) << whole;
    QTest::newRow("blur 5") << board << blur(5) << whole;
    QTest::newRow("blur 12") << board << blur(12) << whole;
    QTest::newRow("blur 20, the strongest") << board << blur(20) << whole;

    // Colours of half-transparent pixels, on the preview's smoothly scaled
    // copy as on the photo itself.
    const QImage transparent = PhotoFixtures::transparentPhoto(1200, 800);
    const Step balance { "Color Balance", "<Red>170</Red><Green>127</Green><Blue>90</Blue>" };
    const Step bcs { "Brightness, Contrast, Saturation",
        "<Brightness>20</Brightness><Contrast>15</Contrast><Saturation>60</Saturation>" };
    const Step invert { "Invert", "" };
    QTest::newRow("transparent photo, colour balance") << transparent << Steps { balance } << whole;
    QTest::newRow("transparent photo, brightness, contrast, saturation")
        << transparent << Steps { bcs } << whole;
    QTest::newRow("transparent photo, invert") << transparent << Steps { invert } << whole;
    QTest::newRow("transparent photo, resize, crop, rotate, frame, blur, colours")
        << transparent
        << Steps { { "Resize", "<Mode>0</Mode><Width>75</Width><Height>75</Height>" },
               { "Crop", "<Left>4</Left><Top>4</Top><PercentageMode>yes</PercentageMode>" },
               { "Rotate", "<Angle>90</Angle>" }, { "Frame", "<Width>3</Width><Color>#ff0000</Color>" },
               { "Blur", "<Radius>4</Radius>" }, bcs }
        << whole;

    // Text laid out for the photo's size: the preview's glyphs stand where
    // the export's do, in proportion, and keep their shape on a small photo
    // that the flow enlarges.
    const QString watermark
        = QStringLiteral("<Mode>0</Mode><Text>Glintwave 2026</Text><Size>40</Size>"
                         "<Position>BottomRight</Position><Transparency>0</Transparency>"
                         "<Color>#ffffff</Color><BackgroundEnabled>no</BackgroundEnabled>");
    const QRectF lowerRight(0.5, 0.75, 0.5, 0.25);
    QTest::newRow("3000 x 2000, text watermark")
        << photo(3000, 2000) << Steps { { "Watermark", watermark } } << lowerRight;
    QTest::newRow("100 x 60 enlarged by maximum pixels, text watermark")
        << photo(100, 60)
        << Steps { { "Resize", "<Mode>1</Mode><Width>2000</Width><Height>2000</Height>" },
               { "Watermark", watermark } }
        << lowerRight;
}

// Settings in pixels of the photo, colours and text seen on the preview's
// reduced copy: the preview must look like the export does when scaled to
// the preview's size.
void TestPreviewScale::previewLooksLikeTheScaledExport()
{
    QFETCH(QImage, full);
    QFETCH(Steps, steps);
    QFETCH(QRectF, focus);
    // Mean difference per colour channel, in levels of 255. Blurring and
    // scaling in the other order, and a blur strength the preview can only
    // come near, leave a few; an unscaled radius leaves 13 to 60 here, and
    // text laid out at the preview's size about 9.5 around the text.
    const double tolerance = 8.0;

    std::vector<std::unique_ptr<BaseNode>> nodes;
    FlowMap flow;
    for (const Step& step : steps) {
        nodes.push_back(node(step.first, step.second));
        QVERIFY(nodes.back());
        flow.insert(flow.size(), nodes.back().get());
    }
    PreviewRenderer renderer;
    PreviewOptions options;
    options.edge = 280; // 700 of a 6000-pixel photo
    // As a JPEG export shows it: on white.
    options.flatten = true;
    renderer.setOptions(options);
    renderer.setFlow(flow);
    QSignalSpy images(&renderer, &PreviewRenderer::imageChanged);
    renderer.setSourceImage(full);
    QTRY_VERIFY_WITH_TIMEOUT(!renderer.isRenderingPreview(), 60000);
    QCOMPARE(images.count(), 1);
    const QImage shown = images.last().first().value<QImage>();
    QVERIFY(!shown.isNull());

    QImage exported = full;
    for (int i = 0; i < steps.size(); ++i)
        exported = NodeRegistry::processXml(steps.at(i).first, exported, nodes.at(size_t(i))->toXmlString());
    // The same picture: the preview has the export's proportions.
    QVERIFY(!exported.isNull());
    const double exportedHeight = double(exported.height()) * shown.width() / exported.width();
    QVERIFY2(qAbs(shown.height() - exportedHeight) <= 1.0, qPrintable(QString::number(exportedHeight)));
    exported = MGraphX::flattened(exported, Qt::white)
                   .scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QRect area(qRound(focus.x() * shown.width()), qRound(focus.y() * shown.height()),
        qRound(focus.width() * shown.width()), qRound(focus.height() * shown.height()));
    const double difference = meanChannelDifference(shown.copy(area), exported.copy(area));
    QVERIFY2(difference <= tolerance, qPrintable(QString::number(difference)));
}

GW_TEST_MAIN_APP(TestPreviewScale, QMWidgets::App)
#include "tst_previewscale.moc"

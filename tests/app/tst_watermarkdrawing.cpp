// The watermark renderer: geometry, units, preview scaling, kinds and
// transparency. Expected boxes come from the toolkit's font metrics, asked
// here independently of the renderer, so the rows hold whatever fonts are
// installed.
#include "ImageCompare.h"
#include "TestSupport.h"

#include "nodes/WMRNode.h"
#include "photos/PreviewScale.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>
#include <QtTest>

#include <cmath>

using Params = WMRNode::WMRParams;

namespace {

// Marker colours: the photo is black, text boxes are magenta and logos cyan. They are fully
// opaque, so the helpers can compare whole 32-bit pixels, alpha included.
const QRgb black = qRgb(0, 0, 0);
const QRgb magenta = qRgb(255, 0, 255);
const QRgb cyan = qRgb(0, 255, 255);

QImage blackImage(int width, int height, const QString& origSize = QString())
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(black);
    // With the default argument the key is not set at all, which is how the tests stand for a
    // photo that is not a preview.
    if (!origSize.isNull())
        image.setText(QStringLiteral("OrigSize"), origSize);
    return image;
}

// One flat colour stays the same under any scaling, so a drawn logo's box can be checked pixel by
// pixel without allowing for blended edges inside it.
QImage solidLogo(int width, int height, QRgb color = cyan)
{
    QImage logo(width, height, QImage::Format_ARGB32);
    logo.fill(color);
    return logo;
}

// A text watermark whose box shows as solid magenta: the background is
// opaque magenta and the text itself is fully transparent.
Params boxParams(const QString& text, int size, int position, int xOffset, int yOffset, int pixelMode)
{
    Params params;
    // Kind 0 draws the text and kind 1 the logo; the tests treat other values as nothing to draw.
    params.kind = 0;
    params.text = text;
    params.font = QFont(QStringLiteral("DejaVu Sans"));
    params.size = size;
    params.position = position;
    params.xOffset = xOffset;
    params.yOffset = yOffset;
    // With pixelMode 1, size and offsets are pixels. With 0, size is a percentage of the image
    // width and both offsets are percentages of its height.
    params.pixelMode = pixelMode;
    params.transparency = 0;
    params.backgroundEnabled = true;
    params.backgroundColor = QColor(magenta);
    params.textColor = QColor(0, 0, 0, 0);
    return params;
}

// The logo counterpart of boxParams, with the same meaning of position, offsets and pixelMode. In
// pixel mode the size goes to the logo's shorter side, in percent mode to its width.
Params logoParams(const QImage& logo, int size, int position, int xOffset, int yOffset, int pixelMode)
{
    Params params;
    params.kind = 1;
    params.logo = logo;
    params.size = size;
    params.position = position;
    params.xOffset = xOffset;
    params.yOffset = yOffset;
    params.pixelMode = pixelMode;
    params.transparency = 0;
    return params;
}

// Has to style the font just as the renderer does, or each expected box would be off. On the
// toolkit's weight scale used here, 50 is normal and 75 is bold.
QFont styledFont(const Params& params, int pixelSize)
{
    QFont font(params.font);
    font.setWeight(params.bold ? 75 : 50);
    font.setItalic(params.italic);
    font.setUnderline(params.underlined);
    font.setPixelSize(pixelSize);
    return font;
}

// The percent-mode search as it reads: double while not wider than the
// target, halve, then single steps to the first size that is wider.
template <class Width> int literalPixelSize(Width width, int target)
{
    // Traced with a width of 5 per size step and a target of 100: sizes 2, 4, 8 and 16 fit, 32
    // gives 160 and ends the doubling, halving returns to 16, and the single steps pass 20
    // (exactly 100, still not wider) and stop at 21. When even size 2 is too wide, the steps start
    // from 1, so the result is at least 1.
    int size = 2;
    while (width(size) <= target) {
        size *= 2;
        if (size > (1 << 24))
            return -1; // never wider: not a case the literal search can answer
    }
    size /= 2;
    while (width(size) <= target)
        ++size;
    return size;
}

// Measures with real font metrics at each step and keeps nothing between calls. Where many targets
// are tried, the template above is called directly with a width function that remembers.
int literalPixelSize(const Params& params, int target)
{
    return literalPixelSize(
        [&](int size) { return QFontMetrics(styledFont(params, size)).horizontalAdvance(params.text); },
        target);
}

QSize textSize(const Params& params, int pixelSize)
{
    // The height is that of one line whatever the text holds, so a text with line breaks still
    // gets a box one line high.
    const QFontMetrics metrics(styledFont(params, pixelSize));
    return QSize(metrics.horizontalAdvance(params.text), metrics.height());
}

// hAlign and vAlign: 0 left/top, 1 middle, 2 right/bottom.
QRect expectedBox(const QSize& image, const QSize& box, int hAlign, int vAlign, int xOffset, int yOffset)
{
    // Anchors place the bare text or logo; the margin of 2 pixels on each side is added
    // afterwards, and y offsets count upward. Example: 100 x 50 in the middle of 300 x 200 anchors
    // at (100, 75) and gives the box (98, 73, 104 x 54). Anchors go negative when the box is
    // larger than the image.
    const int anchorX[] = { 0, (image.width() - box.width()) / 2, image.width() - box.width() };
    const int anchorY[] = { 0, (image.height() - box.height()) / 2, image.height() - box.height() };
    return QRect(
        anchorX[hAlign] + xOffset - 2, anchorY[vAlign] - yOffset - 2, box.width() + 4, box.height() + 4);
}

// The bounding box of the pixels of that colour; null when there are none.
QRect boxOf(const QImage& image, QRgb color)
{
    // Uniting a null rectangle with a pixel gives just that pixel, so no first-hit case is needed.
    // The rows are read as 32-bit words, so the image must be in a 32-bit format.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (row[x] == color)
                box |= QRect(x, y, 1, 1);
    }
    return box;
}

// An empty rectangle counts as filled, because the loops do not run; this is what a box wholly off
// the image needs. The rectangle must lie on the image, since rows and columns are not checked
// here.
bool filledWith(const QImage& image, const QRect& rect, QRgb color)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (row[x] != color)
                return false;
    }
    return true;
}

// The bounding box of every pixel that is no longer black.
QRect inkOf(const QImage& image)
{
    // Unlike boxOf, this also counts pixels that are only partly covered, such as the soft edges
    // of glyphs.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (row[x] != black)
                box |= QRect(x, y, 1, 1);
    }
    return box;
}

// Gives the failure messages position and size in one readable form.
QString rectText(const QRect& rect)
{
    return QStringLiteral("(%1, %2, %3 x %4)")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

// A macro and not a function, because QVERIFY2 returns from the function it stands in: inside a
// helper a failure would end the helper and let the test run on. Arguments may be evaluated more
// than once, so they must have no side effects.
#define COMPARE_RECTS(actual, expected)                                                                      \
    QVERIFY2(                                                                                                \
        (actual) == (expected), qPrintable(rectText(actual) + QStringLiteral(" != ") + rectText(expected)))

// Draws and checks that exactly the expected box (as far as it lies on the
// image) turned solid magenta.
#define VERIFY_BOX(image, params, expected)                                                                  \
    do {                                                                                                     \
        QImage drawn = (image);                                                                              \
        WMRNode::drawWatermark(drawn, (params));                                                             \
        const QRect visible = (expected).intersected(drawn.rect());                                          \
        COMPARE_RECTS(boxOf(drawn, magenta), visible);                                                       \
        QVERIFY(filledWith(drawn, visible, magenta));                                                        \
    } while (false)

// A box laid out on the whole photo and drawn onto a preview scaled by
// `xScale` and `yScale`: the preview's pixels it covers whole are magenta,
// and none outside it. Empty when so, else what differs.
QString scaledBoxMismatch(const QImage& drawn, const QRect& fullBox, double xScale, double yScale)
{
    // The box in the preview's coordinates, kept as fractions so that the rounding is decided
    // separately for the outer and the inner limit.
    const QRectF mapped(
        fullBox.x() * xScale, fullBox.y() * yScale, fullBox.width() * xScale, fullBox.height() * yScale);
    // Example for one side: a box from 20.4 to 30.7 touches pixels 20 to 30, which is the outer
    // limit. The inner one runs from ceil(20.4) + 1 = 22 to floor(30.7) - 2 = 28, one pixel less
    // at either end than the pixels 21 to 29 that are covered whole.
    const QRect outer = mapped.toAlignedRect();
    // A pixel on the box's edge may round either way.
    QRect inner(QPoint(int(std::ceil(mapped.left())) + 1, int(std::ceil(mapped.top())) + 1),
        QPoint(int(std::floor(mapped.right())) - 2, int(std::floor(mapped.bottom())) - 2));
    // A box of a pixel or two has no inner part; the rectangle is then null and the coverage check
    // below is skipped.
    inner = inner.isValid() ? inner.intersected(drawn.rect()) : QRect();
    const QRect found = boxOf(drawn, magenta);
    // Finding no magenta passes this check, as a very small box may leave no pixel of the pure
    // colour. If there is an inner part, the next check still reports the absence.
    if (!found.isNull() && !outer.contains(found))
        return QStringLiteral("magenta at %1 beyond the box %2").arg(rectText(found), rectText(outer));
    if (inner.isValid() && !found.contains(inner))
        return QStringLiteral("magenta at %1 does not cover %2").arg(rectText(found), rectText(inner));
    return QString();
}

} // namespace

// Declared ahead because textPastTheBoundsIsDrawnCut uses it before its definition further down.
static QImage photoWithDetail(int width, int height, bool translucent);

// Each slot draws through the static WMRNode::drawWatermark and judges the pixels that come out.
// Most find the painted box again by its colour and compare it with one computed from font metrics
// or written as numbers; the later ones compare whole pictures, with a plain painter's or with
// another run of the renderer.
class TestWatermarkDrawing : public QObject {
    Q_OBJECT
private slots:
    void ninePositionsWithOffsets_data();
    void ninePositionsWithOffsets();
    void percentModeFindsTheFirstWiderSize_data();
    void percentModeFindsTheFirstWiderSize();
    void percentOffsetsComeFromTheHeight();
    void previewScaleFromOrigSize_data();
    void previewScaleFromOrigSize();
    void percentModeLaysOutForThePhotosSize();
    void wideTextAtTheMiddleOverflowsEvenly();
    void textIsDrawnCentredInItsBox();
    void backgroundOnlyWhenEnabled();
    void transparency_data();
    void transparency();
    void nothingToDraw_data();
    void nothingToDraw();
    void zeroWidthTextEndsTheSearch_data();
    void zeroWidthTextEndsTheSearch();
    void searchMatchesTheLiteralSearch_data();
    void searchMatchesTheLiteralSearch();
    void searchMatchesTheLiteralSearchAtEveryTarget();
    void boundedText_data();
    void boundedText();
    void textPastTheBoundsIsDrawnCut_data();
    void textPastTheBoundsIsDrawnCut();
    void logoBoxes_data();
    void logoBoxes();
    void logoIsScaledSmoothlyToTheBox();
    void logoFarLargerThanThePhotoIsSampledWhereItShows();
    void watermarkThatCannotBeDrawnGivesNoImage_data();
    void watermarkThatCannotBeDrawnGivesNoImage();
    void expandStretchesOverTheWholeImage();
    void sameResultOnAnyThread();
    void textMatchesPlainPainting_data();
    void textMatchesPlainPainting();
    void keptTextGivesTheSameResult();
    void textIsPlacedAsDrawTextPlacesIt_data();
    void textIsPlacedAsDrawTextPlacesIt();
    void premultipliedImagesTakeTheSameWatermark();
};

// Positions 0 to 8 run row by row from the top left: the column is position % 3 and the row
// position / 3, so 5 is right (2) and middle (1). Anything outside that range falls back to the
// top left.
void TestWatermarkDrawing::ninePositionsWithOffsets_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("hAlign");
    QTest::addColumn<int>("vAlign");

    QTest::newRow("top left") << 0 << 0 << 0;
    QTest::newRow("top middle") << 1 << 1 << 0;
    QTest::newRow("top right") << 2 << 2 << 0;
    QTest::newRow("middle left") << 3 << 0 << 1;
    QTest::newRow("middle") << 4 << 1 << 1;
    QTest::newRow("middle right") << 5 << 2 << 1;
    QTest::newRow("bottom left") << 6 << 0 << 2;
    QTest::newRow("bottom middle") << 7 << 1 << 2;
    QTest::newRow("bottom right") << 8 << 2 << 2;
    QTest::newRow("unknown position 9 anchors top left") << 9 << 0 << 0;
    QTest::newRow("unknown position -1 anchors top left") << -1 << 0 << 0;
}

// Pixel units, x to the right and y upward.
void TestWatermarkDrawing::ninePositionsWithOffsets()
{
    QFETCH(int, position);
    QFETCH(int, hAlign);
    QFETCH(int, vAlign);

    const QImage image = blackImage(240, 160);
    // Offsets of both signs, to catch a wrong direction on either axis as well as a wrong amount.
    for (const QPoint& offset : { QPoint(0, 0), QPoint(9, 5), QPoint(-7, -4) }) {
        const Params params = boxParams(QStringLiteral("Mark"), 20, position, offset.x(), offset.y(), 1);
        const QRect expected
            = expectedBox(image.size(), textSize(params, 20), hAlign, vAlign, offset.x(), offset.y());
        // In pixel mode the size 20 is the font's pixel size itself, so the expected box needs no
        // search.
        VERIFY_BOX(image, params, expected);
    }
}

void TestWatermarkDrawing::percentModeFindsTheFirstWiderSize_data()
{
    QTest::addColumn<QSize>("imageSize");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("styled");

    // The targets these rows lead to are 192, 384, 300, 3 and 225 pixels. The target of 3 makes
    // the search begin at its smallest sizes.
    QTest::newRow("640 x 480, 30 percent") << QSize(640, 480) << "Watermark" << 30 << false;
    QTest::newRow("640 x 480, 60 percent, bold italic underlined")
        << QSize(640, 480) << "Watermark" << 60 << true;
    QTest::newRow("300 x 200, 100 percent") << QSize(300, 200) << "(c) 2024" << 100 << false;
    QTest::newRow("300 x 200, 1 percent") << QSize(300, 200) << "Photo" << 1 << false;
    QTest::newRow("single letter, 45 percent") << QSize(500, 300) << "W" << 45 << false;
}

// The box at the bottom right: left = W - w - 2, top = H - h - 2, w + 4 by
// h + 4, with w and h of the text at the first size wider than the target.
void TestWatermarkDrawing::percentModeFindsTheFirstWiderSize()
{
    QFETCH(QSize, imageSize);
    QFETCH(QString, text);
    QFETCH(int, size);
    QFETCH(bool, styled);

    Params params = boxParams(text, size, 8, 0, 0, 0);
    params.bold = params.italic = params.underlined = styled;
    // Multiplied before dividing, in whole numbers: 640 * 30 / 100 = 192. A text exactly as wide
    // as the target does not end the search; it has to be wider.
    const int target = imageSize.width() * size / 100;
    const int pixelSize = literalPixelSize(params, target);
    // A result of -1 means the literal search gave up, and there would be no expected size to
    // compare with.
    QVERIFY(pixelSize > 0);
    QVERIFY(textSize(params, pixelSize).width() > target);

    const QSize box = textSize(params, pixelSize);
    const QRect expected(imageSize.width() - box.width() - 2, imageSize.height() - box.height() - 2,
        box.width() + 4, box.height() + 4);
    // At 100 percent the text is wider than the image and the box starts left of it; the macro
    // compares just the part on the image.
    VERIFY_BOX(blackImage(imageSize.width(), imageSize.height()), params, expected);
}

void TestWatermarkDrawing::percentOffsetsComeFromTheHeight()
{
    // 10 percent of the height (500) in both directions: 50 right, 50 up.
    const QImage image = blackImage(1000, 500);
    const Params still = boxParams(QStringLiteral("Mark"), 20, 4, 0, 0, 0);
    const Params moved = boxParams(QStringLiteral("Mark"), 20, 4, 10, 10, 0);
    // The copies share their pixels until drawn on, so each drawing starts from the same black
    // image.
    QImage a = image;
    QImage b = image;
    WMRNode::drawWatermark(a, still);
    WMRNode::drawWatermark(b, moved);
    const QRect stillBox = boxOf(a, magenta);
    QVERIFY(!stillBox.isNull());
    // Comparing with a translated box works because the moved box still lies whole on the image;
    // one cut at an edge would have another size.
    COMPARE_RECTS(boxOf(b, magenta), stillBox.translated(50, -50));

    // -33 percent of 500 truncates toward zero: -165 in both directions.
    QImage c = image;
    WMRNode::drawWatermark(c, boxParams(QStringLiteral("Mark"), 20, 4, -33, -33, 0));
    COMPARE_RECTS(boxOf(c, magenta), stillBox.translated(-165, 165));
}

void TestWatermarkDrawing::previewScaleFromOrigSize_data()
{
    QTest::addColumn<QString>("origSize");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<int>("xOffset");
    QTest::addColumn<int>("yOffset");

    // A 400 x 300 preview, size 100 px, XOffset 55, YOffset -25. A preview
    // that states its photo's whole size is laid out at that size, in the
    // photo's pixels, and drawn scaled.
    QTest::newRow("downscaled from 4000 x 3000") << "4000x3000" << 100 << 55 << -25;
    QTest::newRow("downscaled from 800 x 600") << "800x600" << 100 << 55 << -25;
    QTest::newRow("smaller than a pixel on the preview") << "40000x30000" << 100 << 55 << -25;
    // Without a height the pixel values are scaled instead.
    QTest::newRow("width alone") << "4000" << 10 << 5 << -2;
    // From here on the size text is absent or unusable, so the pixel values apply to the image as
    // they stand.
    QTest::newRow("no OrigSize: the export") << QString() << 100 << 55 << -25;
    QTest::newRow("empty OrigSize") << "" << 100 << 55 << -25;
    QTest::newRow("unparsable OrigSize") << "wide x high" << 100 << 55 << -25;
    QTest::newRow("zero width") << "0x3000" << 100 << 55 << -25;
    QTest::newRow("negative width is unusable") << "-4000x3000" << 100 << 55 << -25;
}

void TestWatermarkDrawing::previewScaleFromOrigSize()
{
    QFETCH(QString, origSize);
    QFETCH(int, pixelSize);
    QFETCH(int, xOffset);
    QFETCH(int, yOffset);

    const QImage image = blackImage(400, 300, origSize);
    const Params params = boxParams(QStringLiteral("Mark"), 100, 4, 55, -25, 1);
    const QSize full = PreviewScale::fullSize(image);
    // No usable full size: the row's own numbers are the expected ones on the preview. For the
    // width alone, 400 / 4000 scales size 100 to 10, offset 55 to 5 (from 5.5) and -25 to -2 (from
    // -2.5), both cut toward zero.
    if (!full.isValid()) {
        const QRect expected = expectedBox(image.size(), textSize(params, pixelSize), 1, 1, xOffset, yOffset);
        VERIFY_BOX(image, params, expected);
        return;
    }
    QImage drawn = image;
    WMRNode::drawWatermark(drawn, params);
    // The box is laid out in the photo's pixels and then scaled, by 0.1 for 4000 x 3000 and by
    // 0.01 for 40000 x 30000. In the second case it is about a pixel high, so only the outer limit
    // can be checked.
    const QString mismatch
        = scaledBoxMismatch(drawn, expectedBox(full, textSize(params, pixelSize), 1, 1, xOffset, yOffset),
            400.0 / full.width(), 300.0 / full.height());
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

// The percent-mode size is searched for the photo's width, as the export
// searches it, not for the preview's.
void TestWatermarkDrawing::percentModeLaysOutForThePhotosSize()
{
    const Params params = boxParams(QStringLiteral("Mark"), 40, 8, 3, 3, 0);
    QImage preview = blackImage(400, 300, QStringLiteral("4000x3000"));
    WMRNode::drawWatermark(preview, params);
    // The target is 1600, 40 percent of the photo's 4000. Searching for 160 on the preview and
    // enlarging the result would step in tenfold sizes and could land on another box.
    const int pixelSize = literalPixelSize(params, 4000 * 40 / 100);
    // Both offsets are 3 percent of the photo's height of 3000, which is 90.
    const QRect exported = expectedBox(QSize(4000, 3000), textSize(params, pixelSize), 2, 2, 90, 90);
    const QString mismatch = scaledBoxMismatch(preview, exported, 0.1, 0.1);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void TestWatermarkDrawing::wideTextAtTheMiddleOverflowsEvenly()
{
    const QImage image = blackImage(120, 80);
    const Params params = boxParams(QStringLiteral("A watermark far wider than the image"), 30, 4, 0, 0, 1);
    const QSize box = textSize(params, 30);
    // The test says something only if the text really is wider than the image with the installed
    // font.
    QVERIFY(box.width() > image.width());
    const QRect expected = expectedBox(image.size(), box, 1, 1, 0, 0);
    // An odd width makes the two sides differ by one. For a text 521 wide, the anchor (120 - 521)
    // / 2 is cut to -200, so the box runs from -202 to 322 and overflows by 202 on the left and
    // 203 on the right.
    const int overflowLeft = -expected.left();
    const int overflowRight = expected.right() - (image.width() - 1);
    QVERIFY2(qAbs(overflowLeft - overflowRight) <= 1, qPrintable(rectText(expected)));
    VERIFY_BOX(image, params, expected);
}

void TestWatermarkDrawing::textIsDrawnCentredInItsBox()
{
    QImage image = blackImage(300, 200);
    Params params = boxParams(QStringLiteral("Hello"), 40, 4, 0, 0, 1);
    // Without the background the glyphs are all that changes, so inkOf finds the text itself.
    params.backgroundEnabled = false;
    params.textColor = Qt::white;
    WMRNode::drawWatermark(image, params);

    const QFont font = styledFont(params, 40);
    const QFontMetrics metrics(font);
    const QRect box = expectedBox(image.size(), textSize(params, 40), 1, 1, 0, 0);
    const int left = box.left() + (box.width() - metrics.horizontalAdvance(params.text)) / 2;
    const int baseline = box.top() + (box.height() - metrics.height()) / 2 + metrics.ascent();
    // The tight rectangle is relative to the start of the baseline, hence the shift by left and
    // baseline, not by the top of the box.
    const QRect expectedInk = metrics.tightBoundingRect(params.text).translated(left, baseline);
    const QRect ink = inkOf(image);
    QVERIFY(!ink.isNull());
    // Antialiasing and glyph rounding move the ink edges by a pixel or two.
    const int tolerance = 3;
    QVERIFY2(qAbs(ink.left() - expectedInk.left()) <= tolerance
            && qAbs(ink.right() - expectedInk.right()) <= tolerance
            && qAbs(ink.top() - expectedInk.top()) <= tolerance
            && qAbs(ink.bottom() - expectedInk.bottom()) <= tolerance,
        qPrintable(rectText(ink) + QStringLiteral(" vs ") + rectText(expectedInk)));
}

void TestWatermarkDrawing::backgroundOnlyWhenEnabled()
{
    QImage image = blackImage(200, 100);
    Params params = boxParams(QStringLiteral("Mark"), 30, 4, 0, 0, 1);
    params.backgroundEnabled = false;
    WMRNode::drawWatermark(image, params);
    // Background off and text fully transparent: no trace of the background colour may be left,
    // although one is set.
    QVERIFY(boxOf(image, magenta).isNull());

    // The text colour alone, where the box would be.
    image = blackImage(200, 100);
    params.textColor = QColor(magenta);
    WMRNode::drawWatermark(image, params);
    const QRect box = expectedBox(image.size(), textSize(params, 30), 1, 1, 0, 0);
    // Finds only pixels the text covers completely, since a blended edge is no longer pure
    // magenta.
    const QRect ink = boxOf(image, magenta);
    QVERIFY(!ink.isNull());
    // Three pixels of room, because glyphs may reach slightly past their advance width.
    QVERIFY(box.adjusted(-3, -3, 3, 3).contains(ink));
    // A background painted in the text's colour would fill the whole box and still pass the checks
    // before this one.
    QVERIFY(!filledWith(image, box, magenta));
}

void TestWatermarkDrawing::transparency_data()
{
    QTest::addColumn<int>("transparency");
    QTest::addColumn<int>("expectedRed"); // -1: the image stays as it was

    // The expected red is what is left of 255: 25 percent leaves 191.25, 50 leaves 127.5, given as
    // 128, and 90 leaves 25.5, given as 26.
    QTest::newRow("0 paints opaque") << 0 << 255;
    QTest::newRow("25") << 25 << 191;
    QTest::newRow("50") << 50 << 128;
    QTest::newRow("90") << 90 << 26;
    QTest::newRow("100 paints nothing") << 100 << -1;
    QTest::newRow("127, the batch default, clamps to nothing") << 127 << -1;
    QTest::newRow("negative clamps to opaque") << -40 << 255;
}

void TestWatermarkDrawing::transparency()
{
    QFETCH(int, transparency);
    QFETCH(int, expectedRed);

    const QImage original = blackImage(200, 100);
    // Both kinds get a magenta area in the middle, so one pixel at the centre serves for both: the
    // text as its background box, the logo as its flat colour.
    for (const int kind : { 0, 1 }) {
        Params params = kind == 0 ? boxParams(QStringLiteral("Mark"), 30, 4, 0, 0, 1)
                                  : logoParams(solidLogo(60, 30, magenta), 30, 4, 0, 0, 1);
        params.transparency = transparency;
        QImage image = original;
        WMRNode::drawWatermark(image, params);
        if (expectedRed < 0) {
            // Full transparency must leave the pixels exactly alone, so no tolerance applies here.
            const QString diff = GwTest::exactImageCompare(image, original);
            QVERIFY2(diff.isEmpty(), qPrintable(diff));
            continue;
        }
        const QRgb centre = image.pixel(100, 50);
        // The painter keeps opacity in 8 bits: a step or two off the exact share.
        QVERIFY2(qAbs(qRed(centre) - expectedRed) <= 3 && qAbs(qBlue(centre) - expectedRed) <= 3
                && qGreen(centre) == 0 && qAlpha(centre) == 255,
            qPrintable(QStringLiteral("kind %1: %2").arg(kind).arg(centre, 8, 16)));
    }
}

void TestWatermarkDrawing::nothingToDraw_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("withLogo");
    QTest::addColumn<bool>("expand");

    // Most rows also carry a usable logo, an enabled background or a text, so a renderer that
    // picked the wrong kind would leave a mark.
    QTest::newRow("empty text, background enabled") << 0 << "" << true << false;
    QTest::newRow("unknown kind 2") << 2 << "Mark" << true << false;
    QTest::newRow("unknown kind -1") << -1 << "Mark" << true << true;
    QTest::newRow("empty logo") << 1 << "Mark" << false << false;
    QTest::newRow("empty logo, expanded") << 1 << "Mark" << false << true;
}

void TestWatermarkDrawing::nothingToDraw()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(bool, withLogo);
    QFETCH(bool, expand);

    // Both unit modes are tried, since the choice of unit must not turn an empty watermark into a
    // box.
    for (const int pixelMode : { 0, 1 }) {
        Params params = boxParams(text, 50, 4, 0, 0, pixelMode);
        params.kind = kind;
        params.expand = expand;
        params.logo = withLogo ? solidLogo(10, 10) : QImage();
        const QImage original = blackImage(60, 40);
        QImage image = original;
        const QImage result = WMRNode::drawWatermark(image, params);
        const QString diff = GwTest::exactImageCompare(result, original);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        // The image shares its data with the one it was copied from. Any write access would detach
        // it and change the key, even if the pixels ended up equal.
        QCOMPARE(image.cacheKey(), original.cacheKey()); // not even detached
    }

    // A null photo comes back null, although the watermark itself could be drawn.
    QImage null;
    QVERIFY(WMRNode::drawWatermark(null, boxParams(QStringLiteral("Mark"), 50, 4, 0, 0, 0)).isNull());
}

void TestWatermarkDrawing::zeroWidthTextEndsTheSearch_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("size");

    // The rows differ in the target they lead to: 150, 300 and 0. Even at 0 the width is not wider
    // than the target, so the search needs its bound there too.
    QTest::newRow("zero-width space") << QStringLiteral("\u200B") << 50;
    QTest::newRow("zero-width spaces, 100 percent") << QStringLiteral("\u200B\u200B\u200B") << 100;
    QTest::newRow("word joiner, size 0") << QStringLiteral("\u2060") << 0;
}

// A text that never gets wider would double its size for ever; the search
// stops at four times the image width.
void TestWatermarkDrawing::zeroWidthTextEndsTheSearch()
{
    QFETCH(QString, text);
    QFETCH(int, size);

    const Params params = boxParams(text, size, 8, 0, 0, 0);
    // Everything below depends on the text having no width in the font in use, so that is checked
    // first.
    QCOMPARE(textSize(params, 100).width(), 0);

    QElapsedTimer timer;
    timer.start();
    // The bound is 4 * 300 = 1200, and the search must return exactly that when no size is wide
    // enough.
    QCOMPARE(WMRNode::searchPixelSizeUncached(styledFont(params, 12), text, 300 * size / 100, 4 * 300), 1200);
    QImage image = blackImage(300, 200);
    WMRNode::drawWatermark(image, params);
    // Far more time than a bounded search needs; it is there to catch one that goes on through
    // ever larger sizes.
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));

    // The empty box of the bound's line height, at the bottom right.
    const QRect expected = expectedBox(image.size(), textSize(params, 1200), 2, 2, 0, 0);
    const QRect visible = expected.intersected(image.rect());
    COMPARE_RECTS(boxOf(image, magenta), visible);
    // With a width of 0 the box is just its margins, 4 pixels from column 298 on. Columns 298 and
    // 299 are on the 300 pixel image.
    QCOMPARE(visible.width(), 2);
}

void TestWatermarkDrawing::searchMatchesTheLiteralSearch_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("bold");

    // Targets 0 and 1 are passed at the smallest sizes, the large ones need many doublings. Narrow
    // and wide letters give very different sizes for targets of the same order.
    QTest::newRow("target 0") << "Watermark" << 0 << false;
    QTest::newRow("target 1") << "Watermark" << 1 << false;
    QTest::newRow("target 100") << "Watermark" << 100 << false;
    QTest::newRow("target 2400, bold") << "Watermark" << 2400 << true;
    QTest::newRow("one narrow letter, target 900") << "i" << 900 << false;
    QTest::newRow("digits, target 333") << "2024" << 333 << true;
    QTest::newRow("one wide letter, target 6000") << "W" << 6000 << false;
    QTest::newRow("a sentence, target 5000") << "The quick brown fox jumps over the lazy dog" << 5000 << true;
}

void TestWatermarkDrawing::searchMatchesTheLiteralSearch()
{
    QFETCH(QString, text);
    QFETCH(int, target);
    QFETCH(bool, bold);

    Params params = boxParams(text, 0, 8, 0, 0, 0);
    params.bold = bold;
    // The 12 is only a starting value: the expected size does not depend on it, as the search sets
    // sizes of its own.
    const QFont font = styledFont(params, 12);
    const int expected = literalPixelSize(params, target);
    // Has to lie above the sizes these rows lead to; otherwise the bound would be returned in
    // place of the answer of the literal search, which knows no such bound.
    const int bound = 4 * 4000;
    QCOMPARE(WMRNode::searchPixelSizeUncached(font, text, target, bound), expected);
    // Asked twice, so that the answer given from memory is compared as well as the one worked out.
    QCOMPARE(WMRNode::searchPixelSize(font, text, target, bound), expected);
    QCOMPARE(WMRNode::searchPixelSize(font, text, target, bound), expected); // remembered
}

// Halving the interval finds the size the single steps find, at targets
// on and around every width the text takes. Each width is measured once
// here; the single steps then run over the measured widths.
void TestWatermarkDrawing::searchMatchesTheLiteralSearchAtEveryTarget()
{
    const QVector<QPair<QString, int>> texts
        = { { QStringLiteral("Watermark"), 1500 }, { QStringLiteral("i"), 400 } };
    for (const auto& [text, largestTarget] : texts) {
        const Params params = boxParams(text, 0, 8, 0, 0, 0);
        QHash<int, int> widths;
        // Measures a size the first time it is asked for. The hundreds of targets below step
        // through largely the same sizes, and measuring them anew each time would take up most of
        // the test.
        auto width = [&](int size) {
            if (!widths.contains(size))
                widths.insert(size, textSize(params, size).width());
            return widths.value(size);
        };
        // Steps of 3 give 501 targets for the first text and 134 for the second, close enough to
        // meet long and short gaps between neighbouring widths.
        for (int target = 0; target <= largestTarget; target += 3) {
            QCOMPARE(WMRNode::searchPixelSizeUncached(styledFont(params, 12), text, target, 16000),
                literalPixelSize(width, target));
        }
    }
}

void TestWatermarkDrawing::boundedText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    const QString acute(QChar(0x0301));
    // One short of the limit of 200, which counts UTF-16 units: a character beyond the first plane
    // takes two, so adding one reaches 201.
    const QString x199(199, QLatin1Char('x'));
    QTest::newRow("short text is kept") << "Watermark"
                                        << "Watermark";
    QTest::newRow("200 letters are kept") << QString(200, QLatin1Char('x')) << QString(200, QLatin1Char('x'));
    QTest::newRow("201 letters keep 200") << QString(201, QLatin1Char('x')) << QString(200, QLatin1Char('x'));
    QTest::newRow("a pair that would pass the limit is left out")
        << x199 + QStringLiteral("\U0001F600") << x199;
    // Here 198 + 2 is exactly 200, so the pair stays and the y after it goes.
    QTest::newRow("a pair that ends at the limit is kept")
        << x199.left(198) + QStringLiteral("\U0001F600y") << x199.left(198) + QStringLiteral("\U0001F600");
    QTest::newRow("thirty accents on a letter are kept")
        << "a" + acute.repeated(30) << "a" + acute.repeated(30);
    QTest::newRow("the thirty-first accent is left out") << "a" + acute.repeated(31) + "b"
                                                         << "a" + acute.repeated(30) + "b";
    // The count starts again at the second letter. The total of 62 units stays well below the
    // length limit, so nothing but the limit on marks is at work.
    QTest::newRow("each letter has its own thirty") << "a" + acute.repeated(32) + "b" + acute.repeated(32)
                                                    << "a" + acute.repeated(30) + "b" + acute.repeated(30);
    // Real scripts that stack five and more marks on one letter.
    const QString shin = QString::fromUtf8("\xD7\xA9\xD7\x81\xD6\xBC\xD6\xB8\xD6\x91\xD6\xA3\xD6\xBD");
    QTest::newRow("Biblical Hebrew: shin with six marks") << shin + shin << shin + shin;
    const QString stack = QString::fromUtf8("\xE0\xBD\x80\xE0\xBE\xB5\xE0\xBE\xA8\xE0\xBE\xB1\xE0\xBD\xB1"
                                            "\xE0\xBD\xB4\xE0\xBD\xBE");
    QTest::newRow("Tibetan: a stack of six marks") << stack + stack << stack + stack;
    // Cut at the length: what the cut would split goes whole.
    const QString family = QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D"
                                             "\xF0\x9F\x91\xA7");
    // The sequence is 8 units long, three pairs and two joiners, and 195 + 8 = 203. A plain cut at
    // 200 would leave a part of it, so the result ends at 195.
    QTest::newRow("an emoji sequence across the length goes whole")
        << x199.left(195) + family << x199.left(195);
    // A letter with six marks takes 7 units, and 197 + 7 = 204. Keeping the first three would
    // leave the letter with the wrong marks.
    QTest::newRow("a letter and its marks across the length go whole")
        << x199.left(197) + shin << x199.left(197);
    // The same 7 units after 193 end exactly at 200, so they stay and only the z is cut.
    QTest::newRow("a letter whose marks end at the length is kept")
        << x199.left(193) + shin + "z" << x199.left(193) + shin;
    // The 20 marks before the joiner and 10 after it make up the 30. The joiner itself is kept and
    // does not count as a mark.
    QTest::newRow("a joiner does not end the pile") << "a" + acute.repeated(20) + QChar(0x200D)
            + acute.repeated(20) << "a" + acute.repeated(20) + QChar(0x200D) + acute.repeated(10);
    QTest::newRow("a space does") << "a" + acute.repeated(3) + " " + acute.repeated(3)
                                  << "a" + acute.repeated(3) + " " + acute.repeated(3);
    // The limit counts marks, not units: these take two units each, so the 30 kept ones are 60
    // units long.
    QTest::newRow("marks beyond the first plane count")
        << "a" + QStringLiteral("\U0001D167").repeated(32) << "a" + QStringLiteral("\U0001D167").repeated(30);
    QTest::newRow("marks with no letter before them") << acute.repeated(40) << acute.repeated(30);
    // The length is counted over what is kept: 1 letter, 30 marks and 169 of the z make 200.
    // Cutting to 200 units first would have left no z at all.
    QTest::newRow("left-out marks take no room") << "a" + acute.repeated(100000)
            + QString(300, QLatin1Char('z')) << "a" + acute.repeated(30) + QString(169, QLatin1Char('z'));
}

void TestWatermarkDrawing::boundedText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(WMRNode::boundedText(text), expected);
}

void TestWatermarkDrawing::textPastTheBoundsIsDrawnCut_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("drawnAs");

    // Takes the limit from the class, so this row follows a change of it; the rows of boundedText
    // have 200 written out.
    QTest::newRow("a megabyte of letters")
        << QString(500000, QLatin1Char('W')) << QString(WMRNode::maximumTextLength, QLatin1Char('W'));
    QTest::newRow("ten thousand accents on a letter") << QStringLiteral("a") + QString(10000, QChar(0x0301))
                                                      << QStringLiteral("a") + QString(30, QChar(0x0301));
}

// However the record was filled, a text past the bounds is drawn as its cut
// text (a long one would take minutes and gigabytes to lay out and paint).
void TestWatermarkDrawing::textPastTheBoundsIsDrawnCut()
{
    QFETCH(QString, text);
    QFETCH(QString, drawnAs);

    const QImage photo = photoWithDetail(600, 300, false);
    Params params = boxParams(text, 60, 4, 0, 0, 0);
    // The glyphs have to show here. With boxParams' transparent text only the box would be
    // compared, and a difference in the marks could go unseen.
    params.textColor = QColor(255, 200, 0);
    QImage drawn = photo;
    WMRNode::drawWatermark(drawn, params);
    // Everything but the text stays the same, so the two pictures must match exactly.
    params.text = drawnAs;
    QImage cut = photo;
    WMRNode::drawWatermark(cut, params);
    const QString diff = GwTest::exactImageCompare(drawn, cut);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TestWatermarkDrawing::logoBoxes_data()
{
    QTest::addColumn<QSize>("imageSize");
    QTest::addColumn<QString>("origSize");
    QTest::addColumn<QSize>("logoSize");
    QTest::addColumn<int>("pixelMode");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("position");
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<QRect>("expected");

    // Pixel units: the shorter side of the logo gets the size.
    QTest::newRow("px 50, wide logo") << QSize(300, 200) << QString() << QSize(200, 100) << 1 << 50 << 4
                                      << QPoint() << QRect(98, 73, 104, 54);
    // The short side is the width, so the logo becomes 50 x 100. Centred on 300 x 200 that anchors
    // at (125, 50), and the margin of 2 gives (123, 48).
    QTest::newRow("px 50, tall logo") << QSize(300, 200) << QString() << QSize(100, 200) << 1 << 50 << 4
                                      << QPoint() << QRect(123, 48, 54, 104);
    QTest::newRow("px 50, square logo") << QSize(300, 200) << QString() << QSize(80, 80) << 1 << 50 << 4
                                        << QPoint() << QRect(123, 73, 54, 54);
    // The first row's box moved 10 right and 20 up: 98 + 10 and 73 - 20.
    QTest::newRow("px 50, wide logo, offsets 10 and 20")
        << QSize(300, 200) << QString() << QSize(200, 100) << 1 << 50 << 4 << QPoint(10, 20)
        << QRect(108, 53, 104, 54);
    // The preview is a tenth of the photo, so 500 becomes 50 and the offset 55 becomes 5, cut from
    // 5.5: 150 + 5 - 2 = 153 and 125 - 5 - 2 = 118. The margin is still 2 whole pixels and is not
    // scaled.
    QTest::newRow("px 500 on a preview of 4000 x 3000")
        << QSize(400, 300) << "4000x3000" << QSize(200, 100) << 1 << 500 << 4 << QPoint(55, 55)
        << QRect(153, 118, 104, 54);
    // Percent units: the logo takes that share of the image width.
    QTest::newRow("10 percent of 1000, tall logo, bottom right")
        << QSize(1000, 600) << QString() << QSize(100, 200) << 0 << 10 << 8 << QPoint()
        << QRect(898, 398, 104, 204);
    // Both offsets are taken from the height of 600: 2 percent is 12, giving 12 - 2 = 10, and -3
    // percent is 18 downward, giving 18 - 2 = 16.
    QTest::newRow("10 percent, offsets from the height")
        << QSize(1000, 600) << QString() << QSize(200, 100) << 0 << 10 << 0 << QPoint(2, -3)
        << QRect(10, 16, 104, 54);
    // A share of the width needs no scaling: 25 percent of the preview's 400 is 100, whatever the
    // photo's own size.
    QTest::newRow("25 percent ignores OrigSize") << QSize(400, 300) << "4000x3000" << QSize(200, 100) << 0
                                                 << 25 << 4 << QPoint() << QRect(148, 123, 104, 54);
    // 10 percent of 339 is 33.9: 33 wide, and 1.5 x 33.9 = 50.85 gives 50 high.
    QTest::newRow("fractional percent size") << QSize(339, 200) << QString() << QSize(100, 150) << 0 << 10
                                             << 0 << QPoint() << QRect(-2, -2, 37, 54);
    // A 1 x 8192 logo whose short side gets the pixel size reaches millions
    // of rows past the photo; only the part on the photo is drawn (scaled
    // whole, 3000 pixels would take hundreds of gigabytes and fail).
    QTest::newRow("px 40, 1 x 8192 logo") << QSize(200, 150) << QString() << QSize(1, 8192) << 1 << 40 << 4
                                          << QPoint() << QRect(78, -163767, 44, 327684);
    // The box is 44 wide from -32, so columns 0 to 11 remain visible.
    QTest::newRow("px 40, 1 x 8192 logo, pushed off the left edge")
        << QSize(200, 150) << QString() << QSize(1, 8192) << 1 << 40 << 0 << QPoint(-30, 0)
        << QRect(-32, -2, 44, 327684);
    QTest::newRow("px 3000, 1 x 8192 logo covers the photo")
        << QSize(200, 150) << QString() << QSize(1, 8192) << 1 << 3000 << 4 << QPoint()
        << QRect(-1402, -12287927, 3004, 24576004);
    // The short side is now the height: 3000 high and 8192 * 3000 = 24576000 wide. Each side fits
    // an int, but their product does not.
    QTest::newRow("px 3000, 8192 x 1 logo, bottom right")
        << QSize(200, 150) << QString() << QSize(8192, 1) << 1 << 3000 << 8 << QPoint()
        << QRect(200 - 24576000 - 2, 150 - 3000 - 2, 24576004, 3004);
}

void TestWatermarkDrawing::logoBoxes()
{
    QFETCH(QSize, imageSize);
    QFETCH(QString, origSize);
    QFETCH(QSize, logoSize);
    QFETCH(int, pixelMode);
    QFETCH(int, size);
    QFETCH(int, position);
    QFETCH(QPoint, offset);
    QFETCH(QRect, expected);

    QImage image = blackImage(imageSize.width(), imageSize.height(), origSize);
    const Params params = logoParams(
        solidLogo(logoSize.width(), logoSize.height()), size, position, offset.x(), offset.y(), pixelMode);
    // A null result means the drawing failed, as it would if the renderer tried to allocate the
    // whole enlarged logo and could not.
    QVERIFY(!WMRNode::drawWatermark(image, params).isNull());
    const QRect visible = expected.intersected(image.rect());
    COMPARE_RECTS(boxOf(image, cyan), visible);
    QVERIFY(filledWith(image, visible, cyan));
}

void TestWatermarkDrawing::logoIsScaledSmoothlyToTheBox()
{
    // A logo with detail: the box holds exactly the smooth scaling of the
    // logo to (w + 4) x (h + 4), its aspect ratio ignored.
    QImage logo(40, 20, QImage::Format_ARGB32);
    // Red changes along x, green along y and blue with each pixel, so a shift, an exchange of the
    // axes or another kind of filter alters the result.
    for (int y = 0; y < logo.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(logo.scanLine(y));
        for (int x = 0; x < logo.width(); ++x)
            row[x] = qRgb(x * 6, y * 12, (x + y) % 2 ? 255 : 40);
    }
    QImage image = blackImage(300, 200);
    WMRNode::drawWatermark(image, logoParams(logo, 50, 4, 0, 0, 1));
    // The 40 x 20 logo at size 50 becomes 100 x 50, centred on 300 x 200 and widened by the
    // margin.
    const QRect box(98, 73, 104, 54);
    const QImage expected = logo.scaled(box.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .convertToFormat(QImage::Format_ARGB32);
    const QString diff = GwTest::exactImageCompare(image.copy(box), expected);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    // The box covers columns 98 to 201; the pixels next to it on either side must be untouched.
    QCOMPARE(image.pixel(97, 100), black);
    QCOMPARE(image.pixel(202, 100), black);
}

void TestWatermarkDrawing::logoFarLargerThanThePhotoIsSampledWhereItShows()
{
    // Stripes along the long side of a narrow logo, enlarged far past the
    // photo: the part that shows is the enlargement's part, within a step
    // of rounding at the stripes' soft edges.
    QImage logo(4, 64, QImage::Format_ARGB32);
    // Stripes of 4 rows become about 50 rows each in the enlargement (4 * 804 / 64), so the 80
    // visible rows are sure to hold an edge between two of them.
    for (int y = 0; y < logo.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(logo.scanLine(y));
        for (int x = 0; x < logo.width(); ++x)
            row[x] = (y / 4) % 2 ? qRgb(250, 30, 200) : qRgb(x * 60, 200, 10);
    }
    QImage image = blackImage(100, 80);
    const Params params = logoParams(logo, 50, 4, 0, 0, 1);
    QVERIFY(!WMRNode::drawWatermark(image, params).isNull());
    const QRect box(23, -362, 54, 804); // 50 x 800 and its margins, centred
    const QRect visible = box.intersected(image.rect());
    const QImage whole = logo.scaled(box.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_ARGB32);
    // The visible part starts at row 362 of the box, so the same rows are cut from the whole
    // enlargement. The last argument allows a difference of 2, since scaling a part need not round
    // just as scaling the whole does.
    GW_COMPARE_IMAGES(image.copy(visible), whole.copy(visible.translated(-box.topLeft())), 2);
    // Columns 22 and 77 are the first ones outside the box, which covers 23 to 76.
    QCOMPARE(image.pixel(22, 40), black);
    QCOMPARE(image.pixel(77, 40), black);
}

void TestWatermarkDrawing::watermarkThatCannotBeDrawnGivesNoImage_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("expand");
    QTest::addColumn<int>("pixelMode");
    // Text, a placed logo and a stretched logo each get a row, so a failure must be reported
    // whichever of the three is to be drawn.
    QTest::newRow("text") << 0 << false << 0;
    QTest::newRow("logo") << 1 << false << 1;
    QTest::newRow("logo, expanded") << 1 << true << 0;
}

void TestWatermarkDrawing::watermarkThatCannotBeDrawnGivesNoImage()
{
    // A photo that cannot carry the watermark is no result: the export
    // counts a null image as a failed photo. The painter cannot draw on
    // 8-bit indexed pictures.
    QFETCH(int, kind);
    QFETCH(bool, expand);
    QFETCH(int, pixelMode);
    Params params = kind == 0 ? boxParams(QStringLiteral("Mark"), 20, 4, 0, 0, pixelMode)
                              : logoParams(solidLogo(10, 10), 20, 4, 0, 0, pixelMode);
    params.expand = expand;
    QImage indexed = blackImage(60, 40).convertToFormat(QImage::Format_Indexed8);
    // Makes sure the null result below comes from the drawing and not from a conversion that
    // failed.
    QVERIFY(!indexed.isNull());
    // Has to be set before the call that prints the warning. It also makes the message a
    // requirement: the test fails if it does not appear.
    QTest::ignoreMessage(
        QtWarningMsg, "QPainter::begin: Cannot paint on an image with the QImage::Format_Indexed8 format");
    QVERIFY(WMRNode::drawWatermark(indexed, params).isNull());
}

void TestWatermarkDrawing::expandStretchesOverTheWholeImage()
{
    // Left half red, right half blue, stretched without smoothing.
    QImage logo(2, 1, QImage::Format_ARGB32);
    logo.setPixel(0, 0, qRgb(255, 0, 0));
    logo.setPixel(1, 0, qRgb(0, 0, 255));

    for (const int pixelMode : { 0, 1 }) {
        // Size, corner and offsets are set on purpose, and the image below states another full
        // size: with expand on, none of them may have an effect.
        Params params = logoParams(logo, 5, 8, 30, -30, pixelMode);
        params.expand = true;
        QImage image = blackImage(8, 4, QStringLiteral("80x40"));
        WMRNode::drawWatermark(image, params);
        // Each logo pixel covers exactly 4 columns. Smooth scaling would mix red and blue around
        // the middle and fail the exact comparison.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x)
                QCOMPARE(image.pixel(x, y), x < 4 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));

        params.transparency = 50;
        image = blackImage(8, 4);
        WMRNode::drawWatermark(image, params);
        // Half of 255 is 127.5, so 127 and 128 are both fair results.
        QVERIFY(qAbs(qRed(image.pixel(0, 0)) - 128) <= 1);
        QVERIFY(qAbs(qBlue(image.pixel(7, 3)) - 128) <= 1);
    }
}

void TestWatermarkDrawing::sameResultOnAnyThread()
{
    Params params = boxParams(QStringLiteral("Threads"), 45, 7, 2, 1, 0);
    params.textColor = Qt::white;
    params.backgroundColor = QColor(20, 40, 60);
    params.transparency = 20;
    const QImage original = blackImage(320, 200);
    // The result from the test's own thread is the one the others are measured against.
    QImage here = original;
    WMRNode::drawWatermark(here, params);

    QList<QFuture<QImage>> futures;
    // The lambda takes the photo and the parameters by value, and each run draws on its own copy,
    // so the runs share nothing through the test.
    for (int i = 0; i < 6; ++i)
        futures << QtConcurrent::run([original, params]() {
            QImage image = original;
            return WMRNode::drawWatermark(image, params);
        });
    for (QFuture<QImage>& future : futures) {
        // Waits for that run to finish before comparing, so no run is still going when the test
        // returns.
        const QString diff = GwTest::exactImageCompare(future.result(), here);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }
}

// A photo with detail and, on request, a band of partly transparent pixels.
static QImage photoWithDetail(int width, int height, bool translucent)
{
    // The colours follow the position, so text drawn in the wrong place, or the photo blended
    // twice, gives other pixels than expected.
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Blocks of 7 x 5 pixels; each third one along a row or column is translucent, with an
            // alpha from 40 to 239 that varies from pixel to pixel. Neither 0 nor 255 occurs
            // inside such a block.
            const int alpha = translucent && (x / 7 + y / 5) % 3 == 0 ? 40 + (x * 13 + y * 7) % 200 : 255;
            row[x] = qRgba((x * 7) % 256, (y * 3) % 256, (x * y) % 251, alpha);
        }
    }
    return image;
}

// A yellow text on a blue box in the middle of the photo, in pixel units.
static Params middleText(const QString& text, int pixelSize, int xOffset, int yOffset, int transparency,
    bool italic, bool underlined)
{
    // Position 4 and pixel units are fixed because paintedInOnePass computes its box for just that
    // case and uses size as the font's pixel size.
    Params params = boxParams(text, pixelSize, 4, xOffset, yOffset, 1);
    params.textColor = QColor(250, 240, 20);
    params.backgroundColor = QColor(20, 30, 200);
    params.transparency = transparency;
    params.italic = italic;
    params.underlined = underlined;
    return params;
}

// The plain way to draw middleText: the box and the text in one painter
// on the photo.
static QImage paintedInOnePass(const QImage& photo, const Params& params)
{
    QImage plain = photo;
    // Holds for parameters from middleText and for a photo without a stated full size; other
    // positions or units would need another box.
    const QRect box
        = expectedBox(photo.size(), textSize(params, params.size), 1, 1, params.xOffset, params.yOffset);
    QPainter painter(&plain);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setOpacity(1.0 - params.transparency / 100.0);
    // The box goes first and the text over it, each with the same opacity. At transparency 30, a
    // fully covered text pixel is 0.7 text, 0.21 box and 0.09 photo; painting both opaque and
    // blending once would give 0.7 text and 0.3 photo.
    painter.fillRect(box, params.backgroundColor);
    painter.setPen(params.textColor);
    painter.setFont(styledFont(params, params.size));
    // Drawing into a rectangle clips at its edges, so what does not fit the one-line box is cut
    // here as well.
    painter.drawText(box, Qt::AlignCenter, params.text);
    return plain;
}

void TestWatermarkDrawing::textMatchesPlainPainting_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("underlined");
    QTest::addColumn<bool>("translucent");

    QTest::newRow("opaque photo") << "Watermark" << false << false << false;
    QTest::newRow("opaque photo, italic underlined") << "Watermark" << true << true << false;
    QTest::newRow("photo with transparency") << "Watermark" << false << false << true;
    QTest::newRow("photo with transparency, italic underlined") << "Watermark" << true << true << true;
    QTest::newRow("stacked accents reach far above the line")
        << QStringLiteral("A\u0301\u0301\u0301\u0301 fj") << true << false << false;
    // The box is one line high while the text has two, so what sticks out has to be cut in the
    // same way as by the plain painter.
    QTest::newRow("second line, cut at the box") << QStringLiteral("Water\nmark") << false << true << false;
    QTest::newRow("right to left") << QStringLiteral("\u05E9\u05DC\u05D5\u05DD 2024") << false << false
                                   << false;
}

// The renderer paints large text in its own ways (a stamp laid over the
// photo, or strips); what it paints is what one painter pass over the whole
// photo paints, to within the rasteriser's rounding at glyph edges, and no
// stroke of a glyph is cut off.
void TestWatermarkDrawing::textMatchesPlainPainting()
{
    QFETCH(QString, text);
    QFETCH(bool, italic);
    QFETCH(bool, underlined);
    QFETCH(bool, translucent);

    // Large enough that a text of 160 pixels lies whole on the photo, and its outline can be
    // compared on all four sides.
    const QImage photo = photoWithDetail(1800, 1000, translucent);
    const Params params = middleText(text, 160, -40, 100, 30, italic, underlined);
    QImage drawn = photo;
    WMRNode::drawWatermark(drawn, params);
    const QImage plain = paintedInOnePass(photo, params);

    // Counts the pixels that clearly differ. Small differences at glyph edges are expected and
    // left out.
    int far = 0;
    QRect changedArea;
    QRect plainArea;
    for (int y = 0; y < photo.height(); ++y) {
        const auto* original = reinterpret_cast<const QRgb*>(photo.constScanLine(y));
        const auto* a = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(plain.constScanLine(y));
        for (int x = 0; x < photo.width(); ++x) {
            // Both areas are measured against the untouched photo, so they show what each way of
            // drawing changed, not where the two differ.
            if (a[x] != original[x])
                changedArea |= QRect(x, y, 1, 1);
            if (b[x] != original[x])
                plainArea |= QRect(x, y, 1, 1);
            if (a[x] == b[x])
                continue;
            // The largest difference in any one channel, alpha included, since the photo may be
            // translucent.
            const int difference
                = std::max({ qAbs(qRed(a[x]) - qRed(b[x])), qAbs(qGreen(a[x]) - qGreen(b[x])),
                    qAbs(qBlue(a[x]) - qBlue(b[x])), qAbs(qAlpha(a[x]) - qAlpha(b[x])) });
            if (difference > 24)
                ++far;
        }
    }
    // If the plain painter had changed nothing, both areas would be empty and the comparison below
    // would prove nothing.
    QVERIFY(!plainArea.isEmpty());
    // A cut accent, slant or underline moves an edge of the changed area by more than a pixel,
    // even where it is too few pixels to count below.
    QVERIFY2(qAbs(changedArea.left() - plainArea.left()) <= 1
            && qAbs(changedArea.right() - plainArea.right()) <= 1
            && qAbs(changedArea.top() - plainArea.top()) <= 1
            && qAbs(changedArea.bottom() - plainArea.bottom()) <= 1,
        qPrintable(rectText(changedArea) + QStringLiteral(" vs ") + rectText(plainArea)));
    // Allows one clearly different pixel in a thousand of the painted area: 160 for an area of 800
    // x 200.
    QVERIFY2(far * 1000 <= plainArea.width() * plainArea.height(), qPrintable(QString::number(far)));
}

void TestWatermarkDrawing::keptTextGivesTheSameResult()
{
    // The lambda is called on the spot, so the parameters can be adjusted and still end up const.
    const Params first = [] {
        Params params = boxParams(QStringLiteral("First"), 150, 8, 0, 0, 1);
        params.textColor = Qt::white;
        params.transparency = 20;
        return params;
    }();
    Params second = first;
    second.text = QStringLiteral("Second");

    const QImage photo = photoWithDetail(900, 500, false);
    // The order matters: the first text, the same again, another text, then the first once more.
    // That covers a repeat and a return after something else was drawn.
    QImage once = photo;
    WMRNode::drawWatermark(once, first);
    QImage again = photo;
    WMRNode::drawWatermark(again, first);
    QImage other = photo;
    WMRNode::drawWatermark(other, second);
    QImage afterOther = photo;
    WMRNode::drawWatermark(afterOther, first);

    // The comparison gives an empty string for equal pictures, so this demands a difference: the
    // second text must not come out as the first.
    QVERIFY(GwTest::exactImageCompare(other, once) != QString());
    for (const QImage& image : { again, afterOther }) {
        const QString diff = GwTest::exactImageCompare(image, once);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // A photo of another size with the same box reuses the text.
    const QImage wider = photoWithDetail(1200, 500, false);
    QImage widerOnce = wider;
    WMRNode::drawWatermark(widerOnce, first);
    QImage widerFresh = wider;
    // This drawing is thrown away. It only puts another text between the two drawings of the first
    // one on the wider photo.
    WMRNode::drawWatermark(widerFresh, second);
    widerFresh = wider;
    WMRNode::drawWatermark(widerFresh, first);
    const QString diff = GwTest::exactImageCompare(widerOnce, widerFresh);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TestWatermarkDrawing::textIsPlacedAsDrawTextPlacesIt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("underlined");

    // Rows chosen for what shifts a centred line: slant, outer spaces, marks above the line,
    // several lines, control characters and right-to-left text.
    QTest::newRow("word") << "Watermark" << false << false;
    QTest::newRow("italic underlined") << "Watermark" << true << true;
    QTest::newRow("spaces at both ends") << "  Mark  " << false << true;
    QTest::newRow("stacked accents") << QStringLiteral("A\u0301\u0301\u0301\u0301 fj") << true << false;
    QTest::newRow("two lines") << QStringLiteral("Water\nmark") << false << true;
    QTest::newRow("three lines") << QStringLiteral("a\nb\nc") << false << false;
    QTest::newRow("tab and carriage return") << QStringLiteral("Wa\tter\rmark") << false << false;
    QTest::newRow("length variants") << QStringLiteral("Watermark\u009cW") << false << false;
    QTest::newRow("right to left") << QStringLiteral("\u05E9\u05DC\u05D5\u05DD 2024") << false << true;
    QTest::newRow("mixed directions") << QStringLiteral("Mark \u05E9\u05DC\u05D5\u05DD!") << true << false;
}

// The text is laid out once for all the strips it is painted in; where one
// painter pass paints it (an image the painter draws on as it is), the
// pixels are those of the toolkit's own centred drawText into the box.
void TestWatermarkDrawing::textIsPlacedAsDrawTextPlacesIt()
{
    QFETCH(QString, text);
    QFETCH(bool, italic);
    QFETCH(bool, underlined);

    // No transparency is asked of the photo, as this format has no alpha channel.
    const QImage photo = photoWithDetail(420, 160, false).convertToFormat(QImage::Format_RGB888);
    const Params params = middleText(text, 37, 3, -2, 10, italic, underlined);
    QImage drawn = photo;
    WMRNode::drawWatermark(drawn, params);
    // Exact equality, where textMatchesPlainPainting allows rounding: here a shift of a fraction
    // of a pixel would already change the glyph edges.
    const QString diff = GwTest::exactImageCompare(drawn, paintedInOnePass(photo, params));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TestWatermarkDrawing::premultipliedImagesTakeTheSameWatermark()
{
    // An opaque image holds the same words in both formats, and gets the
    // same watermark words.
    Params params = boxParams(QStringLiteral("Same"), 120, 4, 0, 0, 1);
    params.textColor = QColor(255, 200, 0);
    params.transparency = 35;
    const QImage photo = photoWithDetail(600, 300, false);
    QImage plain = photo;
    WMRNode::drawWatermark(plain, params);
    // With an alpha of 255, multiplying by it changes nothing, so both images start from the same
    // pixel words.
    QImage premultiplied = photo.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    WMRNode::drawWatermark(premultiplied, params);
    // The renderer must hand the image back in the format it came in, not in one it may have used
    // for painting.
    QCOMPARE(premultiplied.format(), QImage::Format_ARGB32_Premultiplied);
    // Reads the same memory under the other format's name, without converting or copying, so the
    // raw words are compared. It is valid only while premultiplied lives and is not modified.
    const QImage asPlain(premultiplied.constBits(), premultiplied.width(), premultiplied.height(),
        premultiplied.bytesPerLine(), QImage::Format_ARGB32);
    const QString diff = GwTest::exactImageCompare(asPlain, plain);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

GW_TEST_MAIN(TestWatermarkDrawing)
#include "tst_watermarkdrawing.moc"

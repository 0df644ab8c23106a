/*
 * Tests the blur and edge detection of MGraphX, on one side against the literal versions in
 * Reference over many fixtures, on the other against small pictures whose results can be worked
 * out by hand. The blur tests vary rectangle, radius and the alpha-only switch, including values
 * that must have no effect. The edge tests fix the rounding, the clamping at 0 and the border that
 * is left black.
 */
#include "FilterOperations.h"
#include "OperationFixtures.h"
#include "ReferenceOperations.h"
#include "TestSupport.h"

#include <climits>

namespace {

// Lays the values out as one row or one column of opaque grey, so that the same numbers can test
// either direction of the blur.
QImage greyRow(const QVector<int>& values, bool vertical)
{
    QImage image(vertical ? 1 : values.size(), vertical ? values.size() : 1, QImage::Format_ARGB32);
    for (int i = 0; i < values.size(); ++i)
        image.setPixel(vertical ? 0 : i, vertical ? i : 0, qRgb(values[i], values[i], values[i]));
    return image;
}

// Reads the stored bytes without conversion, which matters for the premultiplied results of the
// blur. The image must have 32 bits per pixel.
QRgb wordAt(const QImage& image, int x, int y)
{
    return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
}

} // namespace

class TestFilterOperations : public QObject {
    Q_OBJECT

private slots:
    void blurMatchesLiteralAlgorithm_data();
    void blurMatchesLiteralAlgorithm();
    void blurDividesTowardZero_data();
    void blurDividesTowardZero();
    void blurWithoutEffectOnlyConverts_data();
    void blurWithoutEffectOnlyConverts();
    void blurAlphaOnlyKeepsColourBytes();
    void edgeDetectMatchesLiteralAlgorithm();
    void edgeDetectHandComputed();
    void edgeDetectOfNarrowImageIsBlack();
};

void TestFilterOperations::blurMatchesLiteralAlgorithm_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<int>("radius");
    QTest::addColumn<bool>("alphaOnly");

    // Starts outside the top left corner and reaches far beyond the fixtures, so the blur has to
    // clip it to the picture.
    const QRect everything(-10, -10, 100000, 100000);
    QTest::newRow("whole image, radius 1") << everything << 1 << false;
    QTest::newRow("whole image, radius 10") << everything << 10 << false;
    QTest::newRow("whole image, radius 17") << everything << 17 << false;
    QTest::newRow("whole image, beyond 17") << everything << 40 << false;
    QTest::newRow("whole image, radius 10, alpha only") << everything << 10 << true;
    QTest::newRow("inner rectangle, radius 3") << QRect(1, 2, 150, 100) << 3 << false;
    QTest::newRow("one column") << QRect(2, 0, 1, 1000) << 5 << false;
    QTest::newRow("one row") << QRect(0, 1, 1000, 1) << 5 << false;
    // The second point lies left of and above the first, which makes the width 3 - 200 + 1 = -196
    // and the height -148.
    QTest::newRow("rectangle given backwards") << QRect(QPoint(200, 150), QPoint(3, 1)) << 2 << false;
    QTest::newRow("rectangle outside") << QRect(5000, 5000, 10, 10) << 2 << false;
    QTest::newRow("radius 0") << everything << 0 << false;
    QTest::newRow("negative radius") << everything << -3 << true;
    QTest::newRow("extreme radius") << everything << INT_MAX << false;
}

void TestFilterOperations::blurMatchesLiteralAlgorithm()
{
    QFETCH(QRect, rect);
    QFETCH(int, radius);
    QFETCH(bool, alphaOnly);
    const QString diff = Fixtures::literalMismatch(
        [=](const QImage& image) { return MGraphX::blur(image, rect, radius, alphaOnly); },
        [=](const QImage& image) { return Reference::blur(image, rect, radius, alphaOnly); });
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TestFilterOperations::blurDividesTowardZero_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::newRow("row") << false;
    QTest::newRow("column") << true;
}

void TestFilterOperations::blurDividesTowardZero()
{
    // Strength 5: rightward 200, 138, 100, 70; leftward 129, 97, 79, 70. An
    // arithmetic shift in place of the division would give 78 and 69.
    QFETCH(bool, vertical);
    // The picture is one pixel thick, so only the passes along the line can change it, and the 4 x
    // 4 rectangle is clipped to it.
    const QImage result = MGraphX::blur(greyRow({ 200, 3, 17, 3 }, vertical), QRect(0, 0, 4, 4), 5, false);
    // The values follow from a running value kept in sixteenths that moves 5/16 of the way to each
    // next pixel. 200 starts as 3200, then 3200 + (48 - 3200) * 5 / 16 = 2215, which is 138. The
    // fourth step adds -487.5 cut to -487, giving 1121, or 70. The way back starts from that 70:
    // 1120 + (1600 - 1120) * 5 / 16 = 1270, or 79.
    const QVector<int> expected = { 129, 97, 79, 70 };
    for (int i = 0; i < 4; ++i)
        QCOMPARE(
            wordAt(result, vertical ? 0 : i, vertical ? i : 0), qRgb(expected[i], expected[i], expected[i]));
}

void TestFilterOperations::blurWithoutEffectOnlyConverts_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<int>("radius");
    QTest::newRow("radius 0") << QRect(0, 0, 50, 50) << 0;
    // This rectangle ends at -21 in both directions, and the next one starts at column 60 of a
    // picture 31 wide. Even with nothing to blur, the result is in premultiplied format.
    QTest::newRow("rectangle outside the image") << QRect(-40, -40, 20, 20) << 9;
    QTest::newRow("rectangle right of the image") << QRect(60, 0, 20, 20) << 9;
}

void TestFilterOperations::blurWithoutEffectOnlyConverts()
{
    QFETCH(QRect, rect);
    QFETCH(int, radius);
    const QImage source = Fixtures::variedImage(31, 23, QImage::Format_ARGB32);
    COMPARE_EXACTLY(MGraphX::blur(source, rect, radius, false),
        source.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

void TestFilterOperations::blurAlphaOnlyKeepsColourBytes()
{
    // The source is premultiplied already, so no conversion can alter its colour bytes before the
    // comparison.
    const QImage source = Fixtures::variedImage(40, 30, QImage::Format_ARGB32_Premultiplied);
    const QImage result = MGraphX::blur(source, source.rect(), 4, true);
    // Without this flag the test would also pass for a blur that does nothing at all.
    bool alphaChanged = false;
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            QCOMPARE(wordAt(result, x, y) & 0x00ffffffu, wordAt(source, x, y) & 0x00ffffffu);
            alphaChanged |= qAlpha(wordAt(result, x, y)) != qAlpha(wordAt(source, x, y));
        }
    QVERIFY(alphaChanged);
}

void TestFilterOperations::edgeDetectMatchesLiteralAlgorithm()
{
    const QString diff = Fixtures::literalMismatch(MGraphX::edgeDetect, Reference::edgeDetect);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TestFilterOperations::edgeDetectHandComputed()
{
    QImage source(5, 5, QImage::Format_ARGB32);
    // The source alpha of 100 must not reach the result, which is opaque throughout.
    source.fill(qRgba(0, 9, 0, 100));
    source.setPixel(1, 1, qRgba(90, 9, 200, 100));
    // Each channel is 8 times the centre minus its eight neighbours, divided by 9. Green gives 8 x
    // 9 - 8 x 9 = 0, and blue 1600 / 9 = 177.8 is cut to 177.
    const QImage result = MGraphX::edgeDetect(source);
    QCOMPARE(result.format(), QImage::Format_ARGB32);
    QVERIFY(result.text().isEmpty());
    // 8 x 90 / 9 = 80 red; green is flat (0); blue 8 x 200 / 9 = 177.
    QCOMPARE(wordAt(result, 1, 1), qRgba(80, 0, 177, 255));
    // Neighbours of the bright pixel go negative and become 0.
    QCOMPARE(wordAt(result, 2, 1), qRgba(0, 0, 0, 255));
    // A diagonal neighbour counts like a direct one: red is 8 x 0 - 90, which is negative and
    // becomes 0.
    QCOMPARE(wordAt(result, 2, 2), qRgba(0, 0, 0, 255));
    // Row 0, column 0 and the last two rows and columns are not computed: opaque black.
    for (const QPoint& p : { QPoint(0, 0), QPoint(0, 1), QPoint(3, 1), QPoint(4, 4), QPoint(1, 3) })
        QCOMPARE(wordAt(result, p.x(), p.y()), 0xff000000u);
}

void TestFilterOperations::edgeDetectOfNarrowImageIsBlack()
{
    // Column 0 and the last two columns are never computed, so a width of 3 leaves no column at
    // all, however tall the picture is.
    const QImage source = Fixtures::variedImage(3, 40, QImage::Format_RGB32);
    const QImage result = MGraphX::edgeDetect(source);
    QCOMPARE(result.size(), source.size());
    for (int y = 0; y < result.height(); ++y)
        for (int x = 0; x < result.width(); ++x)
            QCOMPARE(wordAt(result, x, y), 0xff000000u);
}

// QImage works without a QGuiApplication; a test using QPixmap would need one.
GW_TEST_MAIN_NOAPP(TestFilterOperations)
#include "tst_FilterOperations.moc"

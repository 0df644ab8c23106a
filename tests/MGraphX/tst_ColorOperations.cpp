/*
 * Holds the MGraphX colour operations to two measures: a plain Reference version that must give
 * the same pixels, and single pixels worked out by hand. The table from operations() joins the
 * two, pairing a fast function with its literal one under a name; the data rows pick an entry by
 * that name and the test slot runs both sides. Flattening is not in the table: it is measured
 * against QPainter, over pictures that cover every alpha and channel value, and against stop
 * callbacks. The slots share nothing but the constant table and build their own images, so they
 * may run in any order, apart from a _data slot filling the rows of its test.
 */
#include "ColorOperations.h"
#include "OperationFixtures.h"
#include "ReferenceOperations.h"
#include "TestSupport.h"

#include <QPainter>

#include <atomic>
#include <climits>
#include <cstring>

namespace {

// Each colour operation with parameters that reach its edges: identities,
// clamping at both ends, negative and out-of-range values.
const Fixtures::OperationTable<>& operations()
{
    // Built once, on the first call, and constant afterwards. The helper lambdas below hold the
    // table by reference, which is fine because they are gone when it is returned. The stored
    // functions outlive them and so must capture their parameters by value.
    static const Fixtures::OperationTable<> table = [] {
        Fixtures::OperationTable<> t;
        t["grayscale"] = { MGraphX::grayscale, Reference::grayscale };
        // Gives both versions the same arguments under one name, so an entry cannot compare
        // different settings. The name is also the key that the rows of handComputedPixels_data
        // spell out; renaming an entry here means renaming it there.
        const auto bcs = [&t](const QString& name, int b, int c, float s) {
            t[name] = { [=](const QImage& i) { return MGraphX::brightnessContrastSaturation(i, b, c, s); },
                [=](const QImage& i) { return Reference::brightnessContrastSaturation(i, b, c, s); } };
        };
        // Brightness 0, contrast 0 (factor 127 / 127) and saturation 1 change nothing; a row of
        // the hand-computed test relies on that.
        bcs("bcs neutral", 0, 0, 1.0f);
        bcs("bcs brightness and contrast only", -40, 90, 1.0f);
        bcs("bcs brighter, more contrast, saturated", 30, 40, 1.5f);
        bcs("bcs darker, less contrast, grey", -50, -100, 0.0f);
        bcs("bcs contrast 127, saturation 2", 255, 127, 2.0f);
        bcs("bcs saturation -1 (slider 0 .. 100 / 50)", 7, -3, -1.0f);
        bcs("bcs saturation 0.34", -12, 60, 0.34f);
        // INT_MAX + 127 does not fit in an int, so this entry and the next two fail for a contrast
        // sum made in int. The saturation of 1e30 also takes the products far outside the range of
        // int before they are clamped.
        bcs("bcs extreme values", INT_MAX, INT_MAX, 1e30f);
        bcs("bcs largest contrast", 0, INT_MAX, 1.0f);
        bcs("bcs largest contrast, saturated", 0, INT_MAX, 2.0f);
        bcs("bcs smallest contrast", 0, INT_MIN, 1.0f);
        t["invert"] = { MGraphX::invert, Reference::invert };
        // A channel turns white when it is at or above the threshold. INT_MIN, -5 and 0 therefore
        // whiten everything and 256 blackens everything, while 1 leaves only 0 black and 255 turns
        // only 255 white.
        for (int threshold : { INT_MIN, -5, 0, 1, 128, 255, 256 }) {
            t[QStringLiteral("binarize %1").arg(threshold)]
                = { [=](const QImage& i) { return MGraphX::binarize(i, threshold); },
                      [=](const QImage& i) { return Reference::binarize(i, threshold); } };
        }
        t["swap red blue"] = { MGraphX::swapRedBlue, Reference::swapRedBlue };
        t["swap red green"] = { MGraphX::swapRedGreen, Reference::swapRedGreen };
        t["swap green blue"] = { MGraphX::swapGreenBlue, Reference::swapGreenBlue };
        // Each amount divided by 127 is the factor of its channel. White under (1, 254, 60) gives
        // 255 / 127 = 2.007, cut to 2; 510, clamped to 255; and 120.47, cut to 120.
        const auto balance = [&t](int r, int g, int b) {
            t[QStringLiteral("colour balance %1 %2 %3").arg(r).arg(g).arg(b)]
                = { [=](const QImage& i) { return MGraphX::colorBalance(i, r, g, b); },
                      [=](const QImage& i) { return Reference::colorBalance(i, r, g, b); } };
        };
        balance(127, 127, 127);
        balance(1, 254, 60);
        balance(0, -10, 300);
        balance(INT_MAX, INT_MIN, 5);
        // 255 x 300000000 is about 7.65e10, so multiplying before the division by 127 would
        // overflow an int.
        balance(300000000, 1000000, 0);
        // The last percentage is too large even after the division: 255 x 1000000000 / 100 is
        // 2550000000, above the largest int, 2147483647. The clamp to 255 has to come before the
        // conversion to int.
        for (int percent : { -7, 0, 1, 32, 99, 100, 250, 1000000000 }) {
            t[QStringLiteral("scale rgb %1").arg(percent)]
                = { [=](const QImage& i) { return MGraphX::scaleRgb(i, percent); },
                      [=](const QImage& i) { return Reference::scaleRgb(i, percent); } };
        }
        // The first number clips the bright end, where 100 stands for half of the pixels, as
        // autoLevelsClipsHalfAtHundred works through. The calls below also reach negative amounts,
        // amounts above 100 and both ends of int.
        const auto levels = [&t](int first, int second) {
            t[QStringLiteral("auto levels %1 %2").arg(first).arg(second)]
                = { [=](const QImage& i) { return MGraphX::autoLevels(i, first, second); },
                      [=](const QImage& i) { return Reference::autoLevels(i, first, second); } };
        };
        levels(0, 0);
        levels(2, 4);
        levels(100, 100);
        levels(200, -3);
        levels(0, 1000);
        levels(INT_MIN, INT_MAX);
        // Grey and black have no hue, which QColor reports as -1. The entries below put such a
        // colour on the source side once and on the target side once.
        const auto hue = [&t](const QString& name, QColor from, QColor to) {
            t[name] = { [=](const QImage& i) { return MGraphX::replaceHue(i, from, to); },
                [=](const QImage& i) { return Reference::replaceHue(i, from, to); } };
        };
        hue("replace hue red to green", QColor(255, 0, 0), QColor(0, 255, 0));
        hue("replace hue grey to blue", QColor(128, 128, 128), QColor(0, 0, 255));
        hue("replace hue to black", QColor(30, 200, 90), QColor(0, 0, 0));
        // Equal colours are still no identity: the new hue is taken modulo 359, so a pixel of hue
        // 359 would come out with hue 0.
        hue("replace hue same colour", QColor(40, 80, 200), QColor(40, 80, 200));
        return t;
    }();
    return table;
}

// Stores the word as it is, whereas QImage::setPixel would convert it for a premultiplied format.
// The caller must pass a word that already suits the format, and the format must have 32 bits per
// pixel.
QImage onePixel(QRgb word, QImage::Format format = QImage::Format_ARGB32)
{
    QImage image(1, 1, format);
    *reinterpret_cast<QRgb*>(image.scanLine(0)) = word;
    return image;
}

// Returns the stored word, whereas QImage::pixel would turn a premultiplied one back into straight
// colours. It needs a 32-bit format and coordinates inside the image; neither is checked.
QRgb wordAt(const QImage& image, int x, int y)
{
    return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
}

} // namespace

// Qt Test calls the private slots one by one, in the order of their declaration. A slot ending in
// _data runs before the test of the same name, which is then repeated for each row.
class TestColorOperations : public QObject {
    Q_OBJECT

private slots:
    void flattened();
    void flattenedMatchesPainter_data();
    void flattenedMatchesPainter();
    void flattenedKeepsClearPixels();
    void flattenedReachesEveryRow();
    void flattenedStops();
    void hasTransparency_data();
    void hasTransparency();
    void hasTransparencyStops();
    void matchesLiteralAlgorithm_data();
    void matchesLiteralAlgorithm();
    void grayscaleOfEverySum();
    void handComputedPixels_data();
    void handComputedPixels();
    void autoLevelsStretchesRedRange();
    void autoLevelsThresholdsSingleRedValue();
    void autoLevelsClipsHalfAtHundred();
    void autoLevelsIsOpaqueAndFresh();
    void replaceHueWindow_data();
    void replaceHueWindow();
    void resultFormats();
};

// The test below fetches a column called "operation", so addOperationRows has to provide it, with
// the table's keys as its values.
void TestColorOperations::matchesLiteralAlgorithm_data()
{
    Fixtures::addOperationRows(operations());
}

// literalMismatch runs both functions and describes the first thing it objects to; an empty text
// means agreement. The text becomes the failure message.
void TestColorOperations::matchesLiteralAlgorithm()
{
    QFETCH(QString, operation);
    const auto& pair = operations()[operation];
    const QString diff = Fixtures::literalMismatch(pair.fast, pair.literal);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

// Grey is the mean of the three channels, so it depends on their sum alone and 766 sums cover
// every case. The picture has 37 x 21 = 777 pixels; the last eleven repeat the sum 765. A row of
// 37 pixels also leaves a remainder for code that takes 4, 8 or 16 pixels at a time.
void TestColorOperations::grayscaleOfEverySum()
{
    // Every channel sum 0..765 once, in rows of odd length.
    QImage image(37, 21, QImage::Format_ARGB32);
    for (int i = 0; i < 37 * 21; ++i) {
        const int sum = std::min(i, 765);
        // Fills red first, then green, then blue, so that no channel passes 255: sum 300 becomes
        // (255, 45, 0) and sum 600 becomes (255, 255, 90).
        const int r = std::min(sum, 255), g = std::min(sum - r, 255), b = sum - r - g;
        // The alpha runs through 0..255 on its own, for example 44 at pixel 300, so a result whose
        // alpha is altered or mixed into the mean does not match.
        reinterpret_cast<QRgb*>(image.scanLine(i / 37))[i % 37] = qRgba(r, g, b, i & 255);
    }
    COMPARE_EXACTLY(MGraphX::grayscale(image), Reference::grayscale(image));
}

// Input and expected result are written as straight 0xAARRGGBB words. The premultiplied rows use
// only 00 and ff as channel values, because these survive premultiplying and its reversal exactly;
// a value in between could come back one off and blur the expectation.
void TestColorOperations::handComputedPixels_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<uint>("input");
    QTest::addColumn<uint>("expected");
    // Input handed over premultiplied; the result then has straight colours.
    QTest::addColumn<bool>("premultiplied");

    // (10 + 20 + 31) / 3 = 20.33, cut to 20, which is 0x14.
    QTest::newRow("grey mean truncates") << "grayscale" << 0x4d0a141fu << 0x4d141414u << false;
    QTest::newRow("neutral bcs keeps pixel") << "bcs neutral" << 0x80c86432u << 0x80c86432u << false;
    // The factor is (127 + 127) / 127 = 2. Black has nothing to double, so it is the brightness of
    // 255 that lifts it to white.
    QTest::newRow("contrast 127 doubles, clamps")
        << "bcs contrast 127, saturation 2" << 0xff000000u << 0xffffffffu << false;
    // The factor (contrast + 127) / 127 at the ends of int: far above 1 at
    // the top (every lit channel saturates), far below 0 at the bottom.
    QTest::newRow("largest contrast whitens lit channels")
        << "bcs largest contrast" << 0xff102000u << 0xffffff00u << false;
    QTest::newRow("largest contrast, saturated")
        << "bcs largest contrast, saturated" << 0x80ff0000u << 0x80ff0000u << false;
    // The factor is hugely negative, so each lit channel falls below 0 and is clamped there.
    QTest::newRow("smallest contrast blackens")
        << "bcs smallest contrast" << 0xff102030u << 0xff000000u << false;
    // 255 - 10 = 245 (f5), 255 - 20 = 235 (eb), 255 - 30 = 225 (e1).
    QTest::newRow("invert keeps alpha") << "invert" << 0xff0a141eu << 0xfff5ebe1u << false;
    QTest::newRow("threshold 0 whitens") << "binarize 0" << 0x40000000u << 0x40ffffffu << false;
    QTest::newRow("threshold 256 blackens") << "binarize 256" << 0x40ffffffu << 0x40000000u << false;
    // 0x80 is 128 and meets the threshold; 0x7f is 127 and misses it. Each channel is judged by
    // itself, so the result is magenta, not black or white.
    QTest::newRow("threshold inclusive") << "binarize 128" << 0xff807f80u << 0xffff00ffu << false;
    QTest::newRow("swap red blue") << "swap red blue" << 0x11223344u << 0x11443322u << false;
    QTest::newRow("swap red green") << "swap red green" << 0x11223344u << 0x11332244u << false;
    QTest::newRow("swap green blue") << "swap green blue" << 0x11223344u << 0x11224433u << false;
    // The single-precision factor 0.32 is slightly below 0.32: 25 becomes 7, not 8.
    QTest::newRow("noise cleaner 32 on 25") << "scale rgb 32" << 0xff191919u << 0xff070707u << false;
    // 1 x 2.5 = 2.5 is cut to 2, 101 x 2.5 = 252.5 is cut to 252 (fc), and 102 x 2.5 is exactly
    // 255.
    QTest::newRow("scale 250 clamps") << "scale rgb 250" << 0x7f016566u << 0x7f02fcffu << false;
    // 1 / 127 in single precision is slightly below it: 127 x it is 0.99999...
    QTest::newRow("balance 1 on 127") << "colour balance 1 254 60" << 0xff7f7f7fu << 0xff00fe3cu << false;
    QTest::newRow("balance 127 keeps") << "colour balance 127 127 127" << 0x12345678u << 0x12345678u << false;
    // The half-transparent red of a photo with transparency: on its
    // premultiplied words red would grow past alpha.
    QTest::newRow("balance on half-transparent white")
        << "colour balance 1 254 60" << 0x80ffffffu << 0x8002ff78u << true;
    // 255 x 0.32 = 81.6, cut to 81 (0x51). The premultiplied word holds 128 for these channels,
    // which would have given 40.
    QTest::newRow("scale 32 of half-transparent") << "scale rgb 32" << 0x80ffff00u << 0x80515100u << true;
    // Contrast 90 is a factor of 217 / 127, about 1.71. Red stays above 255 despite the brightness
    // of -40 and is clamped; green and blue go below 0 and are clamped there.
    QTest::newRow("brightness and contrast")
        << "bcs brightness and contrast only" << 0x80ff0000u << 0x80ff0000u << true;
    QTest::newRow("grey of half-transparent red") << "grayscale" << 0x80ff0000u << 0x80555555u << true;
    // Premultiplied by alpha 0x40, the value 255 is stored as 64, which is below 128. Comparing
    // the stored words would turn this pixel black; the straight values keep it.
    QTest::newRow("threshold on straight values") << "binarize 128" << 0x40ff00ffu << 0x40ff00ffu << true;
}

void TestColorOperations::handComputedPixels()
{
    QFETCH(QString, operation);
    QFETCH(uint, input);
    QFETCH(uint, expected);
    QFETCH(bool, premultiplied);
    // A row with a name that is not in the table ends here, before a function is looked up and
    // called.
    QVERIFY(operations().contains(operation));
    // onePixel does not convert, so the straight input has to be premultiplied first to be a valid
    // word of that format.
    const QImage source = premultiplied ? onePixel(qPremultiply(input), QImage::Format_ARGB32_Premultiplied)
                                        : onePixel(input);
    const QImage result = operations()[operation].fast(source);
    if (premultiplied)
        QCOMPARE(result.format(), QImage::Format_ARGB32);
    // Compared as hexadecimal text, so that a failure shows the channels and not two large decimal
    // numbers.
    QCOMPARE(QString::number(wordAt(result, 0, 0), 16), QString::number(expected, 16));
    // The literal version must reach the hand-computed value too. matchesLiteralAlgorithm shows
    // only that the two agree, and they could agree on a wrong result.
    QCOMPARE(QString::number(wordAt(operations()[operation].literal(source), 0, 0), 16),
        QString::number(expected, 16));
}

// Red alone sets the limits, 20 and 200, and all three channels are stretched by them. Green and
// blue are chosen to tell this apart: blue holds 10 and 250, outside the red range, and must end
// at 0 and 255.
void TestColorOperations::autoLevelsStretchesRedRange()
{
    QImage image(3, 1, QImage::Format_ARGB32);
    QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(0));
    line[0] = qRgb(20, 110, 10);
    line[1] = qRgb(110, 200, 20);
    line[2] = qRgb(200, 20, 250);
    const QImage result = MGraphX::autoLevels(image, 0, 0);
    // low 20, high 200: ramp fl32(256 / 180) x (i - 20), 255 from 200 up.
    QCOMPARE(wordAt(result, 0, 0), qRgb(0, 128, 0));
    // (110 - 20) x 256 / 180 = 128. Green is 200, the upper limit, where the ramp itself would
    // give 256; values from there on are set to 255 instead.
    QCOMPARE(wordAt(result, 1, 0), qRgb(128, 255, 0));
    QCOMPARE(wordAt(result, 2, 0), qRgb(255, 0, 255));
}

// With one red value the low and high limits coincide and the ramp 256 / (high - low) would divide
// by zero. The operation becomes a threshold at 77 for every channel: 76 gives 0, 77 gives 255.
void TestColorOperations::autoLevelsThresholdsSingleRedValue()
{
    QImage image(2, 1, QImage::Format_ARGB32);
    reinterpret_cast<QRgb*>(image.scanLine(0))[0] = qRgb(77, 76, 200);
    reinterpret_cast<QRgb*>(image.scanLine(0))[1] = qRgb(77, 77, 0);
    const QImage result = MGraphX::autoLevels(image, 0, 0);
    QCOMPARE(wordAt(result, 0, 0), qRgb(255, 0, 255));
    QCOMPARE(wordAt(result, 1, 0), qRgb(255, 255, 0));
}

// The reds are 10, 20, 30 and 40, and green is 15 throughout. Counting down from the top, one
// pixel has reached 40, two 30 and three 20; three is the first count above the two clipped
// pixels, so 20 becomes the upper limit.
void TestColorOperations::autoLevelsClipsHalfAtHundred()
{
    QImage image(4, 1, QImage::Format_ARGB32);
    for (int x = 0; x < 4; ++x)
        reinterpret_cast<QRgb*>(image.scanLine(0))[x] = qRgb(10 * (x + 1), 15, 0);
    // Bright clip 2 of 4 pixels: high is 20 (three pixels reach down to it);
    // low is 10. Ramp fl32(25.6) x (i - 10).
    const QImage result = MGraphX::autoLevels(image, 100, 0);
    // Red 10 is the lower limit and gives 0; green gives (15 - 10) x 25.6 = 128. In the next pixel
    // red 20 is the upper limit and already gives 255.
    QCOMPARE(wordAt(result, 0, 0), qRgb(0, 128, 0));
    QCOMPARE(wordAt(result, 1, 0), qRgb(255, 128, 0));
    QCOMPARE(wordAt(result, 3, 0), qRgb(255, 128, 0));
}

void TestColorOperations::autoLevelsIsOpaqueAndFresh()
{
    const QImage source = Fixtures::variedImage(31, 17, QImage::Format_ARGB32_Premultiplied);
    const QImage result = MGraphX::autoLevels(source, 3, 3);
    QCOMPARE(result.format(), QImage::Format_ARGB32);
    // Pictures from variedImage carry an "OrigSize" text, which resultFormats expects to survive
    // grayscale. Auto levels must return a picture without any text, even though its source had
    // one.
    QVERIFY(result.text().isEmpty());
    for (int y = 0; y < result.height(); ++y)
        for (int x = 0; x < result.width(); ++x)
            QCOMPARE(qAlpha(wordAt(result, x, y)), 255);
}

// A pixel is changed when its hue is less than 10 away from that of "from". Its value is then
// scaled by the ratio of the two values: from 128 to 255, a value of 100 becomes 199.2, cut to
// 199.
void TestColorOperations::replaceHueWindow_data()
{
    QTest::addColumn<QColor>("from");
    QTest::addColumn<QColor>("to");
    QTest::addColumn<QColor>("pixel");
    QTest::addColumn<QColor>("expected");

    // The hue moves from 0 to 120. Both colours have the value 255, so the pixel keeps its own
    // 200.
    QTest::newRow("red to green") << QColor(255, 0, 0) << QColor(0, 255, 0) << QColor(200, 0, 0)
                                  << QColor(0, 200, 0);
    // (255, 43, 0) has hue 10, (255, 42, 0) hue 9.
    QTest::newRow("hue 10 away stays")
        << QColor(255, 0, 0) << QColor(0, 255, 0) << QColor(255, 43, 0) << QColor(255, 43, 0);
    QTest::newRow("hue 9 away moves")
        << QColor(255, 0, 0) << QColor(0, 255, 0) << QColor(255, 42, 0) << QColor::fromHsv(129, 255, 255);
    // Grey has hue -1 and saturation 0: its ratio has no denominator and gives 0.
    QTest::newRow("grey matches grey") << QColor(128, 128, 128) << QColor(0, 0, 255) << QColor(100, 100, 100)
                                       << QColor::fromHsv(240, 0, 199);
    // Hue 8 is 9 away from the -1 of grey and still inside the window. The value becomes 64 x 255
    // / 128 = 127.5, cut to 127. With saturation 0 the expected colour is (127, 127, 127) whatever
    // hue is written here.
    QTest::newRow("grey matches hue 8") << QColor(128, 128, 128) << QColor(0, 0, 255)
                                        << QColor::fromHsv(8, 255, 64) << QColor::fromHsv(248, 0, 127);
    // Hue 9 is 10 away from -1, so the pixel stays as it is.
    QTest::newRow("grey misses hue 9") << QColor(128, 128, 128) << QColor(0, 0, 255)
                                       << QColor::fromHsv(9, 255, 64) << QColor::fromHsv(9, 255, 64);
    // Modulo 359: hue 359 wraps to 0 even when nothing should change.
    QTest::newRow("modulo 359") << QColor::fromHsv(359, 255, 255) << QColor::fromHsv(359, 255, 255)
                                << QColor::fromHsv(359, 255, 255) << QColor::fromHsv(0, 255, 255);
}

void TestColorOperations::replaceHueWindow()
{
    QFETCH(QColor, from);
    QFETCH(QColor, to);
    QFETCH(QColor, pixel);
    QFETCH(QColor, expected);
    const QImage result = MGraphX::replaceHue(onePixel(pixel.rgba()), from, to);
    // The result is premultiplied, yet wordAt can be compared with straight colours below because
    // every pixel of the rows is opaque, and at alpha 255 both forms are the same word.
    QCOMPARE(result.format(), QImage::Format_ARGB32_Premultiplied);
    // QColor's comparison also looks at the colour model, and some expected colours were made from
    // HSV. Passing both sides through an RGBA word leaves only the visible colour to compare.
    QCOMPARE(QColor::fromRgba(wordAt(result, 0, 0)), QColor::fromRgba(expected.rgba()));
}

void TestColorOperations::resultFormats()
{
    const QImage source = Fixtures::variedImage(5, 3, QImage::Format_RGB888);
    // Formats without 32-bit words are worked on as Format_ARGB32, and so
    // are premultiplied ones, whose colours are made straight first.
    QCOMPARE(MGraphX::grayscale(source).format(), QImage::Format_ARGB32);
    for (QImage::Format format :
        { QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied }) {
        const QImage image = Fixtures::variedImage(5, 3, format);
        // Inverting keeps even the premultiplied format, unlike scaleRgb in the next check, which
        // hands that one back as straight Format_ARGB32.
        QCOMPARE(MGraphX::invert(image).format(), format);
        QCOMPARE(MGraphX::scaleRgb(image, 50).format(),
            format == QImage::Format_RGB32 ? format : QImage::Format_ARGB32);
        // The text comes from variedImage; an operation that builds a new picture has to carry it
        // over.
        QCOMPARE(MGraphX::grayscale(image).text(QStringLiteral("OrigSize")), QStringLiteral("4000x3000"));
    }
}

// The one flattening of the program: the preview of a JPEG export and the
// export itself draw the picture over the background.
void TestColorOperations::flattened()
{
    // One pixel for each case: fully clear, fully opaque and half covered.
    QImage image(3, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(0, 0, 0, 0));
    image.setPixel(1, 0, qRgba(255, 0, 0, 255));
    image.setPixel(2, 0, qRgba(255, 0, 0, 128));

    const QImage flat = MGraphX::flattened(image, QColor(0, 0, 255));
    QCOMPARE(flat.format(), image.format());
    QCOMPARE(flat.pixel(0, 0), qRgba(0, 0, 255, 255));
    QCOMPARE(flat.pixel(1, 0), qRgba(255, 0, 0, 255));
    const QRgb half = flat.pixel(2, 0);
    QCOMPARE(qAlpha(half), 255);
    // Red covers 128 / 255 of the pixel and leaves 127 / 255 to the blue background. One step of
    // tolerance allows for different rounding; flattenedMatchesPainter tests the exact values.
    QVERIFY(qAbs(qRed(half) - 128) <= 1 && qGreen(half) == 0 && qAbs(qBlue(half) - 127) <= 1);

    // A null picture comes back null.
    QVERIFY(MGraphX::flattened(QImage(), Qt::white).isNull());
}

namespace {

// The flattening as the export did it before its row kernel: the painter's
// source-over drawing onto a filled copy.
QImage painterFlattened(const QImage& image, const QColor& background)
{
    QImage result(image.size(), image.format());
    // A new QImage holds undefined memory and source-over blends with what is there, so the
    // background must be in place before the picture is drawn.
    result.fill(background);
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(QRect(0, 0, image.width(), image.height()), image, image.rect());
    // Ends the painting before the picture is handed out, so that no painter is still active on
    // it.
    painter.end();
    return result;
}

// Every alpha against every value of each channel, laid out so that a
// row's pixels start at every offset of the painter's vector code.
QImage everyAlphaAndValue(int width, QImage::Format format, quint32 seed)
{
    // The added row makes up for the division: 65536 / 61 is 1074, and 1074 rows would miss the
    // last 22 pixels. Pixels past index 65535 start over at alpha 0.
    QImage image(width, 256 * 256 / width + 1, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const quint32 index = quint32(y * width + x);
            const quint32 value = index & 0xff;
            // The low byte of the index is the value and the next byte the alpha, so index 0x80ff
            // has value 255 at alpha 128. Multiplying by the odd 7 reorders 0..255 without a
            // repeat and blue runs backwards, so at each alpha every channel takes all 256 values,
            // in different combinations.
            row[x] = qRgba(int(value), int((value * 7 + seed) & 0xff), int((255 - value + seed * 3) & 0xff),
                int((index >> 8) & 0xff));
        }
    }
    // Made straight and converted afterwards, so no channel of a premultiplied word exceeds its
    // alpha.
    return image.convertToFormat(format);
}

} // namespace

void TestColorOperations::flattenedMatchesPainter_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("width");
    QTest::addColumn<QColor>("background");
    for (const QImage::Format format : { QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied }) {
        const QByteArray name = format == QImage::Format_ARGB32 ? "straight" : "premultiplied";
        QTest::newRow(name + ", white, 256 wide") << int(format) << 256 << QColor(Qt::white);
        QTest::newRow(name + ", black, 255 wide") << int(format) << 255 << QColor(Qt::black);
        QTest::newRow(name + ", mixed, 61 wide") << int(format) << 61 << QColor(37, 200, 129);
        // Width 3 is below a four-pixel vector step. It also gives the tallest picture, 21846
        // rows, which still lies within the rows the painter can draw; a width of 1 would not.
        QTest::newRow(name + ", mixed, 3 wide") << int(format) << 3 << QColor(254, 1, 128);
        QTest::newRow(name + ", grey, 1031 wide") << int(format) << 1031 << QColor(127, 128, 129);
    }
    // What the export never gives it: the painter still draws them.
    QTest::newRow("RGBA8888") << int(QImage::Format_RGBA8888) << 300 << QColor(10, 20, 30);
    QTest::newRow("see-through background") << int(QImage::Format_ARGB32) << 300 << QColor(10, 20, 30, 100);
}

// The row kernel against the painter, over every alpha and channel value.
void TestColorOperations::flattenedMatchesPainter()
{
    QFETCH(int, format);
    QFETCH(int, width);
    QFETCH(QColor, background);
    // The seed changes which channel values meet in one pixel: 91 shifts green by 91 and blue by
    // 273, which is 17 modulo 256.
    for (quint32 seed : { 0u, 91u }) {
        const QImage image = everyAlphaAndValue(width, QImage::Format(format), seed);
        const QImage flat = MGraphX::flattened(image, background);
        const QImage expected = painterFlattened(image, background);
        QCOMPARE(flat.format(), expected.format());
        QCOMPARE(flat.size(), expected.size());
        // Row by row, so that a failure names the row. All formats in the rows have 32 bits per
        // pixel, so the lines have no padding bytes whose content could differ.
        for (int y = 0; y < flat.height(); ++y)
            QVERIFY2(
                std::memcmp(flat.constScanLine(y), expected.constScanLine(y), size_t(flat.bytesPerLine()))
                    == 0,
                qPrintable(QStringLiteral("row %1").arg(y)));
    }
}

// For XPM: fully transparent pixels stay transparent (as transparent black),
// every other one is laid over the background as for JPEG. A picture with no
// transparency is handed back as it is.
void TestColorOperations::flattenedKeepsClearPixels()
{
    for (const QImage::Format format : { QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied }) {
        // At width 256 the alpha equals the row number, so row 0 is clear, and so is the extra row
        // 256. In the straight format these pixels still carry colours, which must be gone in the
        // result.
        const QImage image = everyAlphaAndValue(256, format, 5);
        const QImage kept = MGraphX::flattened(image, QColor(40, 90, 160), MGraphX::ClearPixels::Kept);
        const QImage over = painterFlattened(image, QColor(40, 90, 160));
        for (int y = 0; y < image.height(); ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            const auto* out = reinterpret_cast<const QRgb*>(kept.constScanLine(y));
            const auto* expected = reinterpret_cast<const QRgb*>(over.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                QCOMPARE(out[x], qAlpha(in[x]) == 0 ? QRgb(0) : expected[x]);
        }
    }
    QImage opaque(40, 30, QImage::Format_ARGB32);
    opaque.fill(qRgba(1, 2, 3, 255));
    // Compares the addresses, not the pixels: an opaque picture comes back sharing the same data,
    // without a copy being made.
    QCOMPARE(MGraphX::flattened(opaque, Qt::white).constBits(), opaque.constBits());
    QCOMPARE(
        MGraphX::flattened(opaque, Qt::white, MGraphX::ClearPixels::Kept).constBits(), opaque.constBits());
}

// The painter draws no row below 32767; every row is laid over the
// background alike.
void TestColorOperations::flattenedReachesEveryRow()
{
    // More rows than the painter's limit. All pixels are equal, so the first one tells what the
    // others must be; the rows checked lie on both sides of the limit and at the very end.
    QImage image(2, 40000, QImage::Format_ARGB32);
    image.fill(qRgba(200, 100, 50, 77));
    const QImage flat = MGraphX::flattened(image, QColor(1, 2, 3));
    const QRgb first = flat.pixel(0, 0);
    QCOMPARE(qAlpha(first), 255);
    for (const int y : { 32766, 32767, 39999 })
        QCOMPARE(flat.pixel(1, y), first);
}

// A Stop asked during the rows ends the flattening with no picture.
void TestColorOperations::flattenedStops()
{
    QImage image(64, 4000, QImage::Format_ARGB32);
    image.fill(qRgba(200, 100, 50, 128));
    // Atomic, so that the callback may also be called from several threads at once.
    std::atomic<int> asked { 0 };
    // Answers no to the first question and yes from the second on. A flattening that asks only
    // once before it starts would finish and fail the test.
    const QImage flat = MGraphX::flattened(
        image, Qt::white, MGraphX::ClearPixels::OnBackground, [&asked] { return ++asked > 1; });
    QVERIFY(flat.isNull());
    QVERIFY(asked.load() >= 2);
    // The same picture with a callback that never stops must give a result, so the null above is
    // due to the stop.
    QVERIFY(!MGraphX::flattened(image, Qt::white, MGraphX::ClearPixels::OnBackground, [] {
        return false;
    }).isNull());
}

void TestColorOperations::hasTransparency_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QRgb>("pixel");
    QTest::addColumn<bool>("expected");
    QTest::newRow("straight opaque") << int(QImage::Format_ARGB32) << qRgba(9, 8, 7, 255) << false;
    // 254 is the highest alpha that still counts as transparency.
    QTest::newRow("straight nearly opaque") << int(QImage::Format_ARGB32) << qRgba(9, 8, 7, 254) << true;
    QTest::newRow("straight clear") << int(QImage::Format_ARGB32) << qRgba(0, 0, 0, 0) << true;
    QTest::newRow("premultiplied opaque")
        << int(QImage::Format_ARGB32_Premultiplied) << qRgba(9, 8, 7, 255) << false;
    QTest::newRow("premultiplied half")
        << int(QImage::Format_ARGB32_Premultiplied) << qRgba(9, 8, 7, 128) << true;
    // These formats store no alpha. The alpha of 0 written by the test is lost in the conversion,
    // so the answer must be no.
    QTest::newRow("RGB32") << int(QImage::Format_RGB32) << qRgba(9, 8, 7, 0) << false;
    QTest::newRow("RGB888") << int(QImage::Format_RGB888) << qRgba(9, 8, 7, 0) << false;
}

// One pixel anywhere is enough: at the start, the end, or alone in a row.
void TestColorOperations::hasTransparency()
{
    QFETCH(int, format);
    QFETCH(QRgb, pixel);
    QFETCH(bool, expected);
    for (const QPoint at : { QPoint(0, 0), QPoint(1999, 1499), QPoint(1000, 700) }) {
        QImage image(2000, 1500, QImage::Format_ARGB32);
        // Everything is opaque except the one pixel set next, so a yes can come from that pixel
        // alone.
        image.fill(qRgba(1, 2, 3, 255));
        // Set while the picture is still Format_ARGB32; the conversion below then carries the
        // pixel into the format under test.
        image.setPixel(at, pixel);
        if (QImage::Format(format) != QImage::Format_ARGB32)
            image = image.convertToFormat(QImage::Format(format));
        QCOMPARE(MGraphX::hasTransparency(image), expected);
    }
    QVERIFY(!MGraphX::hasTransparency(QImage()));
}

// A Stop during the look: unknown, taken for transparency, and the
// flattening that follows gives no picture.
void TestColorOperations::hasTransparencyStops()
{
    QImage image(64, 4000, QImage::Format_ARGB32);
    // Entirely opaque, so the yes below can come only from the stop; without a stop the same
    // picture gives no.
    image.fill(qRgba(1, 2, 3, 255));
    QVERIFY(MGraphX::hasTransparency(image, [] { return true; }));
    QVERIFY(!MGraphX::hasTransparency(image, [] { return false; }));
    QVERIFY(MGraphX::flattened(image, Qt::white, MGraphX::ClearPixels::OnBackground, [] {
        return true;
    }).isNull());
}

// The test class is defined in a .cpp, so the meta-object code that moc makes for it is included
// below; without it the Q_OBJECT members would be undefined.
GW_TEST_MAIN_NOAPP(TestColorOperations)
#include "tst_ColorOperations.moc"

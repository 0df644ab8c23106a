/*
 * Tests ColorMatrix against a plain reimplementation of its arithmetic. Factors holds the expected
 * 4 x 4 matrix, literalTransform() applies it to one pixel and literalApply() to a whole image.
 * matrixRows() pairs a series of setter calls with the factors they should produce, and the same
 * rows drive both the transform() test and the apply() test. The remaining tests use fixed pixel
 * values, images in other formats, factors that are not finite, and copies.
 */
#include "ColorMatrix.h"
#include "TestSupport.h"
#include "VariedImages.h"

#include <cmath>
#include <functional>
#include <limits>

using MGraphX::ColorMatrix;

namespace {

// The matrix as the description gives it, m[in][out].
struct Factors {
    // Both indexes run red, green, blue, alpha, so m[0][2] is the share of the red input in the
    // blue output.
    float m[4][4];
};

Factors identity()
{
    Factors f {};
    for (int i = 0; i < 4; ++i)
        f.m[i][i] = 1.0f;
    return f;
}

// Literal transform: the sum in extended precision, truncated toward zero,
// clamped to 0..255; a sum that is not a number counts as 0.
unsigned literalChannel(long double v)
{
    // Must come before the comparisons: both are false for NaN, and converting NaN to unsigned is
    // undefined. Infinities need no case of their own, since they compare as above 255 or below 0.
    if (std::isnan(v))
        return 0;
    const long double t = std::trunc(v);
    if (t < 0)
        return 0;
    if (t > 255)
        return 255;
    return unsigned(t);
}

unsigned literalTransform(const Factors& f, int r, int g, int b, int a)
{
    unsigned out[4];
    // One column of the matrix per output channel. The cast on the first operand of each product
    // carries the whole sum into long double, so large inputs cannot overflow an int.
    for (int c = 0; c < 4; ++c)
        out[c] = literalChannel((long double)r * f.m[0][c] + (long double)g * f.m[1][c]
            + (long double)b * f.m[2][c] + (long double)a * f.m[3][c]);
    // Packs the result as alpha, red, green, blue from the top byte down, the order of a QRgb,
    // which differs from the index order of out.
    return out[3] << 24 | out[0] << 16 | out[1] << 8 | out[2];
}

// Literal apply: a copy, rewritten word by word through scanLine.
QImage literalApply(const Factors& f, const QImage& image)
{
    if (image.isNull())
        return image;
    // The three formats with 32-bit words keep their format and their words are used as stored, so
    // premultiplied colours are not divided by alpha first. Other formats become ARGB32.
    QImage copy = (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
                      || image.format() == QImage::Format_ARGB32_Premultiplied)
        ? image
        : image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < copy.height(); ++y) {
        // The non-const scanLine() detaches the copy from the image it shares its pixels with, so
        // the caller's image is not written to.
        quint32* row = reinterpret_cast<quint32*>(copy.scanLine(y));
        for (int x = 0; x < copy.width(); ++x) {
            const quint32 p = row[x];
            row[x] = literalTransform(
                f, int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff), int(p >> 24));
        }
    }
    return copy;
}

// setUp runs on a freshly made ColorMatrix, and expected must describe the state after all of its
// calls.
struct MatrixCase {
    std::function<void(ColorMatrix&)> setUp;
    Factors expected;
};

// Each colour output takes an equal share of the three inputs, plus s of its own. For s = 0.5 the
// share is 0.1667 and the diagonal 0.6667, so a column still adds up to 1 and greys keep their
// value. The work is done in double and rounded to float once at the end; rounding earlier could
// change the last bit. The alpha factors pass through unchanged.
Factors saturationFactors(Factors f, float s)
{
    const double share = (1.0 - double(s)) / 3.0;
    for (int i = 0; i < 3; ++i)
        for (int o = 0; o < 3; ++o)
            f.m[i][o] = i == o ? float(double(s) + share) : float(share);
    return f;
}

// The three weights add up to 1, and all three colour outputs get the same ones, which makes the
// result grey. Pure red gives 255 x 0.3086 = 78.69, truncated to 78.
Factors luminanceFactors(Factors f)
{
    for (int o = 0; o < 3; ++o) {
        f.m[0][o] = 0.3086f;
        f.m[1][o] = 0.6094f;
        f.m[2][o] = 0.0820f;
    }
    return f;
}

// Each output gets the sum of the three inputs times its own weight, and the weights are divided
// by the sum of the rounded-up tints. For 0.4, 2.5, 0 the divisor is 1 + 3 + 0 = 4 and the weights
// are 0.1, 0.625 and 0. Colour and alpha no longer feed each other, and alpha is scaled by a.
Factors tintedGreyFactors(Factors f, float r, float g, float b, float a)
{
    float d = float(std::ceil(double(r)) + std::ceil(double(g)) + std::ceil(double(b)));
    // Written as a negated test so that NaN also ends up with a divisor of 1, as zero and negative
    // sums do.
    if (!(d > 0))
        d = 1;
    const float w[3] = { float(r / double(d)), float(g / double(d)), float(b / double(d)) };
    for (int i = 0; i < 3; ++i) {
        for (int o = 0; o < 3; ++o)
            f.m[i][o] = w[o];
        f.m[i][3] = 0;
        f.m[3][i] = 0;
    }
    f.m[3][3] = a;
    return f;
}

// Exchanges two output columns for the three colour inputs; the row of the alpha input is left as
// it is.
Factors swapped(Factors f, int first, int second)
{
    for (int i = 0; i < 3; ++i)
        std::swap(f.m[i][first], f.m[i][second]);
    return f;
}

} // namespace

// Lets QTest store a MatrixCase in a data column and QFETCH read it back. The macro has to stand
// outside the unnamed namespace.
Q_DECLARE_METATYPE(MatrixCase)

class TestColorMatrix : public QObject {
    Q_OBJECT

private:
    // Not a slot, so Qt Test does not run it by itself; the two _data slots call it.
    static void matrixRows()
    {
        QTest::addColumn<MatrixCase>("matrixCase");
        const Factors id = identity();
        QTest::newRow("identity") << MatrixCase { [](ColorMatrix&) {}, id };
        Factors scaled = id;
        // The same expressions as in the setter call below, computed in double and then rounded,
        // so both sides hold identical floats.
        scaled.m[0][0] = float(200 / 127.0);
        scaled.m[1][1] = float(1 / 127.0);
        scaled.m[2][2] = float(32 / 100.0);
        scaled.m[3][3] = 0.5f;
        QTest::newRow("scale with a halved alpha") << MatrixCase {
            [](ColorMatrix& m) { m.setScale(float(200 / 127.0), float(1 / 127.0), float(32 / 100.0), 0.5f); },
            scaled
        };
        Factors rgb = id;
        rgb.m[0][0] = rgb.m[1][1] = rgb.m[2][2] = float(32 / 100.0);
        QTest::newRow("rgb scale 32 percent")
            << MatrixCase { [](ColorMatrix& m) { m.setRgbScale(float(32 / 100.0)); }, rgb };
        QTest::newRow("saturation 0.5")
            << MatrixCase { [](ColorMatrix& m) { m.setSaturation(0.5f); }, saturationFactors(id, 0.5f) };
        QTest::newRow("saturation 1.7")
            << MatrixCase { [](ColorMatrix& m) { m.setSaturation(1.7f); }, saturationFactors(id, 1.7f) };
        // Factors far apart in size need the extended sum.
        QTest::newRow("saturation just below 1")
            << MatrixCase { [](ColorMatrix& m) { m.setSaturation(0.9999997f); },
                   saturationFactors(id, 0.9999997f) };
        // The nine colour factors all become NaN, so red, green and blue come out as 0 while alpha
        // still passes through.
        QTest::newRow("saturation not a number")
            << MatrixCase { [](ColorMatrix& m) { m.setSaturation(std::numeric_limits<float>::quiet_NaN()); },
                   saturationFactors(id, std::numeric_limits<float>::quiet_NaN()) };
        QTest::newRow("saturation -0.3")
            << MatrixCase { [](ColorMatrix& m) { m.setSaturation(-0.3f); }, saturationFactors(id, -0.3f) };
        Factors average = id;
        // The float nearest to a third lies slightly above it, so a grey pixel keeps its value: 60
        // x 0.33333334 is just over 20 and truncates to 20, not 19.
        for (int i = 0; i < 3; ++i)
            for (int o = 0; o < 3; ++o)
                average.m[i][o] = 0.33333334f;
        QTest::newRow("grey average") << MatrixCase { [](ColorMatrix& m) { m.setGreyAverage(); }, average };
        QTest::newRow("grey luminance")
            << MatrixCase { [](ColorMatrix& m) { m.setGreyLuminance(); }, luminanceFactors(id) };
        QTest::newRow("tinted grey 1 1 1 1")
            << MatrixCase { [](ColorMatrix& m) { m.setTintedGrey(1, 1, 1, 1); },
                   tintedGreyFactors(id, 1, 1, 1, 1) };
        QTest::newRow("tinted grey 0.4 2.5 0 0.8")
            << MatrixCase { [](ColorMatrix& m) { m.setTintedGrey(0.4f, 2.5f, 0.0f, 0.8f); },
                   tintedGreyFactors(id, 0.4f, 2.5f, 0.0f, 0.8f) };
        // The rounded-up sum is -4, so the divisor falls back to 1 and the negative weights
        // remain.
        QTest::newRow("tinted grey with no positive sum")
            << MatrixCase { [](ColorMatrix& m) { m.setTintedGrey(-2, -1, -1, 1); },
                   tintedGreyFactors(id, -2, -1, -1, 1) };
        // Starts from zeros, not from the identity: the colour outputs become 0 and alpha is the
        // sum of all four inputs.
        Factors alphaFromColour {};
        for (int i = 0; i < 4; ++i)
            alphaFromColour.m[i][3] = 1;
        QTest::newRow("alpha from colour")
            << MatrixCase { [](ColorMatrix& m) { m.setAlphaFromColour(); }, alphaFromColour };
        QTest::newRow("luminance then red and blue swapped") << MatrixCase { [](ColorMatrix& m) {
                                                                                m.setGreyLuminance();
                                                                                m.setScale(2, 1, 0.5f, 1);
                                                                                m.swapRedBlue();
                                                                            },
            [&] {
                // setScale() replaces the diagonal instead of multiplying it and leaves the other
                // luminance weights in place. The swap then moves red's factor 2 from the red
                // output to the blue one.
                Factors f = luminanceFactors(id);
                f.m[0][0] = 2;
                f.m[1][1] = 1;
                f.m[2][2] = 0.5f;
                return swapped(f, 0, 2);
            }() };
        QTest::newRow("scale then green swaps") << MatrixCase { [](ColorMatrix& m) {
                                                                   m.setScale(1.25f, 0.75f, 3, 1);
                                                                   m.swapRedGreen();
                                                                   m.swapGreenBlue();
                                                               },
            [&] {
                // The order of the swaps matters. Red's 1.25 moves to the green output and from
                // there to blue, green's 0.75 ends in red, and blue's 3 ends in green. With the
                // swaps exchanged, red would stop at green.
                Factors f = id;
                f.m[0][0] = 1.25f;
                f.m[1][1] = 0.75f;
                f.m[2][2] = 3;
                return swapped(swapped(f, 0, 1), 1, 2);
            }() };
        // Includes an alpha factor of 4, so the row also shows that reset() restores alpha and not
        // just the colours.
        QTest::newRow("reset after changes") << MatrixCase { [](ColorMatrix& m) {
                                                                m.setTintedGrey(1, 2, 3, 4);
                                                                m.reset();
                                                            },
            id };
    }

private slots:
    void transformFollowsTheFormula_data() { matrixRows(); }
    void transformFollowsTheFormula()
    {
        QFETCH(MatrixCase, matrixCase);
        ColorMatrix matrix;
        matrixCase.setUp(matrix);
        // Every value of each channel against a spread of the others, plus
        // inputs outside 0..255 (transform takes any int).
        for (int v = 0; v < 256; ++v)
            for (int k = 0; k < 256; k += 17) {
                // k takes the 16 values 0, 17, ... 255, and the formulas keep g and b within
                // 0..255. The four calls below rotate the arguments so that v appears once in each
                // position.
                const int r = v, g = (k * 3 + v) & 255, b = (255 - k) ^ (v & 15), a = k;
                QCOMPARE(matrix.transform(r, g, b, a), literalTransform(matrixCase.expected, r, g, b, a));
                QCOMPARE(matrix.transform(g, r, a, b), literalTransform(matrixCase.expected, g, r, a, b));
                QCOMPARE(matrix.transform(b, a, r, g), literalTransform(matrixCase.expected, b, a, r, g));
                QCOMPARE(matrix.transform(a, b, g, r), literalTransform(matrixCase.expected, a, b, g, r));
            }
        // The largest and smallest int make products far outside 32 bits; these must clamp and not
        // wrap round.
        const int odd[]
            = { -1, -300, 256, 1000, std::numeric_limits<int>::max(), std::numeric_limits<int>::min() };
        for (int v : odd)
            QCOMPARE(matrix.transform(v, 100, v, v), literalTransform(matrixCase.expected, v, 100, v, v));
    }

    void applyMatchesTheLiteralLoop_data() { matrixRows(); }
    void applyMatchesTheLiteralLoop()
    {
        QFETCH(MatrixCase, matrixCase);
        ColorMatrix matrix;
        matrixCase.setUp(matrix);
        for (const VariedImages::Case& c : VariedImages::cases()) {
            const QImage result = matrix.apply(c.image);
            // An empty text means equal images; otherwise it says what differs, and the case name
            // is put in front of it.
            const QString diff = VariedImages::difference(result, literalApply(matrixCase.expected, c.image));
            QVERIFY2(diff.isEmpty(), qPrintable(c.name + QStringLiteral(": ") + diff));
        }
    }

    void applyLeavesTheSourceAlone()
    {
        const QImage source = VariedImages::varied(300, 4, QImage::Format_ARGB32);
        // copy() makes separate pixels. A plain assignment would share them with source, and a
        // stray write into that shared memory would then change both sides of the comparison.
        const QImage before = source.copy();
        ColorMatrix matrix;
        matrix.setGreyLuminance();
        const QImage result = matrix.apply(source);
        // constBits() does not detach, so the addresses are those of the buffers in use. Different
        // ones prove that the result does not share the source's pixels.
        QVERIFY(result.constBits() != source.constBits());
        COMPARE_IMAGE_WORDS(source, before);
    }

    void applyConvertsImagesWithoutPixelWords_data()
    {
        QTest::addColumn<QImage>("image");
        QImage indexed(5, 3, QImage::Format_Indexed8);
        // The second entry has an alpha of 70, so the conversion has to carry the transparency of
        // the colour table over.
        indexed.setColorTable({ qRgb(10, 20, 30), qRgba(200, 100, 50, 70), qRgb(255, 255, 255) });
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                indexed.setPixel(x, y, uint((x + y) % 3));
        QTest::newRow("indexed") << indexed;
        QTest::newRow("rgb888")
            << VariedImages::varied(33, 6, QImage::Format_ARGB32).convertToFormat(QImage::Format_RGB888);
        QTest::newRow("grayscale8")
            << VariedImages::varied(7, 7, QImage::Format_RGB32).convertToFormat(QImage::Format_Grayscale8);
    }
    void applyConvertsImagesWithoutPixelWords()
    {
        QFETCH(QImage, image);
        ColorMatrix matrix;
        // Blue has a factor of 1, which is why the expected matrix below changes only the other
        // three.
        matrix.setScale(0.5f, 2, 1, 0.25f);
        const QImage result = matrix.apply(image);
        QCOMPARE(result.format(), QImage::Format_ARGB32);
        Factors f = identity();
        f.m[0][0] = 0.5f;
        f.m[1][1] = 2;
        f.m[3][3] = 0.25f;
        COMPARE_IMAGE_WORDS(result, literalApply(f, image));
    }

    // The examples of the description, each one pixel.
    void examples_data()
    {
        // The number selects a case in examples(); 0 has none there and leaves the matrix at its
        // initial identity.
        QTest::addColumn<int>("setter");
        QTest::addColumn<QColor>("input");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("identity keeps the pixel") << 0 << QColor(12, 34, 56, 78) << QColor(12, 34, 56, 78);
        QTest::newRow("scale 2 clamps red 200") << 1 << QColor(200, 5, 6, 7) << QColor(255, 5, 6, 7);
        QTest::newRow("scale 2 doubles red 100") << 1 << QColor(100, 5, 6, 7) << QColor(200, 5, 6, 7);
        // (10 + 20 + 31) / 3 = 20.33, truncated to 20.
        QTest::newRow("saturation 0 is the average") << 2 << QColor(10, 20, 31, 9) << QColor(20, 20, 20, 9);
        QTest::newRow("saturation 1 is the identity") << 3 << QColor(10, 20, 31, 9) << QColor(10, 20, 31, 9);
        QTest::newRow("luminance of pure red is 78") << 4 << QColor(255, 0, 0) << QColor(78, 78, 78);
        // In decimals 40 x 0.6094 + 32 x 0.0820 is exactly 27. The weights as floats put the sum
        // just below that, and truncation gives 26; a sum rounded to float could land on 27.
        QTest::newRow("luminance in extended precision") << 4 << QColor(0, 40, 32) << QColor(26, 26, 26);
        QTest::newRow("tinted grey 1 1 1 1 is the mean")
            << 5 << QColor(100, 101, 103, 50) << QColor(101, 101, 101, 50);
        QTest::newRow("red and blue swapped") << 6 << QColor(10, 20, 30) << QColor(30, 20, 10);
        QTest::newRow("alpha from colour") << 7 << QColor(10, 20, 30, 40) << QColor(0, 0, 0, 100);
        // 100 + 20 + 30 + 140 = 290, limited to 255.
        QTest::newRow("alpha from colour clamps") << 7 << QColor(100, 20, 30, 140) << QColor(0, 0, 0, 255);
        // As a float 1/127 is slightly too small, so 127 times it stays below 1. The next row is
        // alike: 25 x 0.32 would be 8 but ends just under it.
        QTest::newRow("balance 1 of 127 on 127 is 0") << 8 << QColor(127, 0, 0) << QColor(0, 0, 0);
        QTest::newRow("scale 32 percent on 25 is 7") << 9 << QColor(25, 25, 25) << QColor(7, 7, 7);
    }
    void examples()
    {
        QFETCH(int, setter);
        QFETCH(QColor, input);
        QFETCH(QColor, expected);
        ColorMatrix m;
        switch (setter) {
        case 1:
            m.setScale(2, 1, 1, 1);
            break;
        case 2:
            m.setSaturation(0);
            break;
        case 3:
            m.setSaturation(1);
            break;
        case 4:
            m.setGreyLuminance();
            break;
        case 5:
            m.setTintedGrey(1, 1, 1, 1);
            break;
        case 6:
            m.swapRedBlue();
            break;
        case 7:
            m.setAlphaFromColour();
            break;
        case 8:
            m.setScale(float(1 / 127.0), 1, 1, 1);
            break;
        case 9:
            m.setRgbScale(float(32 / 100.0));
            break;
        default:
            break;
        }
        // transform() returns its result in the layout of QRgb, so it can be compared with
        // QColor::rgba() directly. The same example then goes through apply() as a single pixel.
        QCOMPARE(m.transform(input.red(), input.green(), input.blue(), input.alpha()), expected.rgba());

        QImage image(1, 1, QImage::Format_ARGB32);
        image.setPixel(0, 0, input.rgba());
        QCOMPARE(m.apply(image).pixel(0, 0), expected.rgba());
    }

    void factorsThatAreNotNumbersGiveZero()
    {
        ColorMatrix m;
        m.setScale(std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
            -std::numeric_limits<float>::infinity(), 1);
        // Red is NaN and gives 0, green is 9 x infinity and clamps to 255, blue is minus infinity
        // and clamps to 0, and alpha keeps its 9.
        QCOMPARE(m.transform(9, 9, 9, 9), 0x09 << 24 | 0x00ff00u);
        QCOMPARE(m.transform(9, 0, 9, 9), 0x09u << 24); // 0 x infinity

        // A full matrix with factors that are not finite: images get what
        // transform() gives.
        for (const float factor :
            { std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() }) {
            ColorMatrix general;
            // By the formula in saturationFactors() an infinite s gives shares of minus infinity
            // and a diagonal of infinity minus infinity, which is NaN.
            general.setSaturation(factor);
            QImage image(3, 1, QImage::Format_ARGB32);
            // The zeros matter: 0 times infinity is NaN, while other values give an infinity that
            // clamps.
            const QRgb pixels[] = { qRgba(9, 0, 200, 255), qRgba(0, 0, 0, 7), qRgba(255, 128, 1, 90) };
            for (int x = 0; x < 3; ++x)
                image.setPixel(x, 0, pixels[x]);
            const QImage result = general.apply(image);
            for (int x = 0; x < 3; ++x)
                QCOMPARE(result.pixel(x, 0),
                    general.transform(
                        qRed(pixels[x]), qGreen(pixels[x]), qBlue(pixels[x]), qAlpha(pixels[x])));
        }
    }

    void copiesCarryTheFactors()
    {
        ColorMatrix source;
        source.setGreyLuminance();
        source.swapRedGreen();
        QObject parent;
        // Gives the source a parent, so the check on the copy can show that the parent is not
        // carried over.
        source.setParent(&parent);

        ColorMatrix copy(source);
        QCOMPARE(copy.parent(), nullptr);
        ColorMatrix assigned;
        // Starts from different factors, so an assign() that did nothing would be noticed.
        assigned.setTintedGrey(3, 2, 1, 0);
        QCOMPARE(&assigned.assign(source), &assigned);
        for (int v = 0; v < 256; v += 5) {
            const unsigned expected = source.transform(v, 255 - v, v / 2, 77);
            QCOMPARE(copy.transform(v, 255 - v, v / 2, 77), expected);
            QCOMPARE(assigned.transform(v, 255 - v, v / 2, 77), expected);
        }
        // parent is declared after source and so is destroyed first. It would delete source as its
        // child, although source lives on the stack, so the link has to be cut before the function
        // ends.
        source.setParent(nullptr);
    }
};

GW_TEST_MAIN_NOAPP(TestColorMatrix)
#include "tst_colormatrix.moc"

/*
 * Checks the MGraphX functions that combine two pictures, some with a mask or a tolerance, against
 * a second implementation in Reference and against pixels worked out by hand. One table maps an
 * operation name to a fast and a literal function; test rows carry that name and the test slots
 * look the functions up by it, so row texts and table keys have to match. The later slots call
 * MGraphX directly. Where exact bytes matter, pixels are compared as raw 32-bit words, so alpha
 * and colour are checked without any conversion between.
 */
#include "CombineOperations.h"
#include "OperationFixtures.h"
#include "ReferenceFurtherOperations.h"
#include "TestSupport.h"

#include <climits>

namespace {

using Operations = Fixtures::OperationTable<QImage(const QImage&, const QImage&, const QImage&)>;

// The lambda runs once, on the first call, and the static table is const from then on, so the
// returned reference stays valid for the whole run. Entries share one signature of three pictures;
// operations that need no mask ignore the third, which lets one loop drive them all.
const Operations& operations()
{
    static const Operations table = [] {
        Operations t;
        t["difference"] = { [](const QImage& a, const QImage& b, const QImage&) {
                               return MGraphX::difference(a, b);
                           },
            [](const QImage& a, const QImage& b, const QImage&) { return Reference::difference(a, b); } };
        t["average"]
            = { [](const QImage& a, const QImage& b, const QImage&) { return MGraphX::average(a, b); },
                  [](const QImage& a, const QImage& b, const QImage&) { return Reference::average(a, b); } };
        // This entry and the next share one reference function, whose last argument selects the
        // block variant.
        t["interlace"] = {
            [](const QImage& a, const QImage& b, const QImage&) { return MGraphX::interlace(a, b); },
            [](const QImage& a, const QImage& b, const QImage&) { return Reference::interlace(a, b, false); }
        };
        t["interlace blocks"] = {
            [](const QImage& a, const QImage& b, const QImage&) { return MGraphX::interlaceBlocks(a, b); },
            [](const QImage& a, const QImage& b, const QImage&) { return Reference::interlace(a, b, true); }
        };
        t["copy masked"] = { MGraphX::copyMasked, Reference::copyMasked };
        // The tolerance becomes part of the key. Rows further down name "replace similar 0",
        // "replace similar 40" and "replace similar 256", so those values have to stay in this
        // list. 256 lies just above 255, the largest difference two channels can have, and INT_MIN
        // and INT_MAX cover the ends of the range.
        for (int tolerance : { INT_MIN, 0, 1, 40, 128, 256, INT_MAX }) {
            // Both lambdas capture the tolerance by value because they outlive the loop variable;
            // a reference would dangle once the table is built.
            t[QStringLiteral("replace similar %1").arg(tolerance)]
                = { [=](const QImage& a, const QImage& b, const QImage&) {
                       return MGraphX::replaceSimilar(a, b, tolerance);
                   },
                      [=](const QImage& a, const QImage& b, const QImage&) {
                          return Reference::replaceSimilar(a, b, tolerance);
                      } };
        }
        return t;
    }();
    return table;
}

// A mask with black, nearly black and translucent black pixels.
QImage maskLike(const QImage& image, quint32 seed)
{
    QImage mask = Fixtures::variedImage(image.width(), image.height(), QImage::Format_ARGB32, seed);
    for (int y = 0; y < mask.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(mask.scanLine(y));
        for (int x = 0; x < mask.width(); ++x) {
            // The hash sorts pixels into three groups. Remainder 0 clears the colour, remainder 1
            // leaves a single channel at 1, remainder 2 keeps the varied pixel. With h = 7, 7 % 3
            // is 1 and 7 % 4 % 3 is 0, so the colour becomes 0x000001; with h = 10 the shift is 16
            // and it becomes 0x010000. The alpha byte is kept, so black also occurs with alpha
            // below 255.
            const quint32 h = Fixtures::mix(quint32(x * 31 + y) + seed);
            if (h % 3 == 0)
                line[x] &= 0xff000000u;
            else if (h % 3 == 1)
                line[x] = (line[x] & 0xff000000u) | (1u << (8 * (h % 4 % 3)));
        }
    }
    return mask;
}

// Returns the stored word itself, whereas QImage::pixel() would convert premultiplied colours
// back. The image must have a 32-bit format and the position must lie inside it, since nothing is
// checked here.
QRgb wordAt(const QImage& image, int x = 0, int y = 0)
{
    return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
}

// Filling with an integer stores it unchanged in ARGB32, so a word such as 0x000000ff keeps its
// blue although its alpha is 0.
QImage filled(int w, int h, QRgb word, QImage::Format format = QImage::Format_ARGB32)
{
    QImage image(w, h, format);
    image.fill(word);
    return image;
}

} // namespace

// Qt Test finds the tests through the private slots. A slot named like a test plus "_data" fills
// the rows, and the test then runs once for each row, so the two names must be changed together.
class TestCombineOperations : public QObject {
    Q_OBJECT

private slots:
    void matchesLiteralAlgorithm_data();
    void matchesLiteralAlgorithm();
    void handComputedPixels_data();
    void handComputedPixels();
    void onlyTheCommonAreaChanges_data();
    void onlyTheCommonAreaChanges();
    void differenceWithItselfIsBlack();
    void interlaceMixesTheTwo();
    void alphaMask();
};

void TestCombineOperations::matchesLiteralAlgorithm_data()
{
    Fixtures::addOperationRows(operations());
}

// Runs one operation over each fixture with each second picture and compares the fast result with
// the literal one. The lambda stops at the first mismatch and returns its description, so an empty
// text means agreement and a failure names the pictures involved.
void TestCombineOperations::matchesLiteralAlgorithm()
{
    QFETCH(QString, operation);
    const auto& pair = operations()[operation];
    QVector<Fixtures::NamedImage> images = Fixtures::variedImages();
    // Opaque and valid premultiplied pictures, which the interlacing takes in one pass.
    for (const QSize& size : { QSize(1, 1), QSize(1, 7), QSize(9, 1), QSize(31, 17), QSize(301, 263) }) {
        // With alpha at 255 no colour byte can exceed it, so the same bytes are valid both as
        // straight and as premultiplied pixels.
        QImage opaque = Fixtures::variedImage(size.width(), size.height(), QImage::Format_ARGB32, 77);
        for (int y = 0; y < opaque.height(); ++y)
            for (int x = 0; x < opaque.width(); ++x)
                reinterpret_cast<QRgb*>(opaque.scanLine(y))[x] |= 0xff000000u;
        const QString name = QStringLiteral("opaque %1x%2 ").arg(size.width()).arg(size.height());
        images.append({ name + "ARGB32", opaque });
        images.append({ name + "RGB32", opaque.convertToFormat(QImage::Format_RGB32) });
    }
    const QString diff = Fixtures::mismatchAtEveryWidth([&]() -> QString {
        // The seed restarts here on each call of the lambda, so repeated calls work on the same
        // pictures and their results can be compared.
        quint32 seed = 500;
        for (const Fixtures::NamedImage& fixture : images) {
            // The sizes derived below are held at 1 or more, so small fixtures still give real
            // pictures: for 1 x 1 the narrower, taller second is 1 x 4 and the wider, lower one 6
            // x 1.
            const QSize size = fixture.image.size();
            // Second images of the same size, narrower and taller, wider and
            // lower, of another format, and none; masks of the same or a smaller size.
            const QList<QPair<QString, QImage>> seconds = {
                { "same size",
                    Fixtures::variedImage(size.width(), size.height(), QImage::Format_ARGB32, ++seed) },
                { "narrower, taller",
                    Fixtures::variedImage(
                        qMax(1, size.width() / 2), size.height() + 3, QImage::Format_RGB32, ++seed) },
                { "wider, lower",
                    Fixtures::variedImage(size.width() + 5, qMax(1, size.height() - 1),
                        QImage::Format_ARGB32_Premultiplied, ++seed) },
                { "RGB888",
                    Fixtures::variedImage(size.width(), size.height(), QImage::Format_RGB888, ++seed) },
                { "opaque RGB32, wider",
                    Fixtures::variedImage(size.width() + 2, size.height(), QImage::Format_ARGB32, ++seed)
                        .convertToFormat(QImage::Format_RGB32) },
                { "valid premultiplied, lower",
                    Fixtures::variedImage(size.width(), qMax(1, size.height() - 2),
                        QImage::Format_ARGB32_Premultiplied, ++seed) },
                { "null", QImage() },
            };
            for (const auto& second : seconds) {
                for (const QImage& mask : { maskLike(fixture.image, ++seed),
                         maskLike(fixture.image.copy(0, 0, qMax(1, size.width() - 2), size.height()), ++seed),
                         QImage() }) {
                    // Only "copy masked" runs with real masks; the others run once per second
                    // picture, with the null mask. The masks are built before this test, so the
                    // seed advances equally for each operation.
                    if (operation != "copy masked" && !mask.isNull())
                        continue;
                    // copy() takes its own pixel memory. A plain assignment would share the data
                    // with the fixture, and a write into the shared pixels would change both and
                    // go unnoticed.
                    const QImage before = fixture.image.copy();
                    const QString found = Fixtures::difference(pair.fast(fixture.image, second.second, mask),
                        pair.literal(fixture.image, second.second, mask));
                    if (!found.isEmpty())
                        return QStringLiteral("%1 with %2, mask %3x%4: %5")
                            .arg(fixture.name, second.first)
                            .arg(mask.width())
                            .arg(mask.height())
                            .arg(found);
                    if (!Fixtures::difference(fixture.image, before).isEmpty())
                        return fixture.name + QStringLiteral(": source changed");
                }
            }
        }
        return QString();
    });
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TestCombineOperations::handComputedPixels_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<uint>("first");
    QTest::addColumn<uint>("second");
    QTest::addColumn<uint>("mask");
    QTest::addColumn<uint>("expected");

    // Red |0xff - 0x00| = 0xff, green |0x20 - 0x70| = 0x50, blue |0x80 - 0x90| = 0x10. The two
    // alphas, 0x10 and 0x80, do not enter the result.
    QTest::newRow("difference per channel, alpha 255")
        << "difference" << 0x10ff2080u << 0x80007090u << 0u << 0xffff5010u;
    // A rounding-up byte average would give (128, 0, 128, 128).
    QTest::newRow("average rounds down") << "average" << 0xffff0000u << 0x000000ffu << 0u << 0x7f7f007fu;
    // The mask's alpha of 0x77 plays no part: black means that the three colour bytes are 0.
    QTest::newRow("mask black takes second, alpha and all")
        << "copy masked" << 0xff102030u << 0x40a0b0c0u << 0x77000000u << 0x40a0b0c0u;
    QTest::newRow("mask with any colour keeps first")
        << "copy masked" << 0xff102030u << 0x40a0b0c0u << 0xff000001u << 0xff102030u;
    // Each channel differs by 39, as in 0x37 - 0x10 = 0x27, which is below 40. The whole second
    // word is taken, including its alpha of 0.
    QTest::newRow("similar within tolerance")
        << "replace similar 40" << 0xff102030u << 0x00374757u << 0u << 0x00374757u;
    // Blue differs by exactly 40: not below the tolerance.
    QTest::newRow("tolerance is strict")
        << "replace similar 40" << 0xff102030u << 0x00374758u << 0u << 0xff102030u;
    QTest::newRow("tolerance 0 changes nothing")
        << "replace similar 0" << 0xff102030u << 0xff102030u << 0u << 0xff102030u;
}

void TestCombineOperations::handComputedPixels()
{
    QFETCH(QString, operation);
    QFETCH(uint, first);
    QFETCH(uint, second);
    QFETCH(uint, mask);
    QFETCH(uint, expected);
    QVERIFY(operations().contains(operation));
    const QImage result
        = operations()[operation].fast(filled(1, 1, first), filled(1, 1, second), filled(1, 1, mask));
    // Comparing hexadecimal texts makes a failure show the channels byte by byte.
    QCOMPARE(QString::number(wordAt(result), 16), QString::number(expected, 16));
}

void TestCombineOperations::onlyTheCommonAreaChanges_data()
{
    QTest::addColumn<QString>("operation");
    for (const char* name : { "difference", "average", "copy masked", "replace similar 256" })
        QTest::newRow(qPrintable(name)) << name;
}

// The pictures overlap in 40 x 50 pixels: the second is narrower but taller than the first. The
// result keeps the first's size, and a pixel must differ from the first's fill exactly when x is
// below 40.
void TestCombineOperations::onlyTheCommonAreaChanges()
{
    QFETCH(QString, operation);
    const QImage first = filled(100, 50, 0xff204060u);
    const QImage second = filled(40, 80, 0x80a0c0e0u);
    // An all-black mask selects the second picture everywhere, so for "copy masked" only the
    // overlap limits the change.
    const QImage mask = filled(100, 80, 0xff000000u);
    const QImage result = operations()[operation].fast(first, second, mask);
    QCOMPARE(result.size(), first.size());
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
            QVERIFY2((wordAt(result, x, y) != 0xff204060u) == (x < 40),
                qPrintable(QStringLiteral("%1, %2").arg(x).arg(y)));
}

void TestCombineOperations::differenceWithItselfIsBlack()
{
    const QImage image = Fixtures::variedImage(17, 19, QImage::Format_ARGB32);
    const QImage result = MGraphX::difference(image, image);
    // The expected text is unrelated to the 17 x 19 pixels, so it has to be carried along with the
    // picture and cannot be recomputed from its size.
    QCOMPARE(result.text(QStringLiteral("OrigSize")), QStringLiteral("4000x3000"));
    for (int y = 0; y < result.height(); ++y)
        for (int x = 0; x < result.width(); ++x)
            QCOMPARE(wordAt(result, x, y), 0xff000000u);
}

void TestCombineOperations::interlaceMixesTheTwo()
{
    const QImage black = filled(8, 6, 0xff000000u, QImage::Format_RGB32);
    const QImage white = filled(8, 6, 0xffffffffu, QImage::Format_RGB32);
    const QImage half = MGraphX::interlace(black, white);
    const QImage quarters = MGraphX::interlaceBlocks(black, white);
    // Both results must come back at the size of the inputs, whatever size is used in between.
    QCOMPARE(half.size(), black.size());
    QCOMPARE(quarters.size(), black.size());
    // About half and three quarters of the second's white.
    QVERIFY2(qAbs(qRed(half.pixel(3, 3)) - 128) <= 2, qPrintable(QString::number(qRed(half.pixel(3, 3)))));
    QVERIFY2(
        qAbs(qRed(quarters.pixel(3, 3)) - 191) <= 2, qPrintable(QString::number(qRed(quarters.pixel(3, 3)))));
    // A null second leaves the first (smoothly rescaled from its own double).
    QCOMPARE(qRed(MGraphX::interlace(black, QImage()).pixel(3, 3)), 0);
    QVERIFY(MGraphX::interlace(QImage(), white).isNull());
}

// The alpha comes from the mask's red channel, and the 2 x 1 mask is stretched over the 4 x 2
// pixmap, so each mask pixel covers two columns. QPixmap needs a running QGuiApplication.
void TestCombineOperations::alphaMask()
{
    QPixmap pixmap(4, 2);
    pixmap.fill(QColor(10, 20, 30));
    QImage maskImage(2, 1, QImage::Format_RGB32);
    // Red is 0 here while green and blue are full. Taking the grey value instead would give an
    // alpha well above 0, so this pixel tells the two apart.
    maskImage.setPixel(0, 0, qRgb(0, 255, 255));
    maskImage.setPixel(1, 0, qRgb(200, 0, 0));
    const QImage result = MGraphX::applyAlphaMask(pixmap, QPixmap::fromImage(maskImage)).toImage();
    QCOMPARE(result.size(), QSize(4, 2));
    const QImage straight = result.convertToFormat(QImage::Format_ARGB32);
    // Columns 1 and 2 meet where the mask pixels meet. Exact alphas of 0 and 200 there mean that
    // the mask is enlarged without blending.
    QCOMPARE(qAlpha(straight.pixel(1, 1)), 0);
    // The pixmap may keep premultiplied pixels: colours within 1.
    for (const QPoint& at : { QPoint(2, 0), QPoint(3, 1) }) {
        const QRgb pixel = straight.pixel(at);
        QCOMPARE(qAlpha(pixel), 200);
        QVERIFY(qAbs(qRed(pixel) - 10) <= 1 && qAbs(qGreen(pixel) - 20) <= 1 && qAbs(qBlue(pixel) - 30) <= 1);
    }
    // No mask, or no picture: the pixmap as it is.
    QCOMPARE(MGraphX::applyAlphaMask(pixmap, QPixmap()).toImage(), pixmap.toImage());
    QVERIFY(MGraphX::applyAlphaMask(QPixmap(), QPixmap::fromImage(maskImage)).isNull());
}

// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
GW_TEST_MAIN(TestCombineOperations)
#include "tst_CombineOperations.moc"

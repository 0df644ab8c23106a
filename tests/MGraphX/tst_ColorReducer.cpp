/*
 * Checks MGraphX::ColorReducer, which reduces a picture to a palette by median cut, to a few grey
 * levels, or to fewer levels per channel. The helpers build small 32-bit pictures, and reduced()
 * runs one reduction and returns the picture together with the progress values sent on the way.
 * One test compares these with Reference::LiteralReducer over many pictures and settings; the
 * others use small inputs whose boxes, palette and indices can be followed by hand. The last tests
 * go through reduceAndSave and look at the files it writes or leaves alone.
 */
#include "ColorReducer.h"
#include "OperationFixtures.h"
#include "ReferenceColorReducer.h"
#include "TestSupport.h"

#include "BenchPhotos.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <set>

// Lets QVector<QRgb> be the type of a test-data column, as boxesAndPalette_data needs for pixels
// and palette. It has to stand outside any namespace.
Q_DECLARE_METATYPE(QVector<QRgb>)

namespace {

// A row-major image of the given colours, `width` per row.
QImage imageOf(const QVector<QRgb>& colours, int width, QImage::Format format = QImage::Format_RGB32)
{
    // The number of colours must be a multiple of the width. Seven colours at width 3 would make
    // two rows, and the seventh would be written past the end of the image.
    QImage image(width, int(colours.size()) / width, format);
    for (int i = 0; i < colours.size(); ++i)
        reinterpret_cast<QRgb*>(image.scanLine(i / width))[i % width] = colours[i];
    return image;
}

// Lists the palette indices row by row. One byte is read per pixel, so the picture must be
// Format_Indexed8. The loop stops at the width because lines are padded to a multiple of four
// bytes.
QVector<int> indicesOf(const QImage& image)
{
    QVector<int> indices;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            indices << image.constScanLine(y)[x];
    return indices;
}

QImage greyRamp(int width, int height, QImage::Format format)
{
    QImage image(width, height, format);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The maximum keeps a picture of width 1 from dividing by zero. At 256 x 1 the value
            // equals x, which greyShortcut relies on. Each further row is shifted by 37 and wraps
            // at 256.
            const int v = (x * 255 / std::max(1, width - 1) + y * 37) % 256;
            // The alpha varies independently of the grey. It matters for Format_ARGB32, where some
            // pixels become transparent; Format_RGB32 ignores it.
            reinterpret_cast<QRgb*>(image.scanLine(y))[x] = qRgba(v, v, v, (x * 7 + y * 50) % 256);
        }
    return image;
}

// What one reduction yields: the picture, and the progress values in the order they were sent.
struct Reduction {
    QImage image;
    QVector<int> progress;
};

// Runs one reduction with a fresh reducer, so no setting carries over from one test to the next.
// The switches have to be set and the signal connected before reduce() does the work.
Reduction reduced(const QImage& image, int n, bool dither, bool greyDetection)
{
    MGraphX::ColorReducer reducer(image);
    reducer.setDither(dither);
    reducer.setGreyDetection(greyDetection);
    QVector<int> progress;
    // A connection to a lambda without a receiver object calls it directly at each emit, so the
    // list is complete when reduce() returns.
    QObject::connect(&reducer, &MGraphX::ColorReducer::progress, [&progress](int p) { progress << p; });
    const QImage result = reducer.reduce(n);
    return { result, progress };
}

// Mean absolute difference per colour channel over the whole image.
double meanError(const QImage& a, const QImage& b)
{
    // Brings indexed and direct-colour pictures to the same form. The loops follow the size of the
    // first picture; the second must be just as large, and neither may be empty, or the mean would
    // divide by zero. A single pixel differing by (3, 0, 0) gives 1.0.
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            sum += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * x.width() * x.height());
}

} // namespace

class TestColorReducer : public QObject {
    Q_OBJECT

private slots:
    void matchesLiteralReducer_data();
    void matchesLiteralReducer();
    void boxesAndPalette_data();
    void boxesAndPalette();
    void meanSumsInSinglePrecision();
    void ditheringRunsDownColumns();
    void greyShortcut();
    void transparentIndex();
    void progressRisesBelowHundred();
    void levelReduction_data();
    void levelReduction();
    void photoStaysClose();
    void reduceAndSave();
    void reduceAndSaveReplacesOnlyRegularFiles();
};

void TestColorReducer::matchesLiteralReducer_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<int>("colours");
    QTest::addColumn<bool>("dither");
    QTest::addColumn<bool>("greyDetection");

    // The sizes include a single row, a single column and a single pixel. The grey ramps are there
    // for grey detection, once without and once with alpha, and the null picture checks that
    // nothing is read from an empty image.
    const QList<QPair<QString, QImage>> images = {
        { "ARGB32 17x19", Fixtures::variedImage(17, 19, QImage::Format_ARGB32, 3) },
        { "RGB32 61x43", Fixtures::variedImage(61, 43, QImage::Format_RGB32, 4) },
        { "premultiplied 9x1", Fixtures::variedImage(9, 1, QImage::Format_ARGB32_Premultiplied, 5) },
        { "RGB32 1x7", Fixtures::variedImage(1, 7, QImage::Format_RGB32, 6) },
        { "RGB32 1x1", Fixtures::variedImage(1, 1, QImage::Format_RGB32, 7) },
        { "RGB888 13x11", Fixtures::variedImage(13, 11, QImage::Format_RGB888, 8) },
        { "grey RGB32 37x23", greyRamp(37, 23, QImage::Format_RGB32) },
        { "grey ARGB32 37x23", greyRamp(37, 23, QImage::Format_ARGB32) },
        { "photo 96x64", BenchPhotos::makePhoto(96, 64, 12, 50) },
        { "null", QImage() },
    };
    // 10 pictures x 7 colour counts x 2 x 2 switches make 280 rows. The counts include 0, the 254
    // boxes that a picture with alpha can have, the full palette of 256, and 300, which no 8-bit
    // index can hold.
    for (const auto& image : images)
        for (int n : { 0, 2, 3, 16, 254, 256, 300 })
            for (bool dither : { false, true })
                for (bool grey : { false, true })
                    QTest::newRow(qPrintable(QStringLiteral("%1, %2 colours%3%4")
                                                 .arg(image.first)
                                                 .arg(n)
                                                 .arg(dither ? ", dithered" : "")
                                                 .arg(grey ? ", grey detection" : "")))
                        << image.second << n << dither << grey;
}

void TestColorReducer::matchesLiteralReducer()
{
    QFETCH(QImage, image);
    QFETCH(int, colours);
    QFETCH(bool, dither);
    QFETCH(bool, greyDetection);
    const Reduction fast = reduced(image, colours, dither, greyDetection);
    Reference::LiteralReducer literal(image, dither, greyDetection);
    const QImage expected = literal.reduce(colours);
    COMPARE_EXACTLY(fast.image, expected);
    // The same pixels can be reached through differently ordered palettes, so the tables are
    // compared as well. The literal reducer fills its progress list during reduce(), which is why
    // it is read only after that call.
    QCOMPARE(fast.image.colorTable(), expected.colorTable());
    QCOMPARE(fast.progress, literal.progress);
}

// Colours are counted under a 15-bit key, the top five bits of each channel: red / 8 + 32 x (green
// / 8) + 1024 x (blue / 8), so (8, 16, 24) is 1 + 64 + 3072 = 3137. The palette is listed in box
// order and the indices in pixel order, so each row also fixes how boxes are numbered.
void TestColorReducer::boxesAndPalette_data()
{
    QTest::addColumn<QVector<QRgb>>("pixels");
    QTest::addColumn<int>("colours");
    QTest::addColumn<QVector<QRgb>>("palette");
    QTest::addColumn<QVector<int>>("indices");

    // Keys 3137, 15685 and 441; red has the widest range twice; the cut
    // stops with three boxes of one key each.
    QTest::newRow("three colours, cut stops")
        << QVector<QRgb> { qRgb(8, 16, 24), qRgb(40, 80, 120), qRgb(200, 104, 0) } << 256
        << QVector<QRgb> { qRgb(8, 16, 24), qRgb(40, 80, 120), qRgb(200, 104, 0) }
        << QVector<int> { 0, 1, 2 };
    // The top five bits of 255 decode as 248, yet the palette must hold a true 255 for a box with
    // nothing but white. Black comes first because the lower half of a cut keeps the box number.
    QTest::newRow("lone white stays white")
        << QVector<QRgb> { qRgb(255, 255, 255), qRgb(0, 0, 0) } << 256
        << QVector<QRgb> { qRgb(0, 0, 0), qRgb(255, 255, 255) } << QVector<int> { 1, 0 };
    // Green and blue both span 16: blue wins, so the halves differ in blue.
    QTest::newRow("axis tie goes to blue")
        << QVector<QRgb> { qRgb(0, 0, 0), qRgb(0, 16, 0), qRgb(0, 0, 16), qRgb(0, 16, 16) } << 2
        << QVector<QRgb> { qRgb(0, 8, 0), qRgb(0, 8, 16) } << QVector<int> { 0, 0, 1, 1 };
    // Both boxes of level 1 can split: the first one does, and its second
    // half is appended as box 2.
    QTest::newRow("level tie splits the first box")
        << QVector<QRgb> { qRgb(0, 0, 0), qRgb(8, 0, 0), qRgb(16, 0, 0), qRgb(24, 0, 0) } << 3
        << QVector<QRgb> { qRgb(0, 0, 0), qRgb(20, 0, 0), qRgb(8, 0, 0) } << QVector<int> { 0, 2, 1, 1 };
    // Counts 1, 1, 6: half (4) is not reached before one key would remain.
    QTest::newRow("walk leaves one key")
        << QVector<QRgb> { qRgb(0, 0, 0), qRgb(8, 0, 0), qRgb(16, 0, 0), qRgb(16, 0, 0), qRgb(16, 0, 0),
               qRgb(16, 0, 0), qRgb(16, 0, 0), qRgb(16, 0, 0) }
        << 2 << QVector<QRgb> { qRgb(4, 0, 0), qRgb(16, 0, 0) } << QVector<int> { 0, 0, 1, 1, 1, 1, 1, 1 };
    // Counts 6, 1, 1: the first key alone reaches half.
    QTest::newRow("walk stops at half")
        << QVector<QRgb> { qRgb(0, 0, 0), qRgb(0, 0, 0), qRgb(0, 0, 0), qRgb(0, 0, 0), qRgb(0, 0, 0),
               qRgb(0, 0, 0), qRgb(8, 0, 0), qRgb(16, 0, 0) }
        << 2 << QVector<QRgb> { qRgb(0, 0, 0), qRgb(12, 0, 0) } << QVector<int> { 0, 0, 0, 0, 0, 0, 1, 1 };
    // Channels keep their top five bits: 7 and 15 decode as 0 and 8.
    QTest::newRow("means of decoded keys") << QVector<QRgb> { qRgb(7, 7, 200), qRgb(15, 7, 200) } << 1
                                           << QVector<QRgb> { qRgb(4, 0, 200) } << QVector<int> { 0, 0 };
}

void TestColorReducer::boxesAndPalette()
{
    QFETCH(QVector<QRgb>, pixels);
    QFETCH(int, colours);
    QFETCH(QVector<QRgb>, palette);
    QFETCH(QVector<int>, indices);
    const QImage image = imageOf(pixels, int(pixels.size()));
    // Dithering and grey detection are off, so palette and indices show the median cut alone.
    const QImage result = reduced(image, colours, false, false).image;
    QCOMPARE(result.format(), QImage::Format_Indexed8);
    QCOMPARE(result.colorTable(), palette);
    QCOMPARE(indicesOf(result), indices);
}

void TestColorReducer::meanSumsInSinglePrecision()
{
    // 2^21 pixels of four reds, summed in key order: the exact mean is
    // 227 + 8 / 2^21, but the single-precision sums round down past 227 x 2^21.
    const int reds[4] = { 216, 224, 232, 240 };
    // The counts add up to 2048 x 1024 = 2097152, so the fills below end exactly at the last
    // pixel. Changing one count means adjusting another.
    const int counts[4] = { 484718, 960522, 32674, 619238 };
    QImage image(2048, 1024, QImage::Format_RGB32);
    // Filling straight through the rows works because lines of 32-bit pixels have no padding.
    QRgb* pixel = reinterpret_cast<QRgb*>(image.bits());
    for (int i = 0; i < 4; ++i)
        pixel = std::fill_n(pixel, counts[i], qRgb(reds[i], 0, 0));
    // One colour means one box, whose mean takes in all four reds. Above 2^28 = 268435456
    // neighbouring floats lie 32 apart, and the red total is about 476 million, so partial sums
    // are rounded. A sum slightly below 227 x 2^21 is enough to cut the mean to 226.
    const QImage result = reduced(image, 1, false, false).image;
    QCOMPARE(result.colorTable(), QVector<QRgb> { qRgb(226, 0, 0) });
}

void TestColorReducer::ditheringRunsDownColumns()
{
    // Worked through by hand from the rules: palette (69, 168, 50) and
    // (104, 240, 74). Walking rows instead of columns, flooring the shares
    // (a shift) or clamping only after all shares each give another bottom row.
    const QImage image = imageOf({ qRgb(100, 60, 128), qRgb(128, 230, 100), qRgb(160, 255, 128),
                                     qRgb(60, 230, 0), qRgb(60, 230, 30), qRgb(30, 255, 0) },
        3);
    const QImage result = reduced(image, 2, true, false).image;
    // Box 0 holds pixels 0, 3 and 4 with their decoded colours: red (96 + 56 + 56) / 3 = 69.33,
    // green (56 + 224 + 224) / 3 = 168, blue (128 + 0 + 24) / 3 = 50.67, each cut to an integer.
    // Pixels 1, 2 and 5 give the other entry in the same way.
    QCOMPARE(result.colorTable(), (QVector<QRgb> { qRgb(69, 168, 50), qRgb(104, 240, 74) }));
    // Pixel 4 was counted in box 0 but gets index 1: the error carried over from its neighbours
    // moves it to the other entry.
    QCOMPARE(indicesOf(result), (QVector<int> { 0, 1, 1, 0, 1, 1 }));
}

void TestColorReducer::greyShortcut()
{
    const QImage ramp = greyRamp(256, 1, QImage::Format_RGB32);
    // 256 colours: b = 128, so 129 levels from 0 to 255 in steps of 255 / 128.
    const QImage result = reduced(ramp, 256, false, true).image;
    QCOMPARE(result.format(), QImage::Format_Indexed8);
    QCOMPARE(result.colorCount(), 256);
    // Collects colours, not indices, because the test is about how many different greys appear in
    // the picture.
    std::set<QRgb> used;
    for (int x = 0; x < 256; ++x)
        used.insert(result.color(result.constScanLine(0)[x]));
    QCOMPARE(int(used.size()), 129);
    QCOMPARE(result.color(result.constScanLine(0)[0]), qRgb(0, 0, 0));
    QCOMPARE(result.color(result.constScanLine(0)[255]), qRgb(255, 255, 255));
    // 128 compresses to 191 (127 + 128 x 128 / 255), which stretches to 127.
    QCOMPARE(result.color(result.constScanLine(0)[128]), qRgb(127, 127, 127));
    // Entries nobody uses stay white, after the greys.
    QCOMPARE(result.color(200), qRgb(255, 255, 255));

    // 50 colours: b = 25 and 255.0 / 25 x 25 is just below 255 in double
    // precision, so white becomes 254.
    const QImage fifty = reduced(ramp, 50, false, true).image;
    QCOMPARE(fifty.color(fifty.constScanLine(0)[255]), qRgb(254, 254, 254));

    // Without grey detection the same picture takes the median cut.
    const QImage cut = reduced(ramp, 256, false, false).image;
    // The 256 greys share 32 keys, since eight neighbouring values have the same top five bits.
    // The cut stops when each box holds one key, long before 256 colours.
    QCOMPARE(cut.colorCount(), 32);
}

void TestColorReducer::transparentIndex()
{
    const QImage image = imageOf(
        { qRgba(10, 20, 30, 255), qRgba(10, 20, 30, 126), qRgba(200, 100, 50, 127), qRgba(200, 100, 50, 0) },
        4, QImage::Format_ARGB32);
    // Both paths through the pixels, with and without dithering, must treat transparency alike.
    for (bool dither : { false, true }) {
        const QImage result = reduced(image, 256, dither, false).image;
        QCOMPARE(result.colorCount(), 256);
        QCOMPARE(result.color(255), 0u);
        // Alpha below 127 gives index 255: the second pixel has the colour of the first but alpha
        // 126, while the third, at 127, still gets a colour. The palette keeps its 256 entries
        // although only two colours are in use.
        QCOMPARE(indicesOf(result), (QVector<int> { 0, 255, 1, 255 }));
    }

    // 1024 colours with alpha, 256 wanted: 254 boxes, index 255 kept free.
    QVector<QRgb> many;
    // Red and green together take all 32 x 32 pairs of five-bit values, so there are 1024
    // different keys, far more than boxes. Every pixel is opaque: the place for transparency is
    // reserved because of the format, not because a pixel needs it.
    for (int i = 0; i < 1024; ++i)
        many << qRgba((i & 31) * 8, ((i >> 5) & 31) * 8, (i * 37) & 255, 255);
    const QImage result = reduced(imageOf(many, 32, QImage::Format_ARGB32), 256, false, false).image;
    QCOMPARE(result.colorCount(), 256);
    int highest = 0;
    for (int index : indicesOf(result))
        highest = std::max(highest, index);
    // 254 boxes are numbered 0 to 253.
    QCOMPARE(highest, 253);
    // Without alpha, all 256.
    const QImage opaque = reduced(
        imageOf(many, 32, QImage::Format_ARGB32).convertToFormat(QImage::Format_RGB32), 256, false, false)
                              .image;
    QCOMPARE(opaque.colorCount(), 256);
}

void TestColorReducer::progressRisesBelowHundred()
{
    // Random colours: far more keys than boxes, so the cut runs to the end.
    const Reduction result = reduced(Fixtures::variedImage(120, 80, QImage::Format_RGB32), 256, true, true);
    QVERIFY(!result.progress.isEmpty());
    QCOMPARE(result.progress.first(), 0);
    QVERIFY(result.progress.contains(9));
    // The second phase starts at column 0 with trunc(0 x 90 / 120 + 10) = 10, so the 9 checked
    // before it must come from the cut.
    QVERIFY(result.progress.contains(10));
    QCOMPARE(result.progress.last(), 99); // trunc(119 x 90 / 120 + 10)
    // Equal neighbours are allowed: 120 columns share 90 values, and columns 0 and 1 both give 10.
    for (int i = 1; i < result.progress.size(); ++i)
        QVERIFY(result.progress[i] >= result.progress[i - 1]);
    QVERIFY(*std::max_element(result.progress.begin(), result.progress.end()) < 100);
}

// With 3 levels, 84 compresses to 252 + 0.99, cut to 252, and stretches to 0, while 85 compresses
// to 253 and stretches to 85. The steps therefore begin at 85, 170 and 255, and the outputs are
// four, one more than the number asked for.
void TestColorReducer::levelReduction_data()
{
    QTest::addColumn<int>("levels");
    QTest::addColumn<QVector<int>>("input");
    QTest::addColumn<QVector<int>>("expected");
    // c = 252: compress 252 + 3i / 255, stretch 85 (i - 252).
    QTest::newRow("3 levels") << 3 << QVector<int> { 0, 84, 85, 170, 254, 255 }
                              << QVector<int> { 0, 0, 85, 170, 170, 255 };
    // Only 255 reaches the upper step; even 254 falls to 0.
    QTest::newRow("1 level is a threshold")
        << 1 << QVector<int> { 0, 254, 255 } << QVector<int> { 0, 0, 255 };
    QTest::newRow("255 levels keep") << 255 << QVector<int> { 0, 7, 255 } << QVector<int> { 0, 7, 255 };
    // 0 and 300 lie outside the usable range and leave the colours as they are.
    QTest::newRow("0 levels keep") << 0 << QVector<int> { 0, 7, 255 } << QVector<int> { 0, 7, 255 };
    QTest::newRow("300 levels keep") << 300 << QVector<int> { 0, 7, 255 } << QVector<int> { 0, 7, 255 };
}

void TestColorReducer::levelReduction()
{
    QFETCH(int, levels);
    QFETCH(QVector<int>, input);
    QFETCH(QVector<int>, expected);
    QVector<QRgb> pixels;
    // Red and blue carry the input and are checked against the expected numbers; green runs the
    // other way and is covered by the comparison with the literal reducer. The alpha of 40 must
    // come out as 255.
    for (int v : input)
        pixels << qRgba(v, 255 - v, v, 40);
    const QImage image = imageOf(pixels, int(pixels.size()), QImage::Format_ARGB32);
    // The expected values are the same for both settings, so on these pixels dithering must not
    // change red or blue.
    for (bool dither : { false, true }) {
        MGraphX::ColorReducer reducer(image);
        reducer.setDither(dither);
        // The spy has to be connected before the call, as it records only what is sent afterwards.
        QSignalSpy progress(&reducer, &MGraphX::ColorReducer::progress);
        const QImage result = reducer.reduceToLevels(levels);
        QCOMPARE(result.format(), QImage::Format_ARGB32);
        for (int x = 0; x < int(expected.size()); ++x) {
            QCOMPARE(qRed(result.pixel(x, 0)), expected[x]);
            QCOMPARE(qBlue(result.pixel(x, 0)), expected[x]);
            QCOMPARE(qAlpha(result.pixel(x, 0)), 255);
        }
        // Dithering reports once per column, and the picture is one row high, so there are as many
        // reports as pixels. Without dithering nothing is reported.
        QCOMPARE(progress.count(), dither ? int(expected.size()) : 0);
        Reference::LiteralReducer literal(image, dither, true);
        COMPARE_EXACTLY(result, literal.reduceToLevels(levels));
    }
}

void TestColorReducer::photoStaysClose()
{
    const QImage photo = BenchPhotos::makePhoto(400, 300, 40, 120);
    const QImage dithered = reduced(photo, 256, true, true).image;
    const QImage plain = reduced(photo, 256, false, true).image;
    QCOMPARE(dithered.size(), photo.size());
    QVERIFY(dithered.colorCount() <= 256);
    const double ditherError = meanError(dithered, photo);
    const double plainError = meanError(plain, photo);
    // Prints both errors even when the test passes, so that a slow drift towards the limits below
    // can be seen.
    qInfo("mean error per channel: %.2f dithered, %.2f plain", ditherError, plainError);
    QVERIFY2(ditherError < 4.0, qPrintable(QString::number(ditherError)));
    QVERIFY2(plainError < 5.0, qPrintable(QString::number(plainError)));
}

void TestColorReducer::reduceAndSaveReplacesOnlyRegularFiles()
{
    const QImage photo = BenchPhotos::makePhoto(20, 15, 3, 40);
    // The helper calls this writer with paths of its own. The lambda returns true without looking
    // at the outcome of the save, so its answer says only that the call came back.
    GwTest::verifyWriterKeepsSpecialFiles(
        [&photo](const QString& path) {
            MGraphX::ColorReducer::reduceAndSave(photo, path, 16, QStringLiteral("PNG"));
            return true;
        },
        false);
}

void TestColorReducer::reduceAndSave()
{
    QTemporaryDir dir;
    const QImage photo = BenchPhotos::makePhoto(80, 60, 8, 40);
    const QString png = dir.filePath(QStringLiteral("reduced.png"));
    // This overload takes the dither and grey-detection switches, in the order that reduced() uses
    // for the comparison below. The calls with a format name use the other overload.
    MGraphX::ColorReducer::reduceAndSave(photo, png, 16, true, false);
    const QImage loaded(png);
    QCOMPARE(loaded.size(), photo.size());
    QCOMPARE(loaded.format(), QImage::Format_Indexed8);
    QVERIFY(loaded.colorCount() <= 16);
    // Compared as colours, because a file format may store the palette in a different order or
    // length.
    COMPARE_EXACTLY(loaded.convertToFormat(QImage::Format_RGB32),
        reduced(photo, 16, true, false).image.convertToFormat(QImage::Format_RGB32));

    const QString bmp = dir.filePath(QStringLiteral("reduced.bmp"));
    MGraphX::ColorReducer::reduceAndSave(photo, bmp, 8, QStringLiteral("BMP"));
    QCOMPARE(QImage(bmp, "BMP").size(), photo.size());

    // A missing folder or an unknown format leaves no file behind.
    MGraphX::ColorReducer::reduceAndSave(
        photo, dir.filePath(QStringLiteral("missing/x.png")), 16, true, true);
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
    MGraphX::ColorReducer::reduceAndSave(
        photo, dir.filePath(QStringLiteral("x.none")), 16, QStringLiteral("none"));
    // The whole listing is compared, in QDir's order by name, so a leftover under some other name
    // would show up just like the refused file itself.
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
        (QStringList { QStringLiteral("reduced.bmp"), QStringLiteral("reduced.png") }));
}

GW_TEST_MAIN(TestColorReducer)
#include "tst_ColorReducer.moc"

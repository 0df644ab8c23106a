/*
 * Runs each operation of the image buffer on a second implementation as well, LiteralBuffer, which
 * does the same work in plain loops, and compares the two after each step. The comparisons build
 * on each other: a buffer keeps what earlier steps left in it, so the label of a first mismatch
 * points to the step just before it. For images the literal is built by fromImage(); for other
 * depths the test fills its fields by hand and must repeat the expected fill itself. The remaining
 * tests check fixed numbers for clamping, flags, empty input, files, float planes and the hook.
 */
#include "ImageProcess.h"
#include "TestSupport.h"
#include "VariedImages.h"

#include <QTemporaryDir>

#include <limits>
#include <vector>

using MGraphX::ImageProcess;
using MGraphX::ImageProcessDouble;
using MGraphX::ImageProcessFloat;
using Bytes = MGraphX::ImageProcessT<unsigned char>;

namespace {

// The byte buffer as the description gives it, one plain loop per member.
struct LiteralBuffer {
    int width = 0;
    int height = 0;
    // Depth 24 uses planes 0 to 2 as red, green and blue, depth 8 uses plane 0 as an index into
    // the palettes, and depth 1 uses plane 0 as a byte whose top bit is the pixel.
    int depth = 24;
    // Values lie row by row without padding, so pixel (x, y) is at y * width + x in each plane.
    std::vector<unsigned char> planes[4];
    // Kept apart from the vectors because a present plane of an empty image also has no elements.
    // It stands for a non-null plane() pointer of the tested buffer.
    bool hasPlane[4] = {};
    // Must hold 256 entries each before a depth 8 buffer is thresholded, since binarize() indexes
    // them with plane values. fromImage() leaves them empty, as depth 24 does not read them.
    std::vector<unsigned char> palettes[3];
    // Set by the first binarize() and not cleared again. From then on a depth 8 buffer shifts its
    // plane values instead of its palettes.
    bool grey = false;
    // The two levels serve both as the results of a threshold and as the limits that shifted
    // values are clamped to.
    int white = 255;
    int black = 0;
    // Supplies nothing but alpha in toImage(). A null cache makes the expected image opaque.
    QImage cache;

    static LiteralBuffer fromImage(const QImage& image)
    {
        LiteralBuffer b;
        b.width = image.width();
        b.height = image.height();
        // One 32-bit word per pixel lets the loop below split colours by shifts, whatever the byte
        // order of the machine.
        b.cache = image.convertToFormat(QImage::Format_RGB32);
        const size_t n = size_t(b.width) * b.height;
        for (int i = 0; i < 4; ++i) {
            b.planes[i].assign(n, 0);
            // Marked present even for a null image, whose planes have no elements.
            b.hasPlane[i] = true;
        }
        const quint32* words = reinterpret_cast<const quint32*>(b.cache.constBits());
        // The loop is bounded by both the words held and the pixels counted, so it cannot run past
        // either; pixels without a word keep the 0 from assign().
        const size_t available = b.cache.isNull() ? 0 : size_t(b.cache.sizeInBytes() / 4);
        for (size_t i = 0; i < std::min(available, n); ++i) {
            b.planes[3][i] = (words[i] >> 24) & 0xff;
            b.planes[0][i] = (words[i] >> 16) & 0xff;
            b.planes[1][i] = (words[i] >> 8) & 0xff;
            b.planes[2][i] = words[i] & 0xff;
        }
        return b;
    }

    int pixel(int x, int y) const
    {
        // The casts turn a negative coordinate into a huge one, so -1 becomes 4294967295 and one
        // comparison per axis covers both ends.
        if (unsigned(x) >= unsigned(width) || unsigned(y) >= unsigned(height))
            return 0;
        const size_t i = size_t(y) * width + x;
        // Alpha is left out of the packed value: 10, 20, 30 gives 0x0a141e.
        if (depth == 24)
            return planes[0][i] << 16 | planes[1][i] << 8 | planes[2][i];
        // The top bit decides, so 255 and 0xa0 read as 1 while 127 reads as 0.
        if (depth == 1)
            return planes[0][i] >> 7;
        // At depth 8 this is the index, not the palette colour. Depth 16 also ends here, so its
        // planes 1 and 2 do not show.
        return planes[0][i];
    }

    // The caller's array must have room for 256 counts. They are cleared first, so on an empty
    // buffer they all end at 0.
    void histogram(int* counts, int plane) const
    {
        for (int i = 0; i < 256; ++i)
            counts[i] = 0;
        for (size_t i = 0; i < size_t(width) * height; ++i)
            ++counts[planes[plane][i]];
    }

    void applyLut(const unsigned char* table)
    {
        for (auto& v : planes[0])
            v = table[v];
        // Plane 2 is mapped only when plane 1 exists too, and plane 3, the alpha, is left alone.
        if (hasPlane[1]) {
            for (auto& v : planes[1])
                v = table[v];
            if (hasPlane[2])
                for (auto& v : planes[2])
                    v = table[v];
        }
        // A table can produce any byte, but a bit must end as one of the two levels, so depth 1 is
        // thresholded again: 127 and above turn white, 126 and below black.
        if (depth == 1)
            for (auto& v : planes[0])
                v = v > 126 ? white : black;
    }

    // Takes a long long because a plane value plus an offset near the ends of int, such as 255 +
    // INT_MAX, does not fit in an int.
    static int limit(long long v, int black, int white)
    {
        if (v > white)
            v = white;
        if (v < black)
            v = black;
        return int(v);
    }

    void shiftPalette(int offset)
    {
        if (depth == 1 || depth == 24)
            return;
        // Entries are clamped as they are stored, so successive shifts do not simply add up: 7
        // shifted by -50 and then by 60 ends at 60, not 17.
        for (auto& palette : palettes)
            for (auto& v : palette)
                v = limit((long long)v + offset, black, white);
    }

    void shift(int offset)
    {
        // Only a depth 8 buffer that is not grey yet goes to the palettes. There the indexes in
        // plane 0 stay as they are and just the colours behind them move.
        if (grey || depth != 8) {
            for (int p = 0; p < 3; ++p) {
                // Buffers with a single plane stop after plane 0.
                if (p > 0 && !hasPlane[1])
                    break;
                for (auto& v : planes[p])
                    v = limit((long long)v + offset, black, white);
            }
        } else {
            shiftPalette(offset);
        }
    }

    void binarize(int level)
    {
        const size_t n = size_t(width) * height;
        if (!grey) {
            if (depth == 8) {
                // The index is replaced by the mean of its three palette colours. The sum is an
                // int, so 3 * 255 does not wrap.
                for (auto& v : planes[0])
                    v = (palettes[0][v] + palettes[1][v] + palettes[2][v]) / 3;
                // With the palettes reset to the identity, the grey value now in plane 0 stands
                // for itself. Left as they were, they would be applied a second time.
                for (auto& palette : palettes)
                    for (int i = 0; i < 256; ++i)
                        palette[i] = i;
            } else if (depth == 24) {
                // The mean is worked out before any of the three planes is overwritten: 100, 150
                // and 200 give 150 in each.
                for (size_t i = 0; i < n; ++i)
                    planes[0][i] = planes[1][i] = planes[2][i]
                        = (planes[0][i] + planes[1][i] + planes[2][i]) / 3;
            }
            // Set for every depth, also for those that were not averaged. It keeps a second
            // threshold from averaging again.
            grey = true;
        }
        // The level is compared as an int and may lie outside the byte range: 0 or less makes all
        // pixels white, 256 makes them all black.
        for (size_t i = 0; i < n; ++i) {
            planes[0][i] = planes[0][i] < level ? black : white;
            if (depth == 24)
                planes[1][i] = planes[2][i] = planes[0][i];
        }
    }

    // Column by column through QImage::setPixel, then the cache's alpha.
    QImage toImage() const
    {
        QImage result(width, height, QImage::Format_RGB32);
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y)
                result.setPixel(x, y, uint(pixel(x, y)));
        // pixel() carries no alpha, and converting from Format_RGB32 makes each pixel opaque
        // before the cache may replace that.
        result = result.convertToFormat(QImage::Format_ARGB32);
        if (!cache.isNull()) {
            // Scaling to the size of the result makes the row and column indexes below valid for
            // both images.
            const QImage alpha = cache.scaled(result.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation)
                                     .convertToFormat(QImage::Format_ARGB32);
            // Byte 3 of a pixel is the alpha of an ARGB32 word on a little-endian machine; the
            // colour bytes of the cache are not used.
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    result.scanLine(y)[x * 4 + 3] = alpha.constScanLine(y)[x * 4 + 3];
        }
        return result;
    }
};

// Returns an empty string when both agree, otherwise the first difference. Depth, flags and
// palettes are not compared here, so a shifted palette shows only once a threshold or toImage()
// uses it.
QString comparePlanes(const Bytes& buffer, const LiteralBuffer& literal)
{
    // Size comes first because the plane indexes below rely on both buffers having the same number
    // of pixels.
    if (buffer.width() != literal.width || buffer.height() != literal.height)
        return QStringLiteral("size %1x%2, expected %3x%4")
            .arg(buffer.width())
            .arg(buffer.height())
            .arg(literal.width)
            .arg(literal.height);
    const size_t n = size_t(literal.width) * literal.height;
    for (int p = 0; p < 4; ++p) {
        // The pointer is checked before it is read: a plane that just one side has is reported as
        // such and not dereferenced.
        if (bool(buffer.plane(p)) != literal.hasPlane[p])
            return QStringLiteral("plane %1 presence").arg(p);
        if (!literal.hasPlane[p])
            continue;
        for (size_t i = 0; i < n; ++i)
            if (buffer.plane(p)[i] != literal.planes[p][i])
                return QStringLiteral("plane %1 index %2 is %3, expected %4")
                    .arg(p)
                    .arg(i)
                    .arg(buffer.plane(p)[i])
                    .arg(literal.planes[p][i]);
    }
    return QString();
}

// A macro and not a function, because QVERIFY2 returns from the function it stands in and must end
// the test itself. The label has to be a string literal, as it is joined to ": " at compile time.
#define COMPARE_PLANES(buffer, literal, what)                                                                \
    do {                                                                                                     \
        const QString planeDiff = comparePlanes((buffer), (literal));                                        \
        QVERIFY2(planeDiff.isEmpty(), qPrintable(QStringLiteral(what ": ") + planeDiff));                    \
    } while (false)

// One row with one pixel per colour, so a pixel's x is its place in the list. Format_ARGB32 keeps
// the alpha of each colour for the tests that need a translucent source.
QImage fromColours(const QVector<QRgb>& colours)
{
    QImage image(colours.size(), 1, QImage::Format_ARGB32);
    for (int x = 0; x < colours.size(); ++x)
        image.setPixel(x, 0, colours[x]);
    return image;
}

} // namespace

class TestImageProcess : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs the slot of the same name once per row added here.
    void imageBuffersMatchTheLiteralMembers_data() { VariedImages::addRows(); }
    void imageBuffersMatchTheLiteralMembers()
    {
        QFETCH(QImage, image);
        ImageProcess buffer(image);
        LiteralBuffer literal = LiteralBuffer::fromImage(image);
        COMPARE_PLANES(buffer, literal, "built from the image");
        QCOMPARE(buffer.depth(), 24);
        // A buffer made from an image starts neither grey nor marked as an unchanged copy.
        QCOMPARE(buffer.flags(), quint8(0));
        COMPARE_IMAGE_WORDS(buffer.toImage(), literal.toImage());

        for (int p = 0; p < 3; ++p) {
            int counts[256], expected[256];
            buffer.histogram(counts, buffer.plane(p));
            literal.histogram(expected, p);
            QVERIFY(std::equal(counts, counts + 256, expected));
        }
        // Without a plane argument the histogram must count plane 0.
        int counts[256], expected[256];
        buffer.histogram(counts);
        literal.histogram(expected, 0);
        QVERIFY(std::equal(counts, counts + 256, expected));

        unsigned char table[256];
        quint32 state = 77;
        for (auto& t : table)
            t = VariedImages::nextRandom(state) & 0xff;
        // The mapped planes are the common start of both loops below. Each round works on fresh
        // copies, so offsets and levels do not build on each other.
        buffer.applyLut(table);
        literal.applyLut(table);
        COMPARE_PLANES(buffer, literal, "table");

        // 300 drives each value to 255, and the two ends of int would overflow a sum made in int.
        for (int offset :
            { 30, -45, 300, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 7 }) {
            Bytes copy(buffer);
            LiteralBuffer literalCopy = literal;
            copy.shift(offset);
            literalCopy.shift(offset);
            COMPARE_PLANES(copy, literalCopy, "shift");
        }
        // 127 is an ordinary level, 0 and -5 turn everything white, 256 turns everything black,
        // and 1 leaves only the value 0 black.
        for (int level : { 127, 0, 256, -5, 1 }) {
            Bytes copy(buffer);
            LiteralBuffer literalCopy = literal;
            copy.binarize(level);
            literalCopy.binarize(level);
            COMPARE_PLANES(copy, literalCopy, "threshold");
            // Grey now: a second threshold and a shift use the plane values.
            copy.binarize(level / 2 + 64);
            // The second level lies between 62 (from -5) and 192 (from 256), so planes that
            // already hold 0 and 255 have to stay as they are.
            literalCopy.binarize(level / 2 + 64);
            COMPARE_PLANES(copy, literalCopy, "second threshold");
            // White falls from 255 to 155 while black is clamped at 0.
            copy.shift(-100);
            literalCopy.shift(-100);
            COMPARE_PLANES(copy, literalCopy, "shift of a grey buffer");
            // The changed copy is expected to give an opaque image, so the literal must not add
            // alpha from its source.
            literalCopy.cache = QImage();
            COMPARE_IMAGE_WORDS(copy.toImage(), literalCopy.toImage());
        }
    }

    void buffersOfOtherDepthsMatchTheLiteralMembers_data()
    {
        QTest::addColumn<int>("depth");
        QTest::newRow("depth 8") << 8;
        QTest::newRow("depth 1") << 1;
        QTest::newRow("depth 24 by fill") << 24;
        // The fill still makes three planes as for depth 24; it is setPixel() that has to leave
        // them alone.
        QTest::newRow("depth 16 stores nothing") << 16;
    }
    void buffersOfOtherDepthsMatchTheLiteralMembers()
    {
        QFETCH(int, depth);
        const int w = 301, h = 1001; // large enough to run on several threads
        ImageProcess buffer(depth, w, h, 0x405060);
        LiteralBuffer literal;
        literal.width = w;
        literal.height = h;
        literal.depth = depth;
        const size_t n = size_t(w) * h;
        const int planeCount = depth == 1 || depth == 8 ? 1 : 3;
        for (int p = 0; p < planeCount; ++p) {
            literal.hasPlane[p] = true;
            // The expected fill of 0x405060 depends on the depth: 0x40, 0x50 and 0x60 in three
            // planes at depth 24, the low byte 0x60 at depth 8, and at depth 1 the low byte of the
            // negated value, 256 - 0x60 = 0xa0.
            literal.planes[p].assign(n,
                depth == 1       ? 0xa0
                    : depth == 8 ? 0x60
                                 : (0x405060 >> (16 - 8 * p)) & 0xff);
        }
        // Identity palettes, so index 200 shows as grey 200 until a shift moves the entry.
        if (depth == 8)
            for (auto& palette : literal.palettes)
                for (int i = 0; i < 256; ++i)
                    palette.push_back(i);
        COMPARE_PLANES(buffer, literal, "filled");

        quint32 state = 5;
        // Rows step by 1, 2 or 3 pixels in turn, so many pixels keep their fill and a write that
        // spills onto a neighbour is noticed.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; x += 1 + (y % 3)) {
                const unsigned colour = VariedImages::nextRandom(state);
                buffer.setPixel(x, y, depth == 1 ? colour & 1 : colour);
                if (depth == 8 || depth == 1 || depth == 24) {
                    const size_t i = size_t(y) * w + x;
                    // At depth 1 the bit is spread over the byte: 0 - 1 gives 255 and 0 - 0 gives
                    // 0.
                    if (depth == 8)
                        literal.planes[0][i] = colour & 0xff;
                    else if (depth == 1)
                        literal.planes[0][i] = static_cast<unsigned char>(0u - (colour & 1));
                    else
                        for (int p = 0; p < 3; ++p)
                            literal.planes[p][i] = (colour >> (16 - 8 * p)) & 0xff;
                }
            }
        COMPARE_PLANES(buffer, literal, "after setPixel");
        for (int i = 0; i < 2000; ++i) {
            // Adding 4 to the range and taking 2 off lets some probes fall outside the image,
            // where both sides must answer 0.
            const int x = int(VariedImages::nextRandom(state) % (w + 4)) - 2;
            const int y = int(VariedImages::nextRandom(state) % (h + 4)) - 2;
            QCOMPARE(buffer.pixel(x, y), literal.pixel(x, y));
        }

        Bytes shifted(buffer);
        LiteralBuffer literalShifted = literal;
        // Clamping makes -70 followed by 90 differ from a single +20: a value of 64 goes to 0 and
        // then to 90.
        shifted.shift(-70);
        literalShifted.shift(-70);
        COMPARE_PLANES(shifted, literalShifted, "shift");
        shifted.shift(90);
        literalShifted.shift(90);
        COMPARE_PLANES(shifted, literalShifted, "second shift");

        Bytes thresholded(shifted);
        LiteralBuffer literalThresholded = literalShifted;
        // At depth 8 the two shifts moved only the palettes, which the plane comparisons cannot
        // see. This threshold brings them into plane 0: index 0x60 shows 96, then 26, then 116,
        // and turns white at level 100.
        thresholded.binarize(100);
        literalThresholded.binarize(100);
        COMPARE_PLANES(thresholded, literalThresholded, "threshold");

        unsigned char table[256];
        for (int i = 0; i < 256; ++i)
            table[i] = static_cast<unsigned char>(255 - i);
        // The table inverts, so at depth 1 white bits become black and black bits white.
        thresholded.applyLut(table);
        literalThresholded.applyLut(table);
        COMPARE_PLANES(thresholded, literalThresholded, "table");
    }

    // Depth 8 and depth 1 turn back into what they show: the palette colour of
    // each index, and the white or black level for each bit.
    void buffersOfOtherDepthsTurnBackIntoWhatTheyHold()
    {
        ImageProcess indexed(8, 3, 2, 7);
        indexed.setPixel(1, 0, 200);
        // Entry 200 moves to 150 and entry 7 stops at 0, while plane 0 still holds the indexes 200
        // and 7.
        indexed.shiftPalette(-50);
        QImage image = indexed.toImage();
        QCOMPARE(image.format(), QImage::Format_ARGB32);
        QCOMPARE(image.pixel(0, 0), qRgb(0, 0, 0));
        QCOMPARE(image.pixel(1, 0), qRgb(150, 150, 150));
        QCOMPARE(image.pixel(2, 1), qRgb(0, 0, 0));
        indexed.shiftPalette(60); // index 7 was clamped to 0 before
        QCOMPARE(indexed.toImage().pixel(0, 1), qRgb(60, 60, 60));
        // Entry 200 was not clamped on the way, so here both shifts count: 200 - 50 + 60 = 210.
        QCOMPARE(indexed.toImage().pixel(1, 0), qRgb(210, 210, 210));

        ImageProcess bits(1, 2, 2, 0);
        bits.setPixel(1, 1, 1);
        image = bits.toImage();
        QCOMPARE(image.pixel(0, 0), qRgb(0, 0, 0));
        // The image shows the white level, although pixel() gives 1 for the same bit.
        QCOMPARE(image.pixel(1, 1), qRgb(255, 255, 255));

        // The fill puts 0x11 into plane 0. That bare value is taken as a packed colour, so it ends
        // up as the blue byte.
        ImageProcess other(16, 2, 1, 0x112233);
        QCOMPARE(other.toImage().pixel(0, 0), qRgb(0, 0, 0x11)); // pixel() reads plane 0
    }

    void examples()
    {
        ImageProcess pair(fromColours({ qRgb(10, 20, 30), qRgb(250, 0, 0) }));
        pair.shift(30);
        const QImage shifted = pair.toImage();
        QCOMPARE(shifted.format(), QImage::Format_ARGB32);
        QCOMPARE(shifted.pixel(0, 0), qRgb(40, 50, 60));
        // Each channel is clamped on its own: 250 + 30 stops at 255 while the zeros rise to 30.
        QCOMPARE(shifted.pixel(1, 0), qRgb(255, 30, 30));

        ImageProcess one(fromColours({ qRgb(100, 150, 200) }));
        // The mean of 100, 150 and 200 is 150, which is not below 127, so the pixel turns white.
        one.binarize(127);
        QCOMPARE(one.toImage().pixel(0, 0), qRgb(255, 255, 255));
        QCOMPARE(one.flags() & Bytes::Grey, int(Bytes::Grey));

        QCOMPARE(one.pixel(-1, 0), 0);
        // Writes outside the image must do nothing. In a one-pixel plane these three would
        // otherwise land at index -1 twice and at index 1.
        one.setPixel(-1, 0, 0x123456);
        one.setPixel(0, -1, 0x123456);
        one.setPixel(1, 0, 0x123456);
        QCOMPARE(one.pixel(0, 0), 0xffffff);

        ImageProcess filled(24, 3, 3, 0x102030);
        int counts[256];
        filled.histogram(counts);
        // The fill's red byte 0x10 is 16, and all nine pixels of the 3 by 3 image have it. The sum
        // in the next check shows that no other count was raised.
        QCOMPARE(counts[16], 9);
        QCOMPARE(std::accumulate(counts, counts + 256, 0), 9);

        // The brightening of the picture label: +30, clamped, opaque.
        QImage translucent = fromColours({ qRgba(240, 10, 128, 40), qRgba(0, 0, 0, 0) });
        // Alpha 40 and alpha 0 are both lost on the way in. Even the fully transparent pixel comes
        // out as an opaque 30, 30, 30.
        ImageProcess label(translucent);
        label.shift(30);
        const QImage bright = label.toImage();
        QCOMPARE(bright.pixel(0, 0), qRgba(255, 40, 158, 255));
        QCOMPARE(bright.pixel(1, 0), qRgba(30, 30, 30, 255));
        QCOMPARE(bright.text(), QString());
    }

    void copiesAreUnchangedUntilChanged()
    {
        ImageProcess source(fromColours({ qRgb(1, 2, 3), qRgb(4, 5, 6) }));
        // The means are 2 and 5, so level 3 makes the first pixel black and the second white.
        source.binarize(3);
        const ImageProcess copy(source);
        // A copy takes over the Grey flag and gains Unchanged, while its planes are separate
        // memory.
        QCOMPARE(copy.flags(), quint8(Bytes::Unchanged | Bytes::Grey));
        QCOMPARE(copy.toImage().pixel(1, 0), qRgb(255, 255, 255));
        QVERIFY(copy.plane(0) != source.plane(0));

        ImageProcess changed(copy);
        changed.setPixel(0, 0, 0);
        QCOMPARE(changed.flags(), quint8(Bytes::Grey));
        ImageProcess outside(copy);
        // A write outside the image changes nothing and so must not clear the flag.
        outside.setPixel(5, 0, 0);
        QCOMPARE(outside.flags(), quint8(Bytes::Unchanged | Bytes::Grey));

        unsigned char identity[256];
        for (int i = 0; i < 256; ++i)
            identity[i] = static_cast<unsigned char>(i);
        ImageProcess mapped(copy);
        // The flag follows the call and not the values: an identity table alters no pixel, yet it
        // clears Unchanged.
        mapped.applyLut(identity);
        QCOMPARE(mapped.flags() & Bytes::Unchanged, 0);
    }

    void badInputGivesEmptyBuffers_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("zero width") << 0 << 10;
        QTest::newRow("negative height") << 10 << -3;
        QTest::newRow("both negative") << -4 << -4;
        // The pixel count, ten thousand million, does not fit in 32 bits.
        QTest::newRow("beyond an image") << 100000 << 100000;
        QTest::newRow("largest int") << std::numeric_limits<int>::max() << std::numeric_limits<int>::max();
    }
    void badInputGivesEmptyBuffers()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        for (int depth : { 1, 8, 24 }) {
            ImageProcess buffer(depth, width, height, 255);
            QCOMPARE(buffer.width(), 0);
            QCOMPARE(buffer.height(), 0);
            QCOMPARE(buffer.pixel(0, 0), 0);
            buffer.setPixel(0, 0, 1);
            int counts[256];
            // The array is not initialised, so the zero sum also shows that the counts are cleared
            // when there is nothing to count.
            buffer.histogram(counts);
            QCOMPARE(std::accumulate(counts, counts + 256, 0), 0);
            buffer.shift(10);
            buffer.binarize(5);
            // A null table has to be accepted here, as no pixel is there to be looked up.
            buffer.applyLut(nullptr);
            buffer.drawLine(-5, -5, 5, 5, 1);
            buffer.floodFill(0, 0, 1);
            QVERIFY(buffer.toImage().isNull());
        }
    }

    void filesLoadThroughTheirName()
    {
        QTemporaryDir dir;
        const QImage image = VariedImages::varied(9, 4, QImage::Format_ARGB32);
        const QString path = dir.filePath(QStringLiteral("picture.png"));
        QVERIFY(image.save(path));

        ImageProcess fromFile(path.toLatin1().constData());
        // Built from the file as read back and not from the image in memory, so whatever saving
        // and loading do to the pixels affects both sides alike.
        LiteralBuffer literal = LiteralBuffer::fromImage(QImage(path));
        COMPARE_PLANES(fromFile, literal, "file");
        literal.cache = QImage();
        COMPARE_IMAGE_WORDS(fromFile.toImage(), literal.toImage());

        // A missing file, a null name and a null image must each end as an empty buffer of width
        // 0.
        ImageProcess missing(dir.filePath(QStringLiteral("none.png")).toLatin1().constData());
        QCOMPARE(missing.width(), 0);
        QVERIFY(missing.toImage().isNull());
        ImageProcess noName(static_cast<const char*>(nullptr));
        QCOMPARE(noName.width(), 0);
        // Braces are needed: with parentheses this line would declare a function.
        ImageProcess nullImage { QImage() };
        QCOMPARE(nullImage.width(), 0);
        QVERIFY(nullImage.toImage().isNull());
    }

    void floatBuffersKeepTheirValues()
    {
        const QImage image = fromColours({ qRgba(10, 20, 30, 40), qRgb(250, 0, 128) });
        ImageProcessFloat floats(image);
        ImageProcessDouble doubles(image);
        QCOMPARE(floats.plane(0)[1], 250.0f);
        QCOMPARE(doubles.plane(2)[1], 128.0);
        QCOMPARE(doubles.plane(3)[0], 255.0); // alpha of the Format_RGB32 words
        QCOMPARE(floats.pixel(0, 0), 0x0a141e);
        const ImageProcessDouble copy(doubles);
        QCOMPARE(copy.pixel(1, 0), 0xfa0080);
        // A fresh buffer has no flags, so the copy carries Unchanged alone.
        QCOMPARE(copy.flags(), quint8(1));

        ImageProcessFloat bits(1, 3, 1, 1);
        QCOMPARE(bits.plane(0)[0], 255.0f);
        QCOMPARE(bits.pixel(0, 0), 1);
        bits.setPixel(1, 0, 0);
        QCOMPARE(bits.pixel(1, 0), 0);
        QCOMPARE(bits.plane(0)[1], 0.0f);

        ImageProcessDouble indexed(8, 2, 2, 300);
        QCOMPARE(indexed.pixel(0, 0), 300); // the float buffers keep the whole fill
        // Unlike the fill, setPixel() keeps just the low byte, so 0x1ff is stored as 0xff.
        indexed.setPixel(0, 0, 0x1ff);
        QCOMPARE(indexed.pixel(0, 0), 0xff);

        ImageProcessFloat huge(1, 1, 1, std::numeric_limits<int>::max());
        QCOMPARE(huge.pixel(0, 0), 1);
        // A float cannot hold the largest int and rounds it up to 2147483648, one beyond the range
        // of int. Reading it back must still give the largest int.
        ImageProcessFloat hugeIndex(8, 1, 1, std::numeric_limits<int>::max());
        QCOMPARE(hugeIndex.pixel(0, 0), std::numeric_limits<int>::max());
    }

    void notifyHandsItsValuesToTheHook()
    {
        // Records the arguments of each call, so the list shows both the values and that the hook
        // ran exactly once.
        struct Listening : ImageProcess {
            using ImageProcess::ImageProcess;
            QList<int> received;
            void notificationHook(int first, int second) override { received << first << second; }
        };
        Listening buffer(24, 2, 2, 0);
        buffer.notify();
        QCOMPARE(buffer.received, (QList<int> { 0, 0 }));
        QCOMPARE(buffer.classValue(), 0);
        QCOMPARE(buffer.classValue2(), 0);
        QCOMPARE(buffer.classByte(), quint8(0));
    }

    void byteFillsFollowTheirDepth_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<int>("fill");
        QTest::addColumn<int>("plane0");
        QTest::addColumn<int>("pixel");
        QTest::newRow("bit 0") << 1 << 0 << 0 << 0;
        QTest::newRow("bit 1") << 1 << 1 << 255 << 1;
        // Both set bits store the low byte of the negated fill, 255 for 1 and 254 for 2. The top
        // bit is set in both, so the pixel reads 1.
        QTest::newRow("bit 2 is the byte of -2") << 1 << 2 << 254 << 1;
        QTest::newRow("index low byte") << 8 << 0x1234 << 0x34 << 0x34;
        // The top byte 0x7f belongs to no plane and is dropped.
        QTest::newRow("colour") << 24 << 0x7f102030 << 0x10 << 0x102030;
    }
    void byteFillsFollowTheirDepth()
    {
        QFETCH(int, depth);
        QFETCH(int, fill);
        QFETCH(int, plane0);
        QFETCH(int, pixel);
        ImageProcess buffer(depth, 2, 3, fill);
        // Index 5 is the last pixel of the 2 by 3 image, (1, 2), so the fill has to reach the end
        // of the plane.
        QCOMPARE(int(buffer.plane(0)[5]), plane0);
        QCOMPARE(buffer.pixel(1, 2), pixel);
        // A filled buffer has no alpha plane, unlike one made from an image.
        QCOMPARE(buffer.plane(3), nullptr);
        QCOMPARE(bool(buffer.plane(1)), depth == 24);
    }
};

GW_TEST_MAIN_NOAPP(TestImageProcess)
#include "tst_imageprocess.moc"

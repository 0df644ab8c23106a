/*
 * Checks the picture operations of MGraphX: mirroring, turning, framing, cropping and fitting into
 * a size. One table pairs calls of these operations, except fitting, with a second implementation
 * in Reference; its keys name the test rows, and the body looks the pair up again by that key. The
 * other tests compare against words, sizes and rectangles worked out by hand, so a mistake shared
 * by both implementations still shows. Helpers read and write raw 32-bit words, because some of
 * the rules concern stored bits that QImage::pixel would hide.
 */
#include "GeometryOperations.h"
#include "OperationFixtures.h"
#include "ReferenceOperations.h"
#include "TestSupport.h"

#include <QPainter>

#include <climits>

namespace {

// Built on the first call and kept until the process ends, so the function that adds the rows and
// the test that looks them up work from the same keys.
const Fixtures::OperationTable<>& operations()
{
    static const Fixtures::OperationTable<> table = [] {
        Fixtures::OperationTable<> t;
        // Gives four rows, "mirror 0 0" to "mirror 1 1"; the first one flips nothing. The flags
        // are captured by value because the functions outlive the loop.
        for (bool h : { false, true })
            for (bool v : { false, true })
                t[QStringLiteral("mirror %1 %2").arg(h).arg(v)]
                    = { [=](const QImage& i) { return MGraphX::mirror(i, h, v); },
                          [=](const QImage& i) { return Reference::mirror(i, h, v); } };
        t["rotate 90"] = { MGraphX::rotate90, Reference::rotate90 };
        t["rotate 180"] = { MGraphX::rotate180, Reference::rotate180 };
        t["rotate 270"] = { MGraphX::rotate270, Reference::rotate270 };
        // The outer lambda may hold the table by reference, as it runs only while the table is
        // built; the stored ones copy percent and colour. The key spells the colour with its
        // alpha, so QColor(10, 20, 30, 128) at 10 percent becomes "frame 10 #800a141e" and colours
        // differing only in alpha keep separate rows.
        const auto frame = [&t](int percent, QColor color) {
            t[QStringLiteral("frame %1 %2").arg(percent).arg(color.name(QColor::HexArgb))]
                = { [=](const QImage& i) { return MGraphX::addFrame(i, percent, color); },
                      [=](const QImage& i) { return Reference::addFrame(i, percent, color); } };
        };
        frame(0, Qt::red);
        frame(10, QColor(10, 20, 30, 128));
        frame(33, Qt::transparent);
        // This percentage and INT_MAX below lie outside 0 to 100, so both implementations have to
        // limit them alike.
        frame(-20, Qt::blue);
        frame(100, Qt::white);
        frame(INT_MAX, Qt::green);
        // Enters the same four numbers twice, once as pixels and once as percentages, in the order
        // left, right, top, bottom.
        const auto crop = [&t](int l, int r, int top, int b) {
            t[QStringLiteral("crop %1 %2 %3 %4").arg(l).arg(r).arg(top).arg(b)]
                = { [=](const QImage& i) { return MGraphX::crop(i, l, r, top, b); },
                      [=](const QImage& i) { return Reference::crop(i, l, r, top, b); } };
            t[QStringLiteral("crop percent %1 %2 %3 %4").arg(l).arg(r).arg(top).arg(b)]
                = { [=](const QImage& i) { return MGraphX::cropPercent(i, l, r, top, b); },
                      [=](const QImage& i) { return Reference::cropPercent(i, l, r, top, b); } };
        };
        crop(0, 0, 0, 0);
        crop(1, 0, 0, 1);
        crop(3, 2, 1, 4);
        crop(10, 20, 30, 40);
        // As percentages these two take the whole width, so nothing is left of any picture.
        crop(50, 50, 0, 0);
        crop(-5, 2, -7, INT_MAX);
        // Two such margins added as they stand would overflow an int, so limiting has to come
        // before adding.
        crop(INT_MIN, INT_MIN, INT_MIN, INT_MIN);
        return t;
    }();
    return table;
}

// Gives each pixel its own opaque grey for up to 255 pixels: its number, counted from 1 along the
// rows, repeated in red, green and blue. In a 3 x 2 picture the pixel at (0, 1) is number 4 and
// holds 0xff040404. The format must have 32 bits per pixel, as rows are written as QRgb.
QImage distinctWords(int width, int height, QImage::Format format)
{
    QImage image(width, height, format);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            reinterpret_cast<QRgb*>(image.scanLine(y))[x] = 0xff000000u | uint(y * width + x + 1) * 0x010101u;
    return image;
}

// Reads the word as stored. QImage::pixel would report alpha 255 for Format_RGB32 whatever the
// memory holds, which would make the opaque alpha test pass without proof. Only for 32-bit formats
// and positions inside the picture.
QRgb wordAt(const QImage& image, int x, int y)
{
    return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
}

} // namespace

class TestGeometryOperations : public QObject {
    Q_OBJECT

private slots:
    // Qt Test finds the rows of a slot by name: it calls the slot ending in _data first, then runs
    // its partner once for each row added there.
    void matchesLiteralAlgorithm_data();
    void matchesLiteralAlgorithm();
    void quarterTurnOfThreeByTwo();
    void turnsAddUpToIdentity();
    void rgb32WordsGetOpaqueAlpha();
    void freshResultsCarryNoText();
    void frameAndCropSizes_data();
    void frameAndCropSizes();
    void fitToSizePlacement_data();
    void fitToSizePlacement();
    void fitToSizePaintsPaletteImages();
    void fitToSizeRejectsBadInput();
};

void TestGeometryOperations::matchesLiteralAlgorithm_data()
{
    Fixtures::addOperationRows(operations());
}

void TestGeometryOperations::matchesLiteralAlgorithm()
{
    QFETCH(QString, operation);
    const auto& pair = operations()[operation];
    // An empty text means that the two implementations agree; otherwise the text becomes the
    // failure message.
    const QString diff = Fixtures::literalMismatch(pair.fast, pair.literal);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

// The quarter turn is clockwise: (x, y) moves to (height - 1 - y, x). With height 2, (0, 0) goes
// to (1, 0), (0, 1) to (0, 0) and (2, 1) to (0, 2).
void TestGeometryOperations::quarterTurnOfThreeByTwo()
{
    const QImage source = distinctWords(3, 2, QImage::Format_ARGB32);
    const QImage turned = MGraphX::rotate90(source);
    QCOMPARE(turned.size(), QSize(2, 3));
    QCOMPARE(wordAt(turned, 1, 0), wordAt(source, 0, 0));
    QCOMPARE(wordAt(turned, 0, 0), wordAt(source, 0, 1));
    QCOMPARE(wordAt(turned, 0, 2), wordAt(source, 2, 1));
    // The opposite turn moves (x, y) to (y, width - 1 - x), so with width 3, (0, 0) goes to (0, 2)
    // and (2, 0) to (0, 0).
    const QImage back = MGraphX::rotate270(source);
    QCOMPARE(back.size(), QSize(2, 3));
    QCOMPARE(wordAt(back, 0, 2), wordAt(source, 0, 0));
    QCOMPARE(wordAt(back, 0, 0), wordAt(source, 2, 0));
}

void TestGeometryOperations::turnsAddUpToIdentity()
{
    // Large enough for several tiles and threads, with ragged last tiles.
    const QImage source = Fixtures::variedImage(203, 131, QImage::Format_ARGB32);
    // The expected picture has the source's pixels but not its texts, since turned pictures carry
    // none. One memcpy is enough because both pictures have the same size and format, hence the
    // same row length.
    QImage fresh(source.size(), source.format());
    std::memcpy(fresh.bits(), source.constBits(), size_t(source.sizeInBytes()));
    COMPARE_EXACTLY(
        MGraphX::rotate90(MGraphX::rotate90(MGraphX::rotate90(MGraphX::rotate90(source)))), fresh);
    COMPARE_EXACTLY(MGraphX::rotate180(MGraphX::rotate180(source)), fresh);
    COMPARE_EXACTLY(MGraphX::rotate270(MGraphX::rotate90(source)), fresh);
    COMPARE_EXACTLY(MGraphX::rotate90(MGraphX::rotate90(source)), MGraphX::rotate180(source));
}

void TestGeometryOperations::rgb32WordsGetOpaqueAlpha()
{
    // QImage::setPixel stores 255 as alpha in Format_RGB32 whatever the word.
    QImage source(2, 1, QImage::Format_RGB32);
    // The alpha bytes 0x12 and 0x00 are written straight into memory; each operation below must
    // store 0xff in their place and leave the other 24 bits alone.
    reinterpret_cast<QRgb*>(source.scanLine(0))[0] = 0x12345678u;
    reinterpret_cast<QRgb*>(source.scanLine(0))[1] = 0x00abcdefu;
    // A half turn swaps the two pixels, a quarter turn puts the second one below the first,
    // cropping one column leaves only the second, and a frame of 0 percent moves nothing.
    QCOMPARE(wordAt(MGraphX::rotate180(source), 1, 0), 0xff345678u);
    QCOMPARE(wordAt(MGraphX::rotate90(source), 0, 1), 0xffabcdefu);
    QCOMPARE(wordAt(MGraphX::crop(source, 1, 0, 0, 0), 0, 0), 0xffabcdefu);
    QCOMPARE(wordAt(MGraphX::addFrame(source, 0, Qt::black), 0, 0), 0xff345678u);
}

void TestGeometryOperations::freshResultsCarryNoText()
{
    const QImage source = Fixtures::variedImage(20, 10, QImage::Format_ARGB32);
    QVERIFY(MGraphX::rotate90(source).text().isEmpty());
    QVERIFY(MGraphX::rotate180(source).text().isEmpty());
    QVERIFY(MGraphX::addFrame(source, 5, Qt::red).text().isEmpty());
    QVERIFY(MGraphX::crop(source, 1, 1, 1, 1).text().isEmpty());
    // Mirroring is the exception: it keeps the texts of the source, here the one that variedImage
    // sets.
    QCOMPARE(
        MGraphX::mirror(source, true, false).text(QStringLiteral("OrigSize")), QStringLiteral("4000x3000"));
}

void TestGeometryOperations::frameAndCropSizes_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QSize>("expected");

    // 10 percent of 95 is 9.5, cut to 9, and the same border goes on all four sides: 95 + 18 = 113
    // and 50 + 18 = 68.
    QTest::newRow("frame 10% of 95 wide is 9") << QSize(95, 50) << "frame 10" << QSize(113, 68);
    QTest::newRow("frame 0% keeps size") << QSize(95, 50) << "frame 0" << QSize(95, 50);
    // 1000 percent counts as 100, a border of 10: 10 + 20 = 30 and 4 + 20 = 24.
    QTest::newRow("frame over 100% limited") << QSize(10, 4) << "frame 1000" << QSize(30, 24);
    QTest::newRow("negative frame limited") << QSize(10, 4) << "frame -5" << QSize(10, 4);
    QTest::newRow("crop 10% left of 95 removes 9")
        << QSize(95, 50) << "crop percent 10 0 0 0" << QSize(86, 50);
    // Top and bottom are shares of the height: 5 and 15 of 50 rows go, 30 stay.
    QTest::newRow("crop percent top of height") << QSize(95, 50) << "crop percent 0 0 10 30" << QSize(95, 30);
    QTest::newRow("crop pixels") << QSize(20, 10) << "crop 2 3 4 5" << QSize(15, 1);
    QTest::newRow("crop to nothing is null") << QSize(20, 10) << "crop 10 10 0 0" << QSize();
    QTest::newRow("crop percent to nothing is null") << QSize(20, 10) << "crop percent 0 0 60 40" << QSize();
    QTest::newRow("negative margins limited") << QSize(20, 10) << "crop -3 -4 -1 0" << QSize(20, 10);
    QTest::newRow("huge margins give null") << QSize(20, 10) << "crop 2147483647 0 0 0" << QSize();
    QTest::newRow("huge percent limited") << QSize(20, 10) << "crop percent 2147483647 0 0 0" << QSize();
}

void TestGeometryOperations::frameAndCropSizes()
{
    QFETCH(QSize, source);
    QFETCH(QString, operation);
    QFETCH(QSize, expected);
    const QImage image = Fixtures::variedImage(source.width(), source.height(), QImage::Format_ARGB32);
    const QStringList words = operation.split(' ');
    QImage result;
    if (words[0] == "frame") {
        result = MGraphX::addFrame(image, words[1].toInt(), Qt::red);
        // The width grows by two borders, so half the growth is one. With no border the corner
        // belongs to the picture, and the colour checks are skipped.
        const int border = (result.width() - image.width()) / 2;
        if (border > 0) {
            QCOMPARE(wordAt(result, 0, 0), 0xffff0000u);
            QCOMPARE(wordAt(result, border, border), wordAt(image, 0, 0));
            QCOMPARE(wordAt(result, result.width() - 1, result.height() - 1), 0xffff0000u);
        }
    } else if (words[1] == "percent") {
        result = MGraphX::cropPercent(
            image, words[2].toInt(), words[3].toInt(), words[4].toInt(), words[5].toInt());
    } else {
        result = MGraphX::crop(image, words[1].toInt(), words[2].toInt(), words[3].toInt(), words[4].toInt());
        // The first pixel kept lies at the left and top margins, negative ones counting as 0:
        // "crop 2 3 4 5" starts at (2, 4) of the source.
        if (!result.isNull())
            QCOMPARE(
                wordAt(result, 0, 0), wordAt(image, qMax(0, words[1].toInt()), qMax(0, words[3].toInt())));
    }
    // The default QSize is -1 x -1 and stands for "null" in the rows. A null QImage reports 0 x 0,
    // so sizes are compared only when a picture is expected.
    QCOMPARE(result.isNull(), expected.isEmpty());
    if (!expected.isEmpty())
        QCOMPARE(result.size(), expected);
}

void TestGeometryOperations::fitToSizePlacement_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QRect>("drawn");

    // 100 x 50 shrinks by 0.48 to 48 x 24, leaving 24 rows, 12 of them above.
    QTest::newRow("wide photo centred vertically") << QSize(100, 50) << QRect(0, 12, 48, 24);
    QTest::newRow("tall photo centred horizontally") << QSize(30, 90) << QRect(16, 0, 16, 48);
    // 49 x 0.48 is 23.52, cut to 23; of the 25 rows left, 12 go above and 13 below.
    QTest::newRow("odd remainder truncates") << QSize(100, 49) << QRect(0, 12, 48, 23);
    QTest::newRow("square fills") << QSize(10, 10) << QRect(0, 0, 48, 48);
}

void TestGeometryOperations::fitToSizePlacement()
{
    QFETCH(QSize, source);
    QFETCH(QRect, drawn);
    QImage image(source, QImage::Format_ARGB32);
    image.fill(qRgb(255, 255, 0));
    const QColor background(100, 100, 100, 0);
    const QImage result = MGraphX::fitToSize(image, QSize(48, 48), background);
    QCOMPARE(result.size(), QSize(48, 48));
    QCOMPARE(result.format(), QImage::Format_ARGB32);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) {
            // A fully transparent background keeps its colour: 100 is 0x64, so the word is
            // 0x00646464 and not 0. The picture is one plain colour, so even its edge pixels must
            // match exactly.
            const QRgb expected = drawn.contains(x, y) ? qRgb(255, 255, 0) : 0x00646464u;
            QVERIFY2(result.pixel(x, y) == expected, qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
        }
}

void TestGeometryOperations::fitToSizePaintsPaletteImages()
{
    QImage palette(100, 50, QImage::Format_Indexed8);
    palette.setColorTable({ qRgb(255, 0, 0), qRgb(0, 0, 255) });
    palette.fill(1);
    const QImage result = MGraphX::fitToSize(palette, QSize(48, 48), QColor(100, 100, 100, 0));
    QCOMPARE(result.size(), QSize(48, 48));
    QVERIFY(result.depth() == 32);
    QCOMPARE(result.pixel(24, 24), qRgb(0, 0, 255));
    // Row 2 lies in the band above the picture, which covers rows 12 to 35. Here the transparent
    // background reads back as 0, not 0x00646464 as with an ARGB32 source.
    QCOMPARE(result.pixel(24, 2), 0u);
}

void TestGeometryOperations::fitToSizeRejectsBadInput()
{
    const QImage image = Fixtures::variedImage(10, 10, QImage::Format_ARGB32);
    QVERIFY(MGraphX::fitToSize(QImage(), QSize(48, 48), Qt::red).isNull());
    QVERIFY(MGraphX::fitToSize(image, QSize(0, 48), Qt::red).isNull());
    QVERIFY(MGraphX::fitToSize(image, QSize(-4, -4), Qt::red).isNull());
    // So many pixels cannot be allocated, and the result must be a null picture like the others.
    QVERIFY(MGraphX::fitToSize(image, QSize(INT_MAX, INT_MAX), Qt::red).isNull());
}

GW_TEST_MAIN(TestGeometryOperations)
#include "tst_GeometryOperations.moc"

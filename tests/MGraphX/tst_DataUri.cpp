/*
 * Tests writing a picture as a base64 data URI and reading it back. Small helpers encode pictures
 * and wrap arbitrary bytes under an arbitrary declared type, so that the declared type and the
 * real content can disagree. The accepting rows expect a picture of a known size, the refusing
 * rows a null image. Together they pin down that the content decides the format, that the prefix
 * needs its markers, and that 8192 pixels is the largest side allowed.
 */
#include "DataUri.h"
#include "ImageCompare.h"
#include "OperationFixtures.h"
#include "TestSupport.h"

#include <QBuffer>

namespace {

// The declared type is inserted as given and never compared with the bytes; an empty one yields
// "data:image/;base64,".
QString dataUri(const QString& declared, const QByteArray& bytes)
{
    return QStringLiteral("data:image/") + declared + QStringLiteral(";base64,")
        + QString::fromLatin1(bytes.toBase64());
}

QByteArray encoded(const QImage& image, const char* format)
{
    // The buffer writes straight into this array and must be open for writing before the image is
    // saved to it.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A valid PNG header that declares a picture of the given size; no pixel data.
QByteArray pngHeaderOnly(quint32 width, quint32 height)
{
    // Starts from a real 2 x 2 PNG and alters only the size fields and their checksum; the rest of
    // the encoded bytes stays as it was.
    QImage small(2, 2, QImage::Format_RGB32);
    small.fill(Qt::red);
    QByteArray png = encoded(small, "PNG");
    // IHDR data starts at byte 16: width and height big-endian.
    for (int i = 0; i < 4; ++i) {
        // The conversion to char keeps the lowest byte of each shifted value: 100000 is 0x000186a0
        // and is stored as 00 01 86 a0.
        png[16 + i] = char(width >> (24 - 8 * i));
        png[20 + i] = char(height >> (24 - 8 * i));
    }
    // The chunk's CRC-32 covers its type and data (bytes 12..28).
    quint32 crc = 0xffffffffu;
    // This has to run after the new size is in place. With a stale checksum a decoder could reject
    // the header as damaged, and the row would no longer test the declared size.
    for (int i = 12; i < 29; ++i) {
        crc ^= quint8(png[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 1 ? (crc >> 1) ^ 0xedb88320u : crc >> 1;
    }
    crc ^= 0xffffffffu;
    for (int i = 0; i < 4; ++i)
        png[29 + i] = char(crc >> (24 - 8 * i));
    return png;
}

} // namespace

class TestDataUri : public QObject {
    Q_OBJECT

private slots:
    void pngRoundTripKeepsPixels();
    void writesLowerCaseFormatPrefix();
    void failedEncodeLeavesDataEmpty();
    void readsAllowedFormats_data();
    void readsAllowedFormats();
    void refusesOtherTexts_data();
    void refusesOtherTexts();
};

void TestDataUri::pngRoundTripKeepsPixels()
{
    const QImage source = Fixtures::variedImage(37, 21, QImage::Format_ARGB32);
    // A quality of -1 selects Qt's default for the format.
    const QString text = MGraphX::imageToDataUri(source, QStringLiteral("PNG"), -1);
    QVERIFY(text.startsWith(QStringLiteral("data:image/png;base64,")));
    const QImage back = MGraphX::imageFromDataUri(text);
    QCOMPARE(back.size(), source.size());
    GW_COMPARE_IMAGES(back, source, 0);
}

void TestDataUri::writesLowerCaseFormatPrefix()
{
    QImage image(3, 3, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString text = MGraphX::imageToDataUri(image, QStringLiteral("JPEG"), 80);
    // "/9j/" is the base64 form of ff d8 ff, the bytes a JPEG file starts with, so this also shows
    // that the data really is JPEG. Only the size is compared afterwards because JPEG is lossy.
    QVERIFY(text.startsWith(QStringLiteral("data:image/jpeg;base64,/9j/")));
    QCOMPARE(MGraphX::imageFromDataUri(text).size(), QSize(3, 3));
}

// Neither a null picture nor an unknown format gives an empty text: the lower-case prefix remains
// with nothing behind it. The reader turns such a text into a null image, as the "empty data" row
// below expects.
void TestDataUri::failedEncodeLeavesDataEmpty()
{
    QCOMPARE(MGraphX::imageToDataUri(QImage(), QStringLiteral("PNG"), -1),
        QStringLiteral("data:image/png;base64,"));
    QImage image(2, 2, QImage::Format_RGB32);
    QCOMPARE(MGraphX::imageToDataUri(image, QStringLiteral("NoSuchFormat"), -1),
        QStringLiteral("data:image/nosuchformat;base64,"));
}

void TestDataUri::readsAllowedFormats_data()
{
    QTest::addColumn<QString>("declared");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");

    QImage image(5, 4, QImage::Format_RGB32);
    image.fill(Qt::green);
    // Qt writes no GIF: the smallest GIF there is, one pixel.
    const QByteArray gif
        = QByteArray::fromHex("47494638396101000100800000000000ffffff21f90401000000002c00000000"
                              "010001000002024401003b");
    QTest::newRow("png") << "png" << encoded(image, "PNG") << QSize(5, 4);
    QTest::newRow("jpeg") << "jpeg" << encoded(image, "JPEG") << QSize(5, 4);
    QTest::newRow("bmp") << "bmp" << encoded(image, "BMP") << QSize(5, 4);
    QTest::newRow("gif") << "gif" << gif << QSize(1, 1);
    // The bytes are a GIF under a PNG label. The expected 1 x 1 shows that the content is decoded
    // and the label is not relied on.
    QTest::newRow("gif declared as png") << "png" << gif << QSize(1, 1);
    QTest::newRow("nothing declared") << "" << encoded(image, "PNG") << QSize(5, 4);
    QTest::newRow("png declared as tiff") << "tiff" << encoded(image, "PNG") << QSize(5, 4);
    // The limit itself is still accepted. One bit per pixel keeps the row at 1024 bytes, and the
    // pixels need no fill because only the size is checked.
    QTest::newRow("8192 wide is allowed")
        << "png" << encoded(QImage(8192, 1, QImage::Format_Mono), "PNG") << QSize(8192, 1);
}

void TestDataUri::readsAllowedFormats()
{
    QFETCH(QString, declared);
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QCOMPARE(MGraphX::imageFromDataUri(dataUri(declared, bytes)).size(), size);
}

void TestDataUri::refusesOtherTexts_data()
{
    QTest::addColumn<QString>("text");

    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QByteArray png = encoded(image, "PNG");
    // The picture refers to a file on disk. It is tried under its own type and under an allowed
    // one, so the refusal cannot depend on the label alone.
    const QByteArray svg
        = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
          "width='4' height='4'><image xlink:href='/etc/hostname' width='4' height='4'/></svg>";

    // The first three rows carry a valid PNG, so the altered prefix is the only reason for the
    // refusal.
    QTest::newRow("no image marker") << QString::fromLatin1("data:text/plain;base64,")
            + QString::fromLatin1(png.toBase64());
    QTest::newRow("marker case differs")
        << QString::fromLatin1("data:IMAGE/png;base64,") + QString::fromLatin1(png.toBase64());
    QTest::newRow("no base64 marker")
        << QString::fromLatin1("data:image/png,") + QString::fromLatin1(png.toBase64());
    QTest::newRow("empty data") << dataUri("png", QByteArray());
    QTest::newRow("data is no image") << dataUri("png", QByteArray("hello, world"));
    // 20 bytes end inside the header, after the width and before the height.
    QTest::newRow("truncated png") << dataUri("png", png.left(20));
    QTest::newRow("svg refers to local files") << dataUri("svg", svg);
    QTest::newRow("svg declared as png") << dataUri("png", svg);
    QTest::newRow("tga is not allowed") << dataUri("tga", encoded(image, "TGA"));
    QTest::newRow("tiff declared as png") << dataUri("png", encoded(image, "TIFF"));
    // Real PPM content under an allowed label: the label must not make a further format readable.
    QTest::newRow("ppm declared as bmp") << dataUri("bmp", encoded(image, "PPM"));
    QTest::newRow("xpm declared as gif") << dataUri("gif", encoded(image, "XPM"));
    // One pixel beyond the limit, here in width and in the next row in height, so that both sides
    // are covered.
    QTest::newRow("8193 pixels wide") << dataUri("png", encoded(QImage(8193, 1, QImage::Format_Mono), "PNG"));
    QTest::newRow("8193 pixels high") << dataUri("bmp", encoded(QImage(1, 8193, QImage::Format_Mono), "BMP"));
    // A few bytes declare ten thousand million pixels, about 40 GB at 32 bits each, so the size
    // has to be judged from the header.
    QTest::newRow("declares 100000 x 100000") << dataUri("png", pngHeaderOnly(100000, 100000));
    QTest::newRow("empty text") << QString();
}

void TestDataUri::refusesOtherTexts()
{
    QFETCH(QString, text);
    QVERIFY(MGraphX::imageFromDataUri(text).isNull());
}

GW_TEST_MAIN(TestDataUri)
#include "tst_DataUri.moc"

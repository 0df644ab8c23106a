#include "PhotoFixtures.h"
#include "TestSupport.h"

#include "ItemsModel.h"
#include "PhotoReading.h"

#include <QBuffer>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cstring>

namespace {

// Fine noise, so that the coded data is long and a cut lands inside it.
QImage noise(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = 0xff000000u | (random.generate() & 0xffffffu);
    }
    return image;
}

QByteArray jpeg(const QImage& image, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

// A small JPEG whose frame header declares `width` × `height`: a few
// hundred bytes that promise billions of bytes of pixels.
QByteArray jpegDeclaring(int width, int height)
{
    QByteArray bytes = jpeg(noise(16, 16));
    const int frame = bytes.indexOf(QByteArray("\xff\xc0", 2));
    if (frame < 0)
        return QByteArray();
    // Marker, length (2), precision (1), then height and width.
    qToBigEndian(quint16(height), bytes.data() + frame + 5);
    qToBigEndian(quint16(width), bytes.data() + frame + 7);
    return bytes;
}

quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray pngChunk(const char* type, const QByteArray& data)
{
    QByteArray length(4, 0);
    qToBigEndian(quint32(data.size()), length.data());
    const QByteArray body = QByteArray(type, 4) + data;
    QByteArray crc(4, 0);
    qToBigEndian(crc32(body), crc.data());
    return length + body + crc;
}

// The start of a 1-bit greyscale PNG of `width` × `height`: enough for any
// reader to tell its size.
QByteArray pngDeclaring(quint32 width, quint32 height)
{
    QByteArray header(13, 0);
    qToBigEndian(width, header.data());
    qToBigEndian(height, header.data() + 4);
    header[8] = 1; // bit depth
    header[9] = 0; // greyscale
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header)
        + pngChunk("IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8))
        + pngChunk("IEND", QByteArray());
}

} // namespace

class TestPhotoReading : public QObject {
    Q_OBJECT

private:
    QTemporaryDir folder;
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(name);
        PhotoFixtures::writeFile(path, bytes);
        return path;
    }

private slots:
    void jpegEnd_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("complete");
        const QByteArray baseline = jpeg(noise(64, 48));
        const QByteArray progressive = jpeg(noise(64, 48), true);
        QTest::newRow("whole") << baseline << true;
        QTest::newRow("whole, progressive") << progressive << true;
        QTest::newRow("bytes after the end") << baseline + QByteArray(100, '\0') << true;
        QTest::newRow("cut in half") << baseline.left(baseline.size() / 2) << false;
        QTest::newRow("cut in half, progressive") << progressive.left(progressive.size() / 2) << false;
        QTest::newRow("last byte missing") << baseline.chopped(1) << false;
        QTest::newRow("cut in the header") << baseline.left(100) << false;
        // An Exif thumbnail ends in an end-of-image marker of its own.
        QByteArray withThumbnailEnd = baseline;
        withThumbnailEnd.insert(2, QByteArray("\xff\xe1\x00\x06\xff\xd9\x00\x00", 8));
        QTest::newRow("cut after an embedded end marker")
            << withThumbnailEnd.left(withThumbnailEnd.size() / 2) << false;
        QTest::newRow("embedded end marker, whole") << withThumbnailEnd << true;
        QTest::newRow("nothing") << QByteArray() << false;
    }
    void jpegEnd()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, complete);
        QCOMPARE(isCompleteJpeg(bytes), complete);
    }

    // The decoder paints the missing part grey and only warns: the export
    // took such a photo for a good one.
    void cutOffJpegIsRefused()
    {
        const QByteArray whole = jpeg(noise(64, 48));
        PhotoProblem problem = PhotoProblem::None;
        QVERIFY(!readPhoto(file("whole.jpg", whole), &problem).isNull());
        QCOMPARE(problem, PhotoProblem::None);
        // Any reader still gives a picture of the cut file.
        const QString cut = file("cut.jpg", whole.left(whole.size() * 2 / 3));
        QVERIFY(!QImage(cut).isNull());
        QVERIFY(readPhoto(cut, &problem).isNull());
        QCOMPARE(problem, PhotoProblem::Incomplete);
    }

    void pixelLimit_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("exceeds");
        QTest::newRow("at the limit") << QSize(16384, 16384) << false;
        QTest::newRow("one row more") << QSize(16384, 16385) << true;
        QTest::newRow("wide and low") << QSize(1 << 30, 1) << true;
        QTest::newRow("unknown") << QSize(-1, -1) << false;
        QTest::newRow("a large camera's") << QSize(11648, 8736) << false;
    }
    void pixelLimit()
    {
        QFETCH(QSize, size);
        QFETCH(bool, exceeds);
        QCOMPARE(exceedsPixelLimit(size), exceeds);
    }

    void bombsAreRefusedFromTheHeader_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("JPEG of 23000 squared") << "j23.jpg" << jpegDeclaring(23000, 23000);
        QTest::newRow("JPEG of 40000 squared") << "j40.jpg" << jpegDeclaring(40000, 40000);
        QTest::newRow("1-bit PNG of 100000 squared") << "p100.png" << pngDeclaring(100000, 100000);
    }
    void bombsAreRefusedFromTheHeader()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        const QString path = file(name, bytes);
        QVERIFY(exceedsPixelLimit(photoStoredSize(path)));

        PhotoProblem problem = PhotoProblem::None;
        QVERIFY(readPhoto(path, &problem).isNull());
        QCOMPARE(problem, PhotoProblem::TooLarge);
        problem = PhotoProblem::None;
        QVERIFY(readPhotoReduced(path, 130, &problem).isNull());
        QCOMPARE(problem, PhotoProblem::TooLarge);

        // The photo list says why the photo shows no thumbnail.
        ItemsModel model;
        model.setItems({ QUrl::fromLocalFile(path) });
        const QModelIndex row = model.index(0);
        model.data(row, Qt::DecorationRole);
        QTRY_VERIFY(model.data(row, Qt::DecorationRole).value<QImage>().isNull());
        QCOMPARE(model.data(row, Qt::ToolTipRole).toString(), photoProblemText(PhotoProblem::TooLarge));
        QVERIFY(!photoProblemText(PhotoProblem::TooLarge).isEmpty());
    }

    void readablePhotoHasNoProblemInTheList()
    {
        ItemsModel model;
        model.setItems({ QUrl::fromLocalFile(file("ok.jpg", jpeg(noise(40, 30)))) });
        const QImage placeholder = model.data(model.index(0), Qt::DecorationRole).value<QImage>();
        QTRY_VERIFY(model.data(model.index(0), Qt::DecorationRole).value<QImage>().cacheKey()
            != placeholder.cacheKey());
        QVERIFY(!model.data(model.index(0), Qt::DecorationRole).value<QImage>().isNull());
        QVERIFY(model.data(model.index(0), Qt::ToolTipRole).isNull());
    }

    void previewDecodesAtTheSizeItShows_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("longSide");
        QTest::addColumn<QSize>("decoded");
        QTest::addColumn<QString>("origSize");
        const QImage wide = PhotoFixtures::twoColours(2000, 1000, Qt::red, Qt::blue);
        const QByteArray jpegBytes = PhotoFixtures::encoded(wide, "JPEG");
        QTest::newRow("an eighth") << jpegBytes << 200 << QSize(250, 125) << "2000x1000";
        QTest::newRow("a quarter") << jpegBytes << 300 << QSize(500, 250) << "2000x1000";
        QTest::newRow("a half") << jpegBytes << 700 << QSize(1000, 500) << "2000x1000";
        QTest::newRow("no smaller step keeps the size") << jpegBytes << 1100 << QSize(2000, 1000) << "";
        QTest::newRow("odd sizes round up")
            << PhotoFixtures::encoded(noise(1001, 333), "JPEG") << 100 << QSize(126, 42) << "1001x333";
        QTest::newRow("PNG decoded whole, then scaled")
            << PhotoFixtures::encoded(wide, "PNG") << 200 << QSize(200, 100) << "2000x1000";
        QTest::newRow("PNG under twice the size")
            << PhotoFixtures::encoded(wide, "PNG") << 1100 << QSize(2000, 1000) << "";
        // Stored on its side with a tag to turn it: upright, and so is the
        // full size it states.
        QTest::newRow("turned by its tag")
            << PhotoFixtures::jpegWithOrientation(wide, 6) << 200 << QSize(125, 250) << "1000x2000";
    }
    void previewDecodesAtTheSizeItShows()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, longSide);
        QFETCH(QSize, decoded);
        QFETCH(QString, origSize);
        const QString path = file(QStringLiteral("preview"), bytes);
        const quint64 readsBefore = photoReadCount();
        const QImage image = readPhotoForPreview(path, longSide);
        QCOMPARE(photoReadCount() - readsBefore, quint64(1));
        QCOMPARE(image.size(), decoded);
        QCOMPARE(image.text("OrigSize"), origSize);
        QCOMPARE(image.textKeys().contains("OrigSize"), !origSize.isEmpty());
        if (QString(QTest::currentDataTag()) == "turned by its tag") {
            QVERIFY(PhotoFixtures::sameColour(image.pixel(60, 10), Qt::red));
            QVERIFY(PhotoFixtures::sameColour(image.pixel(60, 240), Qt::blue));
        }
    }

    // Readers other than JPEG's smoothed the whole picture down in 32 bits:
    // a gigabyte for the thumbnail of a large 1-bit picture.
    void reducedOneBitPicture()
    {
        QImage mono(1600, 800, QImage::Format_Mono);
        mono.fill(1);
        for (int y = 0; y < mono.height(); ++y)
            std::memset(mono.scanLine(y), 0, size_t(mono.bytesPerLine() / 2));
        mono.setColor(0, qRgb(255, 255, 255));
        mono.setColor(1, qRgb(0, 0, 0));
        const QString path = file("mono.png", PhotoFixtures::encoded(mono, "PNG"));
        const QImage reduced = readPhotoReduced(path, 100);
        QCOMPARE(reduced.size(), QSize(100, 50));
        QVERIFY(PhotoFixtures::sameColour(reduced.pixel(10, 25), Qt::white, 8));
        QVERIFY(PhotoFixtures::sameColour(reduced.pixel(90, 25), Qt::black, 8));
    }

    // A file's own "OrigSize" would make the flow scale pixel settings by a
    // size the photo does not have, and would be copied into the output.
    void fileTextOrigSizeIsDropped()
    {
        QImage picture = PhotoFixtures::twoColours(600, 400, Qt::red, Qt::blue);
        picture.setText("OrigSize", "6x4");
        picture.setText("Comment", "kept");
        const QString path = file("text.png", PhotoFixtures::encoded(picture, "PNG"));
        QCOMPARE(QImage(path).text("OrigSize"), QString("6x4"));

        for (const QImage& read : { readPhoto(path), readPhotoReduced(path, 130) }) {
            QVERIFY(!read.isNull());
            QVERIFY(!read.textKeys().contains("OrigSize"));
            QCOMPARE(read.text("Comment"), QString("kept"));
        }
        const QImage whole = readPhoto(path);
        QCOMPARE(whole.size(), QSize(600, 400));
        QCOMPARE(whole.convertToFormat(QImage::Format_RGB32), picture.convertToFormat(QImage::Format_RGB32));
    }
};

GW_TEST_MAIN(TestPhotoReading)
#include "tst_photoreading.moc"

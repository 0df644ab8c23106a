#include "PhotoFixtures.h"
#include "TestSupport.h"

#include "nodes/WMRNode.h"
#include "photos/PhotoReading.h"
#include "window/ItemsModel.h"

#include <QBuffer>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtEndian>
#include <QtTest>

#include <atomic>
#include <cstring>
#include <sys/stat.h>
#include <thread>

Q_DECLARE_METATYPE(PhotoProblem)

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

QByteArray littleEndian16(quint16 value)
{
    QByteArray bytes(2, 0);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray littleEndian32(quint32 value)
{
    QByteArray bytes(4, 0);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// An icon file of one picture, its directory giving `side` (0: 256) for
// both sides, whatever the picture inside is.
QByteArray iconWrapping(const QByteArray& picture, quint8 side = 0)
{
    QByteArray bytes = littleEndian16(0) + littleEndian16(1) + littleEndian16(1);
    bytes += char(side);
    bytes += char(side);
    bytes += QByteArray(2, 0); // colours, reserved
    bytes += littleEndian16(1) + littleEndian16(32) + littleEndian32(quint32(picture.size()))
        + littleEndian32(6 + 16);
    return bytes + picture;
}

// A two-colour GIF of `width` × `height` in stripes, with a graphic control
// extension before its picture. The codes are written plainly, each pixel
// after a clear code, so no compressor is needed to build it.
QByteArray gif(int width, int height)
{
    QByteArray bytes("GIF89a");
    bytes += littleEndian16(quint16(width)) + littleEndian16(quint16(height));
    bytes += QByteArray("\x80\x00\x00", 3); // two-colour table, background 0
    bytes += QByteArray("\xff\x00\x00\x00\x00\xff", 6); // red, blue
    bytes += QByteArray("\x21\xf9\x04\x00\x00\x00\x00\x00", 8);
    bytes += char(0x2c) + littleEndian16(0) + littleEndian16(0) + littleEndian16(quint16(width))
        + littleEndian16(quint16(height)) + char(0);
    bytes += char(2); // code size: clear is 4, end 5, codes 3 bits wide
    QByteArray codes;
    quint32 pending = 0;
    int pendingBits = 0;
    const auto put = [&](quint32 code) {
        pending |= code << pendingBits;
        pendingBits += 3;
        while (pendingBits >= 8) {
            codes += char(pending & 0xff);
            pending >>= 8;
            pendingBits -= 8;
        }
    };
    for (int i = 0; i < width * height; ++i) {
        put(4);
        put(quint32((i % width) / 4 % 2));
    }
    put(5);
    if (pendingBits > 0)
        codes += char(pending & 0xff);
    for (int at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        bytes += char(block.size()) + block;
    }
    return bytes + char(0) + char(0x3b);
}

// A 24-bit BMP header declaring `width` × `height`, followed by `pixelBytes`
// bytes of pixels.
QByteArray bmpDeclaring(int width, int height, int pixelBytes)
{
    const quint32 rowBytes = quint32((width * 3 + 3) / 4 * 4);
    QByteArray bytes("BM");
    bytes += littleEndian32(54 + rowBytes * quint32(height)) + littleEndian32(0) + littleEndian32(54);
    bytes += littleEndian32(40) + littleEndian32(quint32(width)) + littleEndian32(quint32(height));
    bytes += littleEndian16(1) + littleEndian16(24) + littleEndian32(0) + littleEndian32(0);
    bytes += littleEndian32(2835) + littleEndian32(2835) + littleEndian32(0) + littleEndian32(0);
    return bytes + QByteArray(pixelBytes, char(0x80));
}

// The gzip form of `data`, as an .svgz file holds it.
QByteArray gzip(const QByteArray& data)
{
    // qCompress gives a length, a zlib header, the deflate stream and a
    // checksum: gzip wants the stream alone between its own header and end.
    const QByteArray zlib = qCompress(data, 9);
    const QByteArray stream = zlib.mid(4 + 2).chopped(4);
    return QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03", 10) + stream + littleEndian32(crc32(data))
        + littleEndian32(quint32(data.size()));
}

QByteArray svg()
{
    return QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\">"
                      "<rect width=\"64\" height=\"64\" fill=\"red\"/></svg>");
}

// A JPEG cut inside its coded data, an end-of-image marker put after it:
// the marker check alone takes it for whole.
QByteArray jpegCutWithEndMarker()
{
    const QByteArray whole = jpeg(noise(256, 192));
    return whole.left(whole.size() / 2) + QByteArray("\xff\xd9", 2);
}

QByteArray encoded(const QImage& image, const char* format)
{
    return PhotoFixtures::encoded(image, format);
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
        // Each scan whole, but the ones bringing the finer detail missing:
        // the decoder shows a blurred picture without a word.
        const int lastScan = progressive.lastIndexOf(QByteArray("\xff\xda", 2));
        QTest::newRow("progressive, last scan missing, end marker put back")
            << progressive.left(lastScan) + QByteArray("\xff\xd9", 2) << false;
        const int secondScan
            = progressive.indexOf(QByteArray("\xff\xda", 2), progressive.indexOf("\xff\xda") + 2);
        QTest::newRow("progressive, only the first scan, end marker put back")
            << progressive.left(secondScan) + QByteArray("\xff\xd9", 2) << false;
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

    // Each way a photo is read holds it to the same rules.
    void refusedOnEveryPath_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<PhotoProblem>("expected");
        const QImage picture = noise(300, 200);
        const QByteArray bmp = encoded(picture, "BMP");
        const QByteArray gifBytes = gif(300, 200);
        QTest::newRow("SVG") << svg() << PhotoProblem::Unreadable;
        QTest::newRow("compressed SVG") << gzip(svg()) << PhotoProblem::Unreadable;
        QTest::newRow("compressed SVG of 16 MB")
            << gzip(svg().replace("<rect", "<!--" + QByteArray(16 << 20, ' ') + "--><rect"))
            << PhotoProblem::Unreadable;
        QTest::newRow("icon holding a PNG of 100000 squared")
            << iconWrapping(pngDeclaring(100000, 100000)) << PhotoProblem::TooLarge;
        QTest::newRow("icon whose picture is cut off")
            << iconWrapping(encoded(noise(32, 32), "PNG"), 32).chopped(20) << PhotoProblem::Incomplete;
        QTest::newRow("BMP of 16384 squared in 354 bytes")
            << bmpDeclaring(16384, 16384, 300) << PhotoProblem::Incomplete;
        QTest::newRow("BMP cut in half") << bmp.left(bmp.size() / 2) << PhotoProblem::Incomplete;
        QTest::newRow("BMP one byte short") << bmp.chopped(1) << PhotoProblem::Incomplete;
        QTest::newRow("GIF cut in half") << gifBytes.left(gifBytes.size() / 2) << PhotoProblem::Incomplete;
        QTest::newRow("GIF cut, trailer put back")
            << gifBytes.left(gifBytes.size() / 2) + char(0x3b) << PhotoProblem::Incomplete;
        QTest::newRow("JPEG cut in its data, end marker put back")
            << jpegCutWithEndMarker() << PhotoProblem::Incomplete;
        QTest::newRow("nothing") << QByteArray() << PhotoProblem::Unreadable;
    }
    void refusedOnEveryPath()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(PhotoProblem, expected);
        const QString path = file(QStringLiteral("hostile.jpg"), bytes);
        PhotoProblem problem = PhotoProblem::None;
        QVERIFY(readPhoto(path, &problem).isNull());
        QCOMPARE(problem, expected);
        problem = PhotoProblem::None;
        QVERIFY(readPhotoForPreview(path, 100, &problem).isNull());
        QCOMPARE(problem, expected);
        problem = PhotoProblem::None;
        QVERIFY(readPhotoReduced(path, 130, &problem).isNull());
        QCOMPARE(problem, expected);
        QVERIFY(ItemsModel::thumbnail(path).isNull());
        QVERIFY(WMRNode::pickedLogo(path, nullptr).isNull());
    }

    // The checks that refuse cut-off files must not refuse whole ones.
    void wholePhotosAreRead_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size");
        const QImage picture = noise(300, 200);
        for (const char* format : { "JPEG", "PNG", "BMP", "TIFF", "WEBP", "PPM", "PGM", "PBM", "XPM" })
            QTest::newRow(format) << encoded(picture, format) << QSize(300, 200);
        QImage indexed = picture.convertToFormat(QImage::Format_Indexed8);
        QTest::newRow("BMP, 8 bits") << encoded(indexed, "BMP") << QSize(300, 200);
        QTest::newRow("BMP, odd width") << encoded(noise(301, 7), "BMP") << QSize(301, 7);
        QTest::newRow("GIF") << gif(300, 200) << QSize(300, 200);
        QTest::newRow("GIF with bytes after its end") << gif(30, 20) + QByteArray(10, 0) << QSize(30, 20);
        QTest::newRow("icon") << encoded(noise(64, 64), "ICO") << QSize(64, 64);
        // Decoded at the size of the picture inside, which is what its
        // directory should have said.
        QTest::newRow("icon holding a larger PNG")
            << iconWrapping(encoded(picture, "PNG"), 16) << QSize(300, 200);
    }
    void wholePhotosAreRead()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        const QString path = file(QStringLiteral("whole"), bytes);
        QCOMPARE(photoStoredSize(path), size);
        PhotoProblem problem = PhotoProblem::Unreadable;
        QCOMPARE(readPhoto(path, &problem).size(), size);
        QCOMPARE(problem, PhotoProblem::None);
        QCOMPARE(readPhotoReduced(path, 30, &problem).size(), reducedDecodeSize(size, 30));
        QCOMPARE(problem, PhotoProblem::None);
        QVERIFY(!ItemsModel::thumbnail(path).isNull());
    }

    // The export measures every photo before it reads any: the size it
    // budgets for is the size decoded, and a file that is no photo has none.
    void storedSizeIsTheSizeDecoded_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size");
        QTest::newRow("icon holding a PNG of 100000 squared")
            << iconWrapping(pngDeclaring(100000, 100000)) << QSize(100000, 100000);
        QTest::newRow("compressed SVG") << gzip(svg()) << QSize();
        QTest::newRow("SVG") << svg() << QSize();
    }
    void storedSizeIsTheSizeDecoded()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        QCOMPARE(photoStoredSize(file(QStringLiteral("measured"), bytes)), size);
    }

    // Opening a FIFO for reading waits for a writer: the export's batch
    // thread, out of Stop's reach, and the photo list's GUI thread hung.
    void specialFilesAreRefusedWithoutWaiting()
    {
        const QString fifo = folder.filePath(QStringLiteral("fifo.jpg"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QString link = folder.filePath(QStringLiteral("link.jpg"));
        QVERIFY(QFile::link(fifo, link));
        for (const QString& path : { fifo, link, folder.path() }) {
            QFuture<bool> refused = QtConcurrent::run([path] {
                PhotoProblem problem = PhotoProblem::None;
                return readPhoto(path, &problem).isNull() && problem == PhotoProblem::Unreadable
                    && readPhotoForPreview(path, 100).isNull() && readPhotoReduced(path, 130).isNull()
                    && !photoStoredSize(path).isValid() && ItemsModel::thumbnail(path).isNull()
                    && WMRNode::pickedLogo(path, nullptr).isNull();
            });
            const bool finished = GwTest::finishesBesideFifo(fifo, [&] { return refused.isFinished(); });
            QVERIFY2(finished, qPrintable(path));
            QVERIFY2(refused.result(), qPrintable(path));
        }
    }

    void symlinkToPhotoIsRead()
    {
        const QString target = file(QStringLiteral("target.png"), encoded(noise(40, 30), "PNG"));
        const QString link = folder.filePath(QStringLiteral("pointing.png"));
        QVERIFY(QFile::link(target, link));
        QCOMPARE(readPhoto(link).size(), QSize(40, 30));
        QCOMPARE(photoStoredSize(link), QSize(40, 30));
    }

    // A photo rewritten in place while the export read it through a mapping
    // of the file killed the whole program with SIGBUS.
    void photoRewrittenWhileReadIsNoSignal()
    {
        const QByteArray whole = jpeg(noise(1200, 900));
        const QString path = file(QStringLiteral("rewritten.jpg"), whole);
        const QImage expected = readPhoto(path);
        QVERIFY(!expected.isNull());
        std::atomic<bool> done { false };
        std::thread rewriter([&] {
            while (!done.load()) {
                QFile target(path);
                if (!target.open(QIODevice::ReadWrite))
                    continue;
                target.resize(0);
                target.write(whole.left(whole.size() / 3));
                target.write(whole.mid(whole.size() / 3));
            }
        });
        for (int i = 0; i < 60; ++i) {
            PhotoProblem problem = PhotoProblem::None;
            const QImage image = readPhoto(path, &problem);
            // Whole as written, or refused: never a part.
            if (!image.isNull()) {
                QCOMPARE(problem, PhotoProblem::None);
                QVERIFY(image == expected);
            } else {
                QVERIFY(problem != PhotoProblem::None);
            }
        }
        done = true;
        rewriter.join();
    }

    // The decoder's warning about data ending early is watched on the
    // decoding thread; every message still reaches the handler installed
    // before, also one installed afterwards that passes messages back.
    void messagesStillReachTheInstalledHandlers()
    {
        static QStringList received;
        static QtMessageHandler before = nullptr;
        received.clear();
        before = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
                received << message;
                if (before)
                    before(type, context, message);
            });
        const QString cut = file(QStringLiteral("cut-with-end.jpg"), jpegCutWithEndMarker());
        QVERIFY(readPhoto(cut).isNull());
        qWarning("after the photo");
        QVERIFY(readPhoto(cut).isNull());
        qInstallMessageHandler(before);
        QCOMPARE(received.count(QStringLiteral("after the photo")), 1);
        QVERIFY(readPhoto(cut).isNull());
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

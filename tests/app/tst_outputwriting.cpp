#include "TestSupport.h"

#include "batch/OutputWriting.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

#include <cerrno>
#include <cstdio>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

Q_DECLARE_METATYPE(SaveProblem)
Q_DECLARE_METATYPE(NameClaim)

namespace {

// An output device with room for `room` bytes, as a disk that fills up: it
// takes what fits of the write that reaches the end and refuses the rest.
class FullDevice : public QBuffer {
public:
    explicit FullDevice(qint64 room)
        : room(room)
    {
    }

protected:
    qint64 writeData(const char* data, qint64 length) override
    {
        const qint64 left = room - pos();
        if (left <= 0)
            return -1;
        return QBuffer::writeData(data, qMin(length, left));
    }

private:
    qint64 room;
};

QImage picture()
{
    QImage image(120, 80, QImage::Format_ARGB32);
    image.fill(QColor(30, 120, 200));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(240, 200, 20, 180));
    painter.drawEllipse(10, 10, 90, 60);
    painter.end();
    return image;
}

// Fine noise, which no writer compresses much: every writer hands its
// bytes out many times over.
QImage noise(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    QRandomGenerator random(5);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = random.generate();
    }
    return image;
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

bool writeNew(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && file.write(bytes) == bytes.size();
}

QStringList entries(const QTemporaryDir& folder)
{
    QStringList names = QDir(folder.path())
                            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// Something of another program's at `path`: a file, a folder, a symlink to
// a file beside it or a symlink to nothing.
bool standAt(const QTemporaryDir& folder, const QString& path, const QString& standing)
{
    if (standing == "file")
        return writeNew(path, "someone else's");
    if (standing == "folder")
        return QDir().mkdir(path);
    if (standing == "symlink")
        return writeNew(folder.filePath("target"), "someone else's")
            && QFile::link(folder.filePath("target"), path);
    return QFile::link(folder.filePath("nowhere"), path);
}

bool standsAsItWas(const QTemporaryDir& folder, const QString& path, const QString& standing)
{
    const QFileInfo info(path);
    if (standing == "file")
        return info.isFile() && !info.isSymLink() && bytesOf(path) == "someone else's";
    if (standing == "folder")
        return info.isDir() && QDir(path).isEmpty();
    if (standing == "symlink")
        return info.isSymLink() && info.symLinkTarget() == folder.filePath("target")
            && bytesOf(folder.filePath("target")) == "someone else's";
    return info.isSymLink() && info.symLinkTarget() == folder.filePath("nowhere") && !info.exists();
}

} // namespace

class TestOutputWriting : public QObject {
    Q_OBJECT

private slots:
    void fullDeviceIsAFailure_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<int>("quality");
        QTest::addColumn<QString>("where");
        for (const char* format : { "JPEG", "PNG", "BMP", "TIFF", "PPM", "XPM" }) {
            const int quality = QByteArray(format) == "JPEG" ? 90 : -1;
            for (const char* where : { "start", "middle", "last byte" })
                QTest::addRow("%s, full at the %s", format, where)
                    << QByteArray(format) << quality << QString::fromLatin1(where);
        }
    }
    void fullDeviceIsAFailure()
    {
        QFETCH(QByteArray, format);
        QFETCH(int, quality);
        QFETCH(QString, where);

        const QByteArray whole = encodeImage(picture(), format, quality);
        QVERIFY(whole.size() > 100);
        const qint64 room = where == "start" ? 0 : where == "middle" ? whole.size() / 2 : whole.size() - 1;
        FullDevice device(room);
        device.open(QIODevice::WriteOnly);
        QVERIFY(!writeImage(device, picture(), format, quality));

        // With room for everything the same device takes the whole file.
        FullDevice roomy(whole.size());
        roomy.open(QIODevice::WriteOnly);
        QVERIFY(writeImage(roomy, picture(), format, quality));
        QCOMPARE(roomy.data(), whole);
    }

    // The export's Stop and a quit end an encode under way, whatever the
    // format: the writer's device is asked as the writer hands out its
    // bytes, and fails from the first yes on, which ends the writer.
    void encodeEndsWhenCancelled_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<int>("quality");
        for (const char* format : { "PNG", "JPEG", "TIFF", "BMP", "PPM", "XPM" })
            QTest::newRow(format) << QByteArray(format) << (QByteArray(format) == "JPEG" ? 90 : -1);
    }
    void encodeEndsWhenCancelled()
    {
        QFETCH(QByteArray, format);
        QFETCH(int, quality);
        const QImage image = noise(300, 200);
        int asked = 0;
        const QByteArray whole = encodeImage(image, format, quality, [&asked] {
            ++asked;
            return false;
        });
        QCOMPARE(whole, encodeImage(image, format, quality));
        QVERIFY(asked > 3);
        // XPM's colour table takes a pass over every pixel before the first
        // byte goes out; a Stop must be heard during it too.
        if (format == "XPM") {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            int askedBeforeWriting = 0;
            QVERIFY(writeImage(buffer, image, format, quality, [&] {
                askedBeforeWriting += bytes.isEmpty() ? 1 : 0;
                return false;
            }));
            QVERIFY(askedBeforeWriting >= image.height());
        }
        for (const int stopAt : { 1, 2, asked / 2, asked }) {
            int askedNow = 0;
            const QByteArray cut
                = encodeImage(image, format, quality, [&askedNow, stopAt] { return ++askedNow >= stopAt; });
            QVERIFY(cut.isEmpty());
            QCOMPARE(askedNow, stopAt);
        }
    }

    // A picture of more colours than XPM readers take (64^4: every opaque
    // colour and a clear one) is refused as soon as the colour beyond is
    // met, before the rest of it is looked at and before a byte is written.
    void xpmOfTooManyColoursIsRefusedAtOnce()
    {
        const int width = 1 << 16;
        // The colour beyond is met in row 256 of 300.
        QImage image(width, 300, QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
            for (int x = 0; x < width; ++x) {
                const qint64 index = qint64(y) * width + x;
                row[x] = index == 0 ? 0u : 0xff000000u | quint32((index - 1) & 0xffffff);
            }
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        int rowsCounted = 0;
        QVERIFY(!writeImage(buffer, image, "XPM", -1, [&rowsCounted] {
            ++rowsCounted;
            return false;
        }));
        QVERIFY(bytes.isEmpty());
        QVERIFY2(rowsCounted < image.height(), qPrintable(QString::number(rowsCounted)));
    }

    // A Stop that cuts an encode leaves nothing on stderr: libpng prints its
    // errors there unless told otherwise.
    void cutEncodeIsQuiet_data()
    {
        QTest::addColumn<QByteArray>("format");
        for (const char* format : { "PNG", "PPM", "XPM", "BMP" })
            QTest::newRow(format) << QByteArray(format);
    }
    void cutEncodeIsQuiet()
    {
        QFETCH(QByteArray, format);
        const QImage image = noise(300, 200);
        QTemporaryFile printed;
        QVERIFY(printed.open());
        std::fflush(stderr);
        const int saved = ::dup(2);
        ::dup2(printed.handle(), 2);
        int asked = 0;
        const QByteArray cut = encodeImage(image, format, -1, [&asked] { return ++asked >= 20; });
        std::fflush(stderr);
        ::dup2(saved, 2);
        ::close(saved);
        QVERIFY(cut.isEmpty());
        QVERIFY(printed.seek(0));
        QCOMPARE(printed.readAll(), QByteArray());
    }

    // A cancelled encode frees what it took: Qt's PNG and PPM writers left
    // their row buffers behind at every Stop.
    void cancelledEncodeFreesWhatItTook_data()
    {
        QTest::addColumn<QByteArray>("format");
        for (const char* format : { "PNG", "PPM", "XPM", "BMP", "JPEG" })
            QTest::newRow(format) << QByteArray(format);
    }
    void cancelledEncodeFreesWhatItTook()
    {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        QSKIP("the sanitizer's allocator keeps its own count; LeakSanitizer checks this there");
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
        QSKIP("the sanitizer's allocator keeps its own count; LeakSanitizer checks this there");
#endif
#endif
        QFETCH(QByteArray, format);
        const QImage image = noise(500, 800);
        const auto cut = [&] {
            int asked = 0;
            return encodeImage(image, format, -1, [&asked] { return ++asked >= 20; });
        };
        QVERIFY(cut().isEmpty());
        const size_t before = mallinfo2().uordblks;
        for (int run = 0; run < 20; ++run)
            QVERIFY(cut().isEmpty());
        const size_t after = mallinfo2().uordblks;
        QVERIFY2(
            after <= before + 1024, qPrintable(QStringLiteral("%1 bytes more").arg(qint64(after - before))));
    }

    // The XPM encoder is this program's own; what it writes must be what
    // Qt's writer writes, byte for byte.
    void xpmIsWhatQtWrites_data()
    {
        QTest::addColumn<QImage>("image");
        const auto colours = [](int width, int height, int count, QImage::Format format) {
            QImage image(width, height, format);
            for (int y = 0; y < height; ++y) {
                auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < width; ++x) {
                    const quint32 n = quint32(y * width + x) % quint32(count);
                    // Spread so that the value order differs from the order
                    // of first sight.
                    row[x] = 0xff000000u | ((n * 2654435761u) & 0xffffffu);
                }
            }
            return image;
        };
        QImage one(5, 3, QImage::Format_RGB32);
        one.fill(QColor(10, 20, 30));
        QTest::newRow("one colour") << one;
        QTest::newRow("1x1") << one.copy(0, 0, 1, 1);
        QTest::newRow("64 colours") << colours(16, 8, 64, QImage::Format_RGB32);
        QTest::newRow("65 colours") << colours(13, 7, 65, QImage::Format_RGB32);
        QTest::newRow("4096 colours") << colours(64, 65, 4096, QImage::Format_RGB32);
        QTest::newRow("4097 colours") << colours(67, 63, 4097, QImage::Format_ARGB32);
        QImage photo = noise(611, 503);
        QTest::newRow("photo-like, four characters") << photo;
        QTest::newRow("odd size") << noise(7, 3);
        QImage transparent = noise(31, 17).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < transparent.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(transparent.scanLine(y));
            for (int x = 0; x < transparent.width(); x += 3)
                row[x] = qRgba(x, y, 7, x % 2 ? 0 : 90);
        }
        QTest::newRow("transparent ARGB32") << transparent;
        QTest::newRow("transparent premultiplied")
            << transparent.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QImage opaqueRgb = transparent;
        opaqueRgb.reinterpretAsFormat(QImage::Format_RGB32);
        QTest::newRow("RGB32 with stray alpha bytes") << opaqueRgb;
        QTest::newRow("grey") << noise(23, 11).convertToFormat(QImage::Format_Grayscale8);
        QTest::newRow("indexed") << transparent.convertToFormat(QImage::Format_Indexed8);
        QTest::newRow("RGB888") << noise(9, 4).convertToFormat(QImage::Format_RGB888);
    }
    void xpmIsWhatQtWrites()
    {
        QFETCH(QImage, image);
        QByteArray expected;
        QBuffer buffer(&expected);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(QImageWriter(&buffer, "XPM").write(image));
        QCOMPARE(encodeImage(image, "XPM", -1), expected);
    }

    // The PPM encoder is this program's own too.
    void ppmIsWhatQtWrites_data()
    {
        QTest::addColumn<QImage>("image");
        QImage transparent = noise(31, 17);
        QTest::newRow("ARGB32") << transparent;
        QTest::newRow("premultiplied") << transparent.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QTest::newRow("RGB32") << noise(33, 5).convertToFormat(QImage::Format_RGB32);
        QTest::newRow("1x1") << noise(1, 1);
        QTest::newRow("grey") << noise(23, 11).convertToFormat(QImage::Format_Grayscale8);
        QTest::newRow("indexed") << transparent.convertToFormat(QImage::Format_Indexed8);
        QTest::newRow("mono") << noise(37, 9).convertToFormat(QImage::Format_Mono);
        QTest::newRow("RGB888") << noise(9, 4).convertToFormat(QImage::Format_RGB888);
        QTest::newRow("RGBA64") << transparent.convertToFormat(QImage::Format_RGBA64);
    }
    void ppmIsWhatQtWrites()
    {
        QFETCH(QImage, image);
        QByteArray expected;
        QBuffer buffer(&expected);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(QImageWriter(&buffer, "PPM").write(image));
        QCOMPARE(encodeImage(image, "PPM", -1), expected);
    }

    // The PNG encoder of the export's pictures is this program's own too:
    // the same chunks as Qt's, text keys, resolution and offset included, at
    // the compression Qt gives each quality.
    void pngIsWhatQtWrites_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<int>("quality");
        const QImage transparent = noise(67, 23);
        QImage opaque = transparent;
        opaque.reinterpretAsFormat(QImage::Format_RGB32);
        QTest::newRow("ARGB32") << transparent << -1;
        QTest::newRow("RGB32") << opaque << -1;
        QTest::newRow("premultiplied")
            << transparent.convertToFormat(QImage::Format_ARGB32_Premultiplied) << -1;
        QTest::newRow("1x1") << noise(1, 1) << -1;
        for (const int quality : { 0, 9, 50, 90, 100, 120 })
            QTest::newRow(qPrintable(QStringLiteral("quality %1").arg(quality))) << picture() << quality;
        QImage described = picture();
        described.setText(QStringLiteral("Title"), QStringLiteral("short"));
        described.setText(QStringLiteral("Description"), QString(60, QLatin1Char('d')));
        described.setText(QStringLiteral("Author"), QStringLiteral("Zoë, 山田"));
        described.setText(QStringLiteral("Long wide"), QString(50, QChar(0x263a)));
        described.setText(QString(90, QLatin1Char('k')), QStringLiteral("long key"));
        QTest::newRow("text keys") << described << -1;
        QImage placed = opaque;
        placed.setDotsPerMeterX(11811);
        placed.setDotsPerMeterY(2835);
        placed.setOffset(QPoint(-7, 12));
        QTest::newRow("resolution and offset") << placed << -1;
        QImage unplaced = opaque;
        unplaced.setDotsPerMeterX(0);
        QTest::newRow("no horizontal resolution") << unplaced << -1;
        // Left to Qt's writer.
        QTest::newRow("RGB888") << transparent.convertToFormat(QImage::Format_RGB888) << -1;
        QImage managed = opaque;
        managed.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
        QTest::newRow("colour space") << managed << -1;
    }
    void pngIsWhatQtWrites()
    {
        QFETCH(QImage, image);
        QFETCH(int, quality);
        QByteArray expected;
        QBuffer buffer(&expected);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "PNG");
        writer.setQuality(quality);
        QVERIFY(writer.write(image));
        QCOMPARE(encodeImage(image, "PNG", quality), expected);
    }

    // What the export hands each writer, read back: a photo without
    // transparency has no alpha channel in any format, its pixels exact
    // where the format is lossless; one with transparency keeps it in PNG
    // and TIFF, loses it over the background in JPEG, BMP and PPM, and keeps
    // only its clear pixels in XPM, the others laid over the background.
    void outputReadsBackAsExported_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<bool>("transparent");
        QTest::addColumn<bool>("alphaKept");
        for (const char* format : { "PNG", "TIFF", "BMP", "PPM", "XPM", "JPEG" }) {
            const bool keeps
                = QByteArray(format) == "PNG" || QByteArray(format) == "TIFF" || QByteArray(format) == "XPM";
            QTest::newRow(QByteArray(format) + ", opaque") << QByteArray(format) << false << false;
            QTest::newRow(QByteArray(format) + ", with transparency") << QByteArray(format) << true << keeps;
        }
    }
    void outputReadsBackAsExported()
    {
        QFETCH(QByteArray, format);
        QFETCH(bool, transparent);
        QFETCH(bool, alphaKept);
        // Many colours, every alpha, and clear pixels of several colours.
        QImage image = noise(64, 48);
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                row[x] = transparent ? (x % 8 == 0 ? row[x] & 0xffffffu : row[x]) : row[x] | 0xff000000u;
        }
        const QColor background(30, 160, 90);
        QImage working = image;
        const QImage output = pictureForOutput(working, QString::fromLatin1(format), background);
        const QByteArray bytes = encodeImage(output, format, format == "JPEG" ? 100 : -1);
        QImage read = QImage::fromData(bytes, format);
        QVERIFY(!read.isNull());
        QCOMPARE(read.hasAlphaChannel(), alphaKept);
        if (format == "JPEG")
            return;
        read = read.convertToFormat(QImage::Format_ARGB32);
        QImage painted(image.size(), QImage::Format_ARGB32);
        painted.fill(background);
        QPainter painter(&painted);
        painter.drawImage(0, 0, image);
        painter.end();
        for (int y = 0; y < image.height(); ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            const auto* over = reinterpret_cast<const QRgb*>(painted.constScanLine(y));
            const auto* out = reinterpret_cast<const QRgb*>(read.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                QRgb expected = over[x];
                if (!transparent || format == "PNG" || format == "TIFF")
                    expected = in[x];
                else if (format == "XPM" && qAlpha(in[x]) == 0)
                    expected = 0;
                // Qt's TIFF writer keeps partly transparent pixels to
                // within its own rounding.
                if (qAlpha(expected) == 0)
                    QCOMPARE(qAlpha(out[x]), 0);
                else if (format == "TIFF" && qAlpha(expected) < 255)
                    QCOMPARE(qAlpha(out[x]), qAlpha(expected));
                else
                    QCOMPARE(out[x], expected);
            }
        }
    }

    // Laid over the background, a photo without transparency came out as a
    // new picture; written as it is, without that step, it comes out byte
    // for byte the same, its own resolution and text keys left out as they
    // were.
    void opaqueOutputIsWhatFlatteningWrote_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<int>("pixels");
        for (const char* format : { "JPEG", "BMP", "PPM" }) {
            QTest::newRow(QByteArray(format) + ", straight")
                << QByteArray(format) << int(QImage::Format_ARGB32);
            QTest::newRow(QByteArray(format) + ", premultiplied")
                << QByteArray(format) << int(QImage::Format_ARGB32_Premultiplied);
        }
    }
    void opaqueOutputIsWhatFlatteningWrote()
    {
        QFETCH(QByteArray, format);
        QFETCH(int, pixels);
        QImage image = noise(70, 40);
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                row[x] |= 0xff000000u;
        }
        image = image.convertToFormat(QImage::Format(pixels));
        image.setDotsPerMeterX(11811);
        image.setDotsPerMeterY(11811);
        image.setText(QStringLiteral("Comment"), QStringLiteral("from the camera"));
        QImage flat(image.size(), image.format());
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
        painter.end();
        const QByteArray expected = encodeImage(flat, format, 90);
        QImage working = image;
        QCOMPARE(encodeImage(pictureForOutput(working, QString::fromLatin1(format), Qt::white), format, 90),
            expected);
    }

    // What an encoder holds, its output among it, is charged before the
    // photo starts; pixels no writer compresses are the most it can hold.
    void encodingIsCharged_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QSize>("size");
        for (const char* format : { "PNG", "JPEG", "TIFF", "BMP", "PPM", "XPM" })
            QTest::newRow(format) << QByteArray(format) << QSize(301, 203);
        // Enough pixels that every one has a colour of its own, numbered in
        // the table with a place for every colour.
        QTest::newRow("XPM, many colours") << QByteArray("XPM") << QSize(1031, 1025);
    }
    void encodingIsCharged()
    {
        QFETCH(QByteArray, format);
        QFETCH(QSize, size);
        QImage image = noise(size.width(), size.height());
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                row[x] = format == "XPM" ? 0xff000000u | quint32(y * size.width() + x) : row[x];
        }
        const QByteArray bytes = encodeImage(image, format, format == "JPEG" ? 100 : -1);
        QVERIFY(!bytes.isEmpty());
        const qint64 table
            = format == "XPM" && qint64(size.width()) * size.height() >= (1 << 20) ? qint64(1) << 26 : 0;
        QVERIFY2(bytes.size() + table <= encodingBytes(size, QString::fromLatin1(format)),
            qPrintable(QStringLiteral("%1 bytes").arg(bytes.size())));
    }

    void savedWholeOrNotAtAll()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("a.png");
        const QByteArray bytes = encodeImage(picture(), "PNG", -1);
        QVERIFY(saveWhole(path, bytes));
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), bytes);

        // Nothing to write, or nowhere to write it: no file, and no
        // temporary file left beside it.
        QVERIFY(!saveWhole(folder.filePath("empty.png"), QByteArray()));
        QVERIFY(!saveWhole(folder.filePath("missing/b.png"), bytes));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "a.png" });
    }

    void outputGetsTheModeOfANewFile_data()
    {
        QTest::addColumn<int>("mask");
        QTest::newRow("umask 022") << 022;
        QTest::newRow("umask 027") << 027;
        QTest::newRow("umask 002") << 002;
    }
    void outputGetsTheModeOfANewFile()
    {
        QFETCH(int, mask);
        QTemporaryDir folder;
        const mode_t previous = ::umask(mode_t(mask));
        const bool saved = saveWhole(folder.filePath("a.png"), QByteArray("bytes"));
        ::umask(previous);
        QVERIFY(saved);
        struct stat status { };
        QCOMPARE(::stat(QFile::encodeName(folder.filePath("a.png")).constData(), &status), 0);
        QCOMPARE(int(status.st_mode & 0777), 0666 & ~mask);
    }

    void everyLegalNameCanBeSaved_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("short") << 5;
        QTest::newRow("248 bytes") << 248;
        QTest::newRow("255 bytes, the longest a folder allows") << 255;
    }
    void everyLegalNameCanBeSaved()
    {
        QFETCH(int, length);
        QTemporaryDir folder;
        const QString name = QString(length - 4, QLatin1Char('n')) + QStringLiteral(".png");
        QVERIFY(saveWhole(folder.filePath(name), QByteArray("bytes")));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList { name });
    }

    // Whatever stands at the name stays as it was, a regular file as much
    // as anything else: the save fails with EEXIST and leaves nothing of
    // its own.
    void nothingIsReplaced_data()
    {
        QTest::addColumn<QString>("standing");
        QTest::newRow("a file") << "file";
        QTest::newRow("a folder") << "folder";
        QTest::newRow("a symlink to a file") << "symlink";
        QTest::newRow("a dangling symlink") << "dangling";
    }
    void nothingIsReplaced()
    {
        QFETCH(QString, standing);
        QTemporaryDir folder;
        const QString path = folder.filePath("taken.png");
        QVERIFY(standAt(folder, path, standing));
        const QStringList before = entries(folder);
        int error = 0;
        QVERIFY(!saveWhole(path, QByteArray("new"), &error));
        QCOMPARE(error, EEXIST);
        QVERIFY(standsAsItWas(folder, path, standing));
        QCOMPARE(entries(folder), before);
    }

    // Each way of naming the written file, the ones that file systems
    // without the refusing rename or without hard links fall back on too,
    // gives the file its name only where nothing stands, as another
    // program racing the export may have put something there after any
    // look at the folder.
    void claimNeverReplaces_data()
    {
        QTest::addColumn<NameClaim>("claim");
        QTest::addColumn<QString>("standing");
        const QVector<QPair<const char*, NameClaim>> claims = { { "rename", NameClaim::Rename },
            { "hard link", NameClaim::Link }, { "placeholder", NameClaim::Placeholder } };
        for (const auto& claim : claims)
            for (const char* standing : { "nothing", "file", "folder", "symlink", "dangling" })
                QTest::addRow("%s, %s at the name", claim.first, standing)
                    << claim.second << QString::fromLatin1(standing);
    }
    void claimNeverReplaces()
    {
        QFETCH(NameClaim, claim);
        QFETCH(QString, standing);
        QTemporaryDir folder;
        const QString temporary = folder.filePath(".written.part");
        QVERIFY(writeNew(temporary, "new"));
        struct stat written { };
        QCOMPARE(::stat(QFile::encodeName(temporary).constData(), &written), 0);
        const QString path = folder.filePath("a.png");
        if (standing != "nothing")
            QVERIFY(standAt(folder, path, standing));
        const int result = claimName(temporary, path, claim);
        if (standing == "nothing") {
            QCOMPARE(result, 0);
            QCOMPARE(entries(folder), QStringList { "a.png" });
            QCOMPARE(bytesOf(path), QByteArray("new"));
            // The written file itself, with its mode, not a copy of it.
            struct stat named { };
            QCOMPARE(::stat(QFile::encodeName(path).constData(), &named), 0);
            QCOMPARE(named.st_ino, written.st_ino);
            QCOMPARE(named.st_mode, written.st_mode);
        } else {
            QCOMPARE(result, EEXIST);
            QVERIFY(standsAsItWas(folder, path, standing));
            QCOMPARE(bytesOf(temporary), QByteArray("new"));
        }
    }

    // The kernel's /dev/full answers every write as a full disk does: the
    // failure carries its reason, from a write too large for the file's
    // buffer as from one that fails only when the buffer goes out.
    void fullDiskIsNamed_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::newRow("written at once") << (1 << 20);
        QTest::newRow("written at the flush") << 10;
    }
    void fullDiskIsNamed()
    {
        QFETCH(int, bytes);
        QFile full(QStringLiteral("/dev/full"));
        if (!full.open(QIODevice::WriteOnly))
            QSKIP("no /dev/full on this system");
        int error = 0;
        QVERIFY(!writeWhole(full, QByteArray(bytes, 'x'), &error));
        QCOMPARE(error, ENOSPC);
        QCOMPARE(saveProblem(error), SaveProblem::DiskFull);
    }

    // Every save that fails says why, in the system's own error number.
    void failedSaveSaysWhy_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<int>("error");
        QTest::addColumn<SaveProblem>("problem");
        QTest::newRow("read-only folder") << "read-only" << EACCES << SaveProblem::NoPermission;
        QTest::newRow("removed folder") << "removed" << ENOENT << SaveProblem::FolderGone;
        QTest::newRow("nothing to write") << "nothing" << 0 << SaveProblem::NotEncoded;
        QTest::newRow("a folder has the name") << "folder" << EEXIST << SaveProblem::Other;
    }
    void failedSaveSaysWhy()
    {
        QFETCH(QString, place);
        QFETCH(int, error);
        QFETCH(SaveProblem, problem);
        QTemporaryDir root;
        QVERIFY(QFile::setPermissions(root.path(),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
        const QString folder = root.filePath("out");
        QVERIFY(QDir().mkpath(folder));
        QByteArray bytes("bytes");
        if (place == "read-only")
            QVERIFY(QFile::setPermissions(
                folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
        else if (place == "removed")
            QVERIFY(QDir(folder).removeRecursively());
        else if (place == "nothing")
            bytes.clear();
        else
            QVERIFY(QDir(folder).mkdir("a.png"));
        int found = -1;
        bool saved = true;
        {
            const GwTest::OrdinaryUserFiles ordinaryUser;
            saved = saveWhole(folder + "/a.png", bytes, &found);
        }
        QVERIFY(!saved);
        QCOMPARE(found, error);
        QCOMPARE(saveProblem(found), problem);
        // A failure leaves nothing behind.
        if (QFileInfo(folder).isDir())
            QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void problemByErrorNumber_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<SaveProblem>("problem");
        QTest::newRow("no space left") << ENOSPC << SaveProblem::DiskFull;
        QTest::newRow("quota used up") << EDQUOT << SaveProblem::DiskFull;
        QTest::newRow("no permission") << EACCES << SaveProblem::NoPermission;
        QTest::newRow("not permitted") << EPERM << SaveProblem::NoPermission;
        QTest::newRow("read-only file system") << EROFS << SaveProblem::ReadOnlyDisk;
        QTest::newRow("no such folder") << ENOENT << SaveProblem::FolderGone;
        QTest::newRow("not a folder") << ENOTDIR << SaveProblem::FolderGone;
        QTest::newRow("input/output error") << EIO << SaveProblem::Other;
        QTest::newRow("nothing to write") << 0 << SaveProblem::NotEncoded;
    }
    void problemByErrorNumber()
    {
        QFETCH(int, error);
        QFETCH(SaveProblem, problem);
        QCOMPARE(saveProblem(error), problem);
    }

    void nothingToEncode()
    {
        QVERIFY(encodeImage(QImage(), "PNG", -1).isEmpty());
        QVERIFY(encodeImage(picture(), "NOSUCHFORMAT", -1).isEmpty());
    }
};

GW_TEST_MAIN(TestOutputWriting)
#include "tst_outputwriting.moc"

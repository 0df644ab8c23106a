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
#include <QtEndian>
#include <QtTest>

#include <cerrno>
#include <cstdio>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define GW_LEAK_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GW_LEAK_SANITIZER 1
#endif
#endif
#ifdef GW_LEAK_SANITIZER
#include <sanitizer/lsan_interface.h>
#endif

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

QByteArray bigEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// An ICC profile as a camera or a scanner gives one: the profile Qt makes
// of `space`, its description tag replaced by one of `type` ("desc" as ICC
// version 2 writes it, "mluc" as version 4 does) that says `name`.
QByteArray profileNamed(const QColorSpace& space, const QString& name, const QByteArray& type)
{
    QByteArray profile = space.iccProfile();
    QByteArray tag = type;
    tag += bigEndian32(0);
    if (type == "desc") {
        const QByteArray text = name.toLatin1();
        tag += bigEndian32(quint32(text.size() + 1)) + text + QByteArray(1 + 4 + 4 + 2 + 1 + 67, '\0');
    } else {
        tag += bigEndian32(1) + bigEndian32(12) + "enUS" + bigEndian32(quint32(name.size() * 2))
            + bigEndian32(28);
        for (const QChar c : name) {
            tag += char(c.unicode() >> 8);
            tag += char(c.unicode() & 0xff);
        }
    }
    profile.append(QByteArray((4 - profile.size() % 4) % 4, '\0'));
    const quint32 at = quint32(profile.size());
    profile += tag;
    const quint32 count = qFromBigEndian<quint32>(profile.constData() + 128);
    for (quint32 i = 0; i < count; ++i) {
        char* entry = profile.data() + 132 + 12 * i;
        if (QByteArray(entry, 4) == "desc") {
            qToBigEndian(at, entry + 4);
            qToBigEndian(quint32(tag.size()), entry + 8);
        }
    }
    qToBigEndian(quint32(profile.size()), profile.data());
    return profile;
}

// The colour spaces a photo may come with: those Qt names, those it makes
// of primaries and a curve, and profiles from files under their own names.
QVector<QPair<QByteArray, QColorSpace>> colourSpaces()
{
    const QPointF d65(0.3127, 0.329);
    const QColorSpace ownPrimaries(d65, QPointF(0.66, 0.33), QPointF(0.28, 0.62), QPointF(0.15, 0.07),
        QColorSpace::TransferFunction::Gamma, 2.1f);
    return {
        { "sRGB", QColorSpace(QColorSpace::SRgb) },
        { "linear sRGB", QColorSpace(QColorSpace::SRgbLinear) },
        { "Display P3", QColorSpace(QColorSpace::DisplayP3) },
        { "Adobe RGB", QColorSpace(QColorSpace::AdobeRgb) },
        { "ProPhoto RGB", QColorSpace(QColorSpace::ProPhotoRgb) },
        { "ProPhoto primaries, gamma 1.8",
            QColorSpace(QColorSpace::Primaries::ProPhotoRgb, QColorSpace::TransferFunction::Gamma, 1.8f) },
        { "Adobe primaries, gamma 1.8",
            QColorSpace(QColorSpace::Primaries::AdobeRgb, QColorSpace::TransferFunction::Gamma, 1.8f) },
        { "primaries of its own",
            QColorSpace(d65, QPointF(0.64, 0.33), QPointF(0.3, 0.6), QPointF(0.15, 0.06),
                QColorSpace::TransferFunction::Gamma, 2.0f) },
        { "profile from a file, version 2",
            QColorSpace::fromIccProfile(
                profileNamed(ownPrimaries, QStringLiteral("Scanner RGB (calibrated)"), "desc")) },
        { "profile from a file, version 4, name beyond Latin-1",
            QColorSpace::fromIccProfile(
                profileNamed(ownPrimaries, QStringLiteral("Kamera RGB \u2013 Zo\u00eb"), "mluc")) },
        { "profile from a file without a name",
            QColorSpace::fromIccProfile(profileNamed(ownPrimaries, QString(), "mluc")) },
        // Qt names the colour spaces it recognises itself.
        { "Adobe RGB profile from a file without a name",
            QColorSpace::fromIccProfile(profileNamed(QColorSpace::AdobeRgb, QString(), "desc")) },
    };
}

// What `bytes` read back as, by Qt's reader of `format`.
QImage readBack(const QByteArray& bytes, const char* format)
{
    return QImage::fromData(bytes, format);
}

// `image` written by Qt's own writer of `format`.
QByteArray qtWrites(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return QImageWriter(&buffer, format).write(image) ? bytes : QByteArray();
}

// Everything of two pictures read back that the program and its users see.
bool sameReadBack(const QImage& read, const QImage& expected, QString* difference)
{
    if (read.format() != expected.format() || read.size() != expected.size())
        *difference = QStringLiteral("format %1 %2 × %3, expected %4 %5 × %6")
                          .arg(read.format())
                          .arg(read.width())
                          .arg(read.height())
                          .arg(expected.format())
                          .arg(expected.width())
                          .arg(expected.height());
    else if (read.colorSpace() != expected.colorSpace())
        *difference = QStringLiteral("another colour space");
    else if (read.dotsPerMeterX() != expected.dotsPerMeterX()
        || read.dotsPerMeterY() != expected.dotsPerMeterY())
        *difference = QStringLiteral("another resolution");
    else if (read.colorTable() != expected.colorTable())
        *difference = QStringLiteral("another colour table");
    else if (read != expected)
        *difference = QStringLiteral("other pixels");
    else
        return true;
    return false;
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

    // A Stop that cuts an encode leaves nothing on stderr: libpng and
    // libtiff print their errors there unless told otherwise, and Qt's
    // writers let them.
    void cutEncodeIsQuiet_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<bool>("colourSpace");
        QTest::addColumn<int>("stopAt");
        for (const char* format : { "PNG", "PPM", "XPM", "BMP" })
            QTest::newRow(format) << QByteArray(format) << false << 20;
        QTest::newRow("PNG with a colour space") << QByteArray("PNG") << true << 20;
        // Cut at its first strip: Qt's writer hands out a strip of this
        // picture in one piece, right after the file's header.
        QTest::newRow("TIFF") << QByteArray("TIFF") << false << 2;
        QTest::newRow("TIFF with a colour space") << QByteArray("TIFF") << true << 2;
    }
    void cutEncodeIsQuiet()
    {
        QFETCH(QByteArray, format);
        QFETCH(bool, colourSpace);
        QFETCH(int, stopAt);
        QImage image = noise(300, 200);
        if (colourSpace)
            image.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
        QTemporaryFile printed;
        QVERIFY(printed.open());
        std::fflush(stderr);
        const int saved = ::dup(2);
        ::dup2(printed.handle(), 2);
        int asked = 0;
        const QByteArray cut = encodeImage(image, format, -1, [&asked, stopAt] { return ++asked >= stopAt; });
        std::fflush(stderr);
        ::dup2(saved, 2);
        ::close(saved);
        QVERIFY(cut.isEmpty());
        QVERIFY(printed.seek(0));
        QCOMPARE(printed.readAll(), QByteArray());
    }

    // A cancelled encode frees what it took: Qt's PNG and PPM writers left
    // their row buffers behind at every Stop. Counted by the allocator here,
    // and by LeakSanitizer in a build with AddressSanitizer.
    void cancelledEncodeFreesWhatItTook_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<bool>("colourSpace");
        for (const char* format : { "PNG", "PPM", "XPM", "BMP", "JPEG", "TIFF" })
            QTest::newRow(format) << QByteArray(format) << false;
        QTest::newRow("PNG with a colour space") << QByteArray("PNG") << true;
        QTest::newRow("TIFF with a colour space") << QByteArray("TIFF") << true;
    }
    void cancelledEncodeFreesWhatItTook()
    {
#if defined(__SANITIZE_THREAD__)
        QSKIP("the sanitizer's allocator keeps its own count");
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
        QSKIP("the sanitizer's allocator keeps its own count");
#endif
#endif
        QFETCH(QByteArray, format);
        QFETCH(bool, colourSpace);
        QImage image = noise(500, 800);
        if (colourSpace)
            image.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
        const auto cut = [&] {
            int asked = 0;
            return encodeImage(image, format, -1, [&asked] { return ++asked >= 20; });
        };
        QVERIFY(cut().isEmpty());
#ifdef GW_LEAK_SANITIZER
        // Whatever the process lost before, this test's encodes among it,
        // is reported here (nothing where the sanitizer runs without leak
        // detection).
        for (int run = 0; run < 100; ++run)
            QVERIFY(cut().isEmpty());
        QCOMPARE(__lsan_do_recoverable_leak_check(), 0);
#else
        const size_t before = mallinfo2().uordblks;
        for (int run = 0; run < 20; ++run)
            QVERIFY(cut().isEmpty());
        const size_t after = mallinfo2().uordblks;
        QVERIFY2(
            after <= before + 1024, qPrintable(QStringLiteral("%1 bytes more").arg(qint64(after - before))));
#endif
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
        QImage managed = opaque;
        managed.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
        QTest::newRow("colour space") << managed << -1;
        // Left to Qt's writer.
        QTest::newRow("RGB888") << transparent.convertToFormat(QImage::Format_RGB888) << -1;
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

    // A photo with a colour space keeps it in PNG: read back, the file is
    // what Qt's writer's file is, colour space and pixels, and its profile
    // carries the name Qt gives it, byte for byte.
    void pngWithAColourSpaceIsWhatQtWrites_data()
    {
        QTest::addColumn<QImage>("image");
        for (const auto& space : colourSpaces()) {
            QImage opaque = noise(41, 29);
            opaque.reinterpretAsFormat(QImage::Format_RGB32);
            opaque.setColorSpace(space.second);
            QImage transparent = noise(41, 29);
            transparent.setColorSpace(space.second);
            QTest::newRow(space.first + ", opaque") << opaque;
            QTest::newRow(space.first + ", with transparency") << transparent;
        }
    }
    void pngWithAColourSpaceIsWhatQtWrites()
    {
        QFETCH(QImage, image);
        QVERIFY(image.colorSpace().isValid());
        const QByteArray expected = qtWrites(image, "PNG");
        const QByteArray written = encodeImage(image, "PNG", -1);
        const QImage expectedBack = readBack(expected, "PNG");
        QVERIFY(expectedBack.colorSpace().isValid());
        QString difference;
        QVERIFY2(sameReadBack(readBack(written, "PNG"), expectedBack, &difference), qPrintable(difference));
        QCOMPARE(written, expected);
    }

    // TIFF is this program's own encoder too: the file is the one Qt's
    // writer makes of each picture the export hands over, and reads back
    // as that one does.
    void tiffIsWhatQtWrites_data()
    {
        QTest::addColumn<QImage>("image");
        const QImage transparent = noise(67, 23);
        QImage opaque = transparent;
        opaque.reinterpretAsFormat(QImage::Format_RGB32);
        QTest::newRow("RGB") << opaque;
        QTest::newRow("RGBA") << transparent;
        QTest::newRow("RGBA, premultiplied")
            << transparent.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QImage grey = opaque;
        for (int y = 0; y < grey.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(grey.scanLine(y));
            for (int x = 0; x < grey.width(); ++x)
                row[x] = qRgb(qRed(row[x]), qRed(row[x]), qRed(row[x]));
        }
        QTest::newRow("grey photo") << grey;
        QTest::newRow("grey pixels") << grey.convertToFormat(QImage::Format_Grayscale8);
        QTest::newRow("1x1") << noise(1, 1);
        // Several strips of about 4 MB, the last one short.
        QTest::newRow("three strips") << noise(1031, 2100);
        QTest::newRow("three strips, opaque") << noise(1031, 2100).convertToFormat(QImage::Format_RGB32);
        QImage metric = opaque;
        metric.setDotsPerMeterX(11800);
        metric.setDotsPerMeterY(2800);
        QTest::newRow("resolution in whole dots per centimetre") << metric;
        QImage inch = transparent;
        inch.setDotsPerMeterX(11811);
        inch.setDotsPerMeterY(2835);
        QTest::newRow("resolution in dots per inch") << inch;
        QImage described = opaque;
        described.setText(QStringLiteral("Title"), QStringLiteral("not written"));
        QTest::newRow("text keys") << described;
        for (const auto& space : colourSpaces()) {
            if (space.first != "Display P3" && !space.first.startsWith("profile from a file, version"))
                continue;
            QImage managed = opaque;
            managed.setColorSpace(space.second);
            QTest::newRow(space.first + ", opaque") << managed;
            managed = transparent;
            managed.setColorSpace(space.second);
            QTest::newRow(space.first + ", with transparency") << managed;
        }
        // Left to Qt's writer: the export hands neither.
        QTest::newRow("indexed") << transparent.convertToFormat(QImage::Format_Indexed8);
        QTest::newRow("RGB888") << transparent.convertToFormat(QImage::Format_RGB888);
    }
    void tiffIsWhatQtWrites()
    {
        QFETCH(QImage, image);
        const QByteArray expected = qtWrites(image, "TIFF");
        QVERIFY(!expected.isEmpty());
        const QByteArray written = encodeImage(image, "TIFF", -1);
        QString difference;
        QVERIFY2(sameReadBack(readBack(written, "TIFF"), readBack(expected, "TIFF"), &difference),
            qPrintable(difference));
        QCOMPARE(written, expected);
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

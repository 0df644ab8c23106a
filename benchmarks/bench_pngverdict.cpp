// What the photo reader makes of PNG, JPEG and run-length BMP files and of
// damaged copies of them, and what a large PNG costs; run by hand:
//
//   ./bench_pngverdict damage [FILE...]
//       For every PNG coding (libpng's writer: grey 1-16 bits, grey and
//       alpha, RGB, RGBA, palettes, with and without tRNS, interlaced), the
//       JPEG codings of libjpeg (baseline, progressive, arithmetic, with
//       restarts) and run-length BMPs, and for each FILE given (by its
//       extension): the whole files refused (must be 0), then damaged copies
//       (cut at 24 places, cut and filled up with zeros, cut 1 to 8 bytes
//       before the end and filled up with zeros, 48 bytes changed, 48 bytes
//       put in and 48 taken out, spread over the file): how many are read
//       with pixels other than the whole file's, split into those whose own
//       library reports damage (libpng's errors and warnings of a checksum
//       or of its image data, libjpeg's errors and warnings, read to its end
//       marker) and those nobody can tell.
//   ./bench_pngverdict large SIDE [noise]
//       Writes a SIDE x SIDE 8-bit RGB PNG (16384: 256 MP) of smooth shading,
//       or of noise that does not compress, then reads it
//       whole: the decode time beside `pngtopnm`'s on the same file, the
//       peak resident memory against photoReadCost, and the time from a
//       Stop to the read's end for Stops at spread-out moments.

#include "../tests/support/LibjpegCoding.h"
#include "../tests/support/LibpngCoding.h"

#include "photos/PhotoReading.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QtEndian>

#include <atomic>
#include <csetjmp>

extern "C" {
#include <jerror.h>
}

namespace {

QTextStream out(stdout);

// What libpng itself reports of `data`: an error, or a warning of a
// checksum or of the image data.
struct Reference {
    png_structp png = nullptr;
    bool reported = false;
};

void referenceError(png_structp png, png_const_charp)
{
    static_cast<Reference*>(png_get_error_ptr(png))->reported = true;
    png_longjmp(png, 1);
}

void referenceWarning(png_structp png, png_const_charp message)
{
    const QByteArray text(message);
    if (text.contains("CRC") || text.startsWith("IDAT") || text.contains("Too many IDATs"))
        static_cast<Reference*>(png_get_error_ptr(png))->reported = true;
}

struct MemoryReader {
    const QByteArray* data;
    qint64 at;
};

void readMemory(png_structp png, png_bytep out, size_t length)
{
    auto& reader = *static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (qint64(length) > reader.data->size() - reader.at)
        png_error(png, "end of data");
    std::memcpy(out, reader.data->constData() + reader.at, length);
    reader.at += qint64(length);
}

bool libpngReports(const QByteArray& data)
{
    Reference reference;
    MemoryReader reader { &data, 0 };
    png_structp png
        = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reference, referenceError, referenceWarning);
    png_infop info = png_create_info_struct(png);
    std::vector<png_byte> row;
    if (!setjmp(png_jmpbuf(png))) {
        png_set_read_fn(png, &reader, readMemory);
        png_read_info(png, info);
        const int passes = png_set_interlace_handling(png);
        png_read_update_info(png, info);
        row.resize(png_get_rowbytes(png, info));
        for (int pass = 0; pass < passes; ++pass)
            for (png_uint_32 y = 0; y < png_get_image_height(png, info); ++y)
                png_read_row(png, row.data(), nullptr);
        png_read_end(png, nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return reference.reported;
}

struct JpegReference {
    jpeg_error_mgr manager;
    std::jmp_buf exit;
};

void jpegReferenceExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegReference*>(info->err)->exit, 1);
}

void jpegQuiet(j_common_ptr)
{
}

// What libjpeg itself reports of `data`, decoded to its end marker as
// djpeg decodes it: an error or any warning.
bool libjpegReports(const QByteArray& data)
{
    jpeg_decompress_struct info {};
    JpegReference errors {};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpegReferenceExit;
    errors.manager.output_message = jpegQuiet;
    std::vector<JSAMPLE> row;
    bool reported = true;
    if (!setjmp(errors.exit)) {
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.constData()), data.size());
        jpeg_read_header(&info, TRUE);
        jpeg_start_decompress(&info);
        row.resize(size_t(info.output_width) * info.output_components);
        while (info.output_scanline < info.output_height) {
            JSAMPROW rows[1] = { row.data() };
            jpeg_read_scanlines(&info, rows, 1);
        }
        jpeg_finish_decompress(&info);
        reported = errors.manager.num_warnings > 0;
    }
    jpeg_destroy_decompress(&info);
    return reported;
}

struct Figures {
    int files = 0;
    int wholeRefused = 0;
    int variants = 0;
    int refused = 0;
    int readSame = 0;
    int readOtherReported = 0; // read with other pixels though the library reports damage
    int readOtherUntold = 0; // read with other pixels and the library reports nothing
};

// A photo-like picture: smooth shading with a little noise.
QImage picture(int width, int height, quint32 seed)
{
    QImage image(width, height, QImage::Format_ARGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int n = int(random.bounded(12));
            row[x] = qRgba((x * 255 / width + n) & 255, (y * 255 / height + n) & 255, ((x + y) / 3 + n) & 255,
                255 - (x * 90 / width));
        }
    }
    return image;
}

// The damaged copies of `whole`, spread over its length, each with its kind.
QList<QPair<QString, QByteArray>> variants(const QByteArray& whole)
{
    QList<QPair<QString, QByteArray>> list;
    const int size = whole.size();
    for (int i = 1; i <= 24; ++i) {
        const int at = int(qint64(size) * i / 25);
        list << qMakePair(QStringLiteral("cut"), whole.left(at));
        list << qMakePair(QStringLiteral("cut, zero-filled"), whole.left(at) + QByteArray(size - at, 0));
    }
    for (int back = 1; back <= 8; ++back)
        list << qMakePair(
            QStringLiteral("last 1-8 bytes zeroed"), whole.left(size - back) + QByteArray(back, 0));
    QRandomGenerator random(size);
    for (int i = 0; i < 48; ++i) {
        const int at = 8 + int(qint64(size - 8) * i / 48);
        QByteArray changed = whole;
        changed[at] = char(changed.at(at) ^ (1 << random.bounded(8)));
        list << qMakePair(QStringLiteral("byte changed"), changed);
        QByteArray inserted = whole;
        inserted.insert(at, char(random.bounded(256)));
        list << qMakePair(QStringLiteral("byte put in"), inserted);
        QByteArray removed = whole;
        removed.remove(at, 1);
        list << qMakePair(QStringLiteral("byte taken out"), removed);
    }
    return list;
}

// The family of a coding, for the table by kind of damage.
QString family(const QString& coding)
{
    return coding.startsWith("PNG") ? QStringLiteral("PNG (all codings)") : coding;
}

void measure(const QString& coding, const QByteArray& whole, const QString& suffix,
    QMap<QString, Figures>& all, QMap<QString, Figures>& byKind)
{
    Figures& figures = all[coding];
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("photo.") + suffix);
    QFile::remove(path);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(whole);
    file.close();
    ++figures.files;
    const QImage expected = readPhoto(path);
    if (expected.isNull()) {
        ++figures.wholeRefused;
        return;
    }
    for (const auto& variant : variants(whole)) {
        const QByteArray& bytes = variant.second;
        Figures& kind = byKind[family(coding) + QStringLiteral(" | ") + variant.first];
        QFile damaged(path);
        damaged.open(QIODevice::WriteOnly | QIODevice::Truncate);
        damaged.write(bytes);
        damaged.close();
        ++figures.variants;
        ++kind.variants;
        const QImage image = readPhoto(path);
        if (image.isNull()) {
            ++figures.refused;
            ++kind.refused;
        } else if (image == expected) {
            ++figures.readSame;
            ++kind.readSame;
        } else if (suffix == "png" ? libpngReports(bytes) : suffix == "jpg" ? libjpegReports(bytes) : false) {
            ++figures.readOtherReported;
            ++kind.readOtherReported;
        } else {
            ++figures.readOtherUntold;
            ++kind.readOtherUntold;
        }
    }
}

// A BMP of `bits` (4 or 8) a pixel coded in runs, as ImageMagick codes it,
// stating the size of its data.
QByteArray runLengthBmp(const QImage& image, int bits)
{
    const int colours = 1 << bits;
    const QImage indexed = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    QByteArray codes;
    for (int y = indexed.height() - 1; y >= 0; --y) {
        const uchar* row = indexed.constScanLine(y);
        int x = 0;
        while (x < indexed.width()) {
            const int index = row[x] % colours;
            int run = 1;
            while (x + run < indexed.width() && run < 255 && row[x + run] % colours == index)
                ++run;
            codes += char(run);
            codes += char(bits == 8 ? index : index * 17);
            x += run;
        }
        codes += y == 0 ? QByteArray("\x00\x01", 2) : QByteArray("\x00\x00", 2);
    }
    const auto le32 = [](quint32 value) {
        QByteArray bytes(4, 0);
        qToLittleEndian(value, bytes.data());
        return bytes;
    };
    const auto le16 = [](quint16 value) {
        QByteArray bytes(2, 0);
        qToLittleEndian(value, bytes.data());
        return bytes;
    };
    const quint32 pixelsAt = 14 + 40 + quint32(colours) * 4;
    QByteArray bytes("BM");
    bytes += le32(pixelsAt + quint32(codes.size())) + le32(0) + le32(pixelsAt);
    bytes += le32(40) + le32(quint32(indexed.width())) + le32(quint32(indexed.height())) + le16(1)
        + le16(quint16(bits)) + le32(bits == 8 ? 1 : 2) + le32(quint32(codes.size())) + le32(2835)
        + le32(2835) + le32(quint32(colours)) + le32(0);
    for (int i = 0; i < colours; ++i)
        bytes += le32(indexed.color(i % qMax(1, indexed.colorCount())) & 0xffffff);
    return bytes + codes;
}

int damage(const QStringList& files)
{
    QMap<QString, Figures> all;
    QMap<QString, Figures> byKind;
    const struct {
        const char* name;
        int type;
        int depth;
        bool transparency;
    } codings[] = {
        { "grey 1", PNG_COLOR_TYPE_GRAY, 1, false },
        { "grey 2", PNG_COLOR_TYPE_GRAY, 2, false },
        { "grey 4", PNG_COLOR_TYPE_GRAY, 4, false },
        { "grey 8", PNG_COLOR_TYPE_GRAY, 8, false },
        { "grey 16", PNG_COLOR_TYPE_GRAY, 16, false },
        { "grey 8 tRNS", PNG_COLOR_TYPE_GRAY, 8, true },
        { "grey+alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false },
        { "grey+alpha 16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false },
        { "RGB 8", PNG_COLOR_TYPE_RGB, 8, false },
        { "RGB 16", PNG_COLOR_TYPE_RGB, 16, false },
        { "RGB 8 tRNS", PNG_COLOR_TYPE_RGB, 8, true },
        { "RGBA 8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false },
        { "RGBA 16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false },
        { "palette 1", PNG_COLOR_TYPE_PALETTE, 1, false },
        { "palette 2", PNG_COLOR_TYPE_PALETTE, 2, false },
        { "palette 4", PNG_COLOR_TYPE_PALETTE, 4, false },
        { "palette 8", PNG_COLOR_TYPE_PALETTE, 8, false },
        { "palette 8 tRNS", PNG_COLOR_TYPE_PALETTE, 8, true },
    };
    for (const auto& coding : codings)
        for (const bool interlaced : { false, true }) {
            LibpngCoding::Options options;
            options.width = 160;
            options.height = 120;
            options.colourType = coding.type;
            options.bitDepth = coding.depth;
            options.transparency = coding.transparency;
            options.interlaced = interlaced;
            options.smooth = true;
            options.texts = { { "Description", "bench" } };
            options.gamma = 0.45455;
            const QString name = QStringLiteral("PNG ") + coding.name + (interlaced ? " interlaced" : "");
            measure(name, LibpngCoding::coded(options), QStringLiteral("png"), all, byKind);
        }
    const QImage photo = picture(240, 160, 3);
    struct JpegCoding {
        const char* name;
        bool progressive;
        bool arithmetic;
        int restart;
    };
    for (const JpegCoding& coding :
        { JpegCoding { "baseline", false, false, 0 }, JpegCoding { "baseline, restarts", false, false, 4 },
            JpegCoding { "progressive", true, false, 0 }, JpegCoding { "arithmetic", false, true, 0 },
            JpegCoding { "arithmetic, restarts", false, true, 4 },
            JpegCoding { "arithmetic progressive", true, true, 0 } }) {
        LibjpegCoding::Options options;
        options.progressive = coding.progressive;
        options.arithmetic = coding.arithmetic;
        options.restartInterval = coding.restart;
        measure(QStringLiteral("JPEG ") + coding.name, LibjpegCoding::coded(photo, options),
            QStringLiteral("jpg"), all, byKind);
    }
    for (const int bits : { 8, 4 })
        measure(QStringLiteral("BMP RLE%1").arg(bits), runLengthBmp(picture(96, 64, 5), bits),
            QStringLiteral("bmp"), all, byKind);
    for (const QString& name : files) {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString suffix = QFileInfo(name).suffix().toLower();
        measure(QStringLiteral("file .") + suffix, file.readAll(),
            suffix == "jpeg" ? QStringLiteral("jpg") : suffix, all, byKind);
    }
    out << "| coding | files | whole refused | variants | refused | read, same pixels | read, other pixels, "
           "library reports | read, other pixels, nobody tells |\n|---|---|---|---|---|---|---|---|\n";
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        const Figures& f = it.value();
        out << "| " << it.key() << " | " << f.files << " | " << f.wholeRefused << " | " << f.variants << " | "
            << f.refused << " | " << f.readSame << " | " << f.readOtherReported << " | " << f.readOtherUntold
            << " |\n";
    }
    out << "\n| coding | damage | variants | refused | read, same pixels | read, other pixels, library "
           "reports | "
           "read, other pixels, nobody tells |\n|---|---|---|---|---|---|---|\n";
    for (auto it = byKind.cbegin(); it != byKind.cend(); ++it) {
        const Figures& f = it.value();
        out << "| " << it.key() << " | " << f.variants << " | " << f.refused << " | " << f.readSame << " | "
            << f.readOtherReported << " | " << f.readOtherUntold << " |\n";
    }
    return 0;
}

double peakResidentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return -1;
}

// Lets the peak be measured again from here.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return -1;
}

int large(int side, bool noise)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("large.png"));
    {
        LibpngCoding::Options options;
        options.width = side;
        options.height = side;
        options.smooth = !noise;
        options.compression = 3;
        QElapsedTimer timer;
        timer.start();
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(LibpngCoding::coded(options));
        out << "wrote " << side << " x " << side << " RGB 8-bit PNG, " << file.size() / 1e6 << " MB in "
            << timer.elapsed() << " ms\n";
    }
    out.flush();
    QElapsedTimer timer;
    timer.start();
    QProcess tool;
    tool.setStandardOutputFile(QProcess::nullDevice());
    tool.start(QStringLiteral("pngtopnm"), { path });
    tool.waitForFinished(-1);
    const qint64 toolMs = timer.elapsed();

    const PhotoReadCost cost = photoReadCost(path);
    const double before = residentMb();
    resetPeak();
    timer.restart();
    QImage image = readPhoto(path);
    const qint64 readMs = timer.elapsed();
    const double peak = peakResidentMb() - before;
    out << "read: " << readMs << " ms (pngtopnm " << toolMs << " ms), "
        << (image.isNull() ? "refused" : "whole") << "\npeak memory over the start: " << peak
        << " MB, charged " << cost.bytes / 1048576.0 << " MB (" << 100.0 * peak / (cost.bytes / 1048576.0)
        << " %)\n";
    image = QImage();

    out << "| Stop after | Stop to end |\n|---|---|\n";
    for (const int after : { 50, 200, 500, 1000, 2000, 3000 }) {
        std::atomic<bool> stop { false };
        std::atomic<qint64> stoppedAt { 0 };
        QElapsedTimer clock;
        clock.start();
        QThread* reader = QThread::create([&] { readPhoto(path, nullptr, [&] { return stop.load(); }); });
        reader->start();
        QThread::msleep(after);
        stoppedAt = clock.nsecsElapsed();
        stop = true;
        reader->wait();
        out << "| " << after << " ms | " << (clock.nsecsElapsed() - stoppedAt) / 1e6 << " ms |\n";
        delete reader;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.value(0) == "damage")
        return damage(arguments.mid(1));
    if (arguments.value(0) == "large")
        return large(arguments.value(1, QStringLiteral("16384")).toInt(), arguments.value(2) == "noise");
    out << "usage: bench_pngverdict damage [FILE...] | large SIDE [noise]\n";
    return 1;
}

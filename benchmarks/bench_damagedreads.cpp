// Whole files refused, and damaged files read with other pixels, for the
// WebP, BMP, GIF and icon readers, on a corpus made here:
//
//   ./build/bin/bench_damagedreads [variants]   (default 48 of each kind a file)
//
// Every whole file is read as photos are (readPhoto); then each is cut at
// `variants` lengths, cut and filled up with zeros to its length at as many,
// and has as many single bytes changed after its first 16. A damaged file
// read with pixels other than the whole file's is counted, split by whether
// the format's own library says something is wrong (libwebp's one-call
// decode for WebP, the image plug-in for the others, which have no library
// of their own) or nobody can tell.

#include "../tests/support/BenchPhotos.h"

#include "photos/PhotoReading.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtEndian>

#include <functional>

#include <webp/decode.h>

namespace {

// Builds a small corpus in memory, reads each whole file once for reference, then reads damaged
// copies of it and tallies the outcomes per format, coding and kind of damage. Each sample's bytes
// come from the helpers below or from BenchPhotos, and every read goes through one scratch file,
// because readPhoto takes a path. Only a damaged copy that still yields an image unlike the
// reference is put to libraryRefuses. The tallies are printed at the end as one Markdown table.
struct Sample {
    QString format;
    QString coding;
    QByteArray bytes;
};

// Encodes into memory. A negative quality leaves the writer's default in place, and a failed write
// gives an empty array, which later shows up as a refused whole file.
QByteArray written(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    return writer.write(image) ? bytes : QByteArray();
}

// Wraps a PNG unchanged as the only entry of an icon: a 6-byte header, a 16-byte entry, then the
// PNG, so the image offset is 22. The entry's width and height bytes stay 0, which the icon format
// takes as 256, whatever the PNG's real size.
QByteArray iconOf(const QByteArray& png)
{
    const auto littleEndian16
        = [](quint16 value) { return QByteArray(1, char(value & 0xff)) + char(value >> 8); };
    QByteArray bytes = littleEndian16(0) + littleEndian16(1) + littleEndian16(1);
    bytes += QByteArray(4, 0) + littleEndian16(1) + littleEndian16(32);
    QByteArray size(4, 0);
    qToLittleEndian(quint32(png.size()), size.data());
    QByteArray at(4, 0);
    qToLittleEndian(quint32(6 + 16), at.data());
    return bytes + size + at + png;
}

// True when the format's own library refuses `bytes`.
bool libraryRefuses(const QString& format, const QByteArray& bytes)
{
    if (format == QLatin1String("WebP")) {
        int width = 0;
        int height = 0;
        // The decoder returns null on failure, so the pointer alone is the verdict; the pixels and
        // the size go unused.
        uint8_t* pixels = WebPDecodeBGRA(
            reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), &width, &height);
        WebPFree(pixels);
        return pixels == nullptr;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).read().isNull();
}

} // namespace

int main(int argc, char** argv)
{
    // Must be set before the application object is built, which loads the platform plug-in. A
    // value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    out.setCodec("UTF-8");
    // Text that is no number converts to 0 and is raised to 1.
    const int variants = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 48;

    QList<Sample> samples;
    for (const QSize size : { QSize(64, 48), QSize(301, 199), QSize(640, 480) }) {
        const QImage photo
            = BenchPhotos::makePhoto(size.width(), size.height(), 30, qMax(8, size.width() / 8));
        QImage alpha = photo.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < alpha.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(alpha.scanLine(y));
            // Alpha runs diagonally from 64 to 255 and wraps: x + y = 191 gives 255, 192 gives 64
            // again. No pixel is fully transparent.
            for (int x = 0; x < alpha.width(); ++x)
                row[x] = (row[x] & 0xffffffu) | (quint32(64 + (x + y) % 192) << 24);
        }
        const QImage palette = photo.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
        // Quality 100 makes Qt's WebP writer lossless. The labels repeat for every size, so the
        // three sizes share their table rows. The last icon is limited to 256 a side without
        // keeping proportions: 301 × 199 becomes 256 × 199.
        samples << Sample { "WebP", "lossy", written(photo, "webp", 80) }
                << Sample { "WebP", "lossy, alpha", written(alpha, "webp", 80) }
                << Sample { "WebP", "lossless", written(photo, "webp", 100) }
                << Sample { "WebP", "lossless, alpha", written(alpha, "webp", 100) }
                << Sample { "BMP", "24-bit", written(photo, "bmp") }
                << Sample { "BMP", "8-bit palette", written(palette, "bmp") }
                << Sample { "BMP", "32-bit", written(alpha, "bmp") }
                << Sample { "GIF", "LZW, 2 colours", BenchPhotos::twoColourGif(size) }
                << Sample { "ICO", "PNG inside", iconOf(written(photo, "png")) }
                << Sample { "ICO", "BMP inside",
                       written(photo.scaled(qMin(256, size.width()), qMin(256, size.height())), "ico") };
    }

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("variant"));
    // Truncating keeps the tail of a longer earlier variant out of a shorter one, and closing
    // flushes the bytes before the path is read.
    const auto read = [&path](const QByteArray& bytes, PhotoProblem* problem) {
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
        file.close();
        return readPhoto(path, problem);
    };

    out << "| format | coding | damage | whole files | refused | damaged variants | read, other pixels: the "
           "library "
           "reports it "
           "| read, other pixels: nobody can tell | refused, cut off | refused, damaged | refused, other |\n";
    out << "|---|---|---|---|---|---|---|---|---|---|---|\n";
    // The map sorts by key, so `order` keeps the rows as first met for printing.
    QMap<QString, QVector<int>> rows;
    QStringList order;
    // The fixed seed repeats the same byte changes for the same corpus and variant count.
    QRandomGenerator random(45);
    const QStringList kinds
        = { QStringLiteral("cut"), QStringLiteral("cut, zero-filled"), QStringLiteral("a byte changed") };
    for (const Sample& sample : samples) {
        const QString key = sample.format + QLatin1String(" | ") + sample.coding;
        PhotoProblem problem = PhotoProblem::Unreadable;
        const QImage whole = read(sample.bytes, &problem);
        for (const QString& kind : kinds) {
            const QString row = key + QLatin1String(" | ") + kind;
            if (!rows.contains(row))
                order << row;
            QVector<int>& counts = rows[row];
            // New elements start at 0 and existing counts stay. The indices follow the table's
            // last eight columns: 0 whole files, 1 refused, 2 variants, 3 library reports it, 4
            // nobody can tell, 5 to 7 the refusals by problem.
            counts.resize(8);
            ++counts[0];
            if (whole.isNull())
                ++counts[1];
        }
        // Without a reference image there is nothing to compare with, and an empty sample has no
        // byte to change.
        if (whole.isNull())
            continue;
        const int size = sample.bytes.size();
        for (int i = 1; i <= variants; ++i) {
            // Cuts are evenly spaced and stay short of the full length: 4900 bytes and 48 variants
            // give 100, 200, up to 4800. The 64-bit product avoids overflow.
            const int cut = int(qint64(size) * i / (variants + 1));
            QByteArray changed = sample.bytes;
            const int at = 16 + int(random.bounded(quint32(qMax(1, size - 16))));
            // The mask is 1 to 255, never 0, so the byte really changes.
            changed[at] = char(changed.at(at) ^ char(1 + random.bounded(255)));
            // The order must match `kinds`, as one index picks both the damage and its row.
            const QByteArray damaged[]
                = { sample.bytes.left(cut), sample.bytes.left(cut) + QByteArray(size - cut, 0), changed };
            for (int kind = 0; kind < 3; ++kind) {
                QVector<int>& counts = rows[key + QLatin1String(" | ") + kinds.at(kind)];
                ++counts[2];
                // Reset so that the previous variant's problem cannot be counted for this one.
                problem = PhotoProblem::Unreadable;
                const QImage image = read(damaged[kind], &problem);
                if (image.isNull()) {
                    ++counts[problem == PhotoProblem::Incomplete ? 5
                            : problem == PhotoProblem::Damaged   ? 6
                                                                 : 7];
                    continue;
                }
                // Damage that leaves the picture intact is counted only in column 2, so columns 3
                // to 7 may add up to less than it.
                if (image == whole)
                    continue;
                ++counts[libraryRefuses(sample.format, damaged[kind]) ? 3 : 4];
            }
        }
    }
    // Each key already holds the first three cells, and its eight counts complete the eleven
    // columns.
    for (const QString& key : order) {
        const QVector<int>& counts = rows.value(key);
        out << "| " << key;
        for (const int count : counts)
            out << " | " << count;
        out << " |\n";
    }
    return 0;
}

// Each photo reader's peak memory against what the read is charged
// (photoReadCost), for every format at a few sizes:
//
//   ./build/bin/bench_readmemory [megapixels...]   (default 1 6 24)
//
// Every format is written from one photo-like picture into a temporary
// folder; each read then runs in a child process of its own, whose peak
// resident memory is reset just before the read, so that no read sees the
// pages another one left in the allocator. Each file is read once in the
// parent first, so that loading the format's plug-in is not counted. The growth of the peak over the
// memory before the read is set against the charge: a reader is over when
// it holds more than the charge and a tenth.

#include "../tests/support/BenchPhotos.h"

#include "photos/PhotoReading.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTextStream>

#include <cmath>
#include <cstdio>
#include <functional>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A field of /proc/self/status in kB, -1 when missing.
qint64 statusKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLongLong();
    return -1;
}

// The growth of the peak resident memory, in bytes, while `read` runs in a
// child process; -1 when the child failed.
qint64 peakGrowth(const std::function<bool()>& read)
{
    int pipe[2];
    if (::pipe(pipe) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        ::close(pipe[0]);
        // What the parent freed goes back first, so that the read cannot
        // reuse pages already counted as resident.
        malloc_trim(0);
        // Resets the peak to what is resident now.
        if (FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", refs);
            std::fclose(refs);
        }
        const qint64 before = statusKb("VmRSS:");
        const bool ok = read();
        const qint64 peak = statusKb("VmHWM:");
        const qint64 growth = ok && before >= 0 && peak >= 0 ? (peak - before) * 1024 : -1;
        [[maybe_unused]] const ssize_t written = ::write(pipe[1], &growth, sizeof growth);
        _exit(0);
    }
    ::close(pipe[1]);
    qint64 growth = -1;
    if (::read(pipe[0], &growth, sizeof growth) != sizeof growth)
        growth = -1;
    ::close(pipe[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return growth;
}

struct Coding {
    const char* name;
    const char* suffix;
    std::function<bool(const QImage&, const QString&)> write;
};

bool writeWith(const QImage& image, const QString& path, const char* format, int quality = -1)
{
    QImageWriter writer(path, format);
    if (quality >= 0)
        writer.setQuality(quality);
    return writer.write(image);
}

// An icon file wrapping `picture` coded in `format` (PNG or BMP as icons
// hold it: a BMP without its file header, twice as high for the mask).
bool writeIcon(const QImage& image, const QString& path)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!QImageWriter(&buffer, "png").write(image))
        return false;
    QByteArray bytes;
    const auto le16 = [&bytes](quint16 v) { bytes += char(v & 0xff), bytes += char(v >> 8); };
    const auto le32 = [&](quint32 v) { le16(quint16(v & 0xffff)), le16(quint16(v >> 16)); };
    le16(0), le16(1), le16(1);
    bytes += char(0), bytes += char(0), bytes += char(0), bytes += char(0);
    le16(1), le16(32), le32(quint32(png.size())), le32(6 + 16);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes + png) == bytes.size() + png.size();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Large blocks always mapped on their own, and unmapped when freed,
    // whatever was freed before.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    out.setCodec("UTF-8");
    QList<double> megapixels;
    for (int i = 1; i < argc; ++i)
        megapixels << QString::fromLocal8Bit(argv[i]).toDouble();
    if (megapixels.isEmpty())
        megapixels = { 1, 6, 24 };

    const QList<Coding> codings = {
        { "JPEG baseline", "jpg",
            [](const QImage& i, const QString& p) { return writeWith(i, p, "jpeg", 90); } },
        { "PNG", "png", [](const QImage& i, const QString& p) { return writeWith(i, p, "png"); } },
        { "TIFF", "tif", [](const QImage& i, const QString& p) { return writeWith(i, p, "tiff"); } },
        { "BMP 24-bit", "bmp", [](const QImage& i, const QString& p) { return writeWith(i, p, "bmp"); } },
        { "GIF", "gif",
            [](const QImage& i, const QString& p) {
                QFile file(p);
                const QByteArray bytes = BenchPhotos::twoColourGif(i.size());
                return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
            } },
        { "ICO (PNG inside)", "ico", writeIcon },
        { "PPM", "ppm", [](const QImage& i, const QString& p) { return writeWith(i, p, "ppm"); } },
        { "PGM", "pgm", [](const QImage& i, const QString& p) { return writeWith(i, p, "pgm"); } },
        { "XPM", "xpm",
            [](const QImage& i, const QString& p) {
                return writeWith(i.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither), p, "xpm");
            } },
        { "WebP lossy", "webp",
            [](const QImage& i, const QString& p) { return writeWith(i, p, "webp", 85); } },
        { "WebP lossless", "webp",
            [](const QImage& i, const QString& p) { return writeWith(i, p, "webp", 100); } },
        { "WebP lossless, alpha", "webp",
            [](const QImage& i, const QString& p) {
                QImage alpha = i.convertToFormat(QImage::Format_ARGB32);
                for (int y = 0; y < alpha.height(); ++y) {
                    auto* row = reinterpret_cast<QRgb*>(alpha.scanLine(y));
                    for (int x = 0; x < alpha.width(); ++x)
                        row[x] = (row[x] & 0xffffffu) | (quint32(128 + (x + y) % 128) << 24);
                }
                return writeWith(alpha, p, "webp", 100);
            } },
    };

    QTemporaryDir folder;
    out << "| format | size | file MB | charge MB | peak growth MB | peak / charge |\n";
    out << "|---|---|---|---|---|---|\n";
    out.flush();
    for (const double mp : megapixels) {
        const int width = int(std::lround(std::sqrt(mp * 1e6 * 3 / 2)));
        const int height = width * 2 / 3;
        const QImage photo = BenchPhotos::makePhoto(width, height, 300, qMax(20, width / 12));
        for (const Coding& coding : codings) {
            const QString path = folder.filePath(QStringLiteral("photo.") + coding.suffix);
            if (!coding.write(photo, path)) {
                out << "| " << coding.name << " | cannot write |\n";
                continue;
            }
            const PhotoReadCost cost = photoReadCost(path);
            // Read once here first, so that the child finds the format's
            // plug-in and libraries loaded, as a program that has read a
            // photo before does.
            readPhoto(path);
            const qint64 growth = peakGrowth([&path] {
                PhotoProblem problem = PhotoProblem::Unreadable;
                return !readPhoto(path, &problem).isNull() && problem == PhotoProblem::None;
            });
            const double fileMb = QFileInfo(path).size() / 1048576.0;
            out << "| " << coding.name << " | " << width << " x " << height << " | "
                << QString::number(fileMb, 'f', 1) << " | " << QString::number(cost.bytes / 1048576.0, 'f', 1)
                << " | "
                << (growth < 0 ? QStringLiteral("not read") : QString::number(growth / 1048576.0, 'f', 1))
                << " | "
                << (growth < 0 || cost.bytes <= 0 ? QStringLiteral("–")
                                                  : QString::number(double(growth) / cost.bytes, 'f', 2))
                << " |\n";
            out.flush();
            QFile::remove(path);
        }
    }
    return 0;
}

// How long a whole read of each photo takes, and how soon it ends after a
// Stop given a quarter, half and three quarters of the way through:
//
//   ./build/bin/bench_stopreading FILE...
//   ./build/bin/bench_stopreading --make FOLDER [SIDE]   (default 16000)
//
// The second form writes a smooth sky of SIDE x SIDE as a lossy and a
// lossless WebP (libwebp's fastest method), a 24-bit BMP, a GIF, and two
// JPEGs whose Exif orientation turns them upright (a quarter turn, and both
// mirrors) into FOLDER.
//
// The read runs on a thread of its own, as the export's reads do; the Stop
// is the flag its cancellation asks. The time to decode, and the time from
// a Stop to the read's end, are given as wall-clock time and as the
// processor time of the reading thread, so that a busy machine shows as the
// difference between them.

#include "../tests/support/BenchPhotos.h"

#include "photos/PhotoReading.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>

#include <atomic>
#include <ctime>
#include <pthread.h>
#include <thread>

#include <webp/encode.h>

namespace {

double threadSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Encodes `picture` by `config` into `writer`; the encoder's error code
// on failure.
WebPEncodingError encodeWebp(const WebPConfig& config, WebPPicture& picture, WebPMemoryWriter& writer)
{
    WebPMemoryWriterClear(&writer);
    WebPMemoryWriterInit(&writer);
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &writer;
    return WebPEncode(&config, &picture) ? VP8_ENC_OK : picture.error_code;
}

bool writeWebp(const QImage& image, bool lossless, const QString& path)
{
    WebPConfig config;
    if (!WebPConfigInit(&config))
        return false;
    config.lossless = lossless ? 1 : 0;
    config.method = 0;
    config.quality = lossless ? 0 : 85;
    WebPPicture picture;
    if (!WebPPictureInit(&picture))
        return false;
    picture.use_argb = 1;
    picture.width = image.width();
    picture.height = image.height();
    const QImage opaque = image.convertToFormat(QImage::Format_RGB32);
    if (!WebPPictureImportBGRX(&picture, opaque.constBits(), opaque.bytesPerLine()))
        return false;
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    WebPEncodingError error = encodeWebp(config, picture, writer);
    if (error == VP8_ENC_ERROR_PARTITION0_OVERFLOW) {
        // A lossy picture's first partition, every macroblock's modes, holds
        // at most 512 KiB: at 16000 squared a million macroblocks leave
        // about four bits each, fewer than the four segments' map and the
        // modes take. One segment, as cwebp's -segments 1.
        config.segments = 1;
        error = encodeWebp(config, picture, writer);
    }
    const bool encoded = error == VP8_ENC_OK;
    if (!encoded)
        QTextStream(stderr) << "libwebp's encoder failed with error " << int(error) << "\n";
    WebPPictureFree(&picture);
    QFile file(path);
    const bool ok = encoded && file.open(QIODevice::WriteOnly)
        && file.write(reinterpret_cast<const char*>(writer.mem), qint64(writer.size)) == qint64(writer.size);
    WebPMemoryWriterClear(&writer);
    return ok;
}

int make(const QString& folder, int side)
{
    QTextStream out(stdout);
    out.setCodec("UTF-8");
    QDir().mkpath(folder);
    // The smooth sky without the noise: quick to make and code at any size,
    // and the hardest case for a Stop, many pixels to a byte.
    const QImage photo = BenchPhotos::smoothSky(side, side);
    const QString stem = QDir(folder).filePath(QString::number(side));
    const bool lossy = writeWebp(photo, false, stem + "-lossy.webp");
    const bool lossless = writeWebp(photo, true, stem + "-lossless.webp");
    const bool bmp = photo.convertToFormat(QImage::Format_RGB888).save(stem + ".bmp", "BMP");
    const bool gif = writeFile(stem + ".gif", BenchPhotos::twoColourGif(photo.size()));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    const bool encoded = buffer.open(QIODevice::WriteOnly) && photo.save(&buffer, "JPEG", 90);
    const bool turned = encoded
        && writeFile(stem + "-quarter.jpg", BenchPhotos::withExifOrientation(jpeg, 6))
        && writeFile(stem + "-mirrors.jpg", BenchPhotos::withExifOrientation(jpeg, 3));
    const bool ok = lossy && lossless && bmp && gif && turned;
    if (!ok)
        out << "failed:" << (photo.isNull() ? " photo" : "") << (lossy ? "" : " lossy")
            << (lossless ? "" : " lossless") << (bmp ? "" : " BMP") << (gif ? "" : " GIF")
            << (turned ? "" : " JPEG") << "\n";
    out << (ok ? "written to " : "could not write to ") << folder << "\n";
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    out.setCodec("UTF-8");
    if (argc > 2 && QByteArray(argv[1]) == "--make")
        return make(
            QString::fromLocal8Bit(argv[2]), argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 16000);
    out << "| file | size | read s (wall) | read s (thread) | Stop at 1/4, 1/2, 3/4: s to end (thread) |\n";
    out << "|---|---|---|---|---|\n";
    out.flush();
    for (int i = 1; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        double wall = 0;
        double cpu = 0;
        QSize size;
        // Read twice, the second time timed: the first pays for what the
        // system sets up once (the file into its cache, large pages).
        for (int round = 0; round < 2; ++round) {
            std::thread whole([&] {
                QElapsedTimer timer;
                timer.start();
                const double start = threadSeconds();
                PhotoProblem problem = PhotoProblem::Unreadable;
                size = readPhoto(path, &problem).size();
                cpu = threadSeconds() - start;
                wall = timer.nsecsElapsed() / 1e9;
            });
            whole.join();
        }
        QStringList stops;
        for (const double part : { 0.25, 0.5, 0.75 }) {
            std::atomic<bool> stop { false };
            std::atomic<qint64> stoppedAt { 0 };
            QElapsedTimer clock;
            clock.start();
            qint64 endedAt = 0;
            double endedCpu = 0;
            std::thread reading([&] {
                PhotoProblem problem = PhotoProblem::Unreadable;
                readPhoto(path, &problem, [&stop] { return stop.load(); });
                endedAt = clock.nsecsElapsed();
                endedCpu = threadSeconds();
            });
            std::this_thread::sleep_for(std::chrono::duration<double>(wall * part));
            // The reading thread's processor time at the Stop: what it
            // spends after it is its own work, the rest of the wall-clock
            // time its wait for a processor.
            clockid_t readingClock {};
            timespec cpuAtStop {};
            const bool cpuKnown = pthread_getcpuclockid(reading.native_handle(), &readingClock) == 0
                && clock_gettime(readingClock, &cpuAtStop) == 0;
            stoppedAt = clock.nsecsElapsed();
            stop = true;
            reading.join();
            const double stoppedCpu = double(cpuAtStop.tv_sec) + double(cpuAtStop.tv_nsec) / 1e9;
            if (endedAt < stoppedAt)
                stops << QStringLiteral("ended before the Stop");
            else
                stops << QString::number((endedAt - stoppedAt) / 1e9, 'f', 3)
                        + (cpuKnown ? QStringLiteral(" (%1)").arg(qMax(0.0, endedCpu - stoppedCpu), 0, 'f', 3)
                                    : QString());
        }
        out << "| " << QFileInfo(path).fileName() << " | " << size.width() << " x " << size.height() << " | "
            << QString::number(wall, 'f', 2) << " | " << QString::number(cpu, 'f', 2) << " | "
            << stops.join(QStringLiteral(", ")) << " |\n";
        out.flush();
    }
    return 0;
}

// Export speed of the parallel worker against one photo at a time, its
// peak memory, and how fast a Stop ends a run.
//
// The export worker runs headless over a folder of photos with a flow file,
// writing JPEG at quality 90 into a temporary folder, as the dialog runs
// it: once with one photo at a time (the worker as it was), once with its
// photos in parallel, in turn, each round; the best time of each counts.
// Targets: the parallel run at least 3 times faster, and its peak resident
// size within the memory budget plus the largest photo's predicted working
// set, for every flow.
//
//   bench_export                      20 generated 4000 × 3000 photos and the
//                                     flow Resize 50 %, Brightness/Contrast/
//                                     Saturation, a text Watermark
//   bench_export <folder> <flow>      the photos of a folder, a flow file
//   bench_export --generate <folder>  writes the generated photos and the
//                                     flow (export.flow) there, and ends
//   --large                           generated photos of 50 MP (8660 × 5773)
//   --count N                         that many generated photos
//   --stop                            also a Stop 1 s into a run of 24 MP
//                                     photos: time until the run has ended
//   --stages                          also the export's steps one by one
//   --rounds N                        rounds of both runs (default 1)
//   --budget MB                       another memory budget than the worker's
//   --flow frame|resize|logo          instead of the usual flow, one that makes
//                                     photos larger: Frame 100 % on six 4000 ×
//                                     3000 photos, Resize to 15000 × 15000
//                                     pixels on eight 4 MP photos, or an 8192²
//                                     logo at 100 % on six 24 MP photos
//   --canvas                          instead, four GIFs of a few dozen bytes
//                                     whose canvas is 16000 × 16000 pixels,
//                                     exported to PNG with no step
//   --logos                           instead, 16 photos of 3000 × 2000 through
//                                     two logo Watermark steps, once with two
//                                     different 3000² logos and once with one
//                                     of them twice, in turn each round: two
//                                     logos should cost at most 1.5 × one
//   --logo-file                       instead, 30 photos of 320 × 240 through one
//                                     logo Watermark step, once with a 3000 ×
//                                     2000 logo stored in a PNG of many
//                                     megabytes and once with the same pixels
//                                     in a small PNG, in turn each round: the
//                                     large file should cost at most 1.5 ×
//                                     the small one in the export as the
//                                     window starts it (from the page's
//                                     nodes); the export from the flow's
//                                     texts is shown beside it
//   --stored                          PNG output at the JPEG quality (90), which
//                                     stores it uncompressed, as large as the
//                                     picture; otherwise other formats than JPEG
//                                     get the quality the dialog gives them (-1)
//   --parallel-only                   only the parallel run, for its memory
//   --malloc MMAP,TRIM,ARENAS         the C library allocator's mmap and trim
//                                     thresholds and most arenas instead of
//                                     the program's settings, to compare
//   --source KIND                     instead, eight (or --count) 6000 × 4000
//                                     photos of one kind shrunk by Resize to
//                                     10 % and written as JPEG: png8, png8a,
//                                     png16, png16a (8- and 16-bit RGB and
//                                     RGBA PNG), grey8, grey16 (grey PNG),
//                                     palette (PNG), tiff8, tiff8a, tiff16,
//                                     tiff16a (TIFF likewise), bmp24, bmp32
//                                     (with alpha), ppm8, ppm16, pgm, jpeg, gif
//                                     (two colours), webp (lossy),
//                                     webplossless
//   --no-step                         with --source, no step at all
//   --generate <folder> --source KIND writes that kind's photos and two flows
//                                     (resize.flow, none.flow) there, and
//                                     ends: the export of a folder then
//                                     spares each run making the photos
//
// Every run also reports the growth of the resident size during the run,
// against the memory budget: the target is within the budget plus a tenth,
// or within the largest photo's charge plus a tenth where that photo, being
// charged more than the budget, runs alone.

#include "../tests/support/BenchPhotos.h"
#include "BenchAllocator.h"

#include "AllocatorTuning.h"
#include "ColorOperations.h"
#include "DataUri.h"
#include "batch/BatchWorker.h"
#include "flow/FlowDocument.h"
#include "frame/App.h"
#include "nodes/LogoCache.h"
#include "nodes/NodeRegistry.h"
#include "nodes/OperationList.h"

#include <QBuffer>
#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextStream>

#include <QThread>

#include <sys/resource.h>
#include <time.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdio>
#include <functional>

namespace {

using Operations = QVector<QPair<QString, QString>>;

int photoCount = 20;
QSize photoSize(4000, 3000);
const int jpegQuality = 90;
QString outputFormat = QStringLiteral("JPEG");
bool storedOutput = false;

// A GIF of one pixel on a canvas of `side` squared: the decoder paints it
// into the whole canvas, a gigabyte at the pixel limit.
QByteArray canvasGif(int side)
{
    QByteArray bytes("GIF89a");
    bytes += char(side & 0xff);
    bytes += char(side >> 8);
    bytes += char(side & 0xff);
    bytes += char(side >> 8);
    bytes += QByteArray("\x80\x00\x00\xff\x00\x00\x00\x00\xff", 9); // red, blue
    bytes += QByteArray("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10); // a frame of 1 × 1
    bytes += QByteArray("\x02\x02\x44\x01\x00\x3b", 6); // clear, 0, end; the trailer
    return bytes;
}

// A 16-bit PPM (maxval 65535) of `image`, which Qt does not write: each
// channel widened as 8 bits are to 16 (times 257).
QByteArray ppm16(const QImage& image)
{
    QByteArray bytes = QStringLiteral("P6\n%1 %2\n65535\n").arg(image.width()).arg(image.height()).toLatin1();
    const int header = bytes.size();
    bytes.resize(header + image.width() * image.height() * 6);
    auto* out = reinterpret_cast<uchar*>(bytes.data()) + header;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            for (const int channel : { qRed(row[x]), qGreen(row[x]), qBlue(row[x]) }) {
                *out++ = uchar(channel);
                *out++ = uchar(channel);
            }
    }
    return bytes;
}

// A 32-bit BMP of `image` with its alpha, which Qt writes only as 24 bits:
// bit fields with an alpha mask in a version 4 header (108 bytes), rows
// bottom-up.
QByteArray bmp32(const QImage& image)
{
    QByteArray bytes;
    const auto le16
        = [&bytes](quint32 value) { bytes += char(value & 0xff), bytes += char((value >> 8) & 0xff); };
    const auto le32 = [&](quint32 value) { le16(value & 0xffff), le16(value >> 16); };
    const quint32 pixelBytes = quint32(image.width()) * quint32(image.height()) * 4;
    const quint32 offset = 14 + 108;
    bytes += "BM";
    le32(offset + pixelBytes), le32(0), le32(offset);
    le32(108), le32(quint32(image.width())), le32(quint32(image.height())), le16(1), le16(32);
    le32(3), le32(pixelBytes), le32(2835), le32(2835), le32(0), le32(0);
    le32(0x00ff0000), le32(0x0000ff00), le32(0x000000ff), le32(0xff000000);
    le32(0x73524742); // sRGB
    bytes += QByteArray(36 + 12, '\0'); // end points, gammas
    bytes.reserve(int(offset + pixelBytes));
    for (int y = image.height() - 1; y >= 0; --y)
        bytes.append(reinterpret_cast<const char*>(image.constScanLine(y)), image.width() * 4);
    return bytes;
}

// The kinds of --source: name, what it is, the pixel format the picture is
// written from and the writer's format (empty where the bench writes the
// file itself).
struct SourceKind {
    const char* name;
    const char* description;
    QImage::Format format;
    const char* fileFormat;
    int quality;
};
const SourceKind sourceKinds[] = {
    { "png8", "8-bit RGB PNG", QImage::Format_RGB32, "PNG", -1 },
    { "png8a", "8-bit RGBA PNG", QImage::Format_ARGB32, "PNG", -1 },
    { "png16", "16-bit RGB PNG", QImage::Format_RGBX64, "PNG", -1 },
    { "png16a", "16-bit RGBA PNG", QImage::Format_RGBA64, "PNG", -1 },
    { "grey8", "8-bit grey PNG", QImage::Format_Grayscale8, "PNG", -1 },
    { "grey16", "16-bit grey PNG", QImage::Format_Grayscale16, "PNG", -1 },
    { "palette", "palette PNG", QImage::Format_Indexed8, "PNG", -1 },
    { "tiff8", "8-bit RGB TIFF", QImage::Format_RGB32, "TIFF", -1 },
    { "tiff8a", "8-bit RGBA TIFF", QImage::Format_ARGB32, "TIFF", -1 },
    { "tiff16", "16-bit RGB TIFF", QImage::Format_RGBX64, "TIFF", -1 },
    { "tiff16a", "16-bit RGBA TIFF", QImage::Format_RGBA64, "TIFF", -1 },
    { "bmp24", "24-bit BMP", QImage::Format_RGB32, "BMP", -1 },
    { "bmp32", "32-bit BMP with alpha", QImage::Format_ARGB32, "", -1 },
    { "ppm8", "8-bit PPM", QImage::Format_RGB32, "PPM", -1 },
    { "ppm16", "16-bit PPM", QImage::Format_RGB32, "", -1 },
    { "pgm", "8-bit PGM", QImage::Format_Grayscale8, "PGM", -1 },
    { "jpeg", "JPEG", QImage::Format_RGB32, "JPEG", jpegQuality },
    { "gif", "two-colour GIF", QImage::Format_Indexed8, "", -1 },
    { "webp", "lossy WebP", QImage::Format_RGB32, "WEBP", 85 },
    { "webplossless", "lossless WebP", QImage::Format_RGB32, "WEBP", 100 },
};

QString sourceKindNames()
{
    QStringList names;
    for (const SourceKind& kind : sourceKinds)
        names << QStringLiteral("%1 (%2)").arg(QLatin1String(kind.name), QLatin1String(kind.description));
    return names.join(QStringLiteral(", "));
}

// A photo of `kind` (see --source) as its file's bytes; empty for an
// unknown kind. Alpha varies across the picture, so that no pixel format
// can drop it.
QByteArray sourcePhoto(const QString& kind, const QImage& photo)
{
    for (const SourceKind& candidate : sourceKinds) {
        if (kind != QLatin1String(candidate.name))
            continue;
        if (kind == QLatin1String("gif"))
            return BenchPhotos::twoColourGif(photo.size());
        QImage image = photo.convertToFormat(QImage::Format_ARGB32);
        if (QImage(1, 1, candidate.format).hasAlphaChannel()) {
            for (int y = 0; y < image.height(); ++y) {
                auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x)
                    row[x] = (row[x] & 0xffffffu) | (quint32(128 + (x + y) % 128) << 24);
            }
        }
        if (kind == QLatin1String("bmp32"))
            return bmp32(image);
        if (kind == QLatin1String("ppm16"))
            return ppm16(image);
        image = candidate.format == QImage::Format_Indexed8
            ? image.convertToFormat(candidate.format, Qt::ThresholdDither)
            : image.convertToFormat(candidate.format);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, candidate.fileFormat);
        writer.setQuality(candidate.quality);
        if (!writer.write(image))
            return QByteArray();
        return bytes;
    }
    return QByteArray();
}

double peakResidentMb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

// The kernel's high-water mark of the resident size, which can be reset
// between phases (ru_maxrss cannot).
double residentHighWaterMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return peakResidentMb();
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return peakResidentMb();
}

double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

void resetResidentHighWater()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// A photo-like picture: soft gradients, overlapping shapes and fine noise,
// so that the JPEG coder has the work of a real photo.
QImage makePhoto(const QSize& size, quint32 seed)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, size.width(), size.height());
    sky.setColorAt(0, QColor::fromHsv(int(random.bounded(360)), 120, 200));
    sky.setColorAt(0.5, QColor(240, 200, 120));
    sky.setColorAt(1, QColor::fromHsv(int(random.bounded(360)), 160, 70));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 300; ++i) {
        QColor colour = QColor::fromRgb(random.generate());
        colour.setAlpha(int(random.bounded(60, 220)));
        painter.setBrush(colour);
        painter.drawEllipse(QPoint(random.bounded(size.width()), random.bounded(size.height())),
            random.bounded(30, 700), random.bounded(30, 700));
    }
    painter.end();
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int noise = int(random.bounded(13)) - 6;
            row[x] = qRgb(qBound(0, qRed(row[x]) + noise, 255), qBound(0, qGreen(row[x]) + noise, 255),
                qBound(0, qBlue(row[x]) - noise, 255));
        }
    }
    return image;
}

QStringList generatePhotos(const QString& folder)
{
    // One after the other on this thread: with the tuned allocator every
    // thread that makes a photo would keep its own freed buffers, and the
    // generator, not the export, would set the peak.
    QStringList paths;
    for (int i = 0; i < photoCount; ++i) {
        paths << folder + QStringLiteral("/photo%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
        makePhoto(photoSize, quint32(1000 + i)).save(paths.last(), "JPEG", jpegQuality);
    }
    return paths;
}

const char* const defaultFlow = R"(<OperationsFlow>
 <Operation name="Resize" index="0">
  <Parameters>
   <Active>yes</Active>
   <Mode>0</Mode>
   <Width>50</Width>
   <Height>50</Height>
   <KeepAspectRatio>yes</KeepAspectRatio>
  </Parameters>
 </Operation>
 <Operation name="Brightness, Contrast, Saturation" index="1">
  <Parameters>
   <Active>yes</Active>
   <Brightness>10</Brightness>
   <Contrast>15</Contrast>
   <Saturation>60</Saturation>
  </Parameters>
 </Operation>
 <Operation name="Watermark" index="2">
  <Parameters>
   <Active>yes</Active>
   <Mode>0</Mode>
   <Size>40</Size>
   <Text>Glintwave</Text>
   <Position>BottomRight</Position>
   <Expand>no</Expand>
   <Bold>yes</Bold>
   <Italic>no</Italic>
   <Underlined>no</Underlined>
   <XOffset>0</XOffset>
   <YOffset>0</YOffset>
   <PercentMode>0</PercentMode>
   <Transparency>25</Transparency>
   <Color>#ffffff</Color>
   <Background>#000000</Background>
   <BackgroundEnabled>yes</BackgroundEnabled>
   <Font>DejaVu Sans</Font>
   <ImageData></ImageData>
   <ImageName>tarnvel.png</ImageName>
  </Parameters>
 </Operation>
</OperationsFlow>
)";

QString operationsFlow(const QString& name, const QString& keys)
{
    return QStringLiteral("<OperationsFlow>\n <Operation name=\"%1\" index=\"0\">\n  <Parameters>\n"
                          "   <Active>yes</Active>\n%2  </Parameters>\n </Operation>\n</OperationsFlow>\n")
        .arg(name, keys);
}

// A flow that makes photos larger, with the size and number of its photos.
struct GrowingFlow {
    QString text;
    QSize photoSize;
    int count = 0;
};

GrowingFlow growingFlow(const QString& name)
{
    if (name == QLatin1String("frame"))
        return { operationsFlow(QStringLiteral("Frame"),
                     QStringLiteral("   <Width>100</Width>\n   <Color>#000000</Color>\n")),
            QSize(4000, 3000), 6 };
    if (name == QLatin1String("resize"))
        return { operationsFlow(QStringLiteral("Resize"),
                     QStringLiteral("   <Mode>2</Mode>\n   <Width>15000</Width>\n   <Height>15000</Height>\n"
                                    "   <KeepAspectRatio>no</KeepAspectRatio>\n")),
            QSize(2448, 1632), 8 };
    if (name == QLatin1String("logo")) {
        // Large, yet quick to encode: soft bands with an opaque core.
        QImage logo(8192, 8192, QImage::Format_ARGB32);
        for (int y = 0; y < logo.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(logo.scanLine(y));
            for (int x = 0; x < logo.width(); ++x)
                row[x] = qRgba(x / 32, y / 32, 128, (x / 1024 + y / 1024) % 2 ? 255 : 96);
        }
        const QString data = MGraphX::imageToDataUri(logo, QStringLiteral("PNG"), -1);
        return { operationsFlow(QStringLiteral("Watermark"),
                     QStringLiteral("   <Mode>1</Mode>\n   <Size>100</Size>\n   <Position>Middle</Position>\n"
                                    "   <Transparency>25</Transparency>\n   <ImageData>%1</ImageData>\n")
                         .arg(data)),
            QSize(6000, 4000), 6 };
    }
    return {};
}

// A 3000² logo with soft bands and opaque squares, told apart by `seed`
// only in its blue, so that all are alike to read and to decode.
QString logoData(int seed)
{
    QImage logo(3000, 3000, QImage::Format_ARGB32);
    for (int y = 0; y < logo.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(logo.scanLine(y));
        for (int x = 0; x < logo.width(); ++x)
            row[x] = qRgba(x / 12, y / 12, (40 + 7 * seed) & 0xff, (x / 500 + y / 500) % 2 ? 255 : 96);
    }
    return MGraphX::imageToDataUri(logo, QStringLiteral("PNG"), -1);
}

// Two logo Watermark steps, one in each top corner.
QString twoLogoFlow(const QString& first, const QString& second)
{
    const QString step = QStringLiteral(" <Operation name=\"Watermark\" index=\"%1\">\n  <Parameters>\n"
                                        "   <Active>yes</Active>\n   <Mode>1</Mode>\n   <Size>30</Size>\n"
                                        "   <Position>%2</Position>\n   <Transparency>25</Transparency>\n"
                                        "   <ImageData>%3</ImageData>\n  </Parameters>\n </Operation>\n");
    return QStringLiteral("<OperationsFlow>\n") + step.arg(0).arg(QStringLiteral("TopLeft"), first)
        + step.arg(1).arg(QStringLiteral("TopRight"), second) + QStringLiteral("</OperationsFlow>\n");
}

// The active operations of a flow document in index order, each with its
// "Parameters" element as a document of its own, as the export gets them.
Operations readFlow(const QString& text)
{
    QMap<int, FlowOperation> operations;
    if (!readFlowDocument(text, operations))
        return {};
    Operations active;
    for (const FlowOperation& operation : qAsConst(operations)) {
        const QDomElement parameters = operation.parameters.toElement();
        if (parameters.firstChildElement(QStringLiteral("Active")).text().toLower() != QLatin1String("yes"))
            continue;
        QDomDocument own;
        own.appendChild(own.importNode(parameters, true));
        active.append(qMakePair(operation.name, own.toString(1)));
    }
    return active;
}

struct Cost {
    double wall = 0; // seconds
    double cpu = 0; // seconds of every thread of the process
};

double processCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

Cost timed(const std::function<void()>& work)
{
    const double cpuStart = processCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    work();
    return { clock.nsecsElapsed() / 1e9, processCpuSeconds() - cpuStart };
}

QString emptied(const QString& folder)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder;
}

void exportPhotos(
    BatchWorker& worker, const QStringList& paths, const Operations& operations, const QString& folder)
{
    emptied(folder);
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    // As the dialog does: the quality is JPEG's alone.
    const int quality = outputFormat == QLatin1String("JPEG") || storedOutput ? jpegQuality : -1;
    worker.setParameters(
        outputFormat, quality, false, QStringLiteral("NewName"), 0, folder, urls, operations);
    worker.setBackground(Qt::white);
    worker.slotDoWork();
    if (!worker.failures().isEmpty())
        qFatal("the export failed on %d photos", worker.failures().size());
}

// The export's steps for one photo, timed one by one (wall milliseconds,
// added to `stages` under each step's name).
void stagePhoto(const QString& path, const Operations& operations, const QString& folder,
    QVector<QPair<QString, double>>& stages)
{
    int at = 0;
    QElapsedTimer clock;
    auto step = [&](const QString& name) {
        const double ms = clock.nsecsElapsed() / 1e6;
        if (stages.size() <= at)
            stages.append(qMakePair(name, 0.0));
        stages[at++].second += ms;
        clock.restart();
    };
    clock.start();
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    step(QStringLiteral("load"));
    image = std::move(image).convertToFormat(QImage::Format_ARGB32);
    step(QStringLiteral("to ARGB32"));
    for (const auto& operation : operations) {
        image = NodeRegistry::processXml(operation.first, image, operation.second);
        step(operation.first);
    }
    image = MGraphX::flattened(image, Qt::white);
    step(QStringLiteral("flatten"));
    image.save(folder + QFileInfo(path).completeBaseName() + QStringLiteral(".jpg"), "JPEG", jpegQuality);
    step(QStringLiteral("save"));
}

// Seconds from a Stop, pressed `afterMs` into a run, to the run's end.
double stopLatency(const QStringList& paths, const Operations& operations, const QString& folder, int afterMs)
{
    emptied(folder);
    BatchWorker worker;
    QThread thread;
    worker.moveToThread(&thread);
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    worker.setParameters(
        QStringLiteral("JPEG"), jpegQuality, false, QStringLiteral("NewName"), 0, folder, urls, operations);
    QElapsedTimer sinceStop;
    QObject::connect(
        &worker, &BatchWorker::finished, &worker, [&] { thread.quit(); }, Qt::DirectConnection);
    thread.start();
    QMetaObject::invokeMethod(&worker, &BatchWorker::slotDoWork, Qt::QueuedConnection);
    QThread::msleep(afterMs);
    sinceStop.start();
    worker.setStop(true);
    thread.wait();
    return sinceStop.nsecsElapsed() / 1e9;
}

// The parallel export of the same photos through two logo steps, with two
// different logos and with one logo twice, in turn each round (new logos
// each round); the best time of each counts. Fails when two logos cost more than 1.5 × one.
int compareLogos(const QString& home, int rounds, QTextStream& out)
{
    out << "generating " << photoCount << " photos of " << photoSize.width() << " x " << photoSize.height()
        << " and two 3000 x 3000 logos...\n";
    out.flush();
    const QString folder = home + QStringLiteral("/photos");
    QDir().mkpath(folder);
    const QStringList paths = generatePhotos(folder);
    const QString exportFolder = home + QStringLiteral("/export/");
    BatchWorker worker;
    Cost twoBest { 1e300, 1e300 };
    Cost oneBest { 1e300, 1e300 };
    for (int round = 0; round < rounds; ++round) {
        // Logos of their own for each run, so that no run finds its logos
        // decoded by the one before.
        const QString once = logoData(6 * round + 1);
        const QString first = logoData(6 * round + 3);
        const QString second = logoData(6 * round + 5);
        const Operations oneLogoTwice = readFlow(twoLogoFlow(once, once));
        const Operations twoLogos = readFlow(twoLogoFlow(first, second));
        if (round == 0) {
            out << "logo texts        " << QString::number(once.size() / 1e6, 'f', 1) << ", "
                << QString::number(first.size() / 1e6, 'f', 1) << " and "
                << QString::number(second.size() / 1e6, 'f', 1) << " million characters\n";
        }
        // Each goes first in every other round.
        const auto one
            = [&] { return timed([&] { exportPhotos(worker, paths, oneLogoTwice, exportFolder); }); };
        const auto two = [&] { return timed([&] { exportPhotos(worker, paths, twoLogos, exportFolder); }); };
        Cost oneCost;
        Cost twoCost;
        if (round % 2 == 0) {
            oneCost = one();
            twoCost = two();
        } else {
            twoCost = two();
            oneCost = one();
        }
        if (oneCost.wall < oneBest.wall)
            oneBest = oneCost;
        if (twoCost.wall < twoBest.wall)
            twoBest = twoCost;
    }
    const double ratio = twoBest.wall / oneBest.wall;
    auto line = [&](const char* label, const Cost& cost) {
        out << label << QString::number(cost.wall, 'f', 2) << " s, " << QString::number(cost.cpu, 'f', 2)
            << " s of CPU\n";
    };
    out << "photos            " << paths.size() << ", " << worker.maximumPhotosInFlight()
        << " in flight at most\n";
    out << "best of " << rounds << " round(s):\n";
    line("one logo twice    ", oneBest);
    line("two logos         ", twoBest);
    out << "ratio             " << QString::number(ratio, 'f', 2) << " (target at most 1.5)\n";
    return ratio <= 1.5 ? 0 : 1;
}

// A logo of 3000 × 2000 with soft bands, as a data URI of its PNG file
// stored without compression (`stored`, some 18 MB) or compressed at most
// (some tens of kilobytes): the same pixels either way.
QString logoFileData(bool stored, qint64* fileBytes)
{
    QImage logo(3000, 2000, QImage::Format_RGB32);
    for (int y = 0; y < logo.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(logo.scanLine(y));
        for (int x = 0; x < logo.width(); ++x)
            row[x] = qRgb(x / 12, y / 8, (x / 500 + y / 500) % 2 ? 200 : 60);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "PNG");
    writer.setQuality(stored ? 100 : 0);
    writer.write(logo);
    *fileBytes = bytes.size();
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

// The page's nodes of a flow text, as the window holds them once it has
// loaded the flow (its logos not yet decoded).
FlowMap pageNodes(const QString& text)
{
    QMap<int, FlowOperation> operations;
    if (!readFlowDocument(text, operations))
        qFatal("the flow does not read");
    FlowMap nodes;
    for (auto it = operations.cbegin(); it != operations.cend(); ++it) {
        BaseNode* node = NodeRegistry::create(it->name);
        if (!node)
            qFatal("no kind of that name");
        node->loadFromDom(it->parameters);
        nodes.insert(it.key(), node);
    }
    return nodes;
}

// The export as the window starts it: the click takes each active node's
// parameters document, which the worker reads on its thread.
void exportFromPage(
    BatchWorker& worker, const QStringList& paths, const FlowMap& nodes, const QString& folder)
{
    emptied(folder);
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    const int quality = outputFormat == QLatin1String("JPEG") || storedOutput ? jpegQuality : -1;
    worker.setParameters(outputFormat, quality, false, QStringLiteral("NewName"), 0, folder, urls, {});
    worker.setOperationDocuments(activeOperationDocuments(nodes));
    worker.setBackground(Qt::white);
    worker.slotDoWork();
    if (!worker.failures().isEmpty())
        qFatal("the export failed on %d photos", worker.failures().size());
}

// The export of small photos through one logo step, with the logo in a
// large file and in a small one, in turn each round; the best time of
// each counts. Each is exported as the window does it, from the page's
// nodes, and, for comparison, from the flow's texts. Fails when the
// window's export with the large file costs more than 1.5 × the small.
int compareLogoFiles(const QString& home, int rounds, QTextStream& out)
{
    const QString folder = home + QStringLiteral("/photos");
    QDir().mkpath(folder);
    const QStringList paths = generatePhotos(folder);
    const QString exportFolder = home + QStringLiteral("/export/");
    qint64 largeBytes = 0;
    qint64 smallBytes = 0;
    const QString step = QStringLiteral(" <Operation name=\"Watermark\" index=\"0\">\n  <Parameters>\n"
                                        "   <Active>yes</Active>\n   <Mode>1</Mode>\n   <Size>30</Size>\n"
                                        "   <ImageData>%1</ImageData>\n  </Parameters>\n </Operation>\n");
    const QString largeFlow = QStringLiteral("<OperationsFlow>\n") + step.arg(logoFileData(true, &largeBytes))
        + QStringLiteral("</OperationsFlow>\n");
    const QString smallFlow = QStringLiteral("<OperationsFlow>\n")
        + step.arg(logoFileData(false, &smallBytes)) + QStringLiteral("</OperationsFlow>\n");
    const Operations large = readFlow(largeFlow);
    const Operations small = readFlow(smallFlow);
    const FlowMap largeNodes = pageNodes(largeFlow);
    const FlowMap smallNodes = pageNodes(smallFlow);
    const auto deleteNodes = qScopeGuard([&] {
        qDeleteAll(largeNodes);
        qDeleteAll(smallNodes);
    });
    out << photoCount << " photos of " << photoSize.width() << " x " << photoSize.height()
        << ", a 3000 x 2000 logo in a PNG of " << QString::number(largeBytes / 1e6, 'f', 1) << " MB and of "
        << QString::number(smallBytes / 1e3, 'f', 1) << " kB\n";
    out.flush();
    BatchWorker worker;
    // Window's export large, small; from texts large, small.
    Cost best[4];
    for (Cost& cost : best)
        cost = { 1e300, 1e300 };
    for (int round = 0; round < rounds; ++round) {
        // No run finds its logo decoded by the one before.
        const auto run = [&](int which) {
            LogoCache::shared().setDecoder(nullptr);
            const Cost cost = timed([&] {
                if (which < 2)
                    exportFromPage(worker, paths, which == 0 ? largeNodes : smallNodes, exportFolder);
                else
                    exportPhotos(worker, paths, which == 2 ? large : small, exportFolder);
            });
            if (cost.wall < best[which].wall)
                best[which] = cost;
        };
        // Each goes first in every other round.
        const int order[2][4] = { { 0, 1, 2, 3 }, { 1, 0, 3, 2 } };
        for (int which : order[round % 2])
            run(which);
    }
    auto line = [&](const char* label, const Cost& cost) {
        out << label << QString::number(cost.wall, 'f', 2) << " s, " << QString::number(cost.cpu, 'f', 2)
            << " s of CPU\n";
    };
    const double ratio = best[0].wall / best[1].wall;
    const double cpuRatio = best[0].cpu / best[1].cpu;
    out << "best of " << rounds << " round(s), the window's export:\n";
    line("large logo file   ", best[0]);
    line("small logo file   ", best[1]);
    out << "ratio             " << QString::number(ratio, 'f', 2) << " (CPU "
        << QString::number(cpuRatio, 'f', 2) << "; target at most 1.5)\n";
    out << "from the flow's texts:\n";
    line("large logo file   ", best[2]);
    line("small logo file   ", best[3]);
    out << "ratio             " << QString::number(best[2].wall / best[3].wall, 'f', 2) << "\n";
    return ratio <= 1.5 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    BenchAllocator::tune(argc, argv);

    // Settings and folders of this run go to a temporary home; no window
    // is shown, but the watermark needs fonts from a GUI application.
    QTemporaryDir home;
    BenchPhotos::useTemporaryHome(home.path());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QMWidgets::App app(argc, argv);
    QTextStream out(stdout);

    QStringList arguments = app.arguments().mid(1);
    const int mallocAt = arguments.indexOf(QStringLiteral("--malloc"));
    if (mallocAt >= 0 && mallocAt + 1 < arguments.size())
        arguments.erase(arguments.begin() + mallocAt, arguments.begin() + mallocAt + 2);
    int rounds = 1;
    const bool stages = arguments.removeAll(QStringLiteral("--stages")) > 0;
    const bool large = arguments.removeAll(QStringLiteral("--large")) > 0;
    const bool stop = arguments.removeAll(QStringLiteral("--stop")) > 0;
    const bool canvas = arguments.removeAll(QStringLiteral("--canvas")) > 0;
    const bool logos = arguments.removeAll(QStringLiteral("--logos")) > 0;
    const bool logoFile = arguments.removeAll(QStringLiteral("--logo-file")) > 0;
    storedOutput = arguments.removeAll(QStringLiteral("--stored")) > 0;
    const bool parallelOnly = arguments.removeAll(QStringLiteral("--parallel-only")) > 0;
    QString source;
    const int sourceAt = arguments.indexOf(QStringLiteral("--source"));
    if (sourceAt >= 0 && sourceAt + 1 < arguments.size()) {
        source = arguments.at(sourceAt + 1);
        arguments.erase(arguments.begin() + sourceAt, arguments.begin() + sourceAt + 2);
    }
    const auto takeNumber = [&](const QString& option, int& value) {
        const int at = arguments.indexOf(option);
        if (at >= 0 && at + 1 < arguments.size()) {
            value = qMax(1, arguments.at(at + 1).toInt());
            arguments.erase(arguments.begin() + at, arguments.begin() + at + 2);
        }
    };
    takeNumber(QStringLiteral("--rounds"), rounds);
    if (large) {
        photoSize = QSize(8660, 5773);
        photoCount = 8;
    }
    if (logos) {
        photoSize = QSize(3000, 2000);
        photoCount = 16;
    }
    if (logoFile) {
        photoSize = QSize(320, 240);
        photoCount = 30;
    }
    const bool countGiven = arguments.contains(QStringLiteral("--count"));
    takeNumber(QStringLiteral("--count"), photoCount);
    if (!source.isEmpty() && !countGiven)
        photoCount = 8;
    const bool noStep = arguments.removeAll(QStringLiteral("--no-step")) > 0;
    if (logoFile)
        return compareLogoFiles(home.path(), rounds, out);
    if (logos)
        return compareLogos(home.path(), rounds, out);
    int budgetOption = 0;
    takeNumber(QStringLiteral("--budget"), budgetOption);
    GrowingFlow growing;
    const int flowAt = arguments.indexOf(QStringLiteral("--flow"));
    if (flowAt >= 0 && flowAt + 1 < arguments.size()) {
        const QString name = arguments.at(flowAt + 1);
        arguments.erase(arguments.begin() + flowAt, arguments.begin() + flowAt + 2);
        if (name != QLatin1String("usual")) {
            growing = growingFlow(name);
            if (growing.text.isEmpty()) {
                out << "no flow " << name << " (usual, frame, resize or logo)\n";
                return 2;
            }
            photoSize = growing.photoSize;
            photoCount = growing.count;
        }
    }

    QStringList paths;
    QString flowText;
    const QString resizeFlow = operationsFlow(QStringLiteral("Resize"),
        QStringLiteral("   <Mode>0</Mode>\n   <Width>10</Width>\n   <Height>10</Height>\n"
                       "   <KeepAspectRatio>yes</KeepAspectRatio>\n"));
    const QString emptyFlow = QStringLiteral("<OperationsFlow/>\n");
    // The photos of one kind, the same bytes in each file: every photo is
    // read and worked on all the same, and making a 16-bit PNG of 24 MP
    // takes a while.
    const auto writeSources = [&](const QString& folder) {
        out << "generating " << photoCount << " 6000 x 4000 photos of kind " << source << "...\n";
        out.flush();
        const QByteArray bytes = sourcePhoto(source, makePhoto(QSize(6000, 4000), 1000));
        if (bytes.isEmpty()) {
            out << "no kind " << source << " (" << sourceKindNames() << ")\n";
            return false;
        }
        QDir().mkpath(folder);
        for (int i = 0; i < photoCount; ++i) {
            paths << folder + QStringLiteral("/photo%1").arg(i);
            QFile file(paths.last());
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
                out << "cannot write " << paths.last() << "\n";
                return false;
            }
        }
        out << "photo file        " << QString::number(bytes.size() / 1048576.0, 'f', 1) << " MB each\n";
        return true;
    };
    if (arguments.size() >= 2 && arguments.at(0) == QLatin1String("--generate") && !source.isEmpty()) {
        if (!writeSources(arguments.at(1)))
            return 2;
        for (const auto& flow : { qMakePair(QStringLiteral("resize.flow"), resizeFlow),
                 qMakePair(QStringLiteral("none.flow"), emptyFlow) }) {
            QFile file(QDir(arguments.at(1)).filePath(flow.first));
            if (!file.open(QIODevice::WriteOnly) || file.write(flow.second.toUtf8()) < 0) {
                out << "cannot write " << file.fileName() << "\n";
                return 2;
            }
        }
        return 0;
    }
    if (arguments.size() >= 2 && arguments.at(0) == QLatin1String("--generate")) {
        QDir().mkpath(arguments.at(1));
        generatePhotos(arguments.at(1));
        QFile flow(QDir(arguments.at(1)).filePath(QStringLiteral("export.flow")));
        if (!flow.open(QIODevice::WriteOnly) || flow.write(defaultFlow) < 0) {
            out << "cannot write " << flow.fileName() << "\n";
            return 2;
        }
        return 0;
    }
    if (canvas) {
        const QString folder = home.path() + QStringLiteral("/canvas");
        QDir().mkpath(folder);
        for (int i = 0; i < 4; ++i) {
            paths << folder + QStringLiteral("/canvas%1.gif").arg(i);
            QFile file(paths.last());
            if (!file.open(QIODevice::WriteOnly) || file.write(canvasGif(16000)) < 0) {
                out << "cannot write " << paths.last() << "\n";
                return 2;
            }
        }
        outputFormat = QStringLiteral("PNG");
        flowText = QStringLiteral("<OperationsFlow/>");
    } else if (!source.isEmpty()) {
        if (!writeSources(home.path() + QStringLiteral("/source")))
            return 2;
        flowText = noStep ? emptyFlow : resizeFlow;
    } else if (arguments.size() >= 2) {
        const QDir folder(arguments.at(0));
        for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
            if (!name.endsWith(QLatin1String(".flow")))
                paths << folder.filePath(name);
        }
        QFile flow(arguments.at(1));
        if (!flow.open(QIODevice::ReadOnly)) {
            out << "cannot read the flow file " << arguments.at(1) << "\n";
            return 2;
        }
        flowText = QString::fromUtf8(flow.readAll());
    } else {
        out << "generating " << photoCount << " photos of " << photoSize.width() << " x "
            << photoSize.height() << " (JPEG quality " << jpegQuality << ")...\n";
        out.flush();
        const QString folder = home.path() + QStringLiteral("/photos");
        QDir().mkpath(folder);
        paths = generatePhotos(folder);
        flowText = growing.text.isEmpty() ? QString::fromUtf8(defaultFlow) : growing.text;
    }
    const Operations operations = readFlow(flowText);
    if (paths.isEmpty()) {
        out << "no photos\n";
        return 2;
    }
    const double generatorPeakMb = peakResidentMb();

    const QString exportFolder = home.path() + QStringLiteral("/export/");
    const int n = paths.size();
    BatchWorker serial;
    serial.setMaximumPhotosInFlight(1);
    BatchWorker parallel;
    if (budgetOption > 0)
        parallel.setMemoryBudget(qint64(budgetOption) << 20);

    // The machine may be busy with other work: the two runs take turns, so
    // both meet the same load, and each one's best round counts.
    Cost serialBest { 1e300, 1e300 };
    Cost parallelBest { 1e300, 1e300 };
    double serialPeakMb = 0;
    double parallelPeakMb = 0;
    double serialGrowthMb = 0;
    double parallelGrowthMb = 0;
    for (int round = 0; round < rounds; ++round) {
        resetResidentHighWater();
        double startMb = residentMb();
        const Cost s = parallelOnly ? Cost { 1, 1 }
                                    : timed([&] { exportPhotos(serial, paths, operations, exportFolder); });
        serialPeakMb = qMax(serialPeakMb, residentHighWaterMb());
        serialGrowthMb = qMax(serialGrowthMb, residentHighWaterMb() - startMb);
        resetResidentHighWater();
        startMb = residentMb();
        const Cost p = timed([&] { exportPhotos(parallel, paths, operations, exportFolder); });
        parallelPeakMb = qMax(parallelPeakMb, residentHighWaterMb());
        parallelGrowthMb = qMax(parallelGrowthMb, residentHighWaterMb() - startMb);
        if (s.wall < serialBest.wall)
            serialBest = s;
        if (p.wall < parallelBest.wall)
            parallelBest = p;
    }

    QStringList names;
    for (const auto& operation : operations)
        names << operation.first;
    const double speedUp = serialBest.wall / parallelBest.wall;
    const double budgetMb = parallel.memoryBudget() / 1048576.0;
    auto line = [&](const char* label, const Cost& cost) {
        out << label << QString::number(cost.wall, 'f', 2) << " s, " << QString::number(n / cost.wall, 'f', 2)
            << " photos/s, " << QString::number(cost.cpu, 'f', 2) << " s of CPU\n";
    };
    double load[3] = { 0, 0, 0 };
    getloadavg(load, 3);
    out << "photos            " << n << "\n";
    out << "flow              " << names.join(QStringLiteral(" | ")) << "\n";
    out << "processors        " << parallel.maximumPhotosInFlight() << " photos in flight at most, budget "
        << QString::number(budgetMb, 'f', 0) << " MB\n";
    out << "load average      " << QString::number(load[0], 'f', 2) << " " << QString::number(load[1], 'f', 2)
        << " " << QString::number(load[2], 'f', 2) << " (after the runs)\n";
    out << "best of " << rounds << " round(s):\n";
    line("one at a time     ", serialBest);
    line("parallel          ", parallelBest);
    out << "speed-up          " << QString::number(speedUp, 'f', 2) << " (target at least 3); at most "
        << parallel.largestPhotosInFlight() << " photos were in flight\n";
    qint64 largestPredicted = 0;
    for (const QString& path : paths)
        largestPredicted = qMax(largestPredicted, parallel.photoCharge(path));
    const double ceilingMb = budgetMb + largestPredicted / 1048576.0;
    out << "predicted         " << QString::number(largestPredicted / 1048576.0, 'f', 1)
        << " MB charged for the largest photo; parallel peak target under "
        << QString::number(ceilingMb, 'f', 0) << " MB (the budget plus that)\n";
    out << "peak memory       parallel " << QString::number(parallelPeakMb, 'f', 1) << " MB, one at a time "
        << QString::number(serialPeakMb, 'f', 1) << " MB, before the runs "
        << QString::number(generatorPeakMb, 'f', 1) << " MB\n";
    // A photo charged more than the budget runs alone: its own charge is
    // then the budget it keeps.
    const double limitMb = qMax(budgetMb, largestPredicted / 1048576.0) * 1.1;
    out << "growth            parallel " << QString::number(parallelGrowthMb, 'f', 1) << " MB, one at a time "
        << QString::number(serialGrowthMb, 'f', 1) << " MB; target within "
        << QString::number(limitMb, 'f', 0)
        << " MB (the budget, or the largest charge if more, plus a tenth): "
        << (parallelGrowthMb <= limitMb ? "within" : "OVER") << "\n";
    if (stages) {
        QVector<QPair<QString, double>> steps;
        for (const QString& path : paths)
            stagePhoto(path, operations, exportFolder, steps);
        for (const auto& step : steps)
            out << "  " << step.first.leftJustified(36) << QString::number(step.second / n, 'f', 2)
                << " ms per photo\n";
    }
    out.flush();
    if (stop) {
        // 24 MP photos, a flow of several steps.
        photoSize = QSize(6000, 4000);
        photoCount = 8;
        const QString folder = home.path() + QStringLiteral("/photos24");
        QDir().mkpath(folder);
        out << "generating " << photoCount << " photos of 6000 x 4000 for the Stop...\n";
        out.flush();
        const QStringList photos24 = generatePhotos(folder);
        double worst = 0;
        for (const int afterMs : { 300, 700, 1000, 1500 })
            worst = qMax(worst, stopLatency(photos24, operations, exportFolder, afterMs));
        out << "stop latency      " << QString::number(worst * 1000, 'f', 0)
            << " ms at most over four Stops (target under 500)\n";
    }
    out.flush();
    if (!growing.text.isEmpty())
        return parallelPeakMb < ceilingMb ? 0 : 1;
    return speedUp >= 3 && parallelPeakMb < ceilingMb ? 0 : 1;
}

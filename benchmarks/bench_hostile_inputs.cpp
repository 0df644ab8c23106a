// Cost of hostile inputs, one case per run so that the peak memory of each
// can be read with `/usr/bin/time -v`:
//
//   ./bench_hostile_inputs deep      a flow document nested 30,000 deep
//   ./bench_hostile_inputs entity    one 100,000-character entity used 3,000 times
//   ./bench_hostile_inputs logo N    a 1 x 8192 PNG logo at N pixels (pixel
//                                    mode) over a 6000 x 4000 photo, as the
//                                    export runs it
//   ./bench_hostile_inputs marks N   the text "a" followed by N combining acute
//                                    accents, as a new page draws it (60
//                                    percent of the width), over a 6000 x 4000
//                                    photo, as the export runs it
//   ./bench_hostile_inputs photo WAY FILE
//                                    reads a photo file as the photo list's
//                                    thumbnail (WAY thumbnail), the preview
//                                    (preview), the export (export) or the
//                                    logo pick (logo) reads it, measures it
//                                    as the export does (size), or tells
//                                    the bytes its thumbnail and its whole
//                                    read are charged (charge); build the
//                                    hostile files in a temporary folder
//   ./bench_hostile_inputs jpeg comments N FILE
//                                    writes a 64 x 64 JPEG with N empty-ish
//                                    comment segments (6 bytes each)
//   ./bench_hostile_inputs jpeg scans SIDE N FILE
//                                    writes a progressive JPEG of SIDE x SIDE
//                                    whose last scan is repeated N times
//   ./bench_hostile_inputs jpeg progressive WIDTH HEIGHT FILE
//                                    writes a progressive photo of colour at
//                                    full resolution (4:4:4)
//   ./bench_hostile_inputs stop FILE [MS] [FORMAT]
//                                    the export of FILE alone to FORMAT
//                                    (default JPEG), stopped MS
//                                    milliseconds in (default 1000): time
//                                    from the Stop to the run's end, how
//                                    it ended and what it wrote
//   ./bench_hostile_inputs stopencode FILE FORMAT [MS]
//                                    as stop, the Stop coming MS
//                                    milliseconds (default 300) after the
//                                    photo's read returned, in its encode
//   ./bench_hostile_inputs preview FILE [MS] [SMALL]
//                                    the preview's read of FILE; MS
//                                    milliseconds (default 1000) after it
//                                    was asked for, SMALL is asked for
//                                    (time from then until SMALL is shown)
//                                    or, without SMALL, the reading goes
//                                    (time until its destruction returns)
//   ./bench_hostile_inputs make FORMAT WIDTH HEIGHT FILE
//                                    writes a large photo for the above:
//                                    a smooth picture as png, tiff, webp,
//                                    bmp or jpeg, a two-colour gif, or a
//                                    camera-like JPEG (photo)
//                                    (pnga, tiffa: the sky fading from
//                                    opaque to clear, left to right;
//                                    tiffpm: so, premultiplied; png16a:
//                                    so, in 16-bit channels; png16: the
//                                    opaque sky in 16-bit channels), or
//                                    every pixel a colour of its own, up
//                                    to 2^24 (colours), and one clear
//                                    pixel beyond (coloursclear), saved in
//                                    the format the name's suffix says
//   ./bench_hostile_inputs flatten WIDTH HEIGHT
//                                    laying a picture over the background
//                                    as the export does for JPEG: the
//                                    painter's way, the row kernel's, and
//                                    the row kernel's look at an opaque one
//   ./bench_hostile_inputs encode FILE FORMAT OUT
//                                    FILE read and encoded in FORMAT as the
//                                    export does it (on white), written to
//                                    OUT: the time of each, and what the
//                                    encoder is charged
//   ./bench_hostile_inputs quit FILE [MS]
//                                    the photo list's thumbnail of FILE, the
//                                    program quit MS milliseconds (default
//                                    1000) after it was asked for: time from
//                                    the quit to the end of main; time the
//                                    whole process with `time`
//
// Each must be refused or drawn well under 400 MB and in a fraction of a
// second; the figures printed are the time and what came out.

#include "../tests/support/BenchPhotos.h"
#include "../tests/support/LibjpegCoding.h"

#include "flow/FlowDocument.h"
#include "nodes/NodeRegistry.h"
#include "nodes/Parameters.h"
#include "nodes/WMRNode.h"
#include "photos/PhotoLoader.h"
#include "photos/PhotoReading.h"
#include "window/ItemsModel.h"

#include "ColorOperations.h"
#include "DataUri.h"
#include "batch/BatchWorker.h"
#include "batch/OutputWriting.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

#include <QApplication>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QTextStream>

namespace {

QString deepDocument()
{
    const int depth = 30000;
    return QStringLiteral("<OperationsFlow>") + QStringLiteral("<a>").repeated(depth)
        + QStringLiteral("</a>").repeated(depth) + QStringLiteral("</OperationsFlow>");
}

QString entityDocument()
{
    return QStringLiteral(
        "<!DOCTYPE OperationsFlow [<!ENTITY e \"%1\">]><OperationsFlow><Operation "
        "name=\"Watermark\" index=\"0\"><Parameters><Text>%2</Text></Parameters></Operation>"
        "</OperationsFlow>")
        .arg(QString(100000, QLatin1Char('x')), QStringLiteral("&e;").repeated(3000));
}

// `image` coded by libjpeg with colour at full resolution, progressive
// (libjpeg's own script) or in one scan.
QByteArray libjpegCoded(const QImage& image, bool progressive)
{
    LibjpegCoding::Options options;
    options.progressive = progressive;
    options.fullChroma = true;
    return LibjpegCoding::coded(image, options);
}

// A hostile JPEG as `arguments` (after "jpeg") describe it; empty when they
// describe none.
QByteArray hostileJpeg(const QStringList& arguments)
{
    const QString kind = arguments.value(0);
    if (kind == QLatin1String("comments") && arguments.size() == 3) {
        const QByteArray plain = libjpegCoded(BenchPhotos::makePhoto(64, 64, 4, 60), false);
        QByteArray comments;
        for (int index = arguments.at(1).toInt(); index > 0; --index)
            comments += QByteArray("\xff\xfe\x00\x04"
                                   "ab",
                6);
        return plain.left(2) + comments + plain.mid(2);
    }
    if (kind == QLatin1String("scans") && arguments.size() == 4) {
        const int side = arguments.at(1).toInt();
        const QByteArray plain = libjpegCoded(BenchPhotos::makePhoto(side, side, 40, side / 4), true);
        const int last = plain.lastIndexOf(QByteArray("\xff\xda", 2));
        const QByteArray lastScan = plain.mid(last, plain.size() - 2 - last);
        return plain.left(plain.size() - 2) + lastScan.repeated(arguments.at(2).toInt()) + plain.right(2);
    }
    if (kind == QLatin1String("progressive") && arguments.size() == 4) {
        const int width = arguments.at(1).toInt();
        const int height = arguments.at(2).toInt();
        return libjpegCoded(
            BenchPhotos::makePhoto(width, height, 80, qMax(41, qMin(width, height) / 8)), true);
    }
    return QByteArray();
}

} // namespace

// A two-colour GIF of `width` x `height` whose codes are written plainly,
// each pixel after a clear code: large, and read in many small pieces.
QByteArray plainGif(int width, int height)
{
    const auto littleEndian16 = [](int value) {
        return QByteArray(1, char(value & 0xff)) + QByteArray(1, char((value >> 8) & 0xff));
    };
    QByteArray bytes("GIF89a");
    bytes += littleEndian16(width) + littleEndian16(height);
    bytes += QByteArray("\x80\x00\x00\xff\x00\x00\x00\x00\xff", 9);
    bytes += char(0x2c) + littleEndian16(0) + littleEndian16(0) + littleEndian16(width)
        + littleEndian16(height) + char(0);
    bytes += char(2);
    // Clear (4) then a pixel, 3 bits each: four pixels fill three bytes.
    QByteArray codes;
    codes.reserve(int(qint64(width) * height * 6 / 8 + 8));
    quint32 pending = 0;
    int pendingBits = 0;
    for (qint64 i = 0; i < qint64(width) * height; ++i) {
        pending |= (4u | (quint32((i % width) / 64 % 2) << 3)) << pendingBits;
        pendingBits += 6;
        while (pendingBits >= 8) {
            codes += char(pending & 0xff);
            pending >>= 8;
            pendingBits -= 8;
        }
    }
    pending |= 5u << pendingBits;
    pendingBits += 3;
    while (pendingBits > 0) {
        codes += char(pending & 0xff);
        pending >>= 8;
        pendingBits -= 8;
    }
    bytes.reserve(bytes.size() + codes.size() / 255 * 256 + 512);
    for (int at = 0; at < codes.size(); at += 255) {
        const int length = qMin(255, codes.size() - at);
        bytes += char(length);
        bytes.append(codes.constData() + at, length);
    }
    return bytes + char(0) + char(0x3b);
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTextStream out(stdout);
    const QString which = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    QElapsedTimer timer;

    if (which == QLatin1String("deep") || which == QLatin1String("entity")) {
        const QString text = which == QLatin1String("deep") ? deepDocument() : entityDocument();
        timer.start();
        QDomDocument document;
        const bool flowRead = parseFlowDocument(text, document);
        const bool parametersRead = !Parameters::fromXml(text).isEmpty();
        out << which << ": " << text.toUtf8().size() << " bytes, flow " << (flowRead ? "read" : "refused")
            << ", parameters " << (parametersRead ? "read" : "refused") << ", " << timer.nsecsElapsed() / 1e6
            << " ms\n";
        return 0;
    }
    if (which == QLatin1String("logo") && argc > 2) {
        const int size = QString::fromLocal8Bit(argv[2]).toInt();
        QImage logo(1, 8192, QImage::Format_ARGB32);
        for (int y = 0; y < logo.height(); ++y)
            logo.setPixel(0, y, qRgba(y & 0xff, 128, 255 - (y & 0xff), 255));
        const QString parameters
            = QStringLiteral("<Parameters><Active>yes</Active><Mode>1</Mode><PercentMode>1</PercentMode>"
                             "<Size>%1</Size><Position>Middle</Position><Transparency>0</Transparency>"
                             "<ImageData>%2</ImageData></Parameters>")
                  .arg(size)
                  .arg(MGraphX::imageToDataUri(logo, QStringLiteral("PNG"), -1));
        const QImage photo
            = BenchPhotos::makePhoto(6000, 4000, 300, 500).convertToFormat(QImage::Format_ARGB32);
        timer.start();
        const QImage result
            = NodeRegistry::processXml(QLatin1String(WMRNode::OperationName), photo, parameters);
        out << "logo at " << size << " px: " << (result.isNull() ? "failed" : "drawn") << ", "
            << timer.nsecsElapsed() / 1e6 << " ms\n";
        return result.isNull() ? 1 : 0;
    }
    if (which == QLatin1String("marks") && argc > 2) {
        const int marks = QString::fromLocal8Bit(argv[2]).toInt();
        const QString text = QStringLiteral("a") + QString(marks, QChar(0x0301));
        const QString parameters
            = QStringLiteral("<Parameters><Active>yes</Active><Mode>0</Mode><Size>60</Size>"
                             "<Text>%1</Text><Position>BottomRight</Position><Transparency>25</Transparency>"
                             "<Font>Lucida Grande</Font></Parameters>")
                  .arg(text);
        const QImage photo
            = BenchPhotos::makePhoto(6000, 4000, 300, 500).convertToFormat(QImage::Format_ARGB32);
        timer.start();
        const QImage result
            = NodeRegistry::processXml(QLatin1String(WMRNode::OperationName), photo, parameters);
        out << "a and " << marks << " accents: " << (result.isNull() ? "failed" : "drawn") << ", "
            << timer.nsecsElapsed() / 1e6 << " ms\n";
        return result.isNull() ? 1 : 0;
    }
    if (which == QLatin1String("photo") && argc > 3) {
        const QString way = QString::fromLocal8Bit(argv[2]);
        const QString path = QString::fromLocal8Bit(argv[3]);
        timer.start();
        QImage image;
        if (way == QLatin1String("thumbnail"))
            image = ItemsModel::thumbnail(path);
        else if (way == QLatin1String("preview"))
            image = readPhotoForPreview(path, 1000);
        else if (way == QLatin1String("export"))
            image = readPhoto(path);
        else if (way == QLatin1String("logo"))
            image = WMRNode::pickedLogo(path, nullptr);
        else if (way == QLatin1String("charge")) {
            out << "charge: thumbnail " << QString::number(reducedReadBytes(path, 130) / 1e6, 'f', 1)
                << " MB, whole read " << QString::number(photoReadCost(path).bytes / 1e6, 'f', 1) << " MB, "
                << timer.nsecsElapsed() / 1e6 << " ms\n";
            return 0;
        } else if (way == QLatin1String("size")) {
            const QSize size = photoStoredSize(path);
            out << "size: " << size.width() << " x " << size.height() << ", " << timer.nsecsElapsed() / 1e6
                << " ms\n";
            return 0;
        } else
            return 2;
        out << way << ": "
            << (image.isNull() ? QStringLiteral("refused")
                               : QStringLiteral("read %1 x %2").arg(image.width()).arg(image.height()))
            << ", " << timer.nsecsElapsed() / 1e6 << " ms\n";
        return 0;
    }
    if (which == QLatin1String("jpeg") && argc > 3) {
        const QStringList arguments = application.arguments().mid(2);
        const QByteArray bytes = hostileJpeg(arguments);
        QFile file(arguments.last());
        if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return 2;
        out << arguments.last() << ": " << bytes.size() << " bytes\n";
        return 0;
    }
    if (which == QLatin1String("make") && argc > 5) {
        const QString format = QString::fromLocal8Bit(argv[2]);
        const int width = QString::fromLocal8Bit(argv[3]).toInt();
        const int height = QString::fromLocal8Bit(argv[4]).toInt();
        const QString path = QString::fromLocal8Bit(argv[5]);
        timer.start();
        bool made = false;
        if (format == QLatin1String("gif")) {
            const QByteArray bytes = plainGif(width, height);
            QFile file(path);
            made = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
        } else if (format == QLatin1String("photo")) {
            made = BenchPhotos::makePhoto(width, height, 300, 500).save(path, "JPEG", 90);
        } else if (format.startsWith(QLatin1String("colours"))) {
            // coloursclear: beyond 2^24 pixels, one clear pixel, one colour
            // more.
            const bool clear
                = format == QLatin1String("coloursclear") && qint64(width) * height > (qint64(1) << 24);
            QImage image(width, height, clear ? QImage::Format_ARGB32 : QImage::Format_RGB32);
            for (int y = 0; y < height; ++y) {
                auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
                for (int x = 0; x < width; ++x) {
                    const qint64 index = qint64(y) * width + x;
                    row[x] = index == (qint64(1) << 24) ? 0u : 0xff000000u | quint32(index & 0xffffff);
                }
            }
            made = image.save(path);
        } else if (format.endsWith(QLatin1Char('a')) || format.endsWith(QLatin1String("pm"))) {
            // tiffpm: with its transparency premultiplied (associated alpha),
            // png16a: in 16-bit channels.
            QImage image = BenchPhotos::smoothSky(width, height).convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < height; ++y) {
                auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
                for (int x = 0; x < width; ++x)
                    row[x] = (row[x] & 0xffffffu) | (quint32(255 - qint64(x) * 255 / width) << 24);
            }
            QString writer = format.chopped(1);
            if (format.endsWith(QLatin1String("pm"))) {
                image = std::move(image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
                writer = format.chopped(2);
            } else if (format.endsWith(QLatin1String("16a"))) {
                image = std::move(image).convertToFormat(QImage::Format_RGBA64);
                writer = format.chopped(3);
            }
            made = image.save(path, writer.toLatin1().constData(), -1);
        } else if (format.endsWith(QLatin1String("16"))) {
            made = BenchPhotos::smoothSky(width, height)
                       .convertToFormat(QImage::Format_RGBX64)
                       .save(path, format.chopped(2).toLatin1().constData(), -1);
        } else {
            made = BenchPhotos::smoothSky(width, height).save(path, format.toLatin1().constData(), -1);
        }
        out << path << ": " << (made ? "written" : "not written") << ", " << QFile(path).size() << " bytes, "
            << timer.nsecsElapsed() / 1e6 << " ms\n";
        return made ? 0 : 1;
    }
    if (which == QLatin1String("encode") && argc > 4) {
        const QString format = QString::fromLocal8Bit(argv[3]);
        timer.start();
        PhotoProblem problem = PhotoProblem::None;
        QImage image = readPhoto(QString::fromLocal8Bit(argv[2]), &problem);
        image = std::move(image).convertToFormat(QImage::Format_ARGB32);
        out << "read: " << timer.nsecsElapsed() / 1e6 << " ms\n";
        out.flush();
        timer.start();
        const QImage output = pictureForOutput(image, format, Qt::white);
        const QByteArray bytes = encodeImage(output, format.toLatin1(), -1);
        out << "encoded: " << bytes.size() << " bytes, " << timer.nsecsElapsed() / 1e6 << " ms, charged "
            << encodingBytes(image.size(), format) << " bytes beside the picture\n";
        QFile file(QString::fromLocal8Bit(argv[4]));
        return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() ? 0
                                                                                                        : 1;
    }
    if (which == QLatin1String("flatten") && argc > 3) {
        const int width = QString::fromLocal8Bit(argv[2]).toInt();
        const int height = QString::fromLocal8Bit(argv[3]).toInt();
        QImage picture = BenchPhotos::smoothSky(width, height).convertToFormat(QImage::Format_ARGB32);
        const QImage opaque = picture.copy();
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<quint32*>(picture.scanLine(y));
            for (int x = 0; x < width; ++x)
                row[x] = (row[x] & 0xffffffu) | (quint32(255 - qint64(x) * 255 / width) << 24);
        }
        for (int round = 0; round < 3; ++round) {
            timer.start();
            {
                QImage result(picture.size(), picture.format());
                result.fill(Qt::white);
                QPainter painter(&result);
                painter.drawImage(0, 0, picture);
            }
            const double painted = timer.nsecsElapsed() / 1e6;
            timer.start();
            const bool flat = !MGraphX::flattened(picture, Qt::white).isNull();
            const double kernel = timer.nsecsElapsed() / 1e6;
            timer.start();
            const bool same = MGraphX::flattened(opaque, Qt::white).constBits() == opaque.constBits();
            const double looked = timer.nsecsElapsed() / 1e6;
            out << "flatten " << width << " x " << height << ": painter " << painted << " ms, row kernel "
                << kernel << " ms" << (flat ? "" : " (failed)") << ", opaque picture " << looked << " ms"
                << (same ? " (given back)" : " (copied)") << "\n";
        }
        return 0;
    }
    const bool encodeStop = which == QLatin1String("stopencode") && argc > 3;
    if ((which == QLatin1String("stop") && argc > 2) || encodeStop) {
        QTemporaryDir outputs;
        QThread thread;
        BatchWorker worker;
        worker.moveToThread(&thread);
        const QString format = encodeStop ? QString::fromLocal8Bit(argv[3])
            : argc > 4                    ? QString::fromLocal8Bit(argv[4])
                                          : QStringLiteral("JPEG");
        QSemaphore read;
        if (encodeStop)
            worker.setReader(
                [&read](const QString& path, PhotoProblem* problem, const DecodeCancelled& cancelled) {
                    const QImage image = readPhoto(path, problem, cancelled);
                    read.release();
                    return image;
                });
        worker.setParameters(format, 90, false, QString(), 0, outputs.path() + QLatin1Char('/'),
            { QUrl::fromLocalFile(QString::fromLocal8Bit(argv[2])) }, {});
        QObject::connect(&thread, &QThread::started, &worker, &BatchWorker::slotDoWork);
        QObject::connect(&worker, &BatchWorker::finished, &thread, &QThread::quit, Qt::DirectConnection);
        QElapsedTimer run;
        run.start();
        thread.start();
        if (encodeStop) {
            read.acquire();
            QThread::msleep(argc > 4 ? QString::fromLocal8Bit(argv[4]).toULong() : 300);
        } else {
            QThread::msleep(argc > 3 ? QString::fromLocal8Bit(argv[3]).toULong() : 1000);
        }
        timer.start();
        worker.setStop(true);
        thread.wait();
        const char* endings[] = { "Finished", "Stopped", "DiskFull", "FolderGone" };
        out << "stop: the run ended " << timer.nsecsElapsed() / 1e6 << " ms after the Stop ("
            << run.nsecsElapsed() / 1e6 << " ms in all), " << endings[int(worker.ending())] << ", "
            << worker.writtenCount() << " written, " << worker.failures().size() << " failed\n";
        return 0;
    }
    if (which == QLatin1String("preview") && argc > 2) {
        const int wait = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 1000;
        const QString small = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString();
        auto* loader = new PhotoLoader;
        QObject::connect(loader, &PhotoLoader::loaded, &application,
            [&timer, &out, small](const QString& path, const QImage& image) {
                if (path != small)
                    return;
                out << "preview: " << QFileInfo(path).fileName() << " shown " << image.width() << " x "
                    << image.height() << " " << timer.nsecsElapsed() / 1e6 << " ms after it was asked for\n";
                QCoreApplication::quit();
            });
        loader->request(QString::fromLocal8Bit(argv[2]), 1000);
        QTimer::singleShot(wait, &application, [&timer, &out, loader, small] {
            timer.start();
            if (!small.isEmpty()) {
                loader->request(small, 1000);
                return;
            }
            delete loader;
            out << "preview: the loader's destruction returned " << timer.nsecsElapsed() / 1e6
                << " ms after it began\n";
            QCoreApplication::quit();
        });
        application.exec();
        if (!small.isEmpty())
            delete loader;
        return 0;
    }
    if (which == QLatin1String("quit") && argc > 2) {
        ItemsModel model;
        model.setItems({ QUrl::fromLocalFile(QString::fromLocal8Bit(argv[2])) });
        model.data(model.index(0), Qt::DecorationRole);
        QTimer::singleShot(argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 1000, &application, [&timer] {
            timer.start();
            QCoreApplication::quit();
        });
        application.exec();
        out << "quit: main ends " << timer.nsecsElapsed() / 1e6 << " ms after the quit\n";
        return 0;
    }
    out << "usage: bench_hostile_inputs deep | entity | logo SIZE | marks COUNT | photo "
           "thumbnail|preview|export|logo|size|charge FILE | jpeg comments N FILE | jpeg scans SIDE N FILE | "
           "jpeg "
           "progressive "
           "WIDTH HEIGHT FILE | stop FILE [MS] [FORMAT] | stopencode FILE FORMAT [MS] | quit FILE [MS] | "
           "preview FILE [MS] [SMALL] | make "
           "FORMAT WIDTH HEIGHT FILE\n";
    return 2;
}

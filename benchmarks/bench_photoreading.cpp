// Cost of reading a large JPEG the ways the program reads photos, against
// the image plug-in's decode alone, and of the completeness check before
// it:
//
//   ./bench_photoreading [ROUNDS]
//
// makes a 6000 x 4000 photo (24 MP) as a baseline and as a progressive JPEG
// at quality 90 in a temporary folder and prints the median time of each
// step over ROUNDS rounds (default 7).

#include "../tests/support/BenchPhotos.h"

#include "photos/PhotoReading.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

double medianMs(int rounds, const std::function<bool()>& step)
{
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        if (!step())
            return -1;
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    const int rounds = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 7;
    QTemporaryDir folder;
    const QImage photo = BenchPhotos::makePhoto(6000, 4000, 300, 500);
    for (const bool progressive : { false, true }) {
        const QString path = folder.filePath(progressive ? "progressive.jpg" : "baseline.jpg");
        QImageWriter writer(path, "jpeg");
        writer.setQuality(90);
        writer.setProgressiveScanWrite(progressive);
        if (!writer.write(photo)) {
            out << "cannot write " << path << "\n";
            return 2;
        }
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const QByteArray data = file.readAll();
        out << (progressive ? "progressive" : "baseline") << " 6000 x 4000, " << data.size() / 1024
            << " KiB\n";
        const auto decodedBy
            = [&data](const QSize& scaled) { return !BenchPhotos::pluginDecoded(data, scaled).isNull(); };
        out << "  plug-in decode, whole        " << medianMs(rounds, [&] { return decodedBy(QSize()); })
            << " ms\n";
        out << "  completeness check           " << medianMs(rounds, [&] { return isCompleteJpeg(data); })
            << " ms\n";
        out << "  readPhoto (the export)       "
            << medianMs(rounds, [&] { return !readPhoto(path).isNull(); }) << " ms\n";
        out << "  plug-in decode at 1/4        "
            << medianMs(rounds, [&] { return decodedBy(QSize(1500, 1000)); }) << " ms\n";
        out << "  readPhotoForPreview (1000)   "
            << medianMs(rounds, [&] { return !readPhotoForPreview(path, 1000).isNull(); }) << " ms\n";
        out << "  readPhotoReduced (130)       "
            << medianMs(rounds, [&] { return !readPhotoReduced(path, 130).isNull(); }) << " ms\n";
    }
    return 0;
}

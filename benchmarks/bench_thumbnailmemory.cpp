// The photo list's memory while it makes thumbnails of large scans.
//
// Formats other than JPEG are decoded whole before they are scaled down, so
// each thumbnail of a large PNG or TIFF holds the whole picture for a
// moment. The list's decodes are held to a memory budget as the export's
// are: the resident memory while the thumbnails are made stays near the
// budget, whatever the processors, instead of growing with their number.
//
//   ./build/bin/bench_thumbnailmemory [photos] [megapixels] [file]   (default 8 of 48)
//
// The photos are one PNG, hard-linked under several names in a temporary
// folder; or the photo `file` so linked (a progressive JPEG, say, whose
// decoder keeps all its coefficients), when it is given, whatever the
// megapixels.

#include "../tests/support/BenchMemory.h"
#include "../tests/support/BenchPhotos.h"

#include "frame/App.h"
#include "window/ItemsModel.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <cmath>

#include <unistd.h>

int main(int argc, char** argv)
{
    QTemporaryDir home;
    BenchPhotos::useTemporaryHome(home.path());
    QMWidgets::App app(argc, argv);
    QTextStream out(stdout);
    const QStringList arguments = app.arguments();
    const int photoCount = arguments.size() > 1 ? arguments.at(1).toInt() : 8;
    const double megapixels = arguments.size() > 2 ? arguments.at(2).toDouble() : 48;
    const int width = int(std::sqrt(megapixels * 1e6 * 4 / 3));
    const int height = width * 3 / 4;

    QElapsedTimer clock;
    clock.start();
    const QString given = arguments.size() > 3 ? arguments.at(3) : QString();
    const QString suffix = given.isEmpty() ? QStringLiteral("png") : QFileInfo(given).suffix();
    const QString first = home.path() + QStringLiteral("/scan-0.") + suffix;
    if (!given.isEmpty()) {
        if (!QFile::copy(given, first)) {
            out << "cannot copy " << given << "\n";
            return 1;
        }
    } else {
        const QImage scan = BenchPhotos::makePhoto(width, height, 80, 600);
        if (!scan.save(first, "PNG", 90)) {
            out << "cannot write " << first << "\n";
            return 1;
        }
    }
    QList<QUrl> urls { QUrl::fromLocalFile(first) };
    for (int i = 1; i < photoCount; ++i) {
        const QString path = home.path() + QStringLiteral("/scan-%1.").arg(i) + suffix;
        if (::link(QFile::encodeName(first).constData(), QFile::encodeName(path).constData()) != 0) {
            out << "cannot link " << path << "\n";
            return 1;
        }
        urls << QUrl::fromLocalFile(path);
    }
    if (given.isEmpty())
        out << photoCount << " PNG scans of " << width << " x " << height << " ("
            << QString::number(double(width) * height * 4 / (1 << 20), 'f', 0) << " MB decoded, "
            << QFileInfo(first).size() / (1 << 20) << " MB file), made in " << clock.elapsed()
            << " ms; processors " << QThread::idealThreadCount() << "\n";
    else
        out << photoCount << " copies of " << given << " (" << QFileInfo(first).size() / (1 << 20)
            << " MB file); processors " << QThread::idealThreadCount() << "\n";

    ItemsModel model;
    int decoded = 0;
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&decoded] { ++decoded; });
    model.setItems(urls);
    const double before = BenchMemory::residentMb();
    double peak = before;
    QTimer sampler;
    sampler.setTimerType(Qt::PreciseTimer);
    QObject::connect(&sampler, &QTimer::timeout, [&peak] { peak = qMax(peak, BenchMemory::residentMb()); });
    sampler.start(1);
    clock.restart();
    for (int row = 0; row < photoCount; ++row)
        model.data(model.index(row), Qt::DecorationRole);
    while (decoded < photoCount && !clock.hasExpired(300000))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    sampler.stop();
    out << "all thumbnails in   " << clock.elapsed() << " ms\n";
    out << "resident before     " << QString::number(before, 'f', 0) << " MB\n";
    out << "resident peak       " << QString::number(peak, 'f', 0) << " MB (+"
        << QString::number(peak - before, 'f', 0) << " MB while decoding)\n";
    return 0;
}

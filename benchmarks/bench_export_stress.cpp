// Several exports at once under load, again and again: none may abort.
//
// Qt 5.15 splits a large smooth scale or conversion over its global pool and
// waits for the pieces on a semaphore on the caller's stack, whose last
// release may write that stack after the caller has returned; exports whose
// photos ran on threads where Qt splits died with "stack smashing
// detected". Each round runs in a process of its own, so an abort is counted
// rather than ending the benchmark: in it, several real export workers, each
// on its thread, export the same photos (800 to 3000 pixels a side, JPEG)
// through Resize to 4000 × 3000 pixels into JPEG, while busy threads keep
// every processor loaded. The outputs are encoded but not kept.
//
//   bench_export_stress [--rounds N] [--exports N] [--photos N] [--load N]
//     --rounds N    rounds, each a process of its own (default 6)
//     --exports N   exports at once in a round (default 4)
//     --photos N    photos of each export (default 300)
//     --load N      busy threads beside them (default: one per processor)
//
// Prints each round's end (exit code or signal), photos written and time,
// and the number of rounds that did not end cleanly; exits 1 if any.

#include "../tests/support/BenchPhotos.h"

#include "AllocatorTuning.h"
#include "batch/BatchWorker.h"
#include "frame/App.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

const char* const resizeFlow = R"(<Parameters>
 <Active>yes</Active>
 <Mode>2</Mode>
 <Width>4000</Width>
 <Height>3000</Height>
 <KeepAspectRatio>no</KeepAspectRatio>
</Parameters>
)";

// A few dozen distinct photos; an export lists them over and over.
QStringList makePhotos(const QString& folder, int distinct)
{
    QStringList paths;
    QRandomGenerator random(44);
    for (int i = 0; i < distinct; ++i) {
        const QSize size(800 + int(random.bounded(2201)), 800 + int(random.bounded(2201)));
        QImage image(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < size.width(); ++x)
                row[x] = qRgb((x * 255) / size.width(), (y * 255) / size.height(), int(random.bounded(256)));
        }
        paths << folder + QStringLiteral("/photo%1.jpg").arg(i);
        if (!image.save(paths.last(), "JPEG", 85))
            qFatal("cannot write %s", qPrintable(paths.last()));
    }
    return paths;
}

// One round: the exports at once, under load. Prints the photos written.
int runRound(int exports, int photos, int load)
{
    QTemporaryDir folder;
    const QStringList distinct = makePhotos(folder.path(), 24);
    QList<QUrl> urls;
    for (int i = 0; i < photos; ++i)
        urls << QUrl::fromLocalFile(distinct.at(i % distinct.size()));
    const QVector<QPair<QString, QString>> operations { qMakePair(
        QStringLiteral("Resize"), QString::fromLatin1(resizeFlow)) };

    std::atomic<bool> busy { true };
    std::vector<std::thread> loaders;
    for (int i = 0; i < load; ++i)
        loaders.emplace_back([&busy] {
            volatile quint64 spin = 0;
            while (busy.load(std::memory_order_relaxed))
                spin = spin + 1;
        });

    std::atomic<int> written { 0 };
    std::atomic<int> finished { 0 };
    std::vector<std::unique_ptr<QThread>> threads;
    std::vector<std::unique_ptr<BatchWorker>> workers;
    for (int e = 0; e < exports; ++e) {
        auto worker = std::make_unique<BatchWorker>();
        auto thread = std::make_unique<QThread>();
        worker->setParameters(QStringLiteral("JPEG"), 90, false, QStringLiteral("NewName"), 0,
            folder.path() + QStringLiteral("/out%1/").arg(e), urls, operations);
        worker->setSaver([&written](const QString&, const QByteArray& bytes, int*) {
            if (!bytes.isEmpty())
                ++written;
            return true;
        });
        worker->moveToThread(thread.get());
        QThread* const own = thread.get();
        QObject::connect(
            worker.get(), &BatchWorker::finished, worker.get(),
            [&finished, own] {
                ++finished;
                own->quit();
            },
            Qt::DirectConnection);
        thread->start();
        QMetaObject::invokeMethod(worker.get(), &BatchWorker::slotDoWork, Qt::QueuedConnection);
        threads.push_back(std::move(thread));
        workers.push_back(std::move(worker));
    }
    for (auto& thread : threads)
        thread->wait();
    busy.store(false);
    for (std::thread& loader : loaders)
        loader.join();
    QTextStream(stdout) << "written " << written.load() << " of " << exports * photos << "\n";
    return finished.load() == exports && written.load() == exports * photos ? 0 : 3;
}

} // namespace

int main(int argc, char** argv)
{
    MGraphX::tuneAllocator();
    QTemporaryDir home;
    BenchPhotos::useTemporaryHome(home.path());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QMWidgets::App app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    int rounds = 6;
    int exports = 4;
    int photos = 300;
    int load = QThread::idealThreadCount();
    const bool child = arguments.removeAll(QStringLiteral("--child")) > 0;
    const auto takeNumber = [&](const QString& option, int& value) {
        const int at = arguments.indexOf(option);
        if (at >= 0 && at + 1 < arguments.size()) {
            value = qMax(0, arguments.at(at + 1).toInt());
            arguments.erase(arguments.begin() + at, arguments.begin() + at + 2);
        }
    };
    takeNumber(QStringLiteral("--rounds"), rounds);
    takeNumber(QStringLiteral("--exports"), exports);
    takeNumber(QStringLiteral("--photos"), photos);
    takeNumber(QStringLiteral("--load"), load);
    if (child)
        return runRound(qMax(1, exports), qMax(1, photos), load);

    QTextStream out(stdout);
    out << rounds << " rounds of " << exports << " exports at once of " << photos
        << " photos each (Resize to 4000 x 3000, JPEG), " << load << " busy threads beside them\n";
    out.flush();
    int unclean = 0;
    for (int round = 0; round < rounds; ++round) {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        // The C library's "stack smashing detected" goes to the terminal
        // otherwise, not to the output read here.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LIBC_FATAL_STDERR_"), QStringLiteral("1"));
        process.setProcessEnvironment(environment);
        QElapsedTimer clock;
        clock.start();
        process.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--child"), QStringLiteral("--exports"), QString::number(exports),
                QStringLiteral("--photos"), QString::number(photos), QStringLiteral("--load"),
                QString::number(load) });
        process.waitForFinished(-1);
        const QString said
            = QString::fromLocal8Bit(process.readAll()).trimmed().replace('\n', QStringLiteral(" / "));
        const bool clean = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        if (!clean)
            ++unclean;
        out << "round " << round + 1 << ": "
            << (process.exitStatus() == QProcess::CrashExit
                       ? QStringLiteral("killed by a signal")
                       : QStringLiteral("exit %1").arg(process.exitCode()))
            << ", " << QString::number(clock.nsecsElapsed() / 1e9, 'f', 1) << " s, " << said << "\n";
        out.flush();
    }
    out << unclean << " of " << rounds << " rounds did not end cleanly\n";
    return unclean == 0 ? 0 : 1;
}

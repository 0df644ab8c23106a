// What naming costs the export when output names clash.
//
// The export worker runs headless with a reader that gives every photo the
// same one-pixel picture and a disk of its own in memory, so that nothing
// but the naming of the outputs takes time:
//
//   one photo whose first 999 names are taken on the disk (it takes the
//   1,000th, the last a photo tries), with a 240-character name;
//   2,000 photos of one name, each taking the next "_N", with a
//   240-character name and with a one-character name.
//
// Each case runs `--rounds N` times (default 1); the best time counts.

#include "batch/BatchWorker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QTextStream>

#include <cerrno>
#include <functional>

namespace {

struct Outcome {
    qint64 milliseconds = 0;
    int written = 0;
    int failed = 0;
};

// `count` photos called `stem`.png, exported as PNG into a folder where the
// names in `onDisk` already stand.
Outcome runExport(const QString& stem, int count, const QSet<QString>& onDisk)
{
    BatchWorker worker;
    QSet<QString> disk = onDisk;
    worker.setSaver([&disk](const QString& path, const QByteArray&, int* error) {
        const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        if (disk.contains(name)) {
            *error = EEXIST;
            return false;
        }
        disk.insert(name);
        *error = 0;
        return true;
    });
    QImage pixel(1, 1, QImage::Format_ARGB32);
    pixel.fill(Qt::gray);
    worker.setReader([pixel](const QString&, PhotoProblem* problem, const DecodeCancelled&) {
        *problem = PhotoProblem::None;
        return pixel;
    });
    QList<QUrl> files;
    for (int i = 0; i < count; ++i)
        files << QUrl::fromLocalFile(QStringLiteral("/nonexistent/%1/%2.png").arg(i).arg(stem));
    worker.setParameters(QStringLiteral("PNG"), -1, false, QString(), BatchWorker::All,
        QStringLiteral("/nonexistent/out/"), files, {});
    QElapsedTimer timer;
    timer.start();
    worker.slotDoWork();
    Outcome outcome;
    outcome.milliseconds = timer.elapsed();
    outcome.written = worker.writtenCount();
    outcome.failed = worker.failures().size();
    return outcome;
}

Outcome best(int rounds, const std::function<Outcome()>& run)
{
    Outcome kept;
    for (int round = 0; round < rounds; ++round) {
        const Outcome outcome = run();
        if (round == 0 || outcome.milliseconds < kept.milliseconds)
            kept = outcome;
    }
    return kept;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int rounds = 1;
    const QStringList arguments = app.arguments();
    const int roundsAt = arguments.indexOf(QStringLiteral("--rounds"));
    if (roundsAt > 0 && roundsAt + 1 < arguments.size())
        rounds = qMax(1, arguments.at(roundsAt + 1).toInt());

    QTextStream out(stdout);
    const QString longStem(240, QLatin1Char('L'));

    QSet<QString> taken { longStem + QStringLiteral(".png") };
    for (int copy = 2; copy <= 999; ++copy)
        taken.insert(longStem + QLatin1Char('_') + QString::number(copy) + QStringLiteral(".png"));
    const Outcome one = best(rounds, [&] { return runExport(longStem, 1, taken); });
    out << "one photo, 999 names taken on disk, 240-character name: " << one.milliseconds << " ms ("
        << one.written << " written, " << one.failed << " failed)\n";
    out.flush();

    for (const QString& stem : { longStem, QStringLiteral("a") }) {
        const Outcome many = best(rounds, [&] { return runExport(stem, 2000, {}); });
        out << "2000 photos of one " << stem.size() << "-character name: " << many.milliseconds << " ms ("
            << many.written << " written, " << many.failed << " failed)\n";
        out.flush();
    }
    return 0;
}

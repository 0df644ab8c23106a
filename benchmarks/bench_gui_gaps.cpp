// The longest wait of the GUI thread while workers handle large photos.
//
// A 10 ms timer ticks on the GUI thread, which at every tick allocates what
// the window does when it shows a picture (a picture of 1024 × 768 and some
// text); the longest gap between two ticks, and how many gaps passed 50 ms,
// are what the window would have shown as a freeze. Meanwhile, on other
// threads, either
//   --export   (default) the real export worker exports the photos to JPEG
//              with no step, as from the Export button, or
//   --view     a worker reads each photo whole, converts it to the working
//              pixels and scales it to the screen, as the full-size view does
//              on Next.
// The photos are generated first: --size W H (default 6000 4000) and
// --count N (default 8), JPEG at quality 90.
//
// The GUI thread runs at a high priority (nice -15, which needs the right
// to raise it), so that a busy machine's load does not hide what it waits
// for. Target: the longest gap under 50 ms.

#include "../tests/support/BenchPhotos.h"
#include "BenchAllocator.h"

#include "batch/BatchWorker.h"
#include "frame/App.h"
#include "photos/PhotoReading.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

QStringList makePhotos(const QString& folder, const QSize& size, int count)
{
    QStringList paths;
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = qRgb((x * 255) / size.width(), (y * 255) / size.height(), (x * 7 + y * 13) & 0xff);
    }
    for (int i = 0; i < count; ++i) {
        paths << folder + QStringLiteral("/photo%1.jpg").arg(i);
        if (!image.save(paths.last(), "JPEG", 90))
            qFatal("cannot write %s", qPrintable(paths.last()));
    }
    return paths;
}

} // namespace

int main(int argc, char** argv)
{
    BenchAllocator::tune(argc, argv);
    QTemporaryDir home;
    BenchPhotos::useTemporaryHome(home.path());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QMWidgets::App app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    const bool view = arguments.contains(QStringLiteral("--view"));
    QSize size(6000, 4000);
    int count = 8;
    const int sizeAt = arguments.indexOf(QStringLiteral("--size"));
    if (sizeAt >= 0 && sizeAt + 2 < arguments.size())
        size = QSize(arguments.at(sizeAt + 1).toInt(), arguments.at(sizeAt + 2).toInt());
    const int countAt = arguments.indexOf(QStringLiteral("--count"));
    if (countAt >= 0 && countAt + 1 < arguments.size())
        count = qMax(1, arguments.at(countAt + 1).toInt());

    QTextStream out(stdout);
    out << "generating " << count << " photos of " << size.width() << " x " << size.height() << "...\n";
    out.flush();
    const QString folder = home.path() + QStringLiteral("/photos");
    QDir().mkpath(folder);
    const QStringList paths = makePhotos(folder, size, count);

    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longest = 0;
    int over50 = 0;
    int ticks = 0;
    QTimer timer;
    timer.setInterval(10);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        const qint64 gap = now - lastTick;
        lastTick = now;
        if (ticks++ > 0) {
            longest = std::max(longest, gap);
            if (gap > 50000000)
                ++over50;
        }
        // What the window allocates to show a picture.
        QImage picture(1024, 768, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::gray);
        QString text;
        for (int i = 0; i < 50; ++i)
            text += QString::number(i);
        Q_UNUSED(text)
    });

    QThread thread;
    BatchWorker worker;
    std::atomic<bool> done { false };
    QObject* const work = view ? static_cast<QObject*>(new QObject) : &worker;
    work->moveToThread(&thread);
    if (view) {
        QObject::connect(&thread, &QThread::started, work, [&] {
            for (const QString& path : paths) {
                PhotoProblem problem = PhotoProblem::None;
                QImage image = readPhoto(path, &problem);
                image = std::move(image).convertToFormat(QImage::Format_ARGB32);
                const QImage shown = image.scaled(1920, 1080, Qt::KeepAspectRatio, Qt::SmoothTransformation);
                Q_UNUSED(shown)
            }
            done = true;
            thread.quit();
        });
    } else {
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        worker.setParameters(QStringLiteral("JPEG"), 90, false, QStringLiteral("NewName"), 0,
            home.path() + QStringLiteral("/out/"), urls, {});
        QDir().mkpath(home.path() + QStringLiteral("/out"));
        QObject::connect(&thread, &QThread::started, &worker, &BatchWorker::slotDoWork);
        QObject::connect(
            &worker, &BatchWorker::finished, &worker,
            [&] {
                done = true;
                thread.quit();
            },
            Qt::DirectConnection);
    }
    QObject::connect(&thread, &QThread::finished, &app, &QCoreApplication::quit);
    clock.start();
    timer.start();
    thread.start();
    // The machine may be busy with other work: at a far higher priority
    // than every other thread (which the export's threads, made before,
    // do not inherit), the GUI thread's gaps are its own waits, for a lock
    // or a page, not its turn for a processor.
    errno = 0;
    if (setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), -15) != 0)
        out << "could not raise the GUI thread's priority: its gaps include waits for a processor\n";
    app.exec();
    thread.wait();
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (view)
        delete work;

    out << (view ? "full-size view" : "export") << " of " << count << " photos of " << size.width() << " x "
        << size.height() << ": " << QString::number(seconds, 'f', 1) << " s, " << ticks << " ticks\n";
    out << "longest GUI-thread gap " << QString::number(longest / 1e6, 'f', 1) << " ms, " << over50
        << " gaps over 50 ms (target: longest under 50 ms)\n";
    return 0;
}

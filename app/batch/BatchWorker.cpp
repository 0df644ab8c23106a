#include "BatchWorker.h"

#include "BatchNaming.h"
#include "ColorOperations.h"
#include "OutputWriting.h"
#include "ParallelRows.h"
#include "PhotoReading.h"
#include "StringUtilities.h"
#include "nodes/NodeRegistry.h"

#include <QFileInfo>
#include <QMutexLocker>
#include <QRunnable>
#include <QThread>

#include <deque>

// One photo of a run, from its header to its encoded output. The batch
// thread owns the list of jobs; a pool thread fills in a job's results and
// then marks it done under the worker's lock.
struct ExportJob {
    int index = 0;
    QString path;
    qint64 cost = 0;
    // Larger than the budget: nothing else runs beside it.
    bool alone = false;
    // Started after a Stop that came while the run was paused, to write the
    // photo at hand: the Stop does not cut it short.
    bool finishDespiteStop = false;

    // Results, read by the batch thread once `done` is set.
    bool done = false;
    bool readable = false;
    bool dropped = false;
    QImage shown;
    QByteArray encoded;
};

BatchWorker::BatchWorker(QObject* parent)
    : QObject(parent)
    , maximumInFlight(qMax(1, MGraphX::parallelRowsThreadCount()))
{
}

BatchWorker::~BatchWorker()
{
    stop.store(true);
    pool.waitForDone();
}

void BatchWorker::setMaximumPhotosInFlight(int count)
{
    maximumInFlight = qMax(1, count);
}

void BatchWorker::setMemoryBudget(qint64 bytes)
{
    budget = qMax<qint64>(1, bytes);
}

void BatchWorker::setParameters(const QString& format, int quality, bool rename, const QString& newName,
    int numbering, const QString& outputFolder, const QList<QUrl>& files,
    const QVector<QPair<QString, QString>>& operations)
{
    this->format = format;
    this->quality = quality;
    this->rename = rename;
    this->newName = newName;
    this->numbering = numbering;
    this->outputFolder = outputFolder;
    this->files = files;
    this->operations = operations;
    oddCounter = 1;
    evenCounter = 2;
    writtenNames.clear();
    failureList.clear();
    stop.store(false);
    paused.store(false);
}

void BatchWorker::setBackground(const QColor& background)
{
    this->background = background;
}

QString BatchWorker::nextOutputName(const QString& path, int index)
{
    if (rename) {
        const QString stem = withoutPathSeparators(newName);
        switch (numbering) {
        case All:
            return stem + QString::number(index);
        case Odd: {
            const int number = oddCounter;
            oddCounter += 2;
            return stem + QString::number(number);
        }
        case Even: {
            const int number = evenCounter;
            evenCounter += 2;
            return stem + QString::number(number);
        }
        default:
            break;
        }
    }
    return MTools::fileNameWithoutSuffix(QFileInfo(path));
}

void BatchWorker::startJob(const std::shared_ptr<ExportJob>& job)
{
    // Several photos at once already keep every processor busy: their
    // operations then keep their rows on their own thread. A photo so large
    // that no second one fits beside it has the processors to itself.
    const bool rowsOnOwnThread = maximumInFlight > 1 && job->cost <= budget / 2;
    const QByteArray writerFormat = format.toLatin1();
    const bool flatten = format == QLatin1String("JPEG");
    pool.start(QRunnable::create([this, job, rowsOnOwnThread, writerFormat, flatten] {
        MGraphX::setRowsOnCallingThread(rowsOnOwnThread);
        const auto cutShort = [this, &job] { return stop.load() && !job->finishDespiteStop; };
        QImage image = readPhoto(job->path);
        bool readable = !image.isNull();
        bool dropped = false;
        if (readable) {
            image = std::move(image).convertToFormat(QImage::Format_ARGB32);
            for (const QPair<QString, QString>& operation : operations) {
                // Stop drops the photo between two steps, so that a run of
                // large photos ends without waiting for their flows.
                if (cutShort()) {
                    dropped = true;
                    break;
                }
                image = NodeRegistry::processXml(operation.first, image, operation.second);
            }
        } else if (cutShort()) {
            dropped = true;
        }
        QByteArray encoded;
        if (readable && !dropped)
            encoded
                = encodeImage(flatten ? MGraphX::flattened(image, background) : image, writerFormat, quality);
        if (dropped)
            image = QImage();
        else if (image.width() > progressSide || image.height() > progressSide)
            // The window shows it a few hundred pixels wide. Scaled here, in
            // parallel, a quick run does not pile full-size photos up in the
            // window's queue, nor keep them while earlier photos finish.
            image = image.scaled(progressSide, progressSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);

        const QMutexLocker locker(&jobsMutex);
        job->readable = readable;
        job->dropped = dropped;
        job->shown = std::move(image);
        job->encoded = std::move(encoded);
        job->done = true;
        jobsChanged.wakeAll();
    }));
}

void BatchWorker::handBack(ExportJob& job, int count)
{
    emit updateInfo(job.shown, job.index, count);
    job.shown = QImage();

    // An unreadable photo still takes its number.
    const QString name = nextOutputName(job.path, job.index);
    if (!job.readable) {
        failureList.append({ job.path, Failure::Unreadable });
        return;
    }
    const QString fileName = uniqueFileName(name, outputExtension(format), writtenNames);
    if (saveWhole(outputFolder + fileName, job.encoded))
        writtenNames.insert(fileName);
    else
        failureList.append({ job.path, Failure::NotSaved });
    job.encoded = QByteArray();
}

void BatchWorker::slotDoWork()
{
    // The flags were cleared by setParameters on the GUI thread: clearing
    // them here would lose a Stop pressed before the work began.
    const QList<QUrl> photos = files;
    const int count = photos.size();
    pool.setMaxThreadCount(maximumInFlight);
    largestInFlight = 0;

    std::deque<std::shared_ptr<ExportJob>> inFlight;
    qint64 bytesTaken = 0;
    int next = 0;

    const auto makeJob = [&](int index) {
        auto job = std::make_shared<ExportJob>();
        job->index = index;
        job->path = photos.at(index).toLocalFile();
        // Measured from the header: a photo whose size cannot be told is
        // treated as the largest.
        const QSize size = photoStoredSize(job->path);
        job->cost = size.isValid() ? bytesInFlight(qint64(size.width()) * size.height()) : budget + 1;
        job->alone = job->cost > budget;
        return job;
    };
    const auto isDone = [&](const std::shared_ptr<ExportJob>& job) {
        const QMutexLocker locker(&jobsMutex);
        return job->done;
    };
    const auto launch = [&](const std::shared_ptr<ExportJob>& job) {
        inFlight.push_back(job);
        bytesTaken += job->cost;
        largestInFlight = qMax(largestInFlight, int(inFlight.size()));
        startJob(job);
    };
    const auto waitForChange = [&](int ms) {
        const QMutexLocker locker(&jobsMutex);
        if (inFlight.empty() || !inFlight.front()->done)
            jobsChanged.wait(&jobsMutex, ms);
    };
    std::shared_ptr<ExportJob> pending; // measured, waiting for room

    while (!stop.load() && (next < count || !inFlight.empty())) {
        // Results go back in photo order, each as soon as it and every
        // photo before it are done.
        while (!inFlight.empty() && isDone(inFlight.front())) {
            handBack(*inFlight.front(), count);
            bytesTaken -= inFlight.front()->cost;
            inFlight.pop_front();
        }
        if (stop.load())
            break;

        if (paused.load() && inFlight.empty() && next < count) {
            // Holding before the next photo.
            while (paused.load() && !stop.load())
                QThread::msleep(stopPollMs);
            // A Stop while paused still lets the photo at hand be written.
            if (stop.load()) {
                auto job = pending ? pending : makeJob(next);
                job->finishDespiteStop = true;
                pending.reset();
                ++next;
                launch(job);
                while (!isDone(job))
                    waitForChange(stopPollMs);
                handBack(*job, count);
                inFlight.clear();
            }
            continue;
        }

        while (!paused.load() && next < count && int(inFlight.size()) < maximumInFlight) {
            if (!pending)
                pending = makeJob(next);
            const bool fits = inFlight.empty()
                || (!pending->alone && !inFlight.back()->alone && bytesTaken + pending->cost <= budget);
            if (!fits)
                break;
            launch(pending);
            pending.reset();
            ++next;
        }
        waitForChange(stopPollMs);
    }

    if (!inFlight.empty()) {
        // Stopped: photos in flight give up at their next step; those that
        // finished before the first one cut short are still written, in order.
        pool.waitForDone();
        for (const auto& job : inFlight) {
            if (job->dropped)
                break;
            handBack(*job, count);
        }
    }
    emit finished();
}

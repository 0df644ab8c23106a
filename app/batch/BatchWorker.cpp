#include "batch/BatchWorker.h"

#include "AllocatorTuning.h"
#include "ParallelRows.h"
#include "PixelWords.h"
#include "QtImageThreads.h"
#include "StringUtilities.h"
#include "batch/BatchNaming.h"
#include "batch/OutputWriting.h"
#include "batch/PhotoWorkingSet.h"
#include "nodes/LogoCache.h"
#include "nodes/NodeRegistry.h"
#include "photos/PhotoReading.h"

#include <QFileInfo>
#include <QRunnable>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace {

// The names one photo tries before it is a failure: each one found taken
// costs a look at the folder, at worst a picture written in vain.
const int maximumNameAttempts = 1000;

} // namespace

// One photo of a run, from its start to its encoded output. A pool thread
// fills in the results and then reports the photo's end to the scheduler,
// after which the batch thread reads them.
struct ExportJob {
    int index = 0;
    QString path;
    bool finishDespiteStop = false;

    bool readable = false;
    PhotoProblem problem = PhotoProblem::None;
    QImage shown;
    QByteArray encoded;
};

namespace {

// The photo scaled down for the window, once its output is encoded.
// Smoothing works on premultiplied pixels and would copy a photo with alpha
// into them first: converted in place, the photo is not held twice for a
// picture of a few hundred pixels. The same pixels either way.
QImage shownPicture(QImage image)
{
    if (image.format() == QImage::Format_ARGB32)
        image = std::move(image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return image.scaled(
        BatchWorker::progressSide, BatchWorker::progressSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

BatchWorker::BatchWorker(QObject* parent)
    : QObject(parent)
    , saver(saveWhole)
    , reader([](const QString& path, PhotoProblem* problem, const DecodeCancelled& cancelled) {
        return readPhoto(path, problem, cancelled);
    })
{
    scheduler.setLimits(qMax(1, MGraphX::parallelRowsThreadCount()), defaultMemoryBudget);
}

BatchWorker::~BatchWorker()
{
    scheduler.setStop(true);
    pool.waitForDone();
}

void BatchWorker::setMaximumPhotosInFlight(int count)
{
    scheduler.setLimits(count, scheduler.budget());
}

void BatchWorker::setMemoryBudget(qint64 bytes)
{
    scheduler.setLimits(scheduler.maximumInFlight(), bytes);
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
    operationDocuments.clear();
    steps.clear();
    stepsPrepared = false;
    oddCounter = 1;
    evenCounter = 2;
    fileNames.clear();
    written = 0;
    failureList.clear();
    runEnding = Ending::Finished;
    handled = 0;
    scheduler.resetFlags();
}

void BatchWorker::setOperationDocuments(const OperationDocuments& documents)
{
    operationDocuments = documents;
    operations.clear();
    steps.clear();
    stepsPrepared = false;
}

const QVector<PreparedStep>& BatchWorker::preparedSteps()
{
    if (stepsPrepared)
        return steps;
    steps.clear();
    if (!operationDocuments.isEmpty()) {
        // The page's documents are read as they are: a logo's data URI is
        // never written out as text and parsed back.
        steps.reserve(operationDocuments.size());
        for (const auto& operation : std::as_const(operationDocuments))
            steps.append(NodeRegistry::prepare(operation.first, operation.second));
        operationDocuments.clear();
    } else {
        steps.reserve(operations.size());
        for (const QPair<QString, QString>& operation : std::as_const(operations))
            steps.append(NodeRegistry::prepare(operation.first, operation.second));
    }
    stepsPrepared = true;
    return steps;
}

qint64 BatchWorker::keptBytes()
{
    QVector<QImage> kept;
    for (const PreparedStep& step : preparedSteps())
        kept += step.keptPictures;
    qint64 bytes = LogoCache::shared().bytesBeside(kept);
    // A picture two steps keep is held once.
    QVector<qint64> counted;
    for (const QImage& picture : std::as_const(kept)) {
        if (picture.isNull() || counted.contains(picture.cacheKey()))
            continue;
        counted.append(picture.cacheKey());
        bytes += picture.sizeInBytes();
    }
    return bytes;
}

void BatchWorker::setBackground(const QColor& background)
{
    this->background = background;
}

OutputName BatchWorker::nextOutputName(const QString& path, int index)
{
    if (rename) {
        const QString stem = withoutPathSeparators(newName);
        switch (numbering) {
        case All:
            return { stem, QString::number(index) };
        case Odd: {
            const int number = oddCounter;
            oddCounter += 2;
            return { stem, QString::number(number) };
        }
        case Even: {
            const int number = evenCounter;
            evenCounter += 2;
            return { stem, QString::number(number) };
        }
        default:
            break;
        }
    }
    return { MTools::fileNameWithoutSuffix(QFileInfo(path)), QString() };
}

qint64 BatchWorker::photoCharge(const QString& path)
{
    // A photo whose size cannot be told is taken for one larger than the
    // budget. The flow works on the photo turned upright, in 32-bit pixels;
    // the read, which holds the file and the decoder's buffers beside the
    // picture, and the conversion to those pixels, which may hold the
    // picture twice, may each hold more than any step of it.
    const PhotoReadCost read = photoReadCost(path);
    if (!read.upright.isValid())
        return scheduler.budget() + 1;
    return std::max({ read.bytes, predictedConversion(read.upright, read.pixelFormat, read.pictureBytes),
        predictedWorkingSet(read.upright, preparedSteps(), format) });
}

void BatchWorker::startJob(const std::shared_ptr<ExportJob>& job, bool rowsOnOwnThread)
{
    const QByteArray writerFormat = format.toLatin1();
    const auto work = [this, job, rowsOnOwnThread, writerFormat] {
        MGraphX::setRowsOnCallingThread(rowsOnOwnThread);
        const auto cutShort = [this, &job] { return scheduler.isStopRequested() && !job->finishDespiteStop; };
        const auto cutShortIn = [this, &cutShort](Stage stage) {
            return std::function<bool()>([this, &cutShort, stage] {
                if (stopQuestionWatcher)
                    stopQuestionWatcher(stage);
                return cutShort();
            });
        };
        PhotoProblem problem = PhotoProblem::None;
        // A Stop ends a long decode too, not only the steps after it.
        QImage image = reader(job->path, &problem, cutShortIn(Stage::Read));
        bool readable = !image.isNull();
        bool dropped = false;
        if (readable) {
            // A row at a time: Qt's conversion of a large photo as a whole
            // would keep a Stop right after the read waiting.
            image = MGraphX::convertedInRows(
                std::move(image), QImage::Format_ARGB32, cutShortIn(Stage::Conversion));
            dropped = image.isNull() && cutShort();
            const std::function<bool()> betweenSteps = cutShortIn(Stage::Steps);
            // A const view: a non-const walk would detach the shared list
            // from several photos' threads at once.
            for (const PreparedStep& step : std::as_const(steps)) {
                // Stop drops the photo between two steps, so that a run of
                // large photos ends without waiting for their flows.
                if (dropped || betweenSteps()) {
                    dropped = true;
                    break;
                }
                image = step.apply(image);
            }
        } else if (problem == PhotoProblem::Cancelled || cutShort()) {
            dropped = true;
        }
        QByteArray encoded;
        // A Stop during the last step or the encode drops the photo as one
        // between two steps does: an encode takes as long as a step.
        if (readable && !dropped && !cutShort()) {
            const QImage output = pictureForOutput(image, format, background, cutShortIn(Stage::Flattening));
            if (!output.isNull())
                encoded = encodeImage(output, writerFormat, quality, cutShortIn(Stage::Encode));
        }
        if (readable && cutShort())
            dropped = true;
        if (dropped)
            image = QImage();
        else if (image.width() > progressSide || image.height() > progressSide)
            // The window shows it a few hundred pixels wide. Scaled here, in
            // parallel, a quick run does not pile full-size photos up in the
            // window's queue, nor keep them while earlier photos finish.
            image = shownPicture(std::move(image));

        job->readable = readable;
        job->problem = problem;
        job->shown = std::move(image);
        job->encoded = std::move(encoded);
        // Before the scheduler counts the photo's memory as free for the
        // next one: what it freed below the mapping size is still held.
        MGraphX::giveBackFreedMemory();
        scheduler.finish(job->index, !dropped);
    };
    // The pool keeps the run's limits and order; each photo's work runs
    // where Qt's image routines, which its conversions, scales and encodes
    // reach, wait on nobody's stack (see runWhereQtWorksInline).
    pool.start(QRunnable::create([work] {
        MGraphX::runWhereQtWorksInline([&work] {
            // The thread is Qt's and serves others after this photo: the
            // row setting goes with the photo.
            const auto rowsBack = qScopeGuard([] { MGraphX::setRowsOnCallingThread(false); });
            work();
        });
    }));
}

void BatchWorker::handBack(ExportJob& job, int count)
{
    // Photos that had ended before a full disk or a vanished folder stopped
    // the run would only fail the same way.
    if (runEnding != Ending::Finished)
        return;
    ++handled;
    emit updateInfo(job.shown, job.index, count);
    job.shown = QImage();

    // An unreadable photo still takes its number.
    const OutputName name = nextOutputName(job.path, job.index);
    if (!job.readable) {
        failureList.append({ job.path, Failure::Unreadable, job.problem });
        return;
    }
    // A name taken on disk (by another program, or by an output whose name
    // the folder's file system takes for the same, as one that folds case
    // does) gives way to the next "_N" as a name of this run does.
    const QString extension = outputExtension(format);
    bool saved = false;
    int error = 0;
    for (int attempt = 0; attempt < maximumNameAttempts; ++attempt) {
        const QString fileName = fileNames.firstFree(name, extension);
        saved = saver(outputFolder + fileName, job.encoded, &error);
        if (saved || error == EEXIST)
            fileNames.take(fileName);
        if (saved || error != EEXIST)
            break;
    }
    if (saved) {
        ++written;
    } else {
        failureList.append({ job.path, Failure::NotSaved, PhotoProblem::None, error });
        // Every photo after this one would fail the same way, after all
        // the work of reading and processing it.
        const SaveProblem problem = saveProblem(error);
        if (problem == SaveProblem::DiskFull) {
            runEnding = Ending::DiskFull;
            scheduler.setStop(true);
        } else if (problem == SaveProblem::FolderGone && !QFileInfo(outputFolder).isDir()) {
            runEnding = Ending::FolderGone;
            scheduler.setStop(true);
        }
    }
    job.encoded = QByteArray();
}

void BatchWorker::slotDoWork()
{
    // The flags were cleared by setParameters on the GUI thread: clearing
    // them here would lose a Stop pressed before the work began.
    const QList<QUrl> photos = files;
    const int count = photos.size();
    // Read here, once, before the first photo: the pool threads then only
    // read the steps. The logos they keep stay decoded for the whole run,
    // and what the logos hold is the photos' budget no more.
    const qint64 budget = scheduler.budget();
    scheduler.setLimits(scheduler.maximumInFlight(), std::max<qint64>(1, budget - keptBytes()));
    pool.setMaxThreadCount(scheduler.maximumInFlight());
    jobs.assign(size_t(count), nullptr);

    const auto measurePhoto
        = [this, &photos](int index) { return photoCharge(photos.at(index).toLocalFile()); };
    const auto start = [this, &photos](const ExportScheduler::Admission& admission) {
        auto job = std::make_shared<ExportJob>();
        job->index = admission.index;
        job->path = photos.at(admission.index).toLocalFile();
        job->finishDespiteStop = admission.finishDespiteStop;
        jobs[size_t(admission.index)] = job;
        // Several photos at once already keep every processor busy: their
        // operations then keep their rows on their own thread. A photo so
        // large that no second one fits beside it has the processors to
        // itself.
        startJob(job, scheduler.maximumInFlight() > 1 && admission.cost <= scheduler.budget() / 2);
    };
    const auto handBackPhoto = [this, count](int index) {
        handBack(*jobs[size_t(index)], count);
        jobs[size_t(index)].reset();
    };
    scheduler.run(count, measurePhoto, start, handBackPhoto);
    scheduler.setLimits(scheduler.maximumInFlight(), budget);
    jobs.clear();
    // The steps and their logos go with the run.
    steps.clear();
    stepsPrepared = false;
    if (runEnding == Ending::Finished && handled < count)
        runEnding = Ending::Stopped;
    emit finished();
}

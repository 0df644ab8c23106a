#include "photos/ThumbnailLoader.h"

#include "QtImageThreads.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>
#include <QVariant>
#include <QWaitCondition>

#include <atomic>

void ThumbnailQueue::push(const Job& job)
{
    if (running.contains(job.token))
        return;
    for (int i = jobs.size() - 1; i >= 0; --i) {
        if (jobs.at(i).row == job.row) {
            jobs.remove(i);
            break;
        }
    }
    jobs.append(job);
}

bool ThumbnailQueue::takeNewest(Job* job)
{
    if (jobs.isEmpty())
        return false;
    *job = jobs.takeLast();
    running.insert(job->token);
    return true;
}

namespace {

// Set while the program quits and the pool is waited for: every loader's
// decodes end then, not only those of the loader that waits.
std::atomic<bool> quitting { false };

QThreadPool& thumbnailPool()
{
    static QThreadPool pool;
    static const bool sized = [] {
        pool.setMaxThreadCount(qMax(1, QThread::idealThreadCount()));
        return true;
    }();
    Q_UNUSED(sized);
    return pool;
}

} // namespace

// What the loader and its workers share. The workers hold it alive, so a
// loader destroyed while they decode leaves them nothing dangling: it only
// clears `receiver`, under the lock the workers post their results under.
struct ThumbnailLoader::Shared {
    mutable QMutex mutex;
    ThumbnailLoader* receiver = nullptr;
    // Set once the loader has gone; read by the running decodes without
    // the lock.
    std::atomic<bool> abandoned { false };
    Reader reader;
    Measure measure;
    ThumbnailQueue queue;
    int workers = 0;
    ByteBudget budget { defaultMemoryBudget };
    // Taken by the worker whose measured photo waits for room, so photos
    // start in the order they were measured: a large one is not passed
    // for ever by smaller ones that fit beside the decodes under way.
    bool gateTaken = false;
    int holds = 0;
    // Signalled when a decode ends, the gate opens, the budget changes or
    // the loader goes.
    QWaitCondition changed;
};

namespace {

class ThumbnailWorker : public QRunnable {
public:
    explicit ThumbnailWorker(std::shared_ptr<ThumbnailLoader::Shared> shared)
        : shared(std::move(shared))
    {
    }

    void run() override;

private:
    std::shared_ptr<ThumbnailLoader::Shared> shared;
};

} // namespace

void ThumbnailWorker::run()
{
    for (;;) {
        ThumbnailQueue::Job job;
        ThumbnailLoader::Reader reader;
        ThumbnailLoader::Measure measure;
        {
            QMutexLocker lock(&shared->mutex);
            if (!shared->receiver || quitting.load() || !shared->queue.takeNewest(&job)) {
                --shared->workers;
                return;
            }
            reader = shared->reader;
            measure = shared->measure;
        }
        // Reads the header holding nothing others wait on: a photo whose
        // header is slow to read keeps only its own worker.
        const qint64 cost = measure ? measure(job.path) : 0;
        {
            QMutexLocker lock(&shared->mutex);
            while (shared->gateTaken && shared->receiver)
                shared->changed.wait(&shared->mutex);
            shared->gateTaken = true;
            while (shared->receiver && !shared->budget.admits(cost)) {
                ++shared->holds;
                shared->changed.wait(&shared->mutex);
            }
            shared->gateTaken = false;
            shared->changed.wakeAll();
            if (!shared->receiver) {
                shared->queue.finished(job.token);
                --shared->workers;
                return;
            }
            shared->budget.take(cost);
        }
        PhotoProblem problem = PhotoProblem::None;
        const ThumbnailLoader::Shared* state = shared.get();
        QImage thumbnail;
        // Where Qt's scales of the decoded photo down to its thumbnail wait
        // on nobody's stack (see runWhereQtWorksInline).
        if (reader)
            MGraphX::runWhereQtWorksInline([&] {
                thumbnail = reader(
                    job.path, &problem, [state] { return state->abandoned.load() || quitting.load(); });
            });
        QMutexLocker lock(&shared->mutex);
        shared->budget.give(cost);
        shared->changed.wakeAll();
        shared->queue.finished(job.token);
        // A read cut short has nothing to tell: it ends only for a loader
        // that has gone or a program that quits.
        ThumbnailLoader* receiver = problem == PhotoProblem::Cancelled ? nullptr : shared->receiver;
        if (receiver) {
            QMetaObject::invokeMethod(
                receiver,
                [receiver, job, thumbnail, problem] {
                    emit receiver->decoded(job.row, job.token, thumbnail, problem);
                },
                Qt::QueuedConnection);
        }
    }
}

ThumbnailLoader::ThumbnailLoader(Reader reader, Measure measure, QObject* parent)
    : QObject(parent)
    , shared(std::make_shared<Shared>())
{
    shared->receiver = this;
    shared->reader = std::move(reader);
    shared->measure = std::move(measure);
    if (QCoreApplication* application = QCoreApplication::instance()) {
        connect(application, &QCoreApplication::aboutToQuit, this, &ThumbnailLoader::abandon);
        // Once for the application, not with each loader: the decodes of a
        // loader already gone may still run when the program quits.
        static const char waits[] = "_gw_thumbnail_pool_waited_at_quit";
        if (!application->property(waits).toBool()) {
            application->setProperty(waits, true);
            connect(application, &QCoreApplication::aboutToQuit, application, [] {
                // The pool is waited for at exit in any case, but then after
                // the application and the readers' statics have gone, and a
                // decode still under way would reach them in the middle of
                // their destruction. Told to end, the decodes end soon.
                quitting.store(true);
                thumbnailPool().waitForDone();
                quitting.store(false);
            });
        }
    }
}

ThumbnailLoader::~ThumbnailLoader()
{
    abandon();
}

void ThumbnailLoader::abandon()
{
    shared->abandoned.store(true);
    QMutexLocker lock(&shared->mutex);
    shared->receiver = nullptr;
    shared->queue.clear();
    shared->changed.wakeAll();
}

int ThumbnailLoader::threadCount()
{
    return thumbnailPool().maxThreadCount();
}

void ThumbnailLoader::request(int row, quint64 token, const QString& path)
{
    QMutexLocker lock(&shared->mutex);
    shared->queue.push({ row, token, path });
    // A worker per request, up to one per processor; each takes photos
    // until the queue is empty. Counting only the queued photos would start
    // none for a request that comes while every worker decodes.
    if (shared->workers < threadCount()) {
        ++shared->workers;
        thumbnailPool().start(new ThumbnailWorker(shared));
    }
}

void ThumbnailLoader::clear()
{
    QMutexLocker lock(&shared->mutex);
    shared->queue.clear();
}

void ThumbnailLoader::setReader(Reader reader)
{
    QMutexLocker lock(&shared->mutex);
    shared->reader = std::move(reader);
}

void ThumbnailLoader::setMeasure(Measure measure)
{
    QMutexLocker lock(&shared->mutex);
    shared->measure = std::move(measure);
}

void ThumbnailLoader::setMemoryBudget(qint64 bytes)
{
    QMutexLocker lock(&shared->mutex);
    shared->budget.setLimit(bytes);
    shared->changed.wakeAll();
}

qint64 ThumbnailLoader::memoryBudget() const
{
    QMutexLocker lock(&shared->mutex);
    return shared->budget.limit();
}

int ThumbnailLoader::roomHolds() const
{
    QMutexLocker lock(&shared->mutex);
    return shared->holds;
}

#include "photos/ThumbnailLoader.h"

#include <QMutex>
#include <QMutexLocker>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>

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
    QMutex mutex;
    ThumbnailLoader* receiver = nullptr;
    Reader reader;
    ThumbnailQueue queue;
    int workers = 0;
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
        {
            QMutexLocker lock(&shared->mutex);
            if (!shared->receiver || !shared->queue.takeNewest(&job)) {
                --shared->workers;
                return;
            }
            reader = shared->reader;
        }
        PhotoProblem problem = PhotoProblem::None;
        const QImage thumbnail = reader ? reader(job.path, &problem) : QImage();
        QMutexLocker lock(&shared->mutex);
        shared->queue.finished(job.token);
        if (ThumbnailLoader* receiver = shared->receiver) {
            QMetaObject::invokeMethod(
                receiver,
                [receiver, job, thumbnail, problem] {
                    emit receiver->decoded(job.row, job.token, thumbnail, problem);
                },
                Qt::QueuedConnection);
        }
    }
}

ThumbnailLoader::ThumbnailLoader(Reader reader, QObject* parent)
    : QObject(parent)
    , shared(std::make_shared<Shared>())
{
    shared->receiver = this;
    shared->reader = std::move(reader);
}

ThumbnailLoader::~ThumbnailLoader()
{
    QMutexLocker lock(&shared->mutex);
    shared->receiver = nullptr;
    shared->queue.clear();
}

int ThumbnailLoader::threadCount()
{
    return thumbnailPool().maxThreadCount();
}

void ThumbnailLoader::request(int row, quint64 token, const QString& path)
{
    QMutexLocker lock(&shared->mutex);
    shared->queue.push({ row, token, path });
    // One worker per queued photo, up to one per processor; each takes
    // photos until the queue is empty.
    if (shared->workers < threadCount() && shared->workers < shared->queue.size()) {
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

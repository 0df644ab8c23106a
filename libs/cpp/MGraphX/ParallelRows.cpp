#include "ParallelRows.h"

#include <QRunnable>
#include <QThread>
#include <QThreadPool>

#if defined(Q_OS_LINUX)
#include <sched.h>
#endif

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace MGraphX {

namespace {

thread_local bool rowsOnCallingThread = false;

// Below this much work a job stays on the caller: waking helpers costs more.
constexpr qint64 minimumParallelCost = 1 << 16;

// Processors this process may run on: a CPU affinity mask (taskset, a
// container's CPU set) can allow fewer than the machine has.
int usableProcessors()
{
#if defined(Q_OS_LINUX)
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
        return std::min(CPU_COUNT(&allowed), QThread::idealThreadCount());
#endif
    return QThread::idealThreadCount();
}

// A private pool, so full-size photos never queue behind (or starve) the
// tasks of Qt's global pool, which runs the preview's operations themselves.
QThreadPool& workerPool()
{
    static QThreadPool pool;
    static const bool sized = [] {
        pool.setMaxThreadCount(std::max(1, usableProcessors() - 1));
        return true;
    }();
    Q_UNUSED(sized)
    return pool;
}

// Shared between the caller and its helpers; a helper that starts after all
// blocks are taken only touches this object, which it keeps alive itself.
struct Job {
    std::function<void(int, int)> const* work = nullptr;
    int count = 0;
    int blockSize = 1;
    int blocks = 0;
    std::atomic<int> next { 0 };
    std::mutex mutex;
    std::condition_variable allDone;
    int done = 0;

    void runBlocks()
    {
        for (;;) {
            const int block = next.fetch_add(1, std::memory_order_relaxed);
            if (block >= blocks)
                return;
            const int first = block * blockSize;
            (*work)(first, std::min(count, first + blockSize));
            std::lock_guard<std::mutex> lock(mutex);
            if (++done == blocks)
                allDone.notify_all();
        }
    }
};

} // namespace

int parallelRowsThreadCount()
{
    return workerPool().maxThreadCount() + 1;
}

void setRowsOnCallingThread(bool on)
{
    rowsOnCallingThread = on;
}

void parallelRows(int count, qint64 costPerIndex, const std::function<void(int first, int last)>& work)
{
    if (count <= 0)
        return;
    const int threads = parallelRowsThreadCount();
    if (threads <= 1 || rowsOnCallingThread || count == 1
        || qint64(count) * std::max<qint64>(costPerIndex, 1) < minimumParallelCost) {
        work(0, count);
        return;
    }

    auto job = std::make_shared<Job>();
    job->work = &work;
    job->count = count;
    // A few blocks per thread even out rows of unequal cost.
    const int wantedBlocks = std::min(count, threads * 4);
    job->blockSize = (count + wantedBlocks - 1) / wantedBlocks;
    job->blocks = (count + job->blockSize - 1) / job->blockSize;

    const int helpers = std::min(threads - 1, job->blocks - 1);
    for (int i = 0; i < helpers; ++i)
        workerPool().start(QRunnable::create([job] { job->runBlocks(); }));
    job->runBlocks();

    std::unique_lock<std::mutex> lock(job->mutex);
    job->allDone.wait(lock, [&] { return job->done == job->blocks; });
}

} // namespace MGraphX

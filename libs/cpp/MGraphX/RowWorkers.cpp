/*
 * Cuts a range of rows into nearly equal blocks, queues all but the first on a pool created at
 * first use, and waits on a semaphore until the queued ones have reported back.
 */
#include "RowWorkers.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>

namespace MGraphX {

namespace {

// Below this amount of work a thread hand-over costs more than it saves.
constexpr qint64 minimumParallelCost = 256 * 1024;

QThreadPool* imagePool()
{
    static QThreadPool pool;
    static const bool configured = [] {
        pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
        pool.setExpiryTimeout(30000);
        return true;
    }();
    Q_UNUSED(configured)
    return &pool;
}

} // namespace

int rowBlockCount(int count, qint64 costPerItem)
{
    // A cost below 1 counts as 1. 50 items at 4096 make 204800, under the minimum of 262144, so
    // one block; 100 items make 409600 and are split.
    if (count <= 1 || qint64(count) * std::max<qint64>(costPerItem, 1) < minimumParallelCost)
        return count > 0 ? 1 : 0;
    return std::min(count, std::max(1, QThread::idealThreadCount()));
}

void runOnRowBlocks(int count, qint64 costPerItem, const std::function<void(int first, int end)>& work)
{
    const int blocks = rowBlockCount(count, costPerItem);
    if (blocks <= 0)
        return;
    if (blocks == 1) {
        work(0, count);
        return;
    }
    // Multiplying before dividing spreads the remainder: 10 items in 4 blocks start at 0, 2, 5 and
    // 7.
    auto blockStart = [count, blocks](int block) { return int(qint64(count) * block / blocks); };

    QSemaphore done;
    QThreadPool* pool = imagePool();
    for (int block = 1; block < blocks; ++block) {
        const int first = blockStart(block);
        const int end = blockStart(block + 1);
        pool->start([&work, &done, first, end] {
            work(first, end);
            done.release();
        });
    }
    work(0, blockStart(1));
    done.acquire(blocks - 1);
}

} // namespace MGraphX

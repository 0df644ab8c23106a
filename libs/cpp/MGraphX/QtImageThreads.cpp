#include "QtImageThreads.h"

#include <QRunnable>
#include <QThread>
#include <QThreadPool>

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

namespace MGraphX {

namespace {

// Lends Qt's global pool one thread more while it lives. The count is set
// under a lock of ours, as two lenders reading and writing it at once would
// lose one's change.
class PoolThreadLoan {
public:
    PoolThreadLoan() { lend(1); }
    ~PoolThreadLoan() { lend(-1); }
    PoolThreadLoan(const PoolThreadLoan&) = delete;
    PoolThreadLoan& operator=(const PoolThreadLoan&) = delete;

private:
    static void lend(int threads)
    {
        static std::mutex mutex;
        const std::lock_guard<std::mutex> lock(mutex);
        QThreadPool* const pool = QThreadPool::globalInstance();
        pool->setMaxThreadCount(pool->maxThreadCount() + threads);
    }
};

// Shared by the caller and the pool thread; whoever lets go last frees it,
// so the pool thread touches nothing of the caller's once it has said so.
struct Handover {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::exception_ptr thrown;
};

} // namespace

bool qtWorksInline()
{
    return QThreadPool::globalInstance()->contains(QThread::currentThread());
}

void runWhereQtWorksInline(const std::function<void()>& work)
{
    if (qtWorksInline()) {
        work();
        return;
    }
    auto handover = std::make_shared<Handover>();
    // Taken before the start, so the pool has room for the work at once.
    auto loan = std::make_shared<PoolThreadLoan>();
    QThreadPool::globalInstance()->start(QRunnable::create([handover, loan, &work]() mutable {
        try {
            work();
        } catch (...) {
            handover->thrown = std::current_exception();
        }
        loan.reset();
        // Told under the lock: the caller cannot have gone before it is
        // released, and nothing of the caller's is touched after.
        const std::lock_guard<std::mutex> lock(handover->mutex);
        handover->done = true;
        handover->ended.notify_one();
    }));
    std::unique_lock<std::mutex> lock(handover->mutex);
    handover->ended.wait(lock, [&] { return handover->done; });
    if (handover->thrown)
        std::rethrow_exception(handover->thrown);
}

} // namespace MGraphX

// Tells ThreadSanitizer about Qt's synchronisation.
//
// Qt is not built with ThreadSanitizer, so it sees neither Qt's locks (a
// futex under an atomic word) nor the hand-over of a task to a pool thread:
// without help every mutex-guarded member and every captured value of a
// QtConcurrent or QThreadPool task is reported as a race. Linked into each
// test program of a GLINTWAVE_TSAN build, the functions below take the place
// of Qt's own (the program's definition of a symbol comes before the shared
// library's), mark the happens-before edge with __tsan_release/__tsan_acquire
// and forward to Qt's function, found with dlsym(RTLD_NEXT).
//
// Only calls into QtCore from our code (and from Qt's other libraries) pass
// through here: QtCore binds its calls to itself directly. What Qt does
// inside, its own members under its own locks, is not instrumented; the
// memory its code touches through malloc, free or memcpy is left out too
// (ignore_noninstrumented_modules in the tests' TSAN_OPTIONS). Each edge is
// one that Qt guarantees; only the event queues' is drawn wider (below).
// QFuture::isFinished(), a relaxed load, gets none: it orders nothing.
//
// The functions are declared under their mangled names (asm labels), as a
// destructor cannot be replaced by defining a member.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QFutureInterfaceBase>
#include <QMutex>
#include <QRunnable>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QVariant>
#include <QWaitCondition>

#include <dlfcn.h>
#include <sanitizer/tsan_interface.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

// Qt's function of that mangled name, as a plain function taking `this` first.
template <typename Function> Function real(const char* symbol)
{
    void* found = dlsym(RTLD_NEXT, symbol);
    if (!found) {
        std::fprintf(stderr, "QtSynchronisation: %s not found in Qt\n", symbol);
        std::abort();
    }
    return reinterpret_cast<Function>(found);
}

// Inside a replacement: `forward` is Qt's function of the same mangled name
// and type.
#define GW_REAL(replacement, symbol) static const auto forward = real<decltype(&replacement)>(symbol)

// After a call that may or may not take its lock or semaphore.
bool acquiredIf(bool taken, void* sync)
{
    if (taken)
        __tsan_acquire(sync);
    return taken;
}

// After QWaitCondition::wait(): the mutex is held again, the wake came first.
bool afterWait(bool woken, QWaitCondition* condition, QMutex* mutex)
{
    __tsan_acquire(mutex);
    __tsan_acquire(condition);
    return woken;
}

void* futureSync(const QFutureInterfaceBase* future)
{
    // Every copy of a QFutureInterface shares one private part, and with it
    // one mutex: the task's copy and the caller's QFuture meet there.
    return future->mutex();
}

// Queued signals, QMetaObject::invokeMethod() and posted events reach the
// receiving thread through Qt's event queues, under Qt's own locks. Their
// posting happens inside Qt, out of our reach, so one address stands for
// all the queues: what a thread did before it emitted, invoked or posted
// comes before every queued call or posted event delivered after that. This
// orders a little more than Qt does (the queues of other threads too): it
// may hide a race between threads that only ever meet through the event
// queues of a third, but never reports one that Qt rules out.
char eventQueues;

bool deliveringEvent(void** data)
{
    const QEvent::Type type = static_cast<const QEvent*>(data[1])->type();
    if (type == QEvent::MetaCall || type == QEvent::FutureCallOut || type >= QEvent::User)
        __tsan_acquire(&eventQueues);
    return false; // Qt delivers the event as usual
}

// Qt calls this hook in the receiving thread before it delivers each event.
[[maybe_unused]] const bool deliveryHooked
    = QInternal::registerCallback(QInternal::EventNotifyCallback, deliveringEvent);

// A task handed to a pool thread, wrapped so that the thread that runs it
// first acquires what the starting thread released: the pool's queue is
// guarded by Qt's own lock, which ThreadSanitizer does not see.
class HandedOver final : public QRunnable {
public:
    HandedOver(QRunnable* task, QThreadPool* pool)
        : task(task)
        , pool(pool)
    {
        __tsan_release(this);
    }

    ~HandedOver() override
    {
        if (task->autoDelete())
            delete task;
        // The task's end, its destruction included, comes before waitForDone() returns.
        __tsan_release(pool);
    }

    void run() override
    {
        __tsan_acquire(this);
        task->run();
    }

private:
    QRunnable* task;
    QThreadPool* pool;
};

// QThreadPool::start(std::function) makes its QRunnable inside Qt, out of
// our reach: it is made here instead.
class FunctionTask final : public QRunnable {
public:
    explicit FunctionTask(std::function<void()> function)
        : function(std::move(function))
    {
    }
    void run() override { function(); }

private:
    std::function<void()> function;
};

QRunnable* handOver(QRunnable* task, QThreadPool* pool)
{
    auto* wrapped = new HandedOver(task, pool);
    // A QtConcurrent task names itself as its future's runnable, so that a
    // thread waiting for the future runs it at once if it is still queued
    // (a pool thread waiting for a task of its own pool must not wait for a
    // free thread): the queue now holds the wrapper, so the future names it.
    if (auto* future = dynamic_cast<QFutureInterfaceBase*>(task))
        future->setRunnable(wrapped);
    return wrapped;
}

} // namespace

extern "C" {

// QMutex: lock() and unlock() are what QMutexLocker calls; QBasicMutex's
// inline fast path is an atomic compiled into our code, which the sanitizer
// sees, and its slow path is lockInternal()/unlockInternal().
void gwMutexLock(QMutex* mutex) __asm__("_ZN6QMutex4lockEv");
void gwMutexLock(QMutex* mutex)
{
    GW_REAL(gwMutexLock, "_ZN6QMutex4lockEv");
    forward(mutex);
    __tsan_acquire(mutex);
}

bool gwMutexTryLock(QMutex* mutex, int timeout) __asm__("_ZN6QMutex7tryLockEi");
bool gwMutexTryLock(QMutex* mutex, int timeout)
{
    GW_REAL(gwMutexTryLock, "_ZN6QMutex7tryLockEi");
    return acquiredIf(forward(mutex, timeout), mutex);
}

void gwMutexUnlock(QMutex* mutex) __asm__("_ZN6QMutex6unlockEv");
void gwMutexUnlock(QMutex* mutex)
{
    GW_REAL(gwMutexUnlock, "_ZN6QMutex6unlockEv");
    __tsan_release(mutex);
    forward(mutex);
}

void gwBasicMutexLock(QBasicMutex* mutex) __asm__("_ZN11QBasicMutex12lockInternalEv");
void gwBasicMutexLock(QBasicMutex* mutex)
{
    GW_REAL(gwBasicMutexLock, "_ZN11QBasicMutex12lockInternalEv");
    forward(mutex);
    __tsan_acquire(mutex);
}

bool gwBasicMutexLockFor(QBasicMutex* mutex, int timeout) __asm__("_ZN11QBasicMutex12lockInternalEi");
bool gwBasicMutexLockFor(QBasicMutex* mutex, int timeout)
{
    GW_REAL(gwBasicMutexLockFor, "_ZN11QBasicMutex12lockInternalEi");
    return acquiredIf(forward(mutex, timeout), mutex);
}

void gwBasicMutexUnlock(QBasicMutex* mutex) __asm__("_ZN11QBasicMutex14unlockInternalEv");
void gwBasicMutexUnlock(QBasicMutex* mutex)
{
    GW_REAL(gwBasicMutexUnlock, "_ZN11QBasicMutex14unlockInternalEv");
    __tsan_release(mutex);
    forward(mutex);
}

// QWaitCondition::wait() gives the mutex up and takes it again inside Qt;
// a wake orders what the waker did before it before what the woken does after.
bool gwConditionWait(QWaitCondition* condition, QMutex* mutex, QDeadlineTimer deadline) __asm__(
    "_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer");
bool gwConditionWait(QWaitCondition* condition, QMutex* mutex, QDeadlineTimer deadline)
{
    GW_REAL(gwConditionWait, "_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer");
    __tsan_release(mutex);
    return afterWait(forward(condition, mutex, deadline), condition, mutex);
}

bool gwConditionWaitMs(QWaitCondition* condition, QMutex* mutex, unsigned long time) __asm__(
    "_ZN14QWaitCondition4waitEP6QMutexm");
bool gwConditionWaitMs(QWaitCondition* condition, QMutex* mutex, unsigned long time)
{
    GW_REAL(gwConditionWaitMs, "_ZN14QWaitCondition4waitEP6QMutexm");
    __tsan_release(mutex);
    return afterWait(forward(condition, mutex, time), condition, mutex);
}

void gwConditionWakeOne(QWaitCondition* condition) __asm__("_ZN14QWaitCondition7wakeOneEv");
void gwConditionWakeOne(QWaitCondition* condition)
{
    GW_REAL(gwConditionWakeOne, "_ZN14QWaitCondition7wakeOneEv");
    __tsan_release(condition);
    forward(condition);
}

void gwConditionWakeAll(QWaitCondition* condition) __asm__("_ZN14QWaitCondition7wakeAllEv");
void gwConditionWakeAll(QWaitCondition* condition)
{
    GW_REAL(gwConditionWakeAll, "_ZN14QWaitCondition7wakeAllEv");
    __tsan_release(condition);
    forward(condition);
}

// QSemaphore: a release orders what came before it before the acquire that takes it.
void gwSemaphoreAcquire(QSemaphore* semaphore, int n) __asm__("_ZN10QSemaphore7acquireEi");
void gwSemaphoreAcquire(QSemaphore* semaphore, int n)
{
    GW_REAL(gwSemaphoreAcquire, "_ZN10QSemaphore7acquireEi");
    forward(semaphore, n);
    __tsan_acquire(semaphore);
}

bool gwSemaphoreTryAcquire(QSemaphore* semaphore, int n) __asm__("_ZN10QSemaphore10tryAcquireEi");
bool gwSemaphoreTryAcquire(QSemaphore* semaphore, int n)
{
    GW_REAL(gwSemaphoreTryAcquire, "_ZN10QSemaphore10tryAcquireEi");
    return acquiredIf(forward(semaphore, n), semaphore);
}

bool gwSemaphoreTryAcquireFor(QSemaphore* semaphore, int n, int timeout) __asm__(
    "_ZN10QSemaphore10tryAcquireEii");
bool gwSemaphoreTryAcquireFor(QSemaphore* semaphore, int n, int timeout)
{
    GW_REAL(gwSemaphoreTryAcquireFor, "_ZN10QSemaphore10tryAcquireEii");
    return acquiredIf(forward(semaphore, n, timeout), semaphore);
}

void gwSemaphoreRelease(QSemaphore* semaphore, int n) __asm__("_ZN10QSemaphore7releaseEi");
void gwSemaphoreRelease(QSemaphore* semaphore, int n)
{
    GW_REAL(gwSemaphoreRelease, "_ZN10QSemaphore7releaseEi");
    __tsan_release(semaphore);
    forward(semaphore, n);
}

// QThreadPool: what the starting thread did comes before the task's run;
// the task's end comes before waitForDone() (and the pool's destructor,
// which waits) returns.
void gwPoolStart(QThreadPool* pool, QRunnable* task, int priority) __asm__(
    "_ZN11QThreadPool5startEP9QRunnablei");
void gwPoolStart(QThreadPool* pool, QRunnable* task, int priority)
{
    GW_REAL(gwPoolStart, "_ZN11QThreadPool5startEP9QRunnablei");
    forward(pool, task ? handOver(task, pool) : nullptr, priority);
}

bool gwPoolTryStart(QThreadPool* pool, QRunnable* task) __asm__("_ZN11QThreadPool8tryStartEP9QRunnable");
bool gwPoolTryStart(QThreadPool* pool, QRunnable* task)
{
    GW_REAL(gwPoolTryStart, "_ZN11QThreadPool8tryStartEP9QRunnable");
    if (!task)
        return forward(pool, nullptr);
    QRunnable* wrapped = handOver(task, pool);
    if (forward(pool, wrapped))
        return true;
    // Not taken: the caller keeps its task, as with Qt's own tryStart().
    if (auto* future = dynamic_cast<QFutureInterfaceBase*>(task))
        future->setRunnable(task);
    const bool owned = task->autoDelete();
    task->setAutoDelete(false);
    delete wrapped;
    task->setAutoDelete(owned);
    return false;
}

void gwPoolStartFunction(QThreadPool* pool, std::function<void()> function, int priority) __asm__(
    "_ZN11QThreadPool5startESt8functionIFvvEEi");
void gwPoolStartFunction(QThreadPool* pool, std::function<void()> function, int priority)
{
    gwPoolStart(pool, new FunctionTask(std::move(function)), priority);
}

bool gwPoolWaitForDone(QThreadPool* pool, int timeout) __asm__("_ZN11QThreadPool11waitForDoneEi");
bool gwPoolWaitForDone(QThreadPool* pool, int timeout)
{
    GW_REAL(gwPoolWaitForDone, "_ZN11QThreadPool11waitForDoneEi");
    return acquiredIf(forward(pool, timeout), pool);
}

void gwPoolDestroy(QThreadPool* pool) __asm__("_ZN11QThreadPoolD1Ev");
void gwPoolDestroy(QThreadPool* pool)
{
    GW_REAL(gwPoolDestroy, "_ZN11QThreadPoolD1Ev");
    gwPoolWaitForDone(pool, -1);
    forward(pool);
}

// QThread: what the thread did comes before wait() returns. A thread that has
// already ended when wait() is called meets its waiter only under Qt's lock,
// so the thread's end is marked by a direct connection to its finished().
void gwThreadStart(QThread* thread, QThread::Priority priority) __asm__("_ZN7QThread5startENS_8PriorityE");
void gwThreadStart(QThread* thread, QThread::Priority priority)
{
    GW_REAL(gwThreadStart, "_ZN7QThread5startENS_8PriorityE");
    static const char noted[] = "_gw_tsan_finish_noted";
    if (!thread->property(noted).toBool()) {
        thread->setProperty(noted, true);
        QObject::connect(
            thread, &QThread::finished, thread, [thread] { __tsan_release(thread); }, Qt::DirectConnection);
    }
    forward(thread, priority);
}

bool gwThreadWait(QThread* thread, QDeadlineTimer deadline) __asm__("_ZN7QThread4waitE14QDeadlineTimer");
bool gwThreadWait(QThread* thread, QDeadlineTimer deadline)
{
    GW_REAL(gwThreadWait, "_ZN7QThread4waitE14QDeadlineTimer");
    return acquiredIf(forward(thread, deadline), thread);
}

bool gwThreadWaitMs(QThread* thread, unsigned long time) __asm__("_ZN7QThread4waitEm");
bool gwThreadWaitMs(QThread* thread, unsigned long time)
{
    GW_REAL(gwThreadWaitMs, "_ZN7QThread4waitEm");
    return acquiredIf(forward(thread, time), thread);
}

// Where an emitted signal, an invoked method or a posted event enters Qt's queues.
void gwActivate(QObject* sender, int signal, void** arguments) __asm__(
    "_ZN11QMetaObject8activateEP7QObjectiPPv");
void gwActivate(QObject* sender, int signal, void** arguments)
{
    GW_REAL(gwActivate, "_ZN11QMetaObject8activateEP7QObjectiPPv");
    __tsan_release(&eventQueues);
    forward(sender, signal, arguments);
}

void gwActivateOf(QObject* sender, const QMetaObject* meta, int signal, void** arguments) __asm__(
    "_ZN11QMetaObject8activateEP7QObjectPKS_iPPv");
void gwActivateOf(QObject* sender, const QMetaObject* meta, int signal, void** arguments)
{
    GW_REAL(gwActivateOf, "_ZN11QMetaObject8activateEP7QObjectPKS_iPPv");
    __tsan_release(&eventQueues);
    forward(sender, meta, signal, arguments);
}

void gwActivateAt(QObject* sender, int offset, int signal, void** arguments) __asm__(
    "_ZN11QMetaObject8activateEP7QObjectiiPPv");
void gwActivateAt(QObject* sender, int offset, int signal, void** arguments)
{
    GW_REAL(gwActivateAt, "_ZN11QMetaObject8activateEP7QObjectiiPPv");
    __tsan_release(&eventQueues);
    forward(sender, offset, signal, arguments);
}

bool gwInvokeMethod(QObject* receiver, QtPrivate::QSlotObjectBase* call, Qt::ConnectionType type,
    void* result) __asm__("_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14Co"
                          "nnectionTypeEPv");
bool gwInvokeMethod(
    QObject* receiver, QtPrivate::QSlotObjectBase* call, Qt::ConnectionType type, void* result)
{
    GW_REAL(gwInvokeMethod,
        "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv");
    __tsan_release(&eventQueues);
    return forward(receiver, call, type, result);
}

void gwPostEvent(QObject* receiver, QEvent* event, int priority) __asm__(
    "_ZN16QCoreApplication9postEventEP7QObjectP6QEventi");
void gwPostEvent(QObject* receiver, QEvent* event, int priority)
{
    GW_REAL(gwPostEvent, "_ZN16QCoreApplication9postEventEP7QObjectP6QEventi");
    __tsan_release(&eventQueues);
    forward(receiver, event, priority);
}

// QFuture: the task's reportFinished() comes before waitForFinished() and
// waitForResult() return in another thread.
void gwFutureReportFinished(QFutureInterfaceBase* future) __asm__(
    "_ZN20QFutureInterfaceBase14reportFinishedEv");
void gwFutureReportFinished(QFutureInterfaceBase* future)
{
    GW_REAL(gwFutureReportFinished, "_ZN20QFutureInterfaceBase14reportFinishedEv");
    __tsan_release(futureSync(future));
    // It also posts the finish to the future's watchers.
    __tsan_release(&eventQueues);
    forward(future);
}

void gwFutureWaitForFinished(QFutureInterfaceBase* future) __asm__(
    "_ZN20QFutureInterfaceBase15waitForFinishedEv");
void gwFutureWaitForFinished(QFutureInterfaceBase* future)
{
    GW_REAL(gwFutureWaitForFinished, "_ZN20QFutureInterfaceBase15waitForFinishedEv");
    forward(future);
    __tsan_acquire(futureSync(future));
}

void gwFutureWaitForResult(QFutureInterfaceBase* future, int index) __asm__(
    "_ZN20QFutureInterfaceBase13waitForResultEi");
void gwFutureWaitForResult(QFutureInterfaceBase* future, int index)
{
    GW_REAL(gwFutureWaitForResult, "_ZN20QFutureInterfaceBase13waitForResultEi");
    forward(future, index);
    __tsan_acquire(futureSync(future));
}

} // extern "C"

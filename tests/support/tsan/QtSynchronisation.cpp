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
// (the called_from_lib entries of suppressions.txt), while the same calls
// made by our code are seen. Deliveries
// are seen through Qt's event hook, the allocations of queued calls through
// the sanitizer's allocation hook and emits through Qt's signal spy hook.
// Each edge is one that Qt guarantees, keyed by what is handed over, so that
// a race of our code is never hidden by an unrelated hand-over;
// tests/support/tsan/tst_racereports.cpp checks both ways.
// QFuture::isFinished(), a relaxed load, gets none: it orders nothing.
//
// The functions are declared under their mangled names (asm labels), as a
// destructor cannot be replaced by defining a member.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QFutureInterfaceBase>
#include <QFutureWatcher>
#include <QMetaMethod>
#include <QMutex>
#include <QReadWriteLock>
#include <QRunnable>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QVariant>
#include <QWaitCondition>

#include <dlfcn.h>
#include <sanitizer/allocator_interface.h>
#include <sanitizer/tsan_interface.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

// Qt's hook for watching every emit, exported by QtCore for its test library.
struct QSignalSpyCallbackSet {
    using BeginCallback = void (*)(QObject* sender, int signal, void** arguments);
    using EndCallback = void (*)(QObject* sender, int signal);
    BeginCallback signal_begin_callback;
    BeginCallback slot_begin_callback;
    EndCallback signal_end_callback;
    EndCallback slot_end_callback;
};
void qt_register_signal_spy_callbacks(QSignalSpyCallbackSet* callbacks);

// ThreadSanitizer's annotations for code that must order nothing it does.
extern "C" {
void AnnotateIgnoreReadsBegin(const char* file, int line);
void AnnotateIgnoreReadsEnd(const char* file, int line);
void AnnotateIgnoreWritesBegin(const char* file, int line);
void AnnotateIgnoreWritesEnd(const char* file, int line);
void AnnotateIgnoreSyncBegin(const char* file, int line);
void AnnotateIgnoreSyncEnd(const char* file, int line);
}

namespace {

// Qt's function of that mangled name, as a plain function taking `this`
// first, found once. Not a static made on first use: its guard would order
// every thread's first call after all that the first caller did before its
// own. Two first calls at once both look it up, and find the same.
template <typename Function> Function real(std::atomic<void*>& found, const char* symbol)
{
    void* function = found.load(std::memory_order_relaxed);
    if (!function) {
        function = dlsym(RTLD_NEXT, symbol);
        if (!function) {
            std::fprintf(stderr, "QtSynchronisation: %s not found in Qt\n", symbol);
            std::abort();
        }
        found.store(function, std::memory_order_relaxed);
    }
    return reinterpret_cast<Function>(function);
}

// Inside a replacement: `forward` is Qt's function of the same mangled name
// and type.
#define GW_REAL(replacement, symbol)                                                                         \
    static std::atomic<void*> found;                                                                         \
    const auto forward = real<decltype(&replacement)>(found, symbol)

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

// The task's report of its end alone, inside the future's mutex.
void* futureFinished(const QFutureInterfaceBase* future)
{
    return reinterpret_cast<char*>(future->mutex()) + 1;
}

const QFutureInterfaceBase* watchedFuture(const QFutureWatcherBase* watcher)
{
    // Beyond its base a QFutureWatcher<T> holds only its QFuture<T>, itself
    // only the future's interface, whatever T is.
    static_assert(sizeof(QFutureWatcher<int>) == sizeof(QFutureWatcherBase) + sizeof(QFutureInterfaceBase));
    static_assert(sizeof(QFutureWatcher<void>) == sizeof(QFutureWatcherBase) + sizeof(QFutureInterfaceBase));
    return reinterpret_cast<const QFutureInterfaceBase*>(
        reinterpret_cast<const char*>(watcher) + sizeof(QFutureWatcherBase));
}

// Queued calls and posted events reach the receiving thread through Qt's
// event queues, under Qt's own locks. Each hand-over is marked where it is
// made and acquired where that very call or event is delivered, so that
// nothing else is ordered by it:
// - an event posted with QCoreApplication::postEvent(), QObject::deleteLater()
//   included: keyed by the event;
// - a queued call (QMetaCallEvent), whoever makes it (an emit, Qt's own
//   included, to a queued connection of any kind; QMetaObject::invokeMethod();
//   QTimer::singleShot() with no delay): Qt allocates its event in the
//   posting thread and posts it at once, inside Qt, so the allocation is
//   keyed (see allocated()) and the delivery of that event acquires it;
// - a functor that Qt may call from an event queue (connected with a queued
//   or automatic connection, queued with invokeMethod(), given to a
//   QTimer::singleShot()): wrapped in an OrderedSlot, whose call and
//   destruction (delivered or not) come after its making;
// - a QFutureWatcher's finished(): keyed by its future's end (see
//   futureFinished()); its other notices come after no more of the task
//   than Qt's lock orders when the future is handed to the watcher.
// A test run with -vs takes the signal spy hook over for its own log, and
// with it the watchers' finished().

// Qt 5.15's QMetaCallEvent (private, qobject_p.h), member for member: only its
// size is used, to tell its allocation from others; each delivery checks it.
struct MetaCallEventLayout : QEvent {
    MetaCallEventLayout() = delete;
    // QAbstractMetaCallEvent
    int signalId;
    const QObject* sender;
    QSemaphore* semaphore;
    // QMetaCallEvent
    void* slotObject;
    void** arguments;
    void* callFunction;
    int argumentCount;
    ushort methodOffset;
    ushort methodRelative;
    char preallocated[3 * (sizeof(void*) + sizeof(int))];
};

// An address inside the event that no lock or other key uses.
void* queuedCallKey(const volatile void* event)
{
    return const_cast<char*>(static_cast<const volatile char*>(event)) + 1;
}

// Every allocation of the size of a QMetaCallEvent, in the thread that makes
// it: what that thread did before comes before the delivery of the queued
// call, if that is what it becomes (it is posted by the thread that made it).
// The key goes with the memory when it is freed. The copies of the call's
// arguments are made after it: those our code makes (types of ours) are
// not ordered (README).
void allocated(const volatile void* block, std::size_t size)
{
    if (size == sizeof(MetaCallEventLayout))
        __tsan_release(queuedCallKey(block));
}

void freed(const volatile void* /*block*/)
{
}

// At each delivery of a queued call: Qt's event must be what the allocation
// hook looks for, else queued calls would go unordered without a word.
void checkLayout(const QEvent* event)
{
    const std::size_t size = __sanitizer_get_allocated_size(event);
    if (size != 0 && size != sizeof(MetaCallEventLayout)
        && std::strcmp(typeid(*event).name(), "15QMetaCallEvent") == 0) {
        std::fprintf(stderr, "QtSynchronisation: Qt's QMetaCallEvent takes %zu bytes, not %zu\n", size,
            sizeof(MetaCallEventLayout));
        std::abort();
    }
}

// The signals a class declares itself, clones for default arguments included.
int ownSignalCount(const QMetaObject* meta)
{
    int count = 0;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        if (meta->method(i).methodType() == QMetaMethod::Signal)
            ++count;
    }
    return count;
}

// The index Qt's signal spy hook reports for the signal that connect() names
// by its member function pointer: the signals of the base classes come first.
int signalIndex(const QMetaObject* meta, void** signal)
{
    for (; meta; meta = meta->superClass()) {
        int local = -1;
        void* arguments[] = { &local, signal };
        meta->static_metacall(QMetaObject::IndexOfMethod, 0, arguments);
        if (local >= 0 && local < ownSignalCount(meta)) {
            for (const QMetaObject* base = meta->superClass(); base; base = base->superClass())
                local += ownSignalCount(base);
            return local;
        }
    }
    return -1;
}

// A slot that may be called from an event queue, wrapped around Qt's. Its
// keys: its making (a queued invokeMethod() posts it right after), which
// comes before all it does, its destruction included, delivered or not; and
// the end of each call, which comes before its destruction wherever the last
// reference goes. Its fields are read only after its making is acquired.
class OrderedSlot final : public QtPrivate::QSlotObjectBase {
public:
    explicit OrderedSlot(QtPrivate::QSlotObjectBase* slot)
        : QSlotObjectBase(&impl)
        , slot(slot)
    {
        __tsan_release(made());
    }

private:
    void* made() { return this; }
    void* called() { return reinterpret_cast<char*>(this) + 1; }

    static void impl(int which, QSlotObjectBase* base, QObject* receiver, void** arguments, bool* result)
    {
        auto* self = static_cast<OrderedSlot*>(base);
        switch (which) {
        case Call:
            __tsan_acquire(self->made());
            self->slot->call(receiver, arguments);
            __tsan_release(self->called());
            break;
        case Compare:
            __tsan_acquire(self->made());
            *result = self->slot->compare(arguments);
            break;
        case Destroy:
            __tsan_acquire(self->made());
            __tsan_acquire(self->called());
            self->slot->destroyIfLastRef();
            delete self;
            break;
        default:
            break;
        }
    }

    QtPrivate::QSlotObjectBase* slot;
};

// The index Qt's signal spy hook reports for QFutureWatcherBase::finished().
int watcherFinishedIndex()
{
    auto finished = &QFutureWatcherBase::finished;
    const int index = signalIndex(&QFutureWatcherBase::staticMetaObject, reinterpret_cast<void**>(&finished));
    if (index < 0) {
        std::fprintf(stderr, "QtSynchronisation: QFutureWatcherBase::finished() not found\n");
        std::abort();
    }
    return index;
}

// Found before any thread starts: a static made on first use would order
// every later user after the first.
const int watcherFinished = watcherFinishedIndex();

// A watcher emits finished() only on the notice its future's end posted (or
// that a watcher handed an ended future posts under the future's lock).
void emitting(QObject* sender, int signal, void** /*arguments*/)
{
    if (signal != watcherFinished)
        return;
    if (const auto* watcher = qobject_cast<const QFutureWatcherBase*>(sender))
        __tsan_acquire(futureFinished(watchedFuture(watcher)));
}

QSignalSpyCallbackSet emitHook = { emitting, nullptr, nullptr, nullptr };

// Qt calls this hook in the receiving thread before it delivers each event.
bool deliveringEvent(void** data)
{
    auto* event = static_cast<QEvent*>(data[1]);
    __tsan_acquire(event);
    if (event->type() == QEvent::MetaCall) {
        checkLayout(event);
        __tsan_acquire(queuedCallKey(event));
    }
    return false; // Qt delivers the event as usual
}

[[maybe_unused]] const bool deliveryHooked
    = QInternal::registerCallback(QInternal::EventNotifyCallback, deliveringEvent);
[[maybe_unused]] const bool emitsHooked = (qt_register_signal_spy_callbacks(&emitHook), true);
[[maybe_unused]] const bool allocationsHooked
    = __sanitizer_install_malloc_and_free_hooks(allocated, freed) != 0;

// The shim's own bookkeeping, shared by threads that Qt orders in no way:
// neither its lock nor what it guards may order them for the sanitizer.
class Unseen {
public:
    Unseen()
    {
        AnnotateIgnoreSyncBegin(__FILE__, __LINE__);
        AnnotateIgnoreReadsBegin(__FILE__, __LINE__);
        AnnotateIgnoreWritesBegin(__FILE__, __LINE__);
    }
    ~Unseen()
    {
        AnnotateIgnoreWritesEnd(__FILE__, __LINE__);
        AnnotateIgnoreReadsEnd(__FILE__, __LINE__);
        AnnotateIgnoreSyncEnd(__FILE__, __LINE__);
    }
    Unseen(const Unseen&) = delete;
    Unseen& operator=(const Unseen&) = delete;
};

// The auto-deleting tasks handed over and not ended, each with how many of
// its starts are under way. Qt counts them the same way in the task (one
// task may be started, or tried, from several threads at once) and deletes
// it after the end of its last; the shim hands Qt wrappers instead, and
// counts here, never writing the task's own count, which its owner reads.
class Starts {
public:
    void add(QRunnable* task)
    {
        const Unseen unseen;
        std::lock_guard<std::mutex> lock(mutex);
        ++counts[task];
    }
    // True when that was its last start under way.
    bool remove(QRunnable* task)
    {
        const Unseen unseen;
        std::lock_guard<std::mutex> lock(mutex);
        const auto found = counts.find(task);
        if (found == counts.end() || --found->second > 0)
            return false;
        counts.erase(found);
        return true;
    }

private:
    std::mutex mutex;
    std::unordered_map<QRunnable*, int> counts;
};

Starts& starts()
{
    // Made before any thread starts (see below), not on first use: the
    // guard of a static made on first use would order its users.
    static Starts all;
    return all;
}
[[maybe_unused]] Starts& startsMade = starts();

// A task handed to a pool thread, wrapped so that the thread that runs it
// first acquires what the starting thread released: the pool's queue is
// guarded by Qt's own lock, which ThreadSanitizer does not see.
class HandedOver final : public QRunnable {
public:
    HandedOver(QRunnable* task, QThreadPool* pool)
        : task(task)
        , pool(pool)
        , owned(task->autoDelete())
    {
        if (owned) {
            starts().add(task);
            // Qt counts the starts under its pool's lock: every start and try
            // of a task comes before its deletion.
            __tsan_release(task);
        }
        __tsan_release(this);
    }

    ~HandedOver() override
    {
        if (owned && lastStartEnded())
            delete task;
        // The task's end, its destruction included, comes before waitForDone() returns.
        __tsan_release(pool);
    }

    // Not taken by the pool: the caller keeps its task, as with Qt's own tryStart().
    void turnedDown()
    {
        if (owned)
            lastStartEnded();
        owned = false;
    }

    void run() override
    {
        __tsan_acquire(this);
        task->run();
    }

private:
    bool lastStartEnded()
    {
        __tsan_release(task);
        if (!starts().remove(task))
            return false;
        __tsan_acquire(task);
        return true;
    }

    QRunnable* task;
    QThreadPool* pool;
    bool owned;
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

HandedOver* handOver(QRunnable* task, QThreadPool* pool)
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

// Where a functor or a member function pointer is connected to a signal.
QMetaObject::Connection gwConnect(const QObject* sender, void** signal, const QObject* receiver,
    void** slotPointer, QtPrivate::QSlotObjectBase* slot, Qt::ConnectionType type, const int* types,
    const QMetaObject* senderMeta) __asm__("_ZN7QObject11connectImplEPKS_PPvS1_S3_PN9QtPrivate15QSlotObjectB"
                                           "aseEN2Qt14ConnectionTypeEPKiPK11QMetaObject");
QMetaObject::Connection gwConnect(const QObject* sender, void** signal, const QObject* receiver,
    void** slotPointer, QtPrivate::QSlotObjectBase* slot, Qt::ConnectionType type, const int* types,
    const QMetaObject* senderMeta)
{
    GW_REAL(gwConnect,
        "_ZN7QObject11connectImplEPKS_PPvS1_S3_"
        "PN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPKiPK11QMetaO"
        "bject");
    // A direct connection never queues a call.
    if (slot && (int(type) & ~int(Qt::UniqueConnection)) != Qt::DirectConnection)
        slot = new OrderedSlot(slot);
    return forward(sender, signal, receiver, slotPointer, slot, type, types, senderMeta);
}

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

} // extern "C"

namespace {

struct HeldLock {
    const QReadWriteLock* lock;
    bool write;
};

thread_local std::vector<HeldLock> heldLocks;

void* writersKey(const QReadWriteLock* lock)
{
    return const_cast<QReadWriteLock*>(lock);
}

void* readersKey(const QReadWriteLock* lock)
{
    return reinterpret_cast<char*>(const_cast<QReadWriteLock*>(lock)) + 1;
}

bool lockTaken(bool taken, const QReadWriteLock* lock, bool write)
{
    if (!taken)
        return false;
    __tsan_acquire(writersKey(lock));
    if (write)
        __tsan_acquire(readersKey(lock));
    heldLocks.push_back({ lock, write });
    return true;
}

} // namespace

extern "C" {

// QReadWriteLock: a writer comes after every earlier holder, a reader after
// every earlier writer only; two readers order nothing. Its unlock() does not
// say which it ends, so each thread notes what it holds (a recursive lock
// may be held more than once).
void gwReadLock(QReadWriteLock* lock) __asm__("_ZN14QReadWriteLock11lockForReadEv");
void gwReadLock(QReadWriteLock* lock)
{
    GW_REAL(gwReadLock, "_ZN14QReadWriteLock11lockForReadEv");
    forward(lock);
    lockTaken(true, lock, false);
}

bool gwTryReadLock(QReadWriteLock* lock) __asm__("_ZN14QReadWriteLock14tryLockForReadEv");
bool gwTryReadLock(QReadWriteLock* lock)
{
    GW_REAL(gwTryReadLock, "_ZN14QReadWriteLock14tryLockForReadEv");
    return lockTaken(forward(lock), lock, false);
}

bool gwTryReadLockFor(QReadWriteLock* lock, int timeout) __asm__("_ZN14QReadWriteLock14tryLockForReadEi");
bool gwTryReadLockFor(QReadWriteLock* lock, int timeout)
{
    GW_REAL(gwTryReadLockFor, "_ZN14QReadWriteLock14tryLockForReadEi");
    return lockTaken(forward(lock, timeout), lock, false);
}

void gwWriteLock(QReadWriteLock* lock) __asm__("_ZN14QReadWriteLock12lockForWriteEv");
void gwWriteLock(QReadWriteLock* lock)
{
    GW_REAL(gwWriteLock, "_ZN14QReadWriteLock12lockForWriteEv");
    forward(lock);
    lockTaken(true, lock, true);
}

bool gwTryWriteLock(QReadWriteLock* lock) __asm__("_ZN14QReadWriteLock15tryLockForWriteEv");
bool gwTryWriteLock(QReadWriteLock* lock)
{
    GW_REAL(gwTryWriteLock, "_ZN14QReadWriteLock15tryLockForWriteEv");
    return lockTaken(forward(lock), lock, true);
}

bool gwTryWriteLockFor(QReadWriteLock* lock, int timeout) __asm__("_ZN14QReadWriteLock15tryLockForWriteEi");
bool gwTryWriteLockFor(QReadWriteLock* lock, int timeout)
{
    GW_REAL(gwTryWriteLockFor, "_ZN14QReadWriteLock15tryLockForWriteEi");
    return lockTaken(forward(lock, timeout), lock, true);
}

void gwReadWriteUnlock(QReadWriteLock* lock) __asm__("_ZN14QReadWriteLock6unlockEv");
void gwReadWriteUnlock(QReadWriteLock* lock)
{
    GW_REAL(gwReadWriteUnlock, "_ZN14QReadWriteLock6unlockEv");
    for (auto held = heldLocks.rbegin(); held != heldLocks.rend(); ++held) {
        if (held->lock == lock) {
            __tsan_release(held->write ? writersKey(lock) : readersKey(lock));
            heldLocks.erase(std::next(held).base());
            break;
        }
    }
    forward(lock);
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
    HandedOver* wrapped = handOver(task, pool);
    if (forward(pool, wrapped))
        return true;
    if (auto* future = dynamic_cast<QFutureInterfaceBase*>(task))
        future->setRunnable(task);
    // The task itself is left alone: QtConcurrent tries one task from
    // several threads at once.
    wrapped->turnedDown();
    delete wrapped;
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

bool gwInvokeMethod(QObject* receiver, QtPrivate::QSlotObjectBase* call, Qt::ConnectionType type,
    void* result) __asm__("_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14Co"
                          "nnectionTypeEPv");
bool gwInvokeMethod(
    QObject* receiver, QtPrivate::QSlotObjectBase* call, Qt::ConnectionType type, void* result)
{
    GW_REAL(gwInvokeMethod,
        "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv");
    const bool queued = type == Qt::QueuedConnection || type == Qt::BlockingQueuedConnection
        || (type == Qt::AutoConnection && receiver && receiver->thread() != QThread::currentThread());
    if (call && receiver && queued)
        call = new OrderedSlot(call);
    return forward(receiver, call, type, result);
}

// A timer's functor may be called from the receiver's event queue (with no
// delay Qt queues it with invokeMethod(), inside Qt).
void gwSingleShot(int msec, Qt::TimerType timerType, const QObject* receiver,
    QtPrivate::QSlotObjectBase* call) __asm__("_ZN6QTimer14singleShotImplEiN2Qt9TimerTypeEPK7QObjectPN9QtPr"
                                              "ivate15QSlotObjectBaseE");
void gwSingleShot(
    int msec, Qt::TimerType timerType, const QObject* receiver, QtPrivate::QSlotObjectBase* call)
{
    GW_REAL(
        gwSingleShot, "_ZN6QTimer14singleShotImplEiN2Qt9TimerTypeEPK7QObjectPN9QtPrivate15QSlotObjectBaseE");
    forward(msec, timerType, receiver, call ? new OrderedSlot(call) : nullptr);
}

void gwPostEvent(QObject* receiver, QEvent* event, int priority) __asm__(
    "_ZN16QCoreApplication9postEventEP7QObjectP6QEventi");
void gwPostEvent(QObject* receiver, QEvent* event, int priority)
{
    GW_REAL(gwPostEvent, "_ZN16QCoreApplication9postEventEP7QObjectP6QEventi");
    __tsan_release(event);
    forward(receiver, event, priority);
}

// Qt's deleteLater() posts its event inside Qt, past the function above: it
// is posted here as Qt posts it.
void gwDeleteLater(QObject* object) __asm__("_ZN7QObject11deleteLaterEv");
void gwDeleteLater(QObject* object)
{
    QCoreApplication::postEvent(object, new QDeferredDeleteEvent());
}

// QFuture: the task's reportFinished() comes before waitForFinished() and
// waitForResult() return in another thread.
void gwFutureReportFinished(QFutureInterfaceBase* future) __asm__(
    "_ZN20QFutureInterfaceBase14reportFinishedEv");
void gwFutureReportFinished(QFutureInterfaceBase* future)
{
    GW_REAL(gwFutureReportFinished, "_ZN20QFutureInterfaceBase14reportFinishedEv");
    // Qt reports it under the future's lock, and posts its watchers' notice
    // of it there (see emitting()).
    __tsan_acquire(futureSync(future));
    __tsan_release(futureSync(future));
    __tsan_release(futureFinished(future));
    forward(future);
}

// Handed a future, a watcher posts notices of what the future has reported
// so far, under the future's lock.
void gwWatcherConnect(QFutureWatcherBase* watcher) __asm__(
    "_ZN18QFutureWatcherBase22connectOutputInterfaceEv");
void gwWatcherConnect(QFutureWatcherBase* watcher)
{
    GW_REAL(gwWatcherConnect, "_ZN18QFutureWatcherBase22connectOutputInterfaceEv");
    forward(watcher);
    __tsan_acquire(futureSync(watchedFuture(watcher)));
}

// A future's results are deleted by whoever lets go of its last copy (its
// task, on a pool thread, when the caller has read them and gone): every
// copy let go of comes before that. Qt counts the copies with an atomic of
// its own, which the sanitizer does not see.
bool gwFutureDerefT(const QFutureInterfaceBase* future) __asm__("_ZNK20QFutureInterfaceBase6derefTEv");
bool gwFutureDerefT(const QFutureInterfaceBase* future)
{
    GW_REAL(gwFutureDerefT, "_ZNK20QFutureInterfaceBase6derefTEv");
    void* const copies = reinterpret_cast<char*>(futureSync(future)) + 2;
    __tsan_release(copies);
    const bool othersLeft = forward(future);
    if (!othersLeft)
        __tsan_acquire(copies);
    return othersLeft;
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

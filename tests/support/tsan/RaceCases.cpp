// Known races and their race-free twins, one per run, for the check that
// the ThreadSanitizer set-up of the tests (QtSynchronisation.cpp and the
// suppressions) still lets every race of our code through and reports
// nothing where Qt orders the accesses. `race_cases <case>`; see
// tst_racereports.cpp for the cases and what each must give.
//
// Threads that must overlap meet on relaxed atomics, which order nothing
// for ThreadSanitizer: only what Qt itself orders is ordered.

#include "GeometryOperations.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFutureWatcher>
#include <QImage>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QReadWriteLock>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QVector>
#include <QtConcurrent>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace {

class Sender : public QObject {
    Q_OBJECT
signals:
    void ping();
};

// Reads `value` when an event of its own kind arrives.
class EventReader : public QObject {
public:
    explicit EventReader(const int& value)
        : value(value)
    {
    }
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        std::printf("%d\n", value);
        return true;
    }

private:
    const int& value;
};

// Writes its target when the last owner goes: what a captured handle does.
class Capture {
public:
    explicit Capture(int* target)
        : target(target)
    {
    }
    Capture(Capture&& other) noexcept
        : target(std::exchange(other.target, nullptr))
    {
    }
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    Capture& operator=(Capture&&) = delete;
    ~Capture()
    {
        if (target)
            *target = 2;
    }

private:
    int* target;
};

// A thread running `body`.
class Worker final : public QThread {
public:
    explicit Worker(std::function<void()> body)
        : body(std::move(body))
    {
    }

protected:
    void run() override { body(); }

private:
    std::function<void()> body;
};

std::unique_ptr<QThread> started(std::function<void()> body)
{
    auto worker = std::make_unique<Worker>(std::move(body));
    worker->start();
    return worker;
}

void waitFor(const std::atomic<bool>& flag)
{
    while (!flag.load(std::memory_order_relaxed))
        QThread::yieldCurrentThread();
}

// Both tasks run at once on two pool threads, each its part in rounds that
// neither begins before the other has ended the last: each round races
// afresh, so that the report does not hang on one pair of accesses, which
// the sanitizer, keeping a bounded history, may have let go of.
void onTwoPoolThreads(const std::function<void(int)>& part)
{
    const int rounds = 10;
    QThreadPool pool;
    pool.setMaxThreadCount(2);
    std::atomic<int> arrived { 0 };
    for (int task = 0; task < 2; ++task) {
        pool.start([&part, &arrived, task] {
            for (int round = 0; round < rounds; ++round) {
                arrived.fetch_add(1, std::memory_order_relaxed);
                while (arrived.load(std::memory_order_relaxed) < 2 * (round + 1))
                    QThread::yieldCurrentThread();
                part(task);
            }
        });
    }
    pool.waitForDone();
}

// This thread delivers what was posted to it once `flag` is set, without
// waiting in its event loop: the loop's wake-up, which the sanitizer sees
// in the C library, would order all the posting thread did before it.
void deliverWhen(const std::atomic<bool>& flag)
{
    waitFor(flag);
    QCoreApplication::sendPostedEvents();
}

// A worker emits a signal (`connect` says to what) after writing the value;
// this thread reads it in a queued call of its own, which Qt orders after
// nothing the worker did.
int readAfterOwnQueuedCall(const std::function<void(Sender&)>& connect)
{
    int value = 0;
    std::atomic<bool> emitted { false };
    Sender sender;
    QObject gui;
    connect(sender);
    const std::unique_ptr<QThread> worker = started([&] {
        value = 1;
        emit sender.ping();
        emitted.store(true, std::memory_order_relaxed);
    });
    waitFor(emitted);
    QMetaObject::invokeMethod(
        &gui, [&value] { std::printf("%d\n", value); }, Qt::QueuedConnection);
    QCoreApplication::sendPostedEvents();
    worker->wait();
    return 0;
}

int emitUnconnected()
{
    return readAfterOwnQueuedCall([](Sender&) {});
}

int emitDirect()
{
    return readAfterOwnQueuedCall([](Sender& sender) {
        QObject::connect(
            &sender, &Sender::ping, &sender, [] {}, Qt::DirectConnection);
    });
}

// The worker writes what the queued call's capture writes when destroyed,
// after posting it: the posting orders only what came before it.
int captureWrittenAfterPosting()
{
    int value = 0;
    std::atomic<bool> posted { false };
    std::atomic<bool> written { false };
    QObject gui;
    const std::unique_ptr<QThread> worker = started([&] {
        QMetaObject::invokeMethod(
            &gui, [capture = Capture(&value), &written] { waitFor(written); }, Qt::QueuedConnection);
        posted.store(true, std::memory_order_relaxed);
        value = 1;
        written.store(true, std::memory_order_relaxed);
    });
    deliverWhen(posted);
    worker->wait();
    return 0;
}

// The value is written before the posting: the capture's destruction, after
// the delivery or without one, comes after it.
int captureWrittenBeforePosting(bool delivered)
{
    int value = 0;
    std::atomic<bool> posted { false };
    auto* gui = new QObject;
    const std::unique_ptr<QThread> worker = started([&] {
        value = 1;
        QMetaObject::invokeMethod(
            gui, [capture = Capture(&value)] {}, Qt::QueuedConnection);
        posted.store(true, std::memory_order_relaxed);
    });
    waitFor(posted);
    if (delivered)
        QCoreApplication::sendPostedEvents();
    // Takes the undelivered call, and its capture, with it.
    delete gui;
    worker->wait();
    return 0;
}

int queuedSignal()
{
    int value = 0;
    std::atomic<bool> emitted { false };
    Sender sender;
    QObject gui;
    // An automatic connection: queued, as the worker emits.
    QObject::connect(&sender, &Sender::ping, &gui, [&value] { std::printf("%d\n", value); });
    const std::unique_ptr<QThread> worker = started([&] {
        value = 1;
        emit sender.ping();
        emitted.store(true, std::memory_order_relaxed);
    });
    deliverWhen(emitted);
    worker->wait();
    return 0;
}

// A worker's queued call, then a write that a later emit of the same signal
// follows without posting anything (the connection is gone): the queued
// call is ordered after the emit that posted it, not after the write.
int emitAfterDisconnect()
{
    int value = 0;
    std::atomic<bool> emitted { false };
    Sender sender;
    QObject gui;
    const QMetaObject::Connection connection
        = QObject::connect(&sender, &Sender::ping, &gui, [&value] { std::printf("%d\n", value); });
    const std::unique_ptr<QThread> worker = started([&] {
        emit sender.ping();
        QObject::disconnect(connection);
        value = 1;
        emit sender.ping();
        emitted.store(true, std::memory_order_relaxed);
    });
    deliverWhen(emitted);
    worker->wait();
    return 0;
}

// One worker's emit posts a queued call; a second thread then writes and
// emits the same signal of the same sender. The first call is ordered after
// the first emit only.
int emitFromThirdThread()
{
    int value = 0;
    std::atomic<bool> firstEmitted { false };
    std::atomic<bool> secondEmitted { false };
    Sender sender;
    QObject gui;
    QObject::connect(&sender, &Sender::ping, &gui, [&value] { std::printf("%d\n", value); });
    const std::unique_ptr<QThread> first = started([&] {
        emit sender.ping();
        firstEmitted.store(true, std::memory_order_relaxed);
    });
    const std::unique_ptr<QThread> second = started([&] {
        waitFor(firstEmitted);
        value = 1;
        emit sender.ping();
        secondEmitted.store(true, std::memory_order_relaxed);
    });
    deliverWhen(secondEmitted);
    first->wait();
    second->wait();
    return 0;
}

// Two senders at one address, one after the other: whatever is keyed by
// the sender and its signal, they share. The first one's queued call comes
// after its own emit, not after the second one's.
int emitOfSenderInSamePlace()
{
    int value = 0;
    std::atomic<bool> emitted { false };
    alignas(Sender) unsigned char place[sizeof(Sender)];
    QObject gui;
    const std::unique_ptr<QThread> worker = started([&] {
        auto* first = new (place) Sender;
        QObject::connect(first, &Sender::ping, &gui, [&value] { std::printf("%d\n", value); });
        emit first->ping();
        first->~Sender();
        value = 1;
        auto* second = new (place) Sender;
        emit second->ping();
        second->~Sender();
        emitted.store(true, std::memory_order_relaxed);
    });
    deliverWhen(emitted);
    worker->wait();
    return 0;
}

// A worker writes, then queues a call to an object of its own; this thread
// then queues one to itself, the first from it, and reads. The two posts go
// to different threads: nothing orders the read after the write.
int firstQueuedCallOfEachThread()
{
    int value = 0;
    std::atomic<bool> posted { false };
    QObject gui;
    const std::unique_ptr<QThread> worker = started([&] {
        QObject own;
        value = 1;
        QMetaObject::invokeMethod(
            &own, [] {}, Qt::QueuedConnection);
        posted.store(true, std::memory_order_relaxed);
    });
    waitFor(posted);
    QMetaObject::invokeMethod(
        &gui, [&value] { std::printf("%d\n", value); }, Qt::QueuedConnection);
    QCoreApplication::sendPostedEvents();
    worker->wait();
    return 0;
}

// A functor a worker hands to this thread's event queue through a timer of
// no delay comes after the worker's write.
int timerFromWorker()
{
    int value = 0;
    std::atomic<bool> posted { false };
    QObject gui;
    const std::unique_ptr<QThread> worker = started([&] {
        value = 1;
        QTimer::singleShot(0, &gui, [&value] { std::printf("%d\n", value); });
        posted.store(true, std::memory_order_relaxed);
    });
    deliverWhen(posted);
    worker->wait();
    return 0;
}

// Reads its member when it goes.
class Holder : public QObject {
public:
    ~Holder() override { std::printf("%d\n", value); }
    int value = 0;
};

// A worker writes an object's member and has it deleted later, here.
int deleteLaterFromWorker()
{
    auto* holder = new Holder;
    std::atomic<bool> posted { false };
    const std::unique_ptr<QThread> worker = started([&] {
        holder->value = 1;
        holder->deleteLater();
        posted.store(true, std::memory_order_relaxed);
    });
    waitFor(posted);
    // Outside an event loop, deferred deletions are delivered only when asked for.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    worker->wait();
    return 0;
}

// The task writes at its end; the watcher has its future before the task
// ends. Its started() comes after the task's start only, its finished()
// after the task's end.
int futureWatcherNotice(bool finishedNotice)
{
    int value = 0;
    std::atomic<bool> watched { false };
    QFutureWatcher<void> watcher;
    const auto read = [&value] { std::printf("%d\n", value); };
    if (finishedNotice)
        QObject::connect(&watcher, &QFutureWatcher<void>::finished, read);
    else
        QObject::connect(&watcher, &QFutureWatcher<void>::started, read);
    const QFuture<void> future = QtConcurrent::run([&] {
        waitFor(watched);
        value = 1;
    });
    watcher.setFuture(future);
    watched.store(true, std::memory_order_relaxed);
    while (!future.isFinished())
        QThread::yieldCurrentThread();
    QCoreApplication::sendPostedEvents();
    return 0;
}

// A watcher handed a future that has ended: Qt posts all its notices under
// the future's lock, after the task's end.
int watcherOfEndedFuture()
{
    int value = 0;
    QFutureWatcher<void> watcher;
    QObject::connect(&watcher, &QFutureWatcher<void>::started, [&value] { std::printf("%d\n", value); });
    const QFuture<void> future = QtConcurrent::run([&value] { value = 1; });
    while (!future.isFinished())
        QThread::yieldCurrentThread();
    watcher.setFuture(future);
    QCoreApplication::sendPostedEvents();
    return 0;
}

int postedEvent()
{
    int value = 0;
    std::atomic<bool> posted { false };
    EventReader reader(value);
    const std::unique_ptr<QThread> worker = started([&] {
        value = 1;
        QCoreApplication::postEvent(&reader, new QEvent(QEvent::User));
        posted.store(true, std::memory_order_relaxed);
    });
    deliverWhen(posted);
    worker->wait();
    return 0;
}

int futureWatched()
{
    int value = 0;
    std::atomic<bool> finished { false };
    QFutureWatcher<void> watcher;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, [&value] { std::printf("%d\n", value); });
    const QFuture<void> future = QtConcurrent::run([&value] { value = 1; });
    watcher.setFuture(future);
    // The future's state is a relaxed load: it orders nothing.
    while (!future.isFinished())
        QThread::yieldCurrentThread();
    finished.store(true, std::memory_order_relaxed);
    deliverWhen(finished);
    return 0;
}

int poolTasks(bool locked)
{
    int value = 0;
    QMutex mutex;
    onTwoPoolThreads([&](int task) {
        if (locked) {
            QMutexLocker lock(&mutex);
            value = task;
        } else {
            value = task;
        }
    });
    std::printf("%d\n", value);
    return 0;
}

// The flow's steps walked by two pool threads while another copy shares
// them: a non-const walk detaches, a write to the shared vector.
int flowWalk(bool constant)
{
    QVector<int> flow { 1, 2, 3 };
    const QVector<int> shared = flow;
    int totals[2] = {};
    onTwoPoolThreads([&](int task) {
        if (constant) {
            for (int step : qAsConst(flow))
                totals[task] += step;
        } else {
            for (int& step : flow)
                totals[task] += step;
        }
    });
    std::printf("%d %d %d\n", totals[0], totals[1], shared.size());
    return 0;
}

// Task 0 makes `call`, which reaches the shared data through a C library
// function (memcpy and the like, called from our code), task 1 `plain`, an
// access of its own that conflicts with it; `locked`, both under one mutex.
int cLibraryCall(bool locked, const std::function<void()>& call, const std::function<void()>& plain)
{
    QMutex mutex;
    onTwoPoolThreads([&](int task) {
        const std::function<void()>& part = task == 0 ? call : plain;
        if (locked) {
            QMutexLocker lock(&mutex);
            part();
        } else {
            part();
        }
    });
    return 0;
}

// Large enough that the compiler calls the C library instead of copying in line.
constexpr std::size_t sharedBytes = 4096;

long sumOf(const char* bytes, std::size_t size)
{
    long sum = 0;
    for (std::size_t i = 0; i < size; ++i)
        sum += bytes[i];
    return sum;
}

// `write` fills the shared buffer through the C library while the other
// task reads it.
int writtenByCall(bool locked, const std::function<void(std::vector<char>&)>& write)
{
    std::vector<char> shared(sharedBytes, 'a');
    long sum = 0;
    cLibraryCall(
        locked, [&] { write(shared); }, [&] { sum += sumOf(shared.data(), 64); });
    std::printf("%ld\n", sum);
    return 0;
}

int memcpyWrite(bool locked)
{
    const std::vector<char> source(sharedBytes, 'b');
    return writtenByCall(
        locked, [&](std::vector<char>& shared) { std::memcpy(shared.data(), source.data(), shared.size()); });
}

int copyWrite(bool locked)
{
    const std::vector<char> source(sharedBytes, 'b');
    // std::copy of a trivially copyable type is a memmove.
    return writtenByCall(
        locked, [&](std::vector<char>& shared) { std::copy(source.begin(), source.end(), shared.begin()); });
}

int memsetWrite(bool locked)
{
    return writtenByCall(
        locked, [](std::vector<char>& shared) { std::memset(shared.data(), 'c', shared.size()); });
}

int strcpyWrite(bool locked)
{
    // Of a length the compiler does not know, so that strcpy stays strcpy.
    const std::string text(200, 'd');
    return writtenByCall(
        locked, [&](std::vector<char>& shared) { std::strcpy(shared.data(), text.c_str()); });
}

// A pool task reads a buffer that this thread then frees, after the task's
// end (`ordered`: the pool waited for) or only after a flag that orders nothing.
int freedAfterRead(bool ordered, bool arrayDelete)
{
    char* buffer = arrayDelete ? new char[sharedBytes] : static_cast<char*>(std::malloc(sharedBytes));
    std::memset(buffer, 'e', sharedBytes);
    std::atomic<bool> read { false };
    long sum = 0;
    QThreadPool pool;
    pool.start([&] {
        sum = sumOf(buffer, sharedBytes);
        read.store(true, std::memory_order_relaxed);
    });
    if (ordered)
        pool.waitForDone();
    else
        waitFor(read);
    if (arrayDelete)
        delete[] buffer;
    else
        std::free(buffer);
    pool.waitForDone();
    std::printf("%ld\n", sum);
    return 0;
}

// A copy of a vector detached on one task (QVector copies ints with
// memcpy) while the other writes the elements through the owner's pointer.
int vectorDetach(bool locked)
{
    QVector<int> steps(1024, 1);
    int* const elements = steps.data();
    long sum = 0;
    cLibraryCall(
        locked,
        [&] {
            QVector<int> copy = steps;
            copy.detach();
            sum += copy.at(7);
        },
        [&] { elements[7] = 2; });
    std::printf("%ld\n", sum);
    return 0;
}

// Settings of many fields: copying them is one memcpy.
struct Settings {
    int values[1024];
};

int structCopy(bool locked)
{
    static Settings shared;
    static Settings copies[2];
    cLibraryCall(
        locked, [] { copies[0] = shared; }, [] { shared.values[7] = 2; });
    std::printf("%d\n", copies[0].values[7]);
    return 0;
}

// A picture mirrored on one task (top-bottom copies rows with memcpy,
// left-right reverses words in a loop) while the other writes its pixels.
int mirrorOfWrittenPicture(bool locked, bool horizontal)
{
    QImage picture(64, 64, QImage::Format_ARGB32);
    picture.fill(0xff102030);
    uchar* const pixels = picture.bits();
    const QImage& source = picture;
    quint32 corner = 0;
    cLibraryCall(
        locked,
        [&] {
            const QImage mirrored = MGraphX::mirror(source, horizontal, !horizontal);
            corner += mirrored.pixel(0, 0);
        },
        // One word: a loop over the row could become a memset.
        [pixels] { reinterpret_cast<quint32*>(pixels)[0] = 0xff405060; });
    std::printf("%u\n", corner);
    return 0;
}

// Two writers of one int, or two readers, each under a QReadWriteLock:
// writers exclude each other, readers do not.
int readWriteLock(bool write)
{
    int value = 0;
    QReadWriteLock lock;
    onTwoPoolThreads([&](int task) {
        if (write) {
            QWriteLocker locker(&lock);
            value = task;
        } else {
            QReadLocker locker(&lock);
            value = task;
        }
    });
    std::printf("%d\n", value);
    return 0;
}

// A table filled once, inside std::call_once (which runs it inside the C
// library's pthread_once), read by a pool task after a flag that orders
// nothing, or after the pool's start.
int filledOnce(bool ordered)
{
    static std::once_flag once;
    static int table[64];
    std::atomic<bool> filled { false };
    long sum = 0;
    QThreadPool pool;
    const auto read = [&] {
        if (!ordered)
            waitFor(filled);
        sum = table[7];
    };
    if (!ordered)
        pool.start(read);
    std::call_once(once, [] {
        for (int& entry : table)
            entry = 3;
    });
    filled.store(true, std::memory_order_relaxed);
    if (ordered)
        pool.start(read);
    pool.waitForDone();
    std::printf("%ld\n", sum);
    return 0;
}

// Counts its runs; the first waits for `release`, holding its start, and
// with it the task, until the tries are over.
class CountedTask final : public QRunnable {
public:
    CountedTask(std::atomic<int>& runs, std::atomic<bool>& release, std::atomic<bool>& deleted)
        : runs(runs)
        , release(release)
        , deleted(deleted)
    {
    }
    ~CountedTask() override { deleted.store(true); }
    void run() override
    {
        if (runs.fetch_add(1) == 0)
            waitFor(release);
    }

private:
    std::atomic<int>& runs;
    std::atomic<bool>& release;
    std::atomic<bool>& deleted;
};

// One task, started once and then tried on the pool from two threads while
// it runs: some tries are taken, some turned down, as when QtConcurrent
// tries its engine. An auto-deleting one is deleted once, after its last
// run; another is the caller's to delete.
int triedFromTwoThreads(bool autoDelete)
{
    std::atomic<int> runs { 0 };
    std::atomic<bool> release { false };
    std::atomic<bool> deleted { false };
    QThreadPool pool;
    pool.setMaxThreadCount(2);
    auto* task = new CountedTask(runs, release, deleted);
    task->setAutoDelete(autoDelete);
    pool.start(task);
    while (runs.load() == 0)
        QThread::yieldCurrentThread();
    const auto tryIt = [&pool, task] {
        for (int i = 0; i < 200; ++i)
            pool.tryStart(task);
    };
    const std::unique_ptr<QThread> first = started(tryIt);
    const std::unique_ptr<QThread> second = started(tryIt);
    first->wait();
    second->wait();
    release.store(true);
    pool.waitForDone();
    std::printf("%d runs\n", runs.load());
    if (!autoDelete) {
        if (deleted.load())
            return 3;
        delete task;
    }
    return deleted.load() ? 0 : 3;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const std::map<std::string, std::function<int()>> cases = {
        { "emitUnconnected", emitUnconnected },
        { "emitDirect", emitDirect },
        { "captureWrittenAfterPosting", captureWrittenAfterPosting },
        { "captureDelivered", [] { return captureWrittenBeforePosting(true); } },
        { "captureUndelivered", [] { return captureWrittenBeforePosting(false); } },
        { "queuedSignal", queuedSignal },
        { "emitAfterDisconnect", emitAfterDisconnect },
        { "emitFromThirdThread", emitFromThirdThread },
        { "emitOfSenderInSamePlace", emitOfSenderInSamePlace },
        { "firstQueuedCallOfEachThread", firstQueuedCallOfEachThread },
        { "timerFromWorker", timerFromWorker },
        { "deleteLaterFromWorker", deleteLaterFromWorker },
        { "watcherStarted", [] { return futureWatcherNotice(false); } },
        { "watcherFinished", [] { return futureWatcherNotice(true); } },
        { "watcherOfEndedFuture", watcherOfEndedFuture },
        { "postedEvent", postedEvent },
        { "futureWatched", futureWatched },
        { "poolTasks", [] { return poolTasks(false); } },
        { "poolTasksLocked", [] { return poolTasks(true); } },
        { "flowDetached", [] { return flowWalk(false); } },
        { "flowConstWalk", [] { return flowWalk(true); } },
        { "memcpy", [] { return memcpyWrite(false); } },
        { "memcpyLocked", [] { return memcpyWrite(true); } },
        { "copy", [] { return copyWrite(false); } },
        { "copyLocked", [] { return copyWrite(true); } },
        { "memset", [] { return memsetWrite(false); } },
        { "memsetLocked", [] { return memsetWrite(true); } },
        { "strcpy", [] { return strcpyWrite(false); } },
        { "strcpyLocked", [] { return strcpyWrite(true); } },
        { "freeAfterRead", [] { return freedAfterRead(false, false); } },
        { "freeAfterEnd", [] { return freedAfterRead(true, false); } },
        { "deleteAfterRead", [] { return freedAfterRead(false, true); } },
        { "deleteAfterEnd", [] { return freedAfterRead(true, true); } },
        { "vectorDetach", [] { return vectorDetach(false); } },
        { "vectorDetachLocked", [] { return vectorDetach(true); } },
        { "structCopy", [] { return structCopy(false); } },
        { "structCopyLocked", [] { return structCopy(true); } },
        { "mirrorTopBottom", [] { return mirrorOfWrittenPicture(false, false); } },
        { "mirrorTopBottomLocked", [] { return mirrorOfWrittenPicture(true, false); } },
        { "mirrorLeftRight", [] { return mirrorOfWrittenPicture(false, true); } },
        { "mirrorLeftRightLocked", [] { return mirrorOfWrittenPicture(true, true); } },
        { "readLockWriters", [] { return readWriteLock(false); } },
        { "writeLockWriters", [] { return readWriteLock(true); } },
        { "autoDeletedTriedTwice", [] { return triedFromTwoThreads(true); } },
        { "keptTriedTwice", [] { return triedFromTwoThreads(false); } },
        { "filledOnce", [] { return filledOnce(false); } },
        { "filledOnceBeforeStart", [] { return filledOnce(true); } },
    };
    const auto found = argc == 2 ? cases.find(argv[1]) : cases.end();
    if (found == cases.end()) {
        std::fprintf(stderr, "usage: race_cases <case>\n");
        return 2;
    }
    return found->second();
}

#include "RaceCases.moc"

#include "batch/ExportScheduler.h"

#include <QMutexLocker>
#include <QVector>

void ExportScheduler::setLimits(int maximumInFlight, qint64 budget)
{
    mostInFlight = qMax(1, maximumInFlight);
    memory.setLimit(budget);
}

void ExportScheduler::resetFlags()
{
    stop.store(false);
    paused.store(false);
}

void ExportScheduler::setStop(bool on)
{
    stop.store(on);
    const QMutexLocker locker(&mutex);
    ++changes;
    changed.wakeAll();
}

void ExportScheduler::setPaused(bool on)
{
    paused.store(on);
    const QMutexLocker locker(&mutex);
    ++changes;
    changed.wakeAll();
}

void ExportScheduler::finish(int index, bool completed)
{
    const QMutexLocker locker(&mutex);
    for (Slot& slot : inFlight) {
        if (slot.admission.index == index) {
            slot.done = true;
            slot.completed = completed;
            break;
        }
    }
    ++changes;
    changed.wakeAll();
}

void ExportScheduler::launch(const Admission& admission, const Start& start)
{
    inFlight.push_back({ admission });
    memory.take(admission.cost);
    largest = qMax(largest, int(inFlight.size()));
    // The photo's work may end before start returns.
    mutex.unlock();
    start(admission);
    mutex.lock();
}

void ExportScheduler::run(int count, const Measure& measure, const Start& start, const HandBack& handBack)
{
    QMutexLocker locker(&mutex);
    inFlight.clear();
    memory.clear();
    largest = 0;
    int next = 0;
    // The next photo, once measured; it keeps its cost while it waits for
    // room.
    Admission pending;
    bool measured = false;
    const auto measureNext = [&] {
        if (measured)
            return;
        pending = Admission();
        pending.index = next;
        locker.unlock();
        pending.cost = measure(next);
        locker.relock();
        pending.alone = memory.exceeds(pending.cost);
        measured = true;
    };
    const auto handBackFront = [&] {
        const Slot slot = inFlight.front();
        inFlight.pop_front();
        memory.give(slot.admission.cost);
        locker.unlock();
        handBack(slot.admission.index);
        locker.relock();
    };

    while (!stop.load()) {
        const quint64 seen = changes;
        while (frontDone() && inFlight.front().completed)
            handBackFront();
        if (stop.load() || (next >= count && inFlight.empty()))
            break;

        if (paused.load() && inFlight.empty()) {
            // Holding before the next photo.
            while (paused.load() && !stop.load()) {
                // Counted under the mutex, which the wait gives up only
                // once asleep: whoever sees the count grow and then ends
                // the Pause wakes this wait.
                ++pauseHoldCount;
                changed.wait(&mutex);
            }
            if (stop.load()) {
                // A Stop while paused still lets the photo at hand end.
                measureNext();
                pending.finishDespiteStop = true;
                launch(pending, start);
                ++next;
                while (!frontDone())
                    changed.wait(&mutex);
                if (inFlight.front().completed)
                    handBackFront();
                inFlight.clear();
            }
            continue;
        }

        while (!stop.load() && !paused.load() && next < count && int(inFlight.size()) < mostInFlight) {
            measureNext();
            if (!memory.admits(pending.cost))
                break;
            launch(pending, start);
            measured = false;
            ++next;
        }
        // Something always can change here: a photo is in flight, or the
        // run is paused with none.
        while (changes == seen)
            changed.wait(&mutex);
    }

    // Stopped: the photos in flight give up at their next step; those that
    // ended before the first one cut short still go back, in order.
    const auto allDone = [this] {
        for (const Slot& slot : inFlight)
            if (!slot.done)
                return false;
        return true;
    };
    while (!allDone())
        changed.wait(&mutex);
    while (!inFlight.empty() && inFlight.front().completed)
        handBackFront();
    inFlight.clear();
    memory.clear();
}

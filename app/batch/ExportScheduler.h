#pragma once

#include "photos/ByteBudget.h"

#include <QMutex>
#include <QWaitCondition>

#include <atomic>
#include <deque>
#include <functional>

// When the photos of an export start and when their results go back,
// whatever a photo's work is.
//
// Photos start in list order while fewer than the most in flight are under
// way and their predicted costs stay within the memory budget together; a
// photo that costs more than the budget runs with nothing beside it. Each
// one's result goes back on the scheduling thread as soon as it and every
// photo before it are done, so the results arrive as one photo at a time
// would give them. Pause lets the photos in flight end and starts no new
// one; Stop drops the photos in flight, and those done before the first
// dropped one still go back in order. The scheduling thread sleeps until a
// photo ends or a flag changes: nothing is polled.
class ExportScheduler {
public:
    // A photo as it is started.
    struct Admission {
        int index = 0;
        qint64 cost = 0;
        // Costs more than the budget: nothing else runs beside it.
        bool alone = false;
        // Started after a Stop that came while the run was paused, to end
        // the photo at hand: the Stop must not cut it short.
        bool finishDespiteStop = false;
    };
    // The cost of the photo at `index`, asked once per photo, just before
    // it could start.
    using Measure = std::function<qint64(int index)>;
    // Begins the photo's work, which reports its end through finish().
    using Start = std::function<void(const Admission& admission)>;
    // The photo's result, in photo order.
    using HandBack = std::function<void(int index)>;

    // Only while no run is under way.
    void setLimits(int maximumInFlight, qint64 budget);
    int maximumInFlight() const { return mostInFlight; }
    qint64 budget() const { return memory.limit(); }
    // Clears both flags, for a new run.
    void resetFlags();

    // Photos 0 .. count - 1, on the calling thread, until every one went
    // back or a Stop ended the run; returns once no photo's work is under
    // way any more.
    void run(int count, const Measure& measure, const Start& start, const HandBack& handBack);

    // From any thread, once per started photo: its work is over, `completed`
    // false when a Stop cut it short.
    void finish(int index, bool completed);

    // Any thread, any time.
    void setStop(bool on);
    void setPaused(bool on);
    bool isStopRequested() const { return stop.load(); }
    bool isPaused() const { return paused.load(); }

    // The most photos that were in flight at once in the last run.
    int largestInFlight() const { return largest; }
    // How often the scheduling thread went to sleep holding before the next
    // photo because of a Pause, over the scheduler's life. Once it grew
    // after a Pause, the scheduler is asleep with nothing in flight and
    // starts nothing until the Pause ends or a Stop comes.
    int pauseHolds() const { return pauseHoldCount.load(); }

private:
    struct Slot {
        Admission admission;
        bool done = false;
        bool completed = false;
    };

    // Each under `mutex`.
    void launch(const Admission& admission, const Start& start);
    bool frontDone() const { return !inFlight.empty() && inFlight.front().done; }
    void waitForChange();

    int mostInFlight = 1;
    int largest = 0;
    std::atomic<bool> stop { false };
    std::atomic<bool> paused { false };
    std::atomic<int> pauseHoldCount { 0 };

    // Guards what follows; `changed` is signalled whenever a photo ends or
    // a flag changes, each of which counts in `changes`.
    QMutex mutex;
    QWaitCondition changed;
    quint64 changes = 0;
    std::deque<Slot> inFlight;
    ByteBudget memory;
};

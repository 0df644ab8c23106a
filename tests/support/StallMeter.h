// The GUI thread's longest stall, for the benchmark programs.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// The largest gap between ticks of a timer (of 1 ms unless told otherwise)
// while it runs: the longest time the thread's event loop (or a loop nested
// in it) did not come round.
class StallMeter : public QObject {
public:
    explicit StallMeter(int intervalMs = 1)
    {
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(intervalMs);
        connect(&timer, &QTimer::timeout, this, [this] { longest = qMax(longest, clock.restart()); });
    }
    void start()
    {
        longest = 0;
        clock.start();
        timer.start();
    }
    // Counts the time since the last tick too: a stall still going on.
    qint64 stop()
    {
        timer.stop();
        return qMax(longest, clock.elapsed());
    }

private:
    QTimer timer;
    QElapsedTimer clock;
    qint64 longest = 0;
};

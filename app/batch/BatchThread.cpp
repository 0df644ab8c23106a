#include "batch/BatchThread.h"

#include "batch/BatchWorker.h"

#include <QTimer>

BatchThread::BatchThread(QObject* parent)
    : QThread(parent)
{
}

void BatchThread::run()
{
    if (!worker)
        return;
    QTimer start;
    start.setSingleShot(true);
    connect(&start, &QTimer::timeout, worker, &BatchWorker::slotDoWork);
    start.start(startDelayMs);
    exec();
    // A Stop pressed before the timer fired ends the loop before the work
    // began. The worker still runs once: it sees the flag, writes nothing
    // and reports its end, which is what closes the dialog.
    if (start.isActive()) {
        start.stop();
        worker->slotDoWork();
    }
}

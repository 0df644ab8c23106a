#pragma once

#include <QThread>

class BatchWorker;

// The export's own thread: its event loop runs the worker's work, which
// begins 100 ms after the loop starts.
class BatchThread : public QThread {
    Q_OBJECT
public:
    explicit BatchThread(QObject* parent = nullptr);

    BatchWorker* worker = nullptr;

    static const int startDelayMs = 100;

protected:
    void run() override;
};

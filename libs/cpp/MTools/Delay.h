#pragma once

#include <QEventLoop>
#include <QObject>

namespace MTools {

// Lets time pass without leaving the calling thread's event processing: a nested
// event loop runs until a single-shot timer ends it, so timers, signals, replies and
// input go on being handled meanwhile (callers must expect that re-entrancy). A
// negative time waits as long as 0.
class Delay : public QObject {
    Q_OBJECT
public:
    // The argument is not used: the object never has a parent.
    explicit Delay(QObject* unused = nullptr);
    ~Delay() override;

    // A wait started while another wait of this object is running (from a slot
    // called inside it) runs a loop of its own, so that neither ends the other early.
    void wait(int milliseconds);

private slots:
    void slotUnblock();

private:
    QEventLoop m_loop;
};

void wait(int milliseconds);

} // namespace MTools

#include "Delay.h"

#include <QTimer>

namespace MTools {

Delay::Delay(QObject* unused)
    : QObject(nullptr)
{
    Q_UNUSED(unused)
}

Delay::~Delay() = default;

void Delay::wait(int milliseconds)
{
    // A timer refuses a negative time and would then never end the loop.
    milliseconds = qMax(milliseconds, 0);
    if (m_loop.isRunning()) {
        MTools::wait(milliseconds);
        return;
    }
    QTimer::singleShot(milliseconds, this, &Delay::slotUnblock);
    m_loop.exec();
}

void Delay::slotUnblock()
{
    m_loop.exit(0);
}

void wait(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(qMax(milliseconds, 0), &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace MTools

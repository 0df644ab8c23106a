#include "tools/ScreenLocker.h"

#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace QMWidgets {

ScreenLocker::ScreenLocker(QWidget* parent)
    : QLabel(parent)
{
    m_relockTimer = new QTimer(this);
    m_unlockButton = new QPushButton(QStringLiteral("Unlock"), this);
    m_unlockButton->hide();
    // A hidden button that holds the grabs still gets Space and clicks; kept
    // disabled until it is shown, nobody can unlock through it.
    m_unlockButton->setEnabled(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_unlockButton);
    m_relockTimer->setInterval(10);
    m_relockTimer->start();
    connect(m_relockTimer, &QTimer::timeout, this, &ScreenLocker::slotCheck);
    connect(m_unlockButton, &QPushButton::clicked, this, &ScreenLocker::slotReleaseInputDevices);
}

void ScreenLocker::showUnlockButton()
{
    m_unlockButton->setEnabled(true);
    m_unlockButton->show();
}

void ScreenLocker::slotLock()
{
    const Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    if (windowFlags() != flags)
        setWindowFlags(flags);
    showFullScreen();
    raise();
    m_unlockButton->grabKeyboard();
    m_unlockButton->grabMouse();
    if (!m_relockTimer->isActive())
        m_relockTimer->start();
}

void ScreenLocker::slotTest()
{
    slotLock();
}

void ScreenLocker::slotCheck()
{
    slotLock();
}

void ScreenLocker::slotFocusChanged(QWidget*, QWidget*)
{
}

void ScreenLocker::slotReleaseInputDevices()
{
    // The timer would take the devices back within 10 ms; it waits for the
    // next explicit lock instead.
    m_relockTimer->stop();
    m_unlockButton->releaseKeyboard();
    m_unlockButton->releaseMouse();
    emit unlocked();
}

bool ScreenLocker::event(QEvent* event)
{
    return QLabel::event(event);
}

} // namespace QMWidgets

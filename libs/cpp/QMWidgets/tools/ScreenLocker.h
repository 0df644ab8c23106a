#pragma once

#include <QLabel>

class QPushButton;
class QTimer;

namespace QMWidgets {

// Turns itself into a frameless, stay-on-top, full-screen window, takes the
// keyboard and the mouse, and re-asserts this every 10 ms. The "Unlock"
// button (hidden unless the owner shows it) gives the input devices back.
//
// Not a security lock: it checks no password, and on Linux other X clients
// and the session can still act. The owner ends a lock for good by deleting
// the locker after unlocked().
class ScreenLocker : public QLabel {
    Q_OBJECT
public:
    explicit ScreenLocker(QWidget* parent = nullptr);

    void showUnlockButton();
    QPushButton* unlockButton() const { return m_unlockButton; }
    QTimer* relockTimer() const { return m_relockTimer; }

public slots:
    void slotLock();
    void slotTest();
    void slotCheck();

signals:
    void unlocked();

protected:
    bool event(QEvent* event) override;

private slots:
    void slotFocusChanged(QWidget* old, QWidget* now);
    void slotReleaseInputDevices();

private:
    QPushButton* m_unlockButton = nullptr;
    QTimer* m_relockTimer = nullptr;
};

} // namespace QMWidgets

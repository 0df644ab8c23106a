#pragma once

#include <QColor>
#include <QFrame>
#include <QPointer>

class QAbstractAnimation;

namespace QMWidgets {

// A frameless, translucent tool window painted as a speech bubble with a
// pointed tail at the middle of its top or bottom edge. It hides when clicked
// and, on request, on any mouse press in the application.
class BubbleWindow : public QFrame {
    Q_OBJECT
public:
    BubbleWindow(QWidget* parent, const QColor& color);

    void hideOnAppMousePress();
    void setColor(const QColor& color);
    void setTailAtBottom(bool atBottom);
    void setShowAnimation(QAbstractAnimation* animation);
    void setHideAnimation(QAbstractAnimation* animation);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private slots:
    void slotFocusChanged(QWidget* pwgtOld, QWidget* pwgtNow);

private:
    // Not owned; guarded so that an animation its owner deleted without
    // clearing it here is simply not started.
    QPointer<QAbstractAnimation> m_showAnimation;
    QPointer<QAbstractAnimation> m_hideAnimation;
    bool m_tailAtBottom = false;
    QColor m_color;
};

} // namespace QMWidgets

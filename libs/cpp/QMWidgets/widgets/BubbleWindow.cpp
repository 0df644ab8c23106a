/*
 * Paints a window as a filled speech bubble and starts optional animations when it is shown or
 * hidden. The setters only store values for later: the next paint reads the colour and the tail's
 * side, the next show or hide its animation. The outline is computed from the current window size
 * on every paint, so the bubble follows a resize.
 */
#include "widgets/BubbleWindow.h"

#include "frame/App.h"

#include <QAbstractAnimation>
#include <QPainter>
#include <QPen>
#include <QPolygonF>

namespace QMWidgets {

namespace {
constexpr qreal tailHeight = 20;
constexpr qreal tailHalfWidth = 20;
constexpr qreal bevel = 3;

// The body is the window less a 20-pixel band for the tail; only the shape
// with the tail on top has its corners bevelled.
QPolygonF bubbleShape(const QSizeF& size, bool tailAtBottom)
{
    // With the tail on top, a 200 by 100 window has its tip at (100, 0), the tail's base from (80,
    // 20) to (120, 20) and the body below it down to 100.
    const qreal w = size.width();
    const qreal h = size.height();
    const qreal m = w * 0.5;
    QPolygonF shape;
    if (tailAtBottom) {
        shape << QPointF(0, 0) << QPointF(w, 0) << QPointF(w, h - tailHeight)
              << QPointF(m + tailHalfWidth, h - tailHeight) << QPointF(m, h)
              << QPointF(m - tailHalfWidth, h - tailHeight) << QPointF(0, h - tailHeight);
    } else {
        // The points stay in order from a width of 46 on: there the tail's base starts at 23 - 20
        // = 3, just where the bevel ends.
        shape << QPointF(0, tailHeight + bevel) << QPointF(bevel, tailHeight)
              << QPointF(m - tailHalfWidth, tailHeight) << QPointF(m, 0)
              << QPointF(m + tailHalfWidth, tailHeight) << QPointF(w - bevel, tailHeight)
              << QPointF(w, tailHeight + bevel) << QPointF(w, h - bevel) << QPointF(w - bevel, h)
              << QPointF(bevel, h) << QPointF(0, h - bevel);
    }
    return shape;
}
} // namespace

BubbleWindow::BubbleWindow(QWidget* parent, const QColor& color)
    : QFrame(parent)
    , m_color(color)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    // What the polygon does not cover stays see-through; on Windows this works only for a
    // frameless window.
    setAttribute(Qt::WA_TranslucentBackground);
}

void BubbleWindow::hideOnAppMousePress()
{
    // Under an application object of another class the cast gives null, and the bubble then hides
    // only by its other ways.
    if (auto* app = qobject_cast<App*>(QCoreApplication::instance()))
        connect(app, &App::mouseButtonPress, this, &QWidget::hide);
}

void BubbleWindow::setColor(const QColor& color)
{
    m_color = color;
}

void BubbleWindow::setTailAtBottom(bool atBottom)
{
    m_tailAtBottom = atBottom;
}

void BubbleWindow::setShowAnimation(QAbstractAnimation* animation)
{
    m_showAnimation = animation;
}

void BubbleWindow::setHideAnimation(QAbstractAnimation* animation)
{
    m_hideAnimation = animation;
}

void BubbleWindow::slotFocusChanged(QWidget*, QWidget*)
{
    if (QApplication::activeWindow() != this)
        hide();
}

bool BubbleWindow::event(QEvent* event)
{
    return QFrame::event(event);
}

void BubbleWindow::showEvent(QShowEvent* event)
{
    // KeepWhenStopped leaves the animation alive after its run, so the next show can start it
    // again.
    if (m_showAnimation)
        m_showAnimation->start(QAbstractAnimation::KeepWhenStopped);
    QWidget::showEvent(event);
}

void BubbleWindow::hideEvent(QHideEvent* event)
{
    if (m_hideAnimation)
        m_hideAnimation->start(QAbstractAnimation::KeepWhenStopped);
    QWidget::hideEvent(event);
}

void BubbleWindow::mousePressEvent(QMouseEvent* event)
{
    hide();
    QWidget::mousePressEvent(event);
}

void BubbleWindow::paintEvent(QPaintEvent* event)
{
    // The base class paints first and is done before the painter below opens, as a widget takes
    // one active painter at a time.
    QFrame::paintEvent(event);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(QBrush(m_color), 1, Qt::SolidLine, Qt::SquareCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(QBrush(m_color));
    painter.drawPolygon(bubbleShape(QSizeF(width(), height()), m_tailAtBottom), Qt::OddEvenFill);
}

} // namespace QMWidgets

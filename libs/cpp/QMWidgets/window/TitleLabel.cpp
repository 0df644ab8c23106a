#include "window/TitleLabel.h"

#include <QMouseEvent>

namespace QMWidgets {

TitleLabel::TitleLabel(QWidget* parent)
    : QLabel(parent)
{
}

TitleLabel::~TitleLabel()
{
    delete m_overlay.data();
}

void TitleLabel::setOverlay(QWidget* widget, const QPoint& offset)
{
    if (m_overlay != widget)
        delete m_overlay.data();
    m_overlay = widget;
    m_overlayOffset = offset;
    if (m_overlay)
        m_overlay->setWindowFlags(Qt::ToolTip);
}

void TitleLabel::placeOverlay()
{
    if (!m_overlay)
        return;
    m_overlay->move(mapToGlobal(m_overlayOffset));
    // Raising the window (a click on it) may stack it over its overlay;
    // every repaint of the title brings the overlay back on top.
    if (m_overlay->isVisible())
        m_overlay->raise();
}

void TitleLabel::mousePressEvent(QMouseEvent* event)
{
    // Kept in the window's coordinates: the label may sit a margin inside
    // it, and the window is what moves.
    m_pressPoint = mapToParent(event->localPos().toPoint());
    QLabel::mousePressEvent(event);
}

void TitleLabel::mouseMoveEvent(QMouseEvent* event)
{
    if (QWidget* window = parentWidget())
        window->move(event->screenPos().toPoint() - m_pressPoint);
    placeOverlay();
    QLabel::mouseMoveEvent(event);
}

void TitleLabel::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    placeOverlay();
}

void TitleLabel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_overlay)
        m_overlay->show();
}

void TitleLabel::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_overlay)
        m_overlay->hide();
}

} // namespace QMWidgets

/*
 * Plays its own copy of an animation, repainting at each frame change with the picture stretched
 * over the widget.
 */
#include "XaniWidget.h"

#include <QPainter>

namespace MGraphX {

XaniWidget::XaniWidget(QWidget* parent)
    : QWidget(parent)
    , m_xani(nullptr)
{
    connect(&m_xani, &Xani::frameChanged, this, QOverload<>::of(&QWidget::repaint));
}

XaniWidget::~XaniWidget() = default;

void XaniWidget::setXani(const Xani& xani)
{
    // The picture, timer and playback position stay, so the old picture shows until the next
    // frame.
    m_xani = xani;
}

void XaniWidget::play()
{
    m_xani.start();
}

void XaniWidget::stop()
{
    m_xani.stop();
}

void XaniWidget::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        const QImage& picture = m_xani;
        painter.drawImage(
            QRect(0, 0, width(), height()), picture, QRect(0, 0, picture.width(), picture.height()));
    }
    QWidget::paintEvent(event);
}

} // namespace MGraphX

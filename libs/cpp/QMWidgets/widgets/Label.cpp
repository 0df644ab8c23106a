#include "widgets/Label.h"

#include "frame/App.h"

#include <QPainter>

namespace QMWidgets {

Label::Label(QWidget* parent)
    : QLabel(parent)
{
}

void Label::setScaledPixmap(const QPixmap& pixmap)
{
    m_pixmap = pixmap;
    update();
}

void Label::setScaleMode(int mode)
{
    m_scaleMode = mode;
}

void Label::setOpacity(double opacity)
{
    m_opacity = opacity;
}

QRectF Label::targetRect(const QSize& widget, const QSize& scaled, qreal ratio, int mode)
{
    // Truncation toward zero throughout: a half pixel goes to the top and left edge.
    const int w = int(scaled.width() / ratio);
    const int h = int(scaled.height() / ratio);
    if (mode != 0)
        return QRectF(0, 0, w, h);
    const int x = int((widget.width() - scaled.width() / ratio) * 0.5);
    const int y = int((widget.height() - scaled.height() / ratio) * 0.5);
    return QRectF(x, y, w, h);
}

void Label::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);

    QPainter painter(this);
    if (m_opacity < 1.0)
        painter.setOpacity(m_opacity);

    if (m_pixmap.isNull())
        return;

    const qreal ratio = App::devicePixelRatio();
    const QSize target(int(width() * ratio), int(height() * ratio));
    const Qt::AspectRatioMode aspect
        = m_scaleMode == 0 ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding;
    // Rescaled at every paint on purpose: the widget's size and the screen's
    // ratio may both have changed since the last one.
    const QPixmap scaled = m_pixmap.scaled(target, aspect, Qt::SmoothTransformation);
    if (scaled.isNull())
        return;
    painter.drawPixmap(targetRect(size(), scaled.size(), ratio, m_scaleMode), scaled, QRectF(scaled.rect()));
}

} // namespace QMWidgets

#include "BadgeText.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRadialGradient>

namespace MGraphX {

void drawBadgeText(QPainter* painter, const QPoint& position, const QString& text, const QFont& font,
    const QColor& colour, bool outline, float opacity)
{
    if (!painter || !painter->isActive())
        return;
    painter->save();
    painter->setFont(font);
    const QFontMetrics metrics(font, painter->device());
    const int w = metrics.horizontalAdvance(text);
    const int h = metrics.height();
    // In floating point: a position near the end of the int range must not
    // overflow where the badge's corners are added up.
    const qreal x = position.x();
    const qreal y = position.y();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);

    // Roundness 100 on both axes, relative to the rectangle's size.
    painter->setOpacity(0.6);
    painter->setBrush(Qt::black);
    painter->drawRoundedRect(QRectF(x, y, w + 15.0, h + 6.0), 100, 100, Qt::RelativeSize);

    painter->setOpacity(1.0);
    painter->setOpacity(double(opacity));
    QRadialGradient gradient(QPointF(x + 2, y + 2), w + 12, QPointF(x + 2, y + 2));
    gradient.setColorAt(0, Qt::white);
    gradient.setColorAt(1, colour);
    painter->setBrush(gradient);
    if (outline)
        painter->setPen(Qt::white);
    painter->drawRoundedRect(QRectF(x, y, w + 12.0, h + 3.0), 100, 100, Qt::RelativeSize);

    painter->setPen(Qt::white);
    // The rectangle from (x, y) to (x + w + 11, y + h + 2), both included.
    painter->drawText(QRectF(x, y, w + 12.0, h + 3.0), Qt::AlignHCenter | Qt::AlignVCenter, text);
    painter->restore();
}

} // namespace MGraphX

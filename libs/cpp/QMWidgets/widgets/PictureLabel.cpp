/*
 * Paints an image at a chosen size, centred in the label. setPicture and setShownSize only store
 * and ask for a repaint; paintEvent picks the source and maps the exposed part back onto it.
 */
#include "widgets/PictureLabel.h"

#include "LateRelease.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace QMWidgets {

PictureLabel::PictureLabel(QWidget* parent)
    : QLabel(parent)
{
}

void PictureLabel::setPicture(const QImage& picture, const QImage& screenCopy)
{
    // Often the last copy of a large picture, let go of elsewhere.
    MTools::releaseElsewhere(std::make_pair(std::move(m_picture), std::move(m_screenCopy)));
    m_picture = picture;
    m_screenCopy = screenCopy;
    update();
}

void PictureLabel::setShownSize(const QSize& size)
{
    m_shown = size;
    update();
}

void PictureLabel::paintEvent(QPaintEvent* event)
{
    // The frame and the style sheet's background.
    QLabel::paintEvent(event);
    if (m_picture.isNull() || m_shown.isEmpty())
        return;
    const QRect target(QPoint((width() - m_shown.width()) / 2, (height() - m_shown.height()) / 2), m_shown);
    const QRect drawn = target & event->rect();
    if (drawn.isEmpty())
        return;
    // With a copy of 1920 by 1080, a shown size of 1600 by 900 draws the copy and 2400 by 1350 the
    // full picture.
    const bool copyWillDo = !m_screenCopy.isNull() && m_shown.width() <= m_screenCopy.width()
        && m_shown.height() <= m_screenCopy.height();
    const QImage& source = copyWillDo ? m_screenCopy : m_picture;
    const double scaleX = double(source.width()) / m_shown.width();
    const double scaleY = double(source.height()) / m_shown.height();
    // A source 4000 wide shown at 1000 has scaleX 4: drawing from 50 pixels inside the target
    // reads from source column 200.
    const QRectF from((drawn.x() - target.x()) * scaleX, (drawn.y() - target.y()) * scaleY,
        drawn.width() * scaleX, drawn.height() * scaleY);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(drawn), source, from);
    m_lastSourceSize = source.size();
    // Rounded outward, so the rectangle covers all source pixels touched.
    m_lastSourceRect = from.toAlignedRect();
}

} // namespace QMWidgets

#include "widgets/AdvancedLabel.h"

#include "ImageProcess.h"

#include <QPainter>

namespace QMWidgets {

AdvancedLabel::AdvancedLabel(QWidget* parent)
    : QWidget(parent)
{
    setMinimumSize(16, 16);
}

void AdvancedLabel::setText(const QString& text)
{
    m_caption = text;
    repaint();
}

void AdvancedLabel::setPixmap(const QPixmap& pixmap)
{
    m_pixmap = pixmap;
    repaint();
}

void AdvancedLabel::setMargin(int margin)
{
    m_margin = margin;
    repaint();
}

void AdvancedLabel::mousePressEvent(QMouseEvent* event)
{
    emit clicked();
    QWidget::mousePressEvent(event);
}

void AdvancedLabel::enterEvent(QEvent* event)
{
    m_hover = true;
    setCursor(Qt::PointingHandCursor);
    QWidget::enterEvent(event);
    repaint();
}

void AdvancedLabel::leaveEvent(QEvent* event)
{
    m_hover = false;
    setCursor(Qt::ArrowCursor);
    QWidget::leaveEvent(event);
    repaint();
}

void AdvancedLabel::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        // A negative margin would stretch the picture past the label, at a
        // cost that grows with its square on every paint: it counts as none.
        const int margin = qMax(0, m_margin);
        // 64-bit, so a huge margin cannot wrap into a positive size.
        const qint64 pictureWidth = qint64(width()) - 2 * qint64(margin);
        const qint64 pictureHeight = qint64(height()) - 2 * qint64(margin);
        if (!m_pixmap.isNull() && pictureWidth > 0 && pictureHeight > 0) {
            QImage picture = m_pixmap.toImage().scaled(
                int(pictureWidth), int(pictureHeight), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            if (m_hover) {
                // Brightened anew on every paint: +30 on red, green and blue
                // through the planar buffer, which gives the picture back opaque.
                MGraphX::ImageProcess buffer(picture);
                buffer.shift(30);
                if (buffer.depth() == 1)
                    buffer.binarize(127);
                picture = buffer.toImage();
            }
            painter.drawImage(margin, margin, picture);
        }
        if (!m_caption.isEmpty()) {
            QFont font(QStringLiteral("Courier"), 8, QFont::Bold, false);
            font.setStyleHint(QFont::TypeWriter);
            painter.setFont(font);
            painter.drawText(rect(), Qt::AlignHCenter | Qt::TextWordWrap, m_caption);
        }
    }
    QWidget::paintEvent(event);
}

} // namespace QMWidgets

/*
 * Shows a grab of the screen and paints the size of the rectangle being dragged over it. A press,
 * handled by the cropper, stores both corners and sets m_selecting; moves shift the second corner
 * and repaint, and the release ends the drag without closing the window. Painting depends on
 * m_selecting: the help box without a drag, the labelled rectangle during one.
 */
#include "tools/ScreenMeasurer.h"

#include "frame/Os.h"
#include "frame/WidgetStyle.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>

namespace QMWidgets {

ScreenMeasurer::ScreenMeasurer(QWidget* parent)
    : ScreenCropper(parent)
{
}

void ScreenMeasurer::grabScreen()
{
    m_selecting = false;
    m_grabbedPixmap = grabDesktop();
    // This class declares its own done(), which hides the two of the cropper. A connection made to
    // &ScreenCropper::done does not see this signal.
    emit done();
    repaint();
    setFocus(Qt::OtherFocusReason);
    setCursor(Qt::CrossCursor);
    m_toolCursor.set(Qt::CrossCursor);
}

// Escape ends up here as well: the cropper connects its close action to the virtual slot. Unlike
// the cropper's version, this one does not emit closed().
void ScreenMeasurer::slotClose()
{
    m_toolCursor.release();
    showNormal();
    hide();
    emit doQuit();
}

void ScreenMeasurer::mousePressEvent(QMouseEvent* event)
{
    // A press starts a selection exactly as in the cropper.
    ScreenCropper::mousePressEvent(event);
}

void ScreenMeasurer::mouseMoveEvent(QMouseEvent* event)
{
    // Without a drag the corners stay as they are, so labelText() keeps giving the last measured
    // size.
    if (m_selecting) {
        m_selection.setBottomRight(event->localPos().toPoint());
        repaint();
    }
    QWidget::mouseMoveEvent(event);
}

void ScreenMeasurer::mouseReleaseEvent(QMouseEvent* event)
{
    // Goes past the cropper's handler on purpose: that one would cut out the area, close the
    // window and emit its done signals.
    QWidget::mouseReleaseEvent(event);
    // The labelled rectangle stays on the screen until the next repaint.
    m_selecting = false;
}

void ScreenMeasurer::enterEvent(QEvent* event)
{
    m_toolCursor.set(Qt::CrossCursor);
    QWidget::enterEvent(event);
}

void ScreenMeasurer::leaveEvent(QEvent* event)
{
    // An override cursor holds for the whole application, so the cross is swapped for an arrow
    // while the pointer is outside.
    m_toolCursor.set(Qt::ArrowCursor);
    QWidget::leaveEvent(event);
}

void ScreenMeasurer::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
}

QFont ScreenMeasurer::labelFont(int w, int h)
{
    // For 200 x 40 this asks for 44 points; if such a line is taller than 40 pixels, the height
    // decides and gives 26 points.
    QFont font(QStringLiteral("Times"), int(w / 4.5), QFont::Bold, false);
    if (QFontMetrics(font).height() > h)
        font = QFont(QStringLiteral("Times"), int(h / 1.5), QFont::Bold, false);
    return font;
}

QString ScreenMeasurer::labelText() const
{
    const double r = m_sizeFactor / Os::scaleFactor();
    // QRect's right and bottom lie inside the rectangle, hence the + 1: left 10 and right 209 make
    // 200 when both factors are 1. A drag to the left or upwards gives a negative difference,
    // which qAbs turns positive.
    const int w = int(qAbs(r * (m_selection.right() - m_selection.left() + 1)));
    const int h = int(qAbs(r * (m_selection.bottom() - m_selection.top() + 1)));
    return QStringLiteral("%1x%2").arg(w).arg(h);
}

void ScreenMeasurer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(71, 71, 71));
    painter.drawRect(QRect(QPoint(0, 0), QPoint(width(), height())));
    // The grab is centred at its own size, not stretched to the window as in the cropper. If it is
    // larger than the window, the offsets turn negative and both sides are cut alike.
    painter.drawPixmap(
        (width() - m_shownPixmap.width()) / 2, (height() - m_shownPixmap.height()) / 2, m_shownPixmap);

    if (!m_selecting) {
        drawHelpBox(painter, 24, 3.5);
        return;
    }
    const QPen labelPen(QBrush(QColor(210, 210, 210)), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    const QBrush selectionBrush(QColor(10, 10, 80, 100));
    painter.setPen(labelPen);
    painter.setBrush(selectionBrush);
    painter.drawRect(m_selection);
    // Switched on after the rectangle, so its thin outline is drawn without smoothing.
    painter.setRenderHint(QPainter::Antialiasing);

    // The font is fitted to the rectangle in window coordinates, while the text shows the size
    // after the factors in labelText().
    const int w = qAbs(m_selection.right() - m_selection.left() + 1);
    const int h = qAbs(m_selection.bottom() - m_selection.top() + 1);
    const QFont font = labelFont(w, h);
    const QString text = labelText();
    if (QFontMetrics(font).height() <= 8) {
        // Too small to read inside: a small label above the first corner.
        const QFont small(QStringLiteral("Times"), 13, QFont::Bold, false);
        const QFontMetrics metrics(small);
        const int tw = metrics.horizontalAdvance(text);
        const int th = metrics.height();
        const QPoint corner = m_selection.topLeft();
        painter.setPen(Qt::NoPen);
        painter.setBrush(selectionBrush);
        // With the corner at (100, 50) and a text 40 wide and 15 high, the box runs from (98, 32)
        // to (141, 50), and the text's baseline lies at y = 47.
        painter.drawRect(
            QRect(QPoint(corner.x() - 2, corner.y() - th - 3), QPoint(corner.x() + tw + 1, corner.y())));
        painter.setPen(labelPen);
        painter.setFont(small);
        painter.drawText(QPoint(corner.x(), corner.y() - 3), text);
        return;
    }
    painter.setFont(font);
    painter.setPen(labelPen);
    painter.drawText(m_selection, Qt::AlignCenter, text);
}

} // namespace QMWidgets

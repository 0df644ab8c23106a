/*
 * Replaces the painting of a watched combo box: the filter takes the paint event, draws the box
 * from its palette and size, and returns true so that the box's own painting does not run.
 */
#include "controls/ComboBoxFilter.h"

#include <QComboBox>
#include <QEvent>
#include <QPainter>

namespace QMWidgets {

ComboBoxFilter::ComboBoxFilter(QObject* parent)
    : QObject(parent)
{
}

QPolygonF ComboBoxFilter::arrowCorner(const QSize& size)
{
    const int w = size.width();
    const int h = size.height();
    // For a box of 120 by 30 the corners are (120, 30), (120, 20) and (110, 30): a third of the
    // height along both edges.
    return QPolygonF({ QPointF(w, h), QPointF(w, h / 1.5), QPointF(w - h / 3, h) });
}

bool ComboBoxFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Paint)
        return false;
    m_comboBox = qobject_cast<QComboBox*>(watched);
    // Anything but a combo box paints itself rather than going blank.
    if (!m_comboBox)
        return false;
    const int w = m_comboBox->width();
    const int h = m_comboBox->height();
    const QPalette palette = m_comboBox->palette();
    const QRectF area(0, 0, w, h);
    QPainter painter(m_comboBox);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette.text(), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(palette.base());
    painter.drawRect(area);
    painter.setPen(palette.color(QPalette::Text));
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, m_comboBox->currentText());
    painter.setBrush(palette.text());
    // Moves the triangle in from the right and bottom edges; the frame and text are already drawn
    // and stay put.
    painter.translate(-7, -7);
    painter.drawPolygon(arrowCorner(QSize(w, h)), Qt::OddEvenFill);
    return true;
}

} // namespace QMWidgets

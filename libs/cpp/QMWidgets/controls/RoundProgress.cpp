/*
 * Draws the gauge from the stored value and the current size in layers: a grey disc, a green
 * sector, a smaller dark disc that covers all but the rim, and the number on top. The order
 * matters, since later layers hide parts of the earlier ones.
 */
#include "controls/RoundProgress.h"

#include "controls/IndicatorFont.h"

#include <QPainter>

namespace QMWidgets {

RoundProgress::RoundProgress(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void RoundProgress::setValue(int value)
{
    m_value = value;
    update();
}

void RoundProgress::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    const int w = width();
    const int h = height();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const int side = qMin(w, h);
    const QRect square((w - side) / 2, (h - side) / 2, side, side);
    const QPoint centre = square.center();

    QRadialGradient face(centre, side / 2, centre);
    face.setColorAt(0, QColor(70, 70, 70));
    face.setColorAt(0.9, QColor(200, 200, 200));
    face.setColorAt(1, QColor(100, 100, 100));
    painter.setBrush(face);
    painter.drawEllipse(square);

    QRadialGradient pie(centre, side / 2, centre);
    pie.setColorAt(0, QColor(0, 10, 0));
    pie.setColorAt(0.9, QColor(0, 100, 0));
    pie.setColorAt(1, QColor(0, 255, 0));
    painter.setBrush(pie);
    // A value of 50 gives -2880 sixteenths of a degree, a clockwise half turn from twelve o'clock.
    painter.drawPie(square, 90 * 16, -int(m_value * 3.6 * 16));

    const int inner = side - side / 10;
    painter.setBrush(QColor(45, 45, 45));
    painter.drawEllipse(QRect((w - inner) / 2, (h - inner) / 2, inner, inner));

    // A side below 3 would give size 0, which is no valid point size, hence the minimum of 1.
    painter.setFont(indicatorFont(qMax(1, side / 3)));
    painter.setPen(QColor(0, 210, 0));
    painter.drawText(rect(), Qt::AlignCenter, QString::number(m_value) + QLatin1Char('%'));
}

} // namespace QMWidgets

/*
 * Paints either a filled share of the width or slanted stripes, chosen by whether m_value is 0.
 * While the timer runs, each tick moves m_step, which shifts the stripes. setValue restarts the
 * timer for 0, but it is the tick that stops it for other values.
 */
#include "controls/SimpleProgress.h"

#include "controls/IndicatorFont.h"

#include <QPainter>
#include <QTimerEvent>

namespace QMWidgets {

SimpleProgress::SimpleProgress(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumHeight(20);
    // The value starts at 0, so the stripes run from construction on.
    m_timer.start(100, Qt::CoarseTimer, this);
}

void SimpleProgress::setValue(int value)
{
    m_value = value;
    // One timer at most: starting another for each 0 would pile them up and
    // speed the stripes up.
    if (value == 0 && !m_timer.isActive())
        m_timer.start(100, Qt::CoarseTimer, this);
    update();
}

void SimpleProgress::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    // A non-zero value ends the animation at the next tick rather than in setValue, so one last
    // step still follows.
    if (m_value != 0)
        m_timer.stop();
    // At width 200 the step counts from 0 to 10 and then starts again at 0.
    m_step = m_step < width() / 20 ? m_step + 1 : 0;
    update();
}

void SimpleProgress::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    const int w = width();
    const int h = height();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    QLinearGradient back(0, 0, 0, h);
    back.setColorAt(0, QColor(100, 100, 100));
    back.setColorAt(0.5, QColor(150, 150, 150));
    back.setColorAt(1, QColor(100, 100, 100));
    painter.fillRect(rect(), back);

    QLinearGradient bar(0, 0, 0, h);
    bar.setColorAt(0, QColor(0, 140, 0));
    bar.setColorAt(0.5, QColor(0, 230, 0));
    bar.setColorAt(1, QColor(0, 140, 0));
    painter.setBrush(bar);

    if (m_value != 0) {
        // Integer arithmetic rounds down: width 250 at value 33 gives 82 pixels. The
        // multiplication must come before the division, or values below 100 would give 0.
        painter.drawRect(QRect(0, 0, w * m_value / 100, h));
    } else {
        const int s = w / 20;
        for (int i = 0; i <= 20; i += 2) {
            // With s = 10, m_step = 3 and i = 2 the top edge runs from 13 to 23 and the bottom
            // edge from -7 to 3. Since i grows by 2, each gap is as wide as a stripe.
            const QPoint corners[4] = { QPoint((i - 1) * s + m_step, 0), QPoint(i * s + m_step, 0),
                QPoint((i - 2) * s + m_step, h), QPoint((i - 3) * s + m_step, h) };
            painter.drawPolygon(corners, 4, Qt::OddEvenFill);
        }
    }

    // The lower limit of 1 keeps the size positive when the widget has almost no height.
    painter.setFont(indicatorFont(qMax(1, int(h * 0.8))));
    painter.setPen(QColor(255, 250, 255));
    painter.drawText(rect(), Qt::AlignCenter, painter.fontMetrics().elidedText(m_text, Qt::ElideMiddle, w));
}

} // namespace QMWidgets

/*
 * Paints two progress displays by hand and builds two waiting windows around an animation. The
 * painted ones store a value, ask for a repaint and draw everything from the stored state and the
 * current size. SimpleProgress also has a timer that moves its stripes, while
 * UpdateIndicationDialog ties its animation and closing timer to being shown and hidden.
 */
#include "ProgressIndicators.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QMovie>
#include <QPainter>
#include <QTimer>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace QMWidgets {

QFont indicatorFont(int pointSize)
{
    QFont font(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family(), pointSize, 50, false);
    return font;
}

// ---- RoundProgress ----------------------------------------------------------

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
    // The largest centred square: in a widget of 200 by 100 it is 100 wide and starts at x = 50.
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
    // Qt counts pie angles in sixteenths of a degree, anticlockwise from three o'clock. This
    // starts at twelve, and the minus sign makes it run clockwise: 25 spans 25 * 3.6 * 16 = 1440,
    // a quarter turn.
    painter.drawPie(square, 90 * 16, -int(m_value * 3.6 * 16));

    // The dark disc leaves only a ring of the face and pie visible: with a side of 100 it is 90
    // across, so the ring is 5 wide.
    const int inner = side - side / 10;
    painter.setBrush(QColor(45, 45, 45));
    painter.drawEllipse(QRect((w - inner) / 2, (h - inner) / 2, inner, inner));

    painter.setFont(indicatorFont(qMax(1, side / 3)));
    painter.setPen(QColor(0, 210, 0));
    painter.drawText(rect(), Qt::AlignCenter, QString::number(m_value) + QLatin1Char('%'));
}

// ---- SimpleProgress ---------------------------------------------------------

SimpleProgress::SimpleProgress(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumHeight(20);
    // The value starts at 0, so the stripes run from the beginning.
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
    // setValue does not stop the timer; the first tick after a nonzero value does, and
    // isAnimating() stays true until then.
    if (m_value != 0)
        m_timer.stop();
    // At a width of 200 the step counts from 0 to 10, then starts again at 0.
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
        // Multiplying before the integer division keeps the percentage: 300 * 33 / 100 is 99
        // pixels, while 33 / 100 alone would be 0.
        painter.drawRect(QRect(0, 0, w * m_value / 100, h));
    } else {
        const int s = w / 20;
        for (int i = 0; i <= 20; i += 2) {
            // A slanted stripe, s wide, whose bottom edge lies 2 * s to the left of its top edge.
            // With a width of 200 and step 0, i = 2 spans 10 to 20 at the top and -10 to 0 at the
            // bottom. Counting i in twos leaves gaps as wide as the stripes.
            const QPoint corners[4] = { QPoint((i - 1) * s + m_step, 0), QPoint(i * s + m_step, 0),
                QPoint((i - 2) * s + m_step, h), QPoint((i - 3) * s + m_step, h) };
            painter.drawPolygon(corners, 4, Qt::OddEvenFill);
        }
    }

    painter.setFont(indicatorFont(qMax(1, int(h * 0.8))));
    painter.setPen(QColor(255, 250, 255));
    // Measured with the font just set; a text wider than the bar loses its middle and keeps both
    // ends.
    painter.drawText(rect(), Qt::AlignCenter, painter.fontMetrics().elidedText(m_text, Qt::ElideMiddle, w));
}

// ---- WaitLabel --------------------------------------------------------------

WaitLabel::WaitLabel(const QString& text, QWidget* parent)
    : QLabel(parent)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setWindowOpacity(0.5);
    setText(text);
    setFixedSize(width(), 300);
    m_animationLabel = new QLabel(this);
    m_movie = new QMovie(QStringLiteral(":/pix/loading.gif"), QByteArray(), this);
    m_animationLabel->setMovie(m_movie);
    m_movie->start();
    // The movie has to be started first, since without a loaded frame there is no pixmap to take
    // the size from.
    m_animationLabel->setFixedSize(m_movie->currentPixmap().size() + QSize(5, 5));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(10);
    layout->addWidget(m_animationLabel);
}

// ---- UpdateIndicationDialog -------------------------------------------------

UpdateIndicationDialog::UpdateIndicationDialog(QWidget* parent)
    : QDialog(parent)
{
    m_animationLabel = new QLabel;
    m_textLabel = new QLabel;
    m_timer = new QTimer(this);
    m_timer->setInterval(10000);
    connect(m_timer, &QTimer::timeout, this, &UpdateIndicationDialog::slotTimeOut);
    setMinimumHeight(70);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setWindowOpacity(0.8);
    m_movie = new QMovie(QStringLiteral(":/pix/loading.gif"), QByteArray(), this);
    m_movie->setSpeed(300);
    m_animationLabel->setMovie(m_movie);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(3);
    layout->addWidget(m_animationLabel);
    layout->addWidget(m_textLabel);
}

void UpdateIndicationDialog::setText(const QString& text)
{
    m_textLabel->setText(text);
}

void UpdateIndicationDialog::slotTimeOut()
{
    accept();
}

void UpdateIndicationDialog::showEvent(QShowEvent* event)
{
    m_movie->start();
    m_animationLabel->setFixedSize(m_movie->currentPixmap().size());
    QDialog::showEvent(event);
    // Starting a running timer restarts it, so the wait counts from the latest show event.
    m_timer->start();
}

void UpdateIndicationDialog::hideEvent(QHideEvent* event)
{
    m_movie->stop();
    // Keeps a dialog that was hidden early from being accepted by a late timeout.
    m_timer->stop();
    QWidget::hideEvent(event);
}

} // namespace QMWidgets

/*
 * Ties an animation to the label's visibility: showing starts it, hiding stops it, and a resize
 * rescales its frames.
 */
#include "widgets/MovieLabel.h"

#include <QMovie>
#include <QResizeEvent>
#include <QTimer>

namespace QMWidgets {

MovieLabel::MovieLabel(const QString& fileName, QWidget* parent)
    : QLabel(parent)
    , m_movie(new QMovie(fileName, QByteArray(), this))
{
    setObjectName(QStringLiteral("MovieLabel"));
    setAlignment(Qt::AlignCenter);
    // QLabel does not take ownership of a movie; the label frees it as its parent.
    setMovie(m_movie);
}

void MovieLabel::setSpeed(int percent)
{
    // 100 is the normal speed, 200 twice as fast.
    m_movie->setSpeed(percent);
}

void MovieLabel::setStopAfter(int milliseconds)
{
    m_stopAfter = milliseconds;
}

void MovieLabel::showEvent(QShowEvent* event)
{
    m_movie->start();
    // Timers of earlier shows stay armed; bound to the movie, they die with it.
    if (m_stopAfter > 0)
        QTimer::singleShot(m_stopAfter, m_movie, &QMovie::stop);
    QLabel::showEvent(event);
}

void MovieLabel::hideEvent(QHideEvent* event)
{
    m_movie->stop();
    QLabel::hideEvent(event);
}

void MovieLabel::resizeEvent(QResizeEvent* event)
{
    const QSize size = event->size();
    // A label of 220 by 110 gets frames of 200 by 100, which leaves a margin around them.
    m_movie->setScaledSize(QSize(qRound(float(size.width()) / 1.1f), qRound(float(size.height()) / 1.1f)));
    QLabel::resizeEvent(event);
}

} // namespace QMWidgets

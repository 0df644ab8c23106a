/*
 * Builds a window that shows its own text and, in a child label, a movie that runs from
 * construction on.
 */
#include "controls/WaitLabel.h"

#include <QMovie>
#include <QVBoxLayout>

namespace QMWidgets {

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
    // The size comes from the current frame, so the movie has to be started before; 5 pixels are
    // added each way.
    m_animationLabel->setFixedSize(m_movie->currentPixmap().size() + QSize(5, 5));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(10);
    layout->addWidget(m_animationLabel);
}

} // namespace QMWidgets

/*
 * Visibility controls both the animation and the countdown: showing starts them, hiding stops
 * them. The timeout accepts the dialog, which hides it and so ends in the same clean-up as an
 * earlier close.
 */
#include "controls/UpdateIndicationDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QTimer>

namespace QMWidgets {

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
    // The speed is a percentage, so the animation runs three times as fast as recorded.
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
    // The timer repeats by default; it stops because accepting hides the dialog and hideEvent then
    // runs.
    accept();
}

void UpdateIndicationDialog::showEvent(QShowEvent* event)
{
    m_movie->start();
    // The movie must be started first, since the label takes its size from the current frame.
    m_animationLabel->setFixedSize(m_movie->currentPixmap().size());
    QDialog::showEvent(event);
    m_timer->start();
}

void UpdateIndicationDialog::hideEvent(QHideEvent* event)
{
    m_movie->stop();
    m_timer->stop();
    QWidget::hideEvent(event);
}

} // namespace QMWidgets

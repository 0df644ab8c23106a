/*
 * Centres a watched widget over its parent, or within the primary screen's virtual desktop if it
 * has none, whenever it is shown. The widget seen last is remembered, so slotResized can centre it
 * again while visible.
 */
#include "controls/CenterFilter.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace QMWidgets {

CenterFilter::CenterFilter(QObject* parent)
    : QObject(parent)
{
}

bool CenterFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show) {
        m_widget = qobject_cast<QWidget*>(watched);
        if (m_widget)
            centerWidget();
    }
    // False lets the widget still receive its show event.
    return false;
}

void CenterFilter::centerWidget()
{
    if (!m_widget)
        return;
    QSize reference;
    if (QWidget* parent = m_widget->parentWidget())
        reference = parent->size();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        reference = screen->virtualGeometry().size();
    // A 200 by 100 widget in an 800 by 600 parent goes to (300, 250).
    const QPoint target(
        reference.width() / 2 - m_widget->width() / 2, reference.height() / 2 - m_widget->height() / 2);
    if (m_widget->pos() != target)
        m_widget->move(target);
}

void CenterFilter::slotResized(int)
{
    if (m_widget && m_widget->isVisible())
        centerWidget();
}

} // namespace QMWidgets

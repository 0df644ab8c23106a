#include "flow/NodesTabBar.h"

#include <QMouseEvent>

NodesTabBar::NodesTabBar(QWidget* parent)
    : QTabBar(parent)
{
}

void NodesTabBar::mouseReleaseEvent(QMouseEvent* event)
{
    // The press handler, not the release handler: it makes the tab under the
    // cursor current and finishes a tab drag that is still under way.
    QTabBar::mousePressEvent(event);
    emit tabClicked();
}

void NodesTabBar::tabInserted(int index)
{
    QTabBar::tabInserted(index);
    emit countChanged(count());
}

void NodesTabBar::tabRemoved(int index)
{
    QTabBar::tabRemoved(index);
    emit countChanged(count());
}

/*
 * Shows a widget at a virtual size, scaled to fill this window. The widget sits in a graphics
 * scene through a proxy item, and the view's transform does the scaling. The size slots store the
 * new size, and applySize() then resizes the widget and the scene and fits the view again; a
 * resize of the window only repeats the fit.
 */
#include "tools/VirtualResolutionWidget.h"

#include <QDebug>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QVBoxLayout>

namespace QMWidgets {

VirtualResolutionWidget::VirtualResolutionWidget(QWidget* parent)
    : QWidget(parent)
{
    m_scene = new QGraphicsScene(QRectF(0, 0, 800, 800), this);
    m_view = new QGraphicsView(m_scene, this);
    m_view->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view);
    QPalette palette = this->palette();
    palette.setBrush(QPalette::All, backgroundRole(), QBrush(Qt::green, Qt::SolidPattern));
    setPalette(palette);
}

VirtualResolutionWidget* VirtualResolutionWidget::instance()
{
    // Built at the first call, which needs a running QApplication; later calls return the same
    // window, and the static pointer never deletes it.
    static VirtualResolutionWidget* window = new VirtualResolutionWidget(nullptr);
    return window;
}

void VirtualResolutionWidget::setWidget(QWidget* widget)
{
    // The proxy takes ownership of the widget, which must be a top-level one. A size stored
    // earlier is not applied here, so set the size after this call.
    m_proxy = m_scene->addWidget(widget);
    fitProxy();
}

// Every step needs a hosted widget: a window without one has nothing to fit.
void VirtualResolutionWidget::fitProxy()
{
    if (!m_proxy)
        return;
    // Width and height scale independently: 1600 x 1200 in a view of 800 x 300 is drawn at about
    // 0.5 by 0.25.
    m_view->fitInView(m_proxy, Qt::IgnoreAspectRatio);
    m_proxy->setPos(0, 0);
}

void VirtualResolutionWidget::applySize(const char* debugLabel)
{
    if (!m_proxy || !m_proxy->widget())
        return;
    // The widget is resized first, because the fit at the end measures the proxy, which follows
    // its widget.
    m_proxy->widget()->setFixedSize(m_virtualSize);
    if (debugLabel)
        qDebug() << debugLabel << m_virtualSize;
    m_scene->setSceneRect(0, 0, m_virtualSize.width(), m_virtualSize.height());
    fitProxy();
}

void VirtualResolutionWidget::slotSetSize(const QSize& size)
{
    m_virtualSize = size;
    applySize(nullptr);
}

void VirtualResolutionWidget::slotSetWidth(int w)
{
    // The other dimension keeps its stored value: 1600 x 1200 with a new width of 1280 becomes
    // 1280 x 1200.
    m_virtualSize.setWidth(w);
    applySize("Size1:");
}

void VirtualResolutionWidget::slotSetHeight(int h)
{
    m_virtualSize.setHeight(h);
    applySize("Size2:");
}

void VirtualResolutionWidget::resizeEvent(QResizeEvent* event)
{
    if (m_proxy) {
        m_view->fitInView(m_proxy, Qt::IgnoreAspectRatio);
        m_view->ensureVisible(m_proxy, 50, 50);
    }
    QWidget::resizeEvent(event);
}

} // namespace QMWidgets

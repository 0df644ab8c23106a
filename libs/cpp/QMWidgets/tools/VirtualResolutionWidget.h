#pragma once

#include <QSize>
#include <QWidget>

class QGraphicsProxyWidget;
class QGraphicsScene;
class QGraphicsView;

namespace QMWidgets {

// A window that shows one widget laid out at a virtual size, stretched to
// fill the window in both directions (the aspect ratio is not kept).
class VirtualResolutionWidget : public QWidget {
    Q_OBJECT
public:
    explicit VirtualResolutionWidget(QWidget* parent = nullptr);

    void setWidget(QWidget* widget);
    // The one view window of the process, made on first use and kept.
    static VirtualResolutionWidget* instance();

    QSize virtualSize() const { return m_virtualSize; }
    QGraphicsView* view() const { return m_view; }
    QGraphicsProxyWidget* proxy() const { return m_proxy; }

public slots:
    void slotSetWidth(int w);
    void slotSetHeight(int h);
    void slotSetSize(const QSize& size);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applySize(const char* debugLabel);
    void fitProxy();

    QGraphicsScene* m_scene = nullptr;
    QGraphicsView* m_view = nullptr;
    QGraphicsProxyWidget* m_proxy = nullptr;
    QSize m_virtualSize { -1, -1 };
};

} // namespace QMWidgets

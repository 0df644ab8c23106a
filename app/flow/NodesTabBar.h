#pragma once

#include <QTabBar>

// The flow panel's row of node tabs. A release of the mouse selects the tab
// under it and reports a click, also over the bar's empty part, so the
// panel can show the current node's options from anywhere on the bar; every
// change of the tab count is reported too.
class NodesTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit NodesTabBar(QWidget* parent = nullptr);

signals:
    void tabClicked();
    void countChanged(int count);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void tabInserted(int index) override;
    void tabRemoved(int index) override;
};

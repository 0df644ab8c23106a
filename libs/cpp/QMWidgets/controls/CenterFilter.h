#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace QMWidgets {

// Centres a widget each time it is shown: a child in its parent, a window on
// the whole desktop.
class CenterFilter : public QObject {
    Q_OBJECT
public:
    explicit CenterFilter(QObject* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void centerWidget();

private slots:
    void slotResized(int);

private:
    QPointer<QWidget> m_widget;
};

} // namespace QMWidgets

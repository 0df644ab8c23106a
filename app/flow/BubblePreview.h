#pragma once

#include "widgets/BubbleWindow.h"

#include <QPixmap>

namespace QMWidgets {
class Label;
}

// A node's last output, larger, in a translucent speech bubble whose tail
// points down at the tab it belongs to.
class BubblePreview : public QMWidgets::BubbleWindow {
    Q_OBJECT
public:
    explicit BubblePreview(QWidget* parent = nullptr);

    void setPixmap(const QPixmap& pixmap);
    QMWidgets::Label* picture() const { return bubbleLabel; }

private:
    QMWidgets::Label* bubbleLabel;
};

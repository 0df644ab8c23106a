#pragma once

#include "nodes/BaseNode.h"

namespace QMWidgets {
class ColorWidget;
}

// Gives the pixels near one hue another hue. No flow can name it, so it has
// no batch function and keeps no parameters.
class CLRNode : public BaseNode {
    Q_OBJECT
public:
    explicit CLRNode(QWidget* parent = nullptr);

    Operation operation() const override;

private:
    QMWidgets::ColorWidget* fromColorWidget;
    QMWidgets::ColorWidget* toColorWidget;
};

#pragma once

#include "nodes/BaseNode.h"

namespace QMWidgets {
class ComboSlider;
}

// Edge detection under the title "Blur". No flow can name it, so it has no
// batch function and keeps no parameters; its slider is not used.
class SHSNode : public BaseNode {
    Q_OBJECT
public:
    explicit SHSNode(QWidget* parent = nullptr);

    Operation operation() const override;

private:
    QMWidgets::ComboSlider* sharpnessSlider;
};

#pragma once

#include <QLabel>

namespace QMWidgets {

// Overlay that can cover the main widget; the style sheet gives it its look
// through the object name "MainWidgetBlender".
class BlenderWidget : public QLabel {
    Q_OBJECT

public:
    explicit BlenderWidget(QWidget* parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace QMWidgets

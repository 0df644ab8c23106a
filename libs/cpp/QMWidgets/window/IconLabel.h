#pragma once

#include <QLabel>

namespace QMWidgets {

// The icon laid over a TopWidget's title row.
class IconLabel : public QLabel {
    Q_OBJECT
public:
    explicit IconLabel(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace QMWidgets

#pragma once

#include <QFrame>

class QHBoxLayout;

namespace QMWidgets {

// A named frame ("MobileSimulator" for the style sheet) that holds content.
class MobileSimulator : public QFrame {
    Q_OBJECT
public:
    explicit MobileSimulator(QWidget* parent = nullptr);

    // Adds the widget to the row; one added before stays.
    void setWidget(QWidget* widget);
    QWidget* widget() const { return m_widget; }

private:
    QHBoxLayout* m_layout;
    QWidget* m_widget = nullptr;
};

} // namespace QMWidgets

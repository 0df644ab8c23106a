#pragma once

#include <QWidget>

namespace QMWidgets {

// A painted circular percentage gauge; the value is not clamped.
class RoundProgress : public QWidget {
    Q_OBJECT
public:
    explicit RoundProgress(QWidget* parent = nullptr);

    int value() const { return m_value; }
    void setValue(int value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_value = 0;
};

} // namespace QMWidgets

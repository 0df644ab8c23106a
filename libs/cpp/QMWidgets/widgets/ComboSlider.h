#pragma once

#include <QFrame>

class QLabel;
class QSlider;
class QSpinBox;

namespace QMWidgets {

// One integer value shown as a slider and a spin box, between an optional
// caption and an optional unit. Every change of the value, whatever its
// source, is reported exactly once through sliderMoved().
class ComboSlider : public QFrame {
    Q_OBJECT
public:
    explicit ComboSlider(const QString& text, QWidget* parent = nullptr);

    void setUnit(const QString& unit);
    void setRange(int minimum, int maximum);
    void setValue(int value);
    int value() const;
    void setSingleStep(int step);
    void setTickInterval(int interval);

signals:
    void sliderMoved(int value);

private slots:
    void slotSpinValueChanged(int value);

private:
    QLabel* m_caption;
    QSlider* m_slider;
    QSpinBox* m_spinBox;
    QLabel* m_unit;
};

} // namespace QMWidgets

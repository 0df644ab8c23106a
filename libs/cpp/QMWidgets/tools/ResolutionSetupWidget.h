#pragma once

#include <QGroupBox>
#include <QSize>
#include <QVector>

class QSlider;
class QSpinBox;

namespace QMWidgets {

// Picks a resolution from presets with a slider, or from two spin boxes.
class ResolutionSetupWidget : public QGroupBox {
    Q_OBJECT
public:
    explicit ResolutionSetupWidget(QWidget* parent = nullptr);

    void addPreset(int width, int height);
    QSize resolution() const;
    QSlider* slider() const { return m_slider; }

signals:
    void resolutionChanged(const QSize& size);

private slots:
    void slotValueChanged(int n);

private:
    QVector<int> m_presetWidths;
    QVector<int> m_presetHeights;
    QSlider* m_slider = nullptr;
    QSpinBox* m_widthSpinBox = nullptr;
    QSpinBox* m_heightSpinBox = nullptr;
};

} // namespace QMWidgets

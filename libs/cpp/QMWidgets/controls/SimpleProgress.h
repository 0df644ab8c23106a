#pragma once

#include <QBasicTimer>
#include <QWidget>

namespace QMWidgets {

// A painted bar with a text: a percentage, or at value 0 (work of unknown
// length) running stripes, moved by one timer however often 0 is set.
class SimpleProgress : public QWidget {
    Q_OBJECT
public:
    explicit SimpleProgress(QWidget* parent = nullptr);

    // Shows at the next paint; setting the text alone repaints nothing.
    void setText(const QString& text) { m_text = text; }
    int value() const { return m_value; }
    void setValue(int value);

    int step() const { return m_step; }
    bool isAnimating() const { return m_timer.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    int m_value = 0;
    QString m_text;
    int m_step = 0;
    QBasicTimer m_timer;
};

} // namespace QMWidgets

#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace QMWidgets {

// A progress bar with a stop button that gives way to a label while idle. The
// stop button only raises a flag; the owner of the work polls isStopped()
// before it reports the next value, since a value below 100 clears the flag.
class ComboProgress : public QWidget {
    Q_OBJECT
public:
    explicit ComboProgress(QWidget* parent = nullptr);

    void setIdle(bool idle);
    bool isStopped() const { return m_stopped; }
    int value() const;
    QLabel* label() const { return m_label; }

public slots:
    void slotSetProgress(int value);

private slots:
    void slotStopPressed();

private:
    QProgressBar* m_bar;
    QPushButton* m_stop;
    QLabel* m_label;
    bool m_stopped = false;
};

} // namespace QMWidgets

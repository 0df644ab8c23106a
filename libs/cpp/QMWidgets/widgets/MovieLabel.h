#pragma once

#include <QLabel>

class QMovie;

namespace QMWidgets {

// Plays an animation while it is visible, a little smaller than the label,
// optionally stopping a while after each show.
class MovieLabel : public QLabel {
    Q_OBJECT
public:
    explicit MovieLabel(const QString& fileName, QWidget* parent = nullptr);

    void setSpeed(int percent);
    // Milliseconds after each show at which the animation stops; 0 or less
    // lets it run while the label is visible. Applies from the next show.
    void setStopAfter(int milliseconds);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QMovie* m_movie;
    int m_stopAfter = -1;
};

} // namespace QMWidgets

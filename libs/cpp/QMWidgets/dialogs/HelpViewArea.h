#pragma once

#include <QFrame>

class QButtonGroup;
class QHBoxLayout;
class QSignalMapper;
class QTimer;

namespace QMWidgets {

class HelpDisplay;

// The slideshow: the display above a row of numbered buttons, one per
// slide, and a timer that moves to the next slide every five seconds.
class HelpViewArea : public QFrame {
    Q_OBJECT
public:
    explicit HelpViewArea(QWidget* parent = nullptr);

    void addSlide(const QString& imagePath);

    HelpDisplay* display() const { return m_display; }
    QTimer* slideTimer() const { return m_timer; }

public slots:
    void slotStartSlideShow();
    void slotStopSlideShow();

private slots:
    void slotShowSlide(const QString& imagePath);
    void slotShowNextSlide();

private:
    QTimer* m_timer;
    HelpDisplay* m_display;
    QHBoxLayout* m_buttonRow;
    QButtonGroup* m_buttonGroup;
    QSignalMapper* m_mapper;
    int m_slideCount = 0;
};

} // namespace QMWidgets

#pragma once

#include <QFrame>
#include <QMetaType>

class QGroupBox;
class QPushButton;

// The nine anchor positions of a watermark, row by row from the top left.
// Flow documents store them by these names.
enum Direction : int {
    TopLeft = 0,
    TopMiddle = 1,
    TopRight = 2,
    MiddleLeft = 3,
    Middle = 4,
    MiddleRight = 5,
    BottomLeft = 6,
    BottomMiddle = 7,
    BottomRight = 8,
};
Q_DECLARE_METATYPE(Direction)

// A 3 x 3 grid of toggle buttons for picking one anchor position; exactly
// one button is checked at any time.
class DirectionsWidget : public QFrame {
    Q_OBJECT
public:
    explicit DirectionsWidget(QWidget* parent = nullptr);

    int direction() const;
    // Announces the value even when it does not change. Values outside
    // 0..8 are ignored.
    void setDirection(int value);

signals:
    void directionChanged(Direction direction);

private slots:
    void slotClicked();

private:
    void checkOnly(int value);

    static constexpr int buttonCount = 9;
    QPushButton* buttons[buttonCount];
    QGroupBox* groupBox;
    int value = BottomRight;
};

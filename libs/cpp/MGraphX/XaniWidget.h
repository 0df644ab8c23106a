#pragma once

#include "Xani.h"

#include <QWidget>

namespace MGraphX {

// Shows the current frame of an animation it owns, stretched over the whole
// widget (the aspect ratio is not kept).
class XaniWidget : public QWidget {
    Q_OBJECT
public:
    explicit XaniWidget(QWidget* parent = nullptr);
    ~XaniWidget() override;

    // Takes the frames, loop and frame duration; the picture shown changes
    // at the next tick after play().
    void setXani(const Xani& xani);

public slots:
    void play();
    void stop();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Xani m_xani;
};

} // namespace MGraphX

#pragma once

#include "tools/ScreenCropper.h"

#include <QFont>

namespace QMWidgets {

// An on-screen ruler over a grab of the screen: the user drags rectangles and
// each is labelled with its size in pixels ("200x40"). Nothing is cropped or
// saved. The owner shows the window; Escape or slotClose() hides it and
// emits doQuit(). A new grab appears once the window is resized or the owner
// calls resetView().
class ScreenMeasurer : public ScreenCropper {
    Q_OBJECT
public:
    explicit ScreenMeasurer(QWidget* parent = nullptr);

    // The label's font for a selection of w x h pixels: bold Times at w / 4.5
    // points, or at h / 1.5 points when that line would be taller than h.
    static QFont labelFont(int w, int h);
    // The label text for the stored corners of a selection.
    QString labelText() const;

signals:
    void done();
    void doQuit();

private slots:
    void slotClose() override;
    void grabScreen() override;

protected:
    void initSaveLocation() override { }
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
};

} // namespace QMWidgets

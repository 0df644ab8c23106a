#pragma once

#include <QLabel>
#include <QPoint>
#include <QPointer>

namespace QMWidgets {

// The title row of a TopWidget: dragging it moves the window, and it carries
// an optional floating overlay (a frameless tool-tip window it owns) that
// follows it.
class TitleLabel : public QLabel {
    Q_OBJECT
public:
    explicit TitleLabel(QWidget* parent = nullptr);
    ~TitleLabel() override;

    // Deletes the overlay set before (unless it is the same widget). An
    // overlay deleted elsewhere is simply gone.
    void setOverlay(QWidget* widget, const QPoint& offset);
    QWidget* overlay() const { return m_overlay.data(); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void placeOverlay();

    QPoint m_pressPoint;
    QPoint m_overlayOffset;
    QPointer<QWidget> m_overlay;
};

} // namespace QMWidgets

#pragma once

#include <QLabel>
#include <QPixmap>

namespace QMWidgets {

// A QLabel that paints one more pixmap over everything the QLabel paints,
// scaled to the widget at the screen's pixel ratio (so it stays sharp),
// keeping its aspect ratio, optionally translucent.
class Label : public QLabel {
    Q_OBJECT
public:
    explicit Label(QWidget* parent = nullptr);

    void setScaledPixmap(const QPixmap& pixmap);
    // 0 fits the picture inside the widget, centred; any other value covers
    // the widget from its top-left corner.
    void setScaleMode(int mode);
    void setOpacity(double opacity);

    // Where a picture already scaled to `scaled` device pixels is drawn in a
    // widget of `widget` logical pixels at the given pixel ratio.
    static QRectF targetRect(const QSize& widget, const QSize& scaled, qreal ratio, int mode);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_pixmap;
    int m_scaleMode = 0;
    double m_opacity = 1.0;
};

} // namespace QMWidgets

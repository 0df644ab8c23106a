#pragma once

#include "widgets/Label.h"

#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QSize>

class BubblePreview;
class QPropertyAnimation;
class QPushButton;

// A flow tab's thumbnail of its node's last output. A button on hover, or a
// double click, opens the same picture larger in a bubble above the tab.
class TabLabel : public QMWidgets::Label {
    Q_OBJECT
public:
    explicit TabLabel(QWidget* parent = nullptr);
    ~TabLabel() override;

    // Also keeps the pixmap for the bubble (the base label keeps its copy to
    // itself).
    void setScaledPixmap(const QPixmap& pixmap);
    QPixmap previewPixmap() const { return shownPixmap; }

    BubblePreview* bubbleWindow() const { return bubble; }

    // The picture's size in the bubble for a pixmap of `pixmap` device
    // pixels at the given pixel ratio: at most 350 logical pixels on its
    // longer side.
    static QSize bubblePictureSize(const QSize& pixmap, qreal ratio);
    // The bubble's rectangle relative to a label of `label` size: the
    // picture and the 20-pixel tail, centred above the label.
    static QRect bubbleRect(const QSize& label, const QSize& picture);

public slots:
    void slotShowPreview();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QPushButton* previewButton;
    BubblePreview* bubble;
    QPixmap shownPixmap;
};

/*
 * Shows a node's picture as a thumbnail and, on request, enlarged in a bubble that grows out of
 * the label. setScaledPixmap() stores the picture that slotShowPreview() later reads, so a preview
 * shows the latest one set. The hover button and a double click both end in slotShowPreview(),
 * which sizes the picture, places it above the label and gives the bubble a fresh pair of
 * animations. The two static helpers hold the geometry and need no widget.
 */
#include "flow/TabLabel.h"

#include "flow/BubblePreview.h"
#include "frame/App.h"

#include <QEasingCurve>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const int longestSide = 350;
const int tailHeight = 20;
const int animationMs = 100;
} // namespace

TabLabel::TabLabel(QWidget* parent)
    : QMWidgets::Label(parent)
{
    bubble = new BubblePreview(this);

    // Has no parent until the layout below takes it in and makes it a child of the label, which
    // then owns it.
    previewButton = new QPushButton;
    previewButton->setFixedSize(32, 16);
    previewButton->setFlat(true);
    previewButton->setObjectName(QStringLiteral("ThumbnailPreviewButton"));
    // An explicitly hidden child stays hidden when the label itself is shown; only enterEvent()
    // brings it up.
    previewButton->hide();
    connect(previewButton, &QPushButton::clicked, this, &TabLabel::slotShowPreview);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(previewButton, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

TabLabel::~TabLabel()
{
    // A QObject leaves its parent's child list as it dies, so the base destructor does not delete
    // the bubble a second time.
    delete bubble;
}

void TabLabel::setScaledPixmap(const QPixmap& pixmap)
{
    shownPixmap = pixmap;
    QMWidgets::Label::setScaledPixmap(pixmap);
}

// Converts device pixels to logical ones first, then shrinks by the longer side and never
// enlarges. A 4000x3000 pixmap at ratio 2 becomes 2000x1500, and then 350x262, as the fraction is
// cut off. A 300x700 pixmap at ratio 1 is too tall only, so it becomes 150x350.
QSize TabLabel::bubblePictureSize(const QSize& pixmap, qreal ratio)
{
    const int w = int(pixmap.width() / ratio);
    const int h = int(pixmap.height() / ratio);
    if (w <= longestSide && h <= longestSide)
        return QSize(w, h);
    if (h > longestSide && (w <= longestSide || w < h))
        return QSize(int(w / (h / double(longestSide))), longestSide);
    return QSize(longestSide, int(h / (w / double(longestSide))));
}

// The negative top puts the bubble's lower edge on the label's top edge, and x goes negative for a
// picture wider than the label. A 100-pixel-wide label with a 350x262 picture gives x -125, y -282
// and height 282.
QRect TabLabel::bubbleRect(const QSize& label, const QSize& picture)
{
    const int height = picture.height() + tailHeight;
    return QRect((label.width() - picture.width()) / 2, -height, picture.width(), height);
}

void TabLabel::slotShowPreview()
{
    bubble->setPixmap(shownPixmap);
    const QSize picture = bubblePictureSize(shownPixmap.size(), QMWidgets::App::devicePixelRatio());
    const QRect target = bubbleRect(size(), picture);
    // The bubble is positioned on the screen, so both ends of the animation are mapped to global
    // coordinates.
    const QRect labelRect(mapToGlobal(QPoint(0, 0)), size());
    const QRect bubbleRectGlobal(mapToGlobal(target.topLeft()), target.size());

    // The bubble keeps only the pair it was last given; the pair it held
    // before goes here, so repeated previews do not pile up animations.
    const auto oldAnimations
        = bubble->findChildren<QPropertyAnimation*>(QString(), Qt::FindDirectChildrenOnly);
    // findChildren() returned a list of its own, so deleting the children does not disturb this
    // loop.
    for (QPropertyAnimation* old : oldAnimations)
        delete old;

    auto* showAnimation = new QPropertyAnimation(bubble, "geometry", bubble);
    showAnimation->setDuration(animationMs);
    showAnimation->setEasingCurve(QEasingCurve::InOutExpo);
    showAnimation->setStartValue(labelRect);
    showAnimation->setEndValue(bubbleRectGlobal);

    // The show animation run backwards, so the bubble shrinks back into the label. The bubble is
    // the parent of both and deletes them with itself.
    auto* hideAnimation = new QPropertyAnimation(bubble, "geometry", bubble);
    hideAnimation->setDuration(animationMs);
    hideAnimation->setEasingCurve(QEasingCurve::InOutExpo);
    hideAnimation->setStartValue(bubbleRectGlobal);
    hideAnimation->setEndValue(labelRect);

    bubble->setShowAnimation(showAnimation);
    bubble->setHideAnimation(hideAnimation);
    bubble->show();
}

void TabLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    slotShowPreview();
    QWidget::mouseDoubleClickEvent(event);
}

void TabLabel::enterEvent(QEvent* event)
{
    previewButton->show();
    QWidget::enterEvent(event);
}

void TabLabel::leaveEvent(QEvent* event)
{
    previewButton->hide();
    QWidget::leaveEvent(event);
}

/*
 * Shows a picture in a bubble with its tail at the bottom, which hides on a mouse press in the
 * application.
 */
#include "flow/BubblePreview.h"

#include "widgets/Label.h"

#include <QVBoxLayout>

BubblePreview::BubblePreview(QWidget* parent)
    : QMWidgets::BubbleWindow(parent, QColor(0, 0, 0, 80))
{
    bubbleLabel = new QMWidgets::Label;
    bubbleLabel->setObjectName(QStringLiteral("BubbleLabel"));
    hideOnAppMousePress();
    setTailAtBottom(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(15, 15, 15, 15);
    // The layout makes the parentless label a child of the bubble, which then deletes it.
    layout->addWidget(bubbleLabel);
    // Room for the tail under the picture.
    layout->addSpacing(20);
}

void BubblePreview::setPixmap(const QPixmap& pixmap)
{
    bubbleLabel->setScaledPixmap(pixmap);
}

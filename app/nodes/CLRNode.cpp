/*
 * Moves one hue to another, both picked with colour swatches that announce each change as a
 * parameter change.
 */
#include "nodes/CLRNode.h"

#include "ColorOperations.h"
#include "widgets/ColorWidget.h"

#include <QVBoxLayout>

namespace {

QMWidgets::ColorWidget* swatch()
{
    auto* widget = new QMWidgets::ColorWidget;
    widget->setMinimumSize(32, 32);
    return widget;
}

} // namespace

CLRNode::CLRNode(QWidget* parent)
    : BaseNode(QStringLiteral("Colorize"), parent)
{
    fromColorWidget = swatch();
    toColorWidget = swatch();
    connect(fromColorWidget, &QMWidgets::ColorWidget::colorChanged, this, &BaseNode::parametersChanged);
    connect(toColorWidget, &QMWidgets::ColorWidget::colorChanged, this, &BaseNode::parametersChanged);

    auto* layout = new QVBoxLayout;
    layout->addWidget(fromColorWidget);
    layout->addWidget(toColorWidget);
    pageLayout->addLayout(layout);
}

BaseNode::Operation CLRNode::operation() const
{
    // Copies both colours when the operation is asked for, so the lambda holds no pointer to the
    // page and later swatch changes don't affect it.
    return [from = fromColorWidget->color(), to = toColorWidget->color()](
               const QImage& image) { return MGraphX::replaceHue(image, from, to); };
}

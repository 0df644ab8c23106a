/*
 * Keeps the option widgets of the nodes in a stack and drives the preview from them. A node made
 * by createNode() becomes a page and reports its parameter changes here; a change of a parameter
 * or of the flow ends in a render by the one PreviewRenderer. The renderer holds the flow, so
 * nodes() gives access to its map.
 */
#include "NodesOptionsPanel.h"

#include "App.h"
#include "AppSettingsDialog.h"
#include "CommonData.h"
#include "Label.h"
#include "MovieLabel.h"
#include "nodes/BaseNode.h"
#include "nodes/NodeRegistry.h"

#include <QStackedWidget>
#include <QVBoxLayout>

NodesOptionsPanel::NodesOptionsPanel(QWidget* parent)
    : QFrame(parent)
{
    setMinimumHeight(175);

    previewRenderer = new PreviewRenderer(this);
    // The function itself is handed over, not its result, so the renderer can ask for the settings
    // as they stand when it needs them.
    previewRenderer->setOptionsSource(&NodesOptionsPanel::currentPreviewOptions);
    connect(previewRenderer, &PreviewRenderer::imageChanged, this, &NodesOptionsPanel::imageChanged);

    initLabel = new QMWidgets::Label;
    initLabel->setScaledPixmap(QPixmap(QStringLiteral(":/initlabel_en.png")));

    auto* arrow = new QMWidgets::MovieLabel(QStringLiteral(":/arrow.gif"));
    arrow->setStopAfter(10000);
    arrow->setFixedSize(100, 100);
    auto* initLayout = new QVBoxLayout(initLabel);
    initLayout->setContentsMargins(0, 0, 0, 0);
    initLayout->setSpacing(0);
    initLayout->addWidget(arrow, 0, Qt::AlignLeft | Qt::AlignBottom);

    stack = new QStackedWidget;
    stack->addWidget(initLabel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(stack);
}

PreviewOptions NodesOptionsPanel::currentPreviewOptions()
{
    PreviewOptions options;
    // A preview size of 360 at a device pixel ratio of 1.5 gives an edge of 540; the cast drops a
    // fraction.
    options.edge = int(previewSize() * QMWidgets::App::devicePixelRatio());
    options.previewMode = CommonData::instance()->isPreviewMode();
    options.flatten = AppSettingsDialog::format() == QLatin1String("JPEG");
    options.background = AppSettingsDialog::background();
    return options;
}

BaseNode* NodesOptionsPanel::createNode(const QString& name)
{
    BaseNode* node = NodeRegistry::create(name);
    if (!node)
        return nullptr;
    stack->addWidget(node);
    stack->setCurrentWidget(node);
    connect(node, &BaseNode::parametersChanged, this, &NodesOptionsPanel::slotParametersChanged);
    return node;
}

void NodesOptionsPanel::setFullSizeReader(
    std::function<PreviewRenderer::FullSizeReader()> readerOfCurrentPhoto)
{
    previewRenderer->setFullSizeReader(std::move(readerOfCurrentPhoto));
}

void NodesOptionsPanel::setSourceImage(const QImage& image)
{
    previewRenderer->setSourceImage(image);
}

QMap<int, BaseNode*>& NodesOptionsPanel::nodes()
{
    return previewRenderer->flow();
}

void NodesOptionsPanel::slotShowOptions(BaseNode* node)
{
    if (node)
        stack->setCurrentWidget(node);
}

void NodesOptionsPanel::slotFlowChanged(QMap<int, BaseNode*> newFlow)
{
    previewRenderer->setFlow(newFlow);
    previewRenderer->render();
}

void NodesOptionsPanel::slotNodeRemoved(QMap<int, BaseNode*> newFlow, BaseNode* removed, BaseNode* next)
{
    if (removed) {
        // removeWidget() takes the page out without deleting it. deleteLater() puts the deletion
        // off to the event loop, so a signal handler of the node that is still running can return
        // first.
        stack->removeWidget(removed);
        removed->deleteLater();
    }
    if (next)
        stack->setCurrentWidget(next);
    // The renderer gets the new flow within this call, before the deferred deletion can run.
    previewRenderer->setFlow(newFlow);
    previewRenderer->render();
}

void NodesOptionsPanel::slotParametersChanged()
{
    previewRenderer->render();
}

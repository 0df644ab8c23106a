#include "window/NodesOptionsPanel.h"

#include "batch/OutputWriting.h"
#include "frame/App.h"
#include "nodes/BaseNode.h"
#include "nodes/NodeRegistry.h"
#include "widgets/Label.h"
#include "widgets/MovieLabel.h"
#include "window/AppSettingsDialog.h"
#include "window/CommonData.h"

#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Sized by the page it shows rather than by the tallest page it holds, so
// that the scroll area around it scrolls only a page that does not fit, and
// a short page is not given the room of a tall one.
class PageStack : public QStackedWidget {
public:
    PageStack()
    {
        connect(this, &QStackedWidget::currentChanged, this, [this] { updateGeometry(); });
    }

    QSize sizeHint() const override
    {
        const QWidget* page = currentWidget();
        return page ? page->sizeHint() : QStackedWidget::sizeHint();
    }

    QSize minimumSizeHint() const override
    {
        const QWidget* page = currentWidget();
        return page ? page->minimumSizeHint().expandedTo(page->minimumSize())
                    : QStackedWidget::minimumSizeHint();
    }
};

} // namespace

NodesOptionsPanel::NodesOptionsPanel(QWidget* parent)
    : QFrame(parent)
{
    setMinimumHeight(175);

    previewRenderer = new PreviewRenderer(this);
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

    stack = new PageStack;
    stack->addWidget(initLabel);

    // The main page's height is fixed and the photo previews above must stay
    // whole: a page taller than the room left scrolls instead of pushing
    // them together.
    auto* scroller = new QScrollArea;
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setWidget(stack);
    scroller->viewport()->setAutoFillBackground(false);
    stack->setAutoFillBackground(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(scroller);
}

PreviewOptions NodesOptionsPanel::currentPreviewOptions()
{
    PreviewOptions options;
    options.edge = int(previewSize() * QMWidgets::App::devicePixelRatio());
    options.previewMode = CommonData::instance()->isPreviewMode();
    options.flatten = flattensOntoBackground(AppSettingsDialog::format());
    options.keepClear = keepsClearPixels(AppSettingsDialog::format());
    options.background = AppSettingsDialog::background();
    // The full-size view is never larger than the screen. The copy made for
    // it is twice that size a side: fitted, it is drawn at about half its
    // size, which averages its pixels; zoomed out below that size, the view
    // draws from it rather than from the whole photo, whose pixels would be
    // fetched from an area many times the screen's at every paint.
    options.viewSize = 2 * QMWidgets::App::desktopSize() * QMWidgets::App::devicePixelRatio();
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

FlowMap& NodesOptionsPanel::nodes()
{
    return previewRenderer->flow();
}

void NodesOptionsPanel::slotShowOptions(BaseNode* node)
{
    if (node)
        stack->setCurrentWidget(node);
}

void NodesOptionsPanel::slotFlowChanged(FlowMap newFlow)
{
    previewRenderer->setFlow(newFlow);
    previewRenderer->render();
}

void NodesOptionsPanel::slotNodeRemoved(FlowMap newFlow, BaseNode* removed, BaseNode* next)
{
    if (removed) {
        stack->removeWidget(removed);
        removed->deleteLater();
    }
    if (next)
        stack->setCurrentWidget(next);
    previewRenderer->setFlow(newFlow);
    previewRenderer->render();
}

void NodesOptionsPanel::slotParametersChanged()
{
    previewRenderer->render();
}

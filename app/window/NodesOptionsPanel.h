#pragma once

#include "nodes/NodeHost.h"
#include "nodes/PreviewRenderer.h"

#include <QFrame>
#include <QImage>
#include <QMap>
#include <QString>

#include <functional>

class BaseNode;
class QStackedWidget;

namespace QMWidgets {
class Label;
}

// The area that shows the selected node's options page, and a view over
// the live preview's renderer: it makes nodes by operation name and hands
// the renderer the photo, the flow and what the program's settings say
// about the preview (its box, the full-size switch, the JPEG background).
class NodesOptionsPanel : public QFrame, public NodeHost {
    Q_OBJECT
public:
    explicit NodesOptionsPanel(QWidget* parent = nullptr);

    BaseNode* createNode(const QString& name) override;
    void setSourceImage(const QImage& image);
    // The whole photo behind a source decoded at reduced size, for the
    // full-size view: a reader of the current photo, which the render runs
    // on its worker thread.
    void setFullSizeReader(std::function<PreviewRenderer::FullSizeReader()> readerOfCurrentPhoto);
    FlowMap& nodes();
    PreviewRenderer* renderer() const { return previewRenderer; }

    // The preview's options as the program's settings give them now.
    static PreviewOptions currentPreviewOptions();

public slots:
    void slotShowOptions(BaseNode* node);
    void slotFlowChanged(FlowMap flow);
    void slotNodeRemoved(FlowMap flow, BaseNode* removed, BaseNode* next);
    void slotParametersChanged();

signals:
    void imageChanged(QImage image);

private:
    PreviewRenderer* previewRenderer;
    QMWidgets::Label* initLabel;
    QStackedWidget* stack;
};

#pragma once

#include <QColor>
#include <QFrame>
#include <QImage>
#include <QMap>
#include <QSize>
#include <QString>

#include <functional>

class BaseNode;
class QStackedWidget;

namespace QMWidgets {
class Label;
}

// The area that shows the selected node's options page, and the engine of
// the live preview: it makes nodes by operation name, holds the current
// photo and the flow, and renders the photo through the flow's nodes.
class NodesOptionsPanel : public QFrame {
    Q_OBJECT
public:
    explicit NodesOptionsPanel(QWidget* parent = nullptr);

    BaseNode* createNode(const QString& name);
    // A source decoded at reduced size states its full size in "OrigSize";
    // the real-size render then asks `fullSizeReader` for the whole photo.
    void setSourceImage(const QImage& image);
    void setFullSizeReader(const std::function<QImage()>& reader) { fullSizeReader = reader; }
    QMap<int, BaseNode*>& nodes();

    // The render's fixed steps, as pure functions.
    // Scales `source` into an edge × edge square when it is wider than the
    // edge, recording its full size in the text "OrigSize".
    static QImage downscaledForPreview(const QImage& source, int edge);
    // `image` drawn over its size filled with `background`, keeping
    // "OrigSize".
    static QImage flattened(const QImage& image, const QColor& background);

public slots:
    void slotShowOptions(BaseNode* node);
    void slotFlowChanged(QMap<int, BaseNode*> flow);
    void slotNodeRemoved(QMap<int, BaseNode*> flow, BaseNode* removed, BaseNode* next);
    void slotParametersChanged();

signals:
    void imageChanged(QImage image);

private:
    QImage previewSource();

    QImage sourceImage;
    // The photo's true size behind a source decoded at reduced size.
    QSize sourceFullSize;
    std::function<QImage()> fullSizeReader;
    QImage fullSizeSource;
    qint64 fullSizeSourceKey = 0;
    QMap<int, BaseNode*> flow;
    QMWidgets::Label* initLabel;
    QStackedWidget* stack;

    // The downscaled source, kept between renders: scaling a large photo
    // costs far more than rendering the small copy through the flow.
    QImage cachedPreview;
    qint64 cachedSourceKey = 0;
    int cachedEdge = 0;

    // Counts started renders, so that a render started from inside a
    // running one makes the outer one stand down instead of publishing a
    // result mixed from old and new settings.
    quint64 renderGeneration = 0;
};

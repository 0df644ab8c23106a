#pragma once

#include <QColor>
#include <QImage>
#include <QMap>
#include <QObject>

#include <functional>

class BaseNode;

// What a render needs from the program around it, handed in rather than
// read from dialogs or shared state.
struct PreviewOptions {
    // The preview box's side in device pixels; wider photos are scaled
    // into it. 0 or less shows the photo as it is.
    int edge = 0;
    // False renders the photo at full size (the full-size view).
    bool previewMode = true;
    // Shows transparent areas as a JPEG export writes them: on `background`.
    bool flatten = false;
    QColor background = Qt::white;
};

// The engine of the live preview, without widgets: it holds the photo and
// the flow and renders the photo through the flow's nodes, publishing the
// result with imageChanged.
class PreviewRenderer : public QObject {
    Q_OBJECT
public:
    explicit PreviewRenderer(QObject* parent = nullptr);

    // The photo as the source panel hands it over (decoded, full size or
    // already reduced by the reader); renders.
    void setSourceImage(const QImage& image);
    QImage sourceImage() const { return source; }
    // A source decoded at reduced size states its full size in "OrigSize";
    // the full-size render then asks `reader` for the whole photo (once per
    // source).
    void setFullSizeReader(std::function<QImage()> reader) { fullSizeReader = std::move(reader); }

    QMap<int, BaseNode*>& flow() { return nodes; }
    void setFlow(const QMap<int, BaseNode*>& flow) { nodes = flow; }

    // Asked once per render, so a changed output format or the full-size
    // view's switch counts from the next render on.
    void setOptionsSource(std::function<PreviewOptions()> source);
    void setOptions(const PreviewOptions& options);

public slots:
    void render();

signals:
    void imageChanged(QImage image);

private:
    QImage previewSource(const PreviewOptions& options);

    QImage source;
    std::function<QImage()> fullSizeReader;
    QImage fullSizeSource;
    qint64 fullSizeSourceKey = 0;
    QMap<int, BaseNode*> nodes;
    std::function<PreviewOptions()> optionsSource;

    // The preview-size source, kept between renders: scaling a large photo
    // costs far more than rendering the small copy through the flow.
    QImage cachedPreview;
    qint64 cachedSourceKey = 0;
    int cachedEdge = -1;

    // Counts started renders, so that a render started from inside a
    // running one makes the outer one stand down instead of publishing a
    // result mixed from old and new settings.
    quint64 renderGeneration = 0;
};

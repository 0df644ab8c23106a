#pragma once

#include "nodes/BaseNode.h"

#include <QColor>
#include <QImage>
#include <QMap>
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

// What a render needs from the program around it, handed in rather than
// read from dialogs or shared state.
struct PreviewOptions {
    // The preview box's side in device pixels; wider photos are scaled
    // into it. 0 or less shows the photo as it is.
    int edge = 0;
    // False renders the photo at full size (the full-size view).
    bool previewMode = true;
    // Shows transparent areas as an export to a format without
    // transparency writes them: on `background`.
    bool flatten = false;
    // With flatten: fully transparent pixels stay so, as XPM keeps them.
    bool keepClear = false;
    QColor background = Qt::white;
    // The full-size render also hands over a copy that fits this size, in
    // device pixels, made on its worker: the view draws from that copy
    // while it shows the photo no larger, and the window never scales the
    // whole photo. Empty: no copy.
    QSize viewSize;
};

// The engine of the live preview, without widgets: it holds the photo and
// the flow and renders the photo through the flow's nodes, publishing the
// result with imageChanged.
//
// The preview runs the nodes' operations (BaseNode::operation, taken with
// the page's settings when the render starts) one after another on a pool
// thread, and hands each node's result back to the window as it is done
// (its thumbnail), then the image: render() returns at once.
//
// The full-size render runs on a worker thread: it takes the flow as the
// export does (names and parameter texts of the active nodes, applied by
// their batch functions), so it shows what the export writes and never
// touches a node widget. The window stays responsive meanwhile, and a
// render that is no longer wanted is dropped without waiting for it, and
// what it holds is freed on its worker, not on the window's thread. The
// whole photo read for the full-size view is kept while its source stays
// and the view is open, and released when either ends.
class PreviewRenderer : public QObject {
    Q_OBJECT
public:
    explicit PreviewRenderer(QObject* parent = nullptr);
    // Tells a full-size render still running to stop; does not wait for it.
    ~PreviewRenderer() override;

    // The photo as the source panel hands it over (decoded, full size or
    // already reduced by the reader); renders.
    void setSourceImage(const QImage& image);
    // Reads the whole photo; runs on the full-size render's worker thread,
    // so it holds everything it needs by value.
    using FullSizeReader = std::function<QImage()>;
    // A source decoded at reduced size states its full size in "OrigSize";
    // the full-size render then asks `readerOfCurrentPhoto`, on the GUI
    // thread, for a reader of the whole photo (once per source).
    void setFullSizeReader(std::function<FullSizeReader()> readerOfCurrentPhoto)
    {
        fullSizeReader = std::move(readerOfCurrentPhoto);
    }

    FlowMap& flow() { return nodes; }
    void setFlow(const FlowMap& flow) { nodes = flow; }

    // Asked once per render, so a changed output format or the full-size
    // view's switch counts from the next render on.
    void setOptionsSource(std::function<PreviewOptions()> source);
    void setOptions(const PreviewOptions& options);

    bool isRenderingFullSize() const { return fullSizeCancel != nullptr; }
    // A preview render is under way: its image is still to come.
    bool isRenderingPreview() const { return previewCancel != nullptr; }
    // Whether the whole photo read for the full-size view is still held.
    bool holdsFullSizePhoto() const { return !fullSizeSource.isNull(); }

public slots:
    void render();
    // Ends a full-size render still running without waiting for it: it
    // stops at its next step and publishes nothing.
    void cancelFullSizeRender();
    // The full-size view has closed: cancels its render and lets go of the
    // whole photo read for it.
    void closeFullSizeView();

signals:
    // The preview's result.
    void imageChanged(QImage image);
    // The full-size render's result, and the copy of it that fits the
    // options' view size (null when it fits already or none was asked for).
    void fullSizeRendered(QImage image, QImage viewImage);
    // A full-size render has started on its worker; fullSizeRendered tells
    // when it is done, unless it is cancelled.
    void fullSizeRenderStarted();

private:
    QImage previewSource(const PreviewOptions& options);
    void renderFullSize(const PreviewOptions& options, quint64 generation);
    void releaseFullSizeSource();

    QImage source;
    std::function<FullSizeReader()> fullSizeReader;
    QImage fullSizeSource;
    qint64 fullSizeSourceKey = 0;
    FlowMap nodes;
    std::function<PreviewOptions()> optionsSource;

    // The preview-size source, kept between renders: scaling a large photo
    // costs far more than rendering the small copy through the flow.
    QImage cachedPreview;
    qint64 cachedSourceKey = 0;
    int cachedEdge = -1;

    // Counts started renders, so that a render started while another
    // runs makes the earlier one stand down instead of publishing a result
    // made with the old settings.
    quint64 renderGeneration = 0;
    // Set to stop the running full-size render; null when none runs.
    std::shared_ptr<std::atomic_bool> fullSizeCancel;
    // The same for the preview's render.
    std::shared_ptr<std::atomic_bool> previewCancel;
};

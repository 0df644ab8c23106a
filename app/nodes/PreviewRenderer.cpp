#include "nodes/PreviewRenderer.h"

#include "ColorOperations.h"
#include "LateRelease.h"
#include "QtImageThreads.h"
#include "nodes/BaseNode.h"
#include "nodes/NodeRegistry.h"
#include "nodes/OperationList.h"
#include "photos/PreviewScale.h"

#include <QFutureInterface>
#include <QFutureWatcher>
#include <QPointer>
#include <QRunnable>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Full-size renders run here rather than on the global pool, where the
// preview's node operations run while the GUI thread waits for them. Two
// threads, so a new render need not queue behind a cancelled one that is
// still finishing its step.
QThreadPool& fullSizePool()
{
    static QThreadPool pool;
    static const bool sized = [] {
        pool.setMaxThreadCount(2);
        return true;
    }();
    Q_UNUSED(sized);
    return pool;
}

struct FullSizeJob {
    QImage source;
    // The whole photo read for this source before, or null.
    QImage wholePhoto;
    // Set when the whole photo is still to be read.
    PreviewRenderer::FullSizeReader reader;
    // Written out on the worker: a large logo's text takes long.
    OperationDocuments operations;
    PreviewOptions options;
    std::shared_ptr<std::atomic_bool> cancel;
};

struct FullSizeOutcome {
    bool wholePhotoRead = false;
    QImage wholePhoto;
    bool done = false;
    QImage image;
    QImage viewImage;
};

QImage flattenedForOutput(const QImage& image, const PreviewOptions& options)
{
    if (!options.flatten || image.isNull())
        return image;
    const QString origSize = image.text(PreviewScale::OrigSizeKey);
    QImage flat = MGraphX::flattened(image, options.background,
        options.keepClear ? MGraphX::ClearPixels::Kept : MGraphX::ClearPixels::OnBackground);
    // A picture without transparency comes back as it was, key included.
    if (!origSize.isEmpty() && flat.text(PreviewScale::OrigSizeKey) != origSize)
        flat.setText(PreviewScale::OrigSizeKey, origSize);
    return flat;
}

struct PreviewJob {
    QImage source;
    // One per node in flow order; null for an inactive node.
    QVector<BaseNode::Operation> operations;
    PreviewOptions options;
    std::shared_ptr<std::atomic_bool> cancel;
};

// Reports each node's result at the node's place in the job, then the
// image to publish after the last; a cancelled render stops at its next
// step.
void runPreview(const PreviewJob& job, QFutureInterface<QImage>& report)
{
    QImage working = job.source;
    PreviewScale::FullSizeTracker fullSize(working);
    const bool tracked = PreviewScale::isPreview(working);
    const int count = job.operations.size();
    for (int position = 0; position < count && !job.cancel->load(); ++position) {
        if (const BaseNode::Operation& operation = job.operations.at(position))
            working = operation(working);
        if (tracked)
            fullSize.follow(working);
        report.reportResult(working, position);
    }
    if (!job.cancel->load())
        report.reportResult(flattenedForOutput(working, job.options), count);
    report.reportFinished();
}

// A cancelled render gives back nothing, so what it held is freed here, on
// its worker.
FullSizeOutcome runFullSize(const FullSizeJob& job)
{
    FullSizeOutcome outcome;
    const auto cancelled = [&job] { return job.cancel->load(); };
    const auto nothing = [] { return FullSizeOutcome(); };
    QImage working = job.wholePhoto;
    if (job.reader) {
        outcome.wholePhoto = job.reader();
        if (!outcome.wholePhoto.isNull())
            outcome.wholePhoto = outcome.wholePhoto.convertToFormat(QImage::Format_ARGB32);
        outcome.wholePhotoRead = true;
        working = outcome.wholePhoto;
    }
    // A photo that cannot be read again still shows what was decoded.
    if (working.isNull())
        working = job.source;

    PreviewScale::FullSizeTracker fullSize(working);
    const bool tracked = PreviewScale::isPreview(working);
    for (const auto& operation : operationTexts(job.operations)) {
        if (cancelled())
            return nothing();
        working = NodeRegistry::processXml(operation.first, working, operation.second);
        if (tracked)
            fullSize.follow(working);
    }
    if (cancelled())
        return nothing();
    outcome.image = flattenedForOutput(working, job.options);
    working = QImage();
    const QSize view = job.options.viewSize;
    if (!view.isEmpty() && (outcome.image.width() > view.width() || outcome.image.height() > view.height())) {
        outcome.viewImage = outcome.image.scaled(view, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    if (cancelled())
        return nothing();
    outcome.done = true;
    return outcome;
}

} // namespace

PreviewRenderer::PreviewRenderer(QObject* parent)
    : QObject(parent)
    , optionsSource([] { return PreviewOptions(); })
{
}

PreviewRenderer::~PreviewRenderer()
{
    if (fullSizeCancel)
        fullSizeCancel->store(true);
    if (previewCancel)
        previewCancel->store(true);
}

void PreviewRenderer::setSourceImage(const QImage& image)
{
    source = image.convertToFormat(QImage::Format_ARGB32);
    if (source.cacheKey() != fullSizeSourceKey)
        releaseFullSizeSource();
    render();
}

void PreviewRenderer::releaseFullSizeSource()
{
    if (!fullSizeSource.isNull())
        MTools::releaseElsewhere(std::move(fullSizeSource));
    fullSizeSource = QImage();
    fullSizeSourceKey = 0;
}

void PreviewRenderer::setOptionsSource(std::function<PreviewOptions()> newSource)
{
    optionsSource = std::move(newSource);
}

void PreviewRenderer::setOptions(const PreviewOptions& options)
{
    optionsSource = [options] { return options; };
}

QImage PreviewRenderer::previewSource(const PreviewOptions& options)
{
    if (source.isNull())
        return source;
    const int edge = options.edge > 0 ? options.edge : qMax(source.width(), 1);
    if (source.cacheKey() != cachedSourceKey || edge != cachedEdge) {
        cachedPreview = PreviewScale::previewOf(source, edge);
        cachedSourceKey = source.cacheKey();
        cachedEdge = edge;
    }
    return cachedPreview;
}

void PreviewRenderer::cancelFullSizeRender()
{
    if (!fullSizeCancel)
        return;
    fullSizeCancel->store(true);
    fullSizeCancel.reset();
    ++renderGeneration;
}

void PreviewRenderer::closeFullSizeView()
{
    cancelFullSizeRender();
    releaseFullSizeSource();
}

void PreviewRenderer::renderFullSize(const PreviewOptions& options, quint64 generation)
{
    FullSizeJob job;
    job.source = source;
    job.operations = activeOperationDocuments(nodes);
    job.options = options;
    const QSize stated = PreviewScale::fullSize(source);
    const qint64 sourceKey = source.cacheKey();
    if (!source.isNull() && stated.isValid() && stated != source.size() && fullSizeReader) {
        if (fullSizeSourceKey == sourceKey)
            job.wholePhoto = fullSizeSource;
        else
            job.reader = fullSizeReader();
    }
    fullSizeCancel = std::make_shared<std::atomic_bool>(false);
    job.cancel = fullSizeCancel;

    // Owned by the renderer: a renderer destroyed meanwhile takes the
    // watcher with it, and the finished render has nobody to tell. The
    // outcome is handed over beside the future rather than through it, so
    // that it can be taken whole and its last copy freed on a worker.
    auto* watcher = new QFutureWatcher<void>(this);
    const auto handOver = std::make_shared<FullSizeOutcome>();
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, handOver, generation, sourceKey] {
        watcher->deleteLater();
        FullSizeOutcome outcome = std::move(*handOver);
        *handOver = FullSizeOutcome();
        if (generation != renderGeneration) {
            // Cancelled after its last check: nothing of it is wanted.
            MTools::releaseElsewhere(std::move(outcome));
            return;
        }
        fullSizeCancel.reset();
        if (outcome.wholePhotoRead && sourceKey == source.cacheKey()) {
            fullSizeSource = outcome.wholePhoto;
            fullSizeSourceKey = sourceKey;
        }
        if (outcome.done)
            emit fullSizeRendered(outcome.image, outcome.viewImage);
        MTools::releaseElsewhere(std::move(outcome));
    });
    watcher->setFuture(QtConcurrent::run(&fullSizePool(), [job, handOver] {
        // The photo's conversions and scales reach Qt's image routines: run
        // where those wait on nobody's stack (see runWhereQtWorksInline).
        MGraphX::runWhereQtWorksInline([&] { *handOver = runFullSize(job); });
    }));
    emit fullSizeRenderStarted();
}

void PreviewRenderer::render()
{
    const quint64 generation = ++renderGeneration;
    // Whatever this render is, one still running is outdated.
    if (fullSizeCancel) {
        fullSizeCancel->store(true);
        fullSizeCancel.reset();
    }
    if (previewCancel) {
        previewCancel->store(true);
        previewCancel.reset();
    }
    const PreviewOptions options = optionsSource();
    if (!options.previewMode) {
        renderFullSize(options, generation);
        return;
    }

    // Each node's operation is taken here with its settings as they stand,
    // and run on a pool thread: the window neither runs a node nor waits
    // for one. A render started meanwhile (an edit) stops this one at its
    // next step, and what this one still hands back is not shown, so the
    // last image published is a clean render of the current settings.
    PreviewJob job;
    job.source = previewSource(options);
    job.options = options;
    job.cancel = std::make_shared<std::atomic_bool>(false);
    QVector<QPointer<BaseNode>> reporting;
    const int count = nodes.size();
    for (int position = 0; position < count; ++position) {
        BaseNode* node = nodes.value(position);
        if (!node)
            continue;
        job.operations.append(node->isActive() ? node->operation() : BaseNode::Operation());
        reporting.append(node);
    }
    previewCancel = job.cancel;

    // Owned by the renderer: a renderer destroyed meanwhile takes the
    // watcher with it, and what the render still reports reaches nobody.
    auto* watcher = new QFutureWatcher<QImage>(this);
    connect(
        watcher, &QFutureWatcherBase::resultReadyAt, this, [this, watcher, reporting, generation](int index) {
            if (generation != renderGeneration)
                return;
            const QImage image = watcher->resultAt(index);
            if (index < reporting.size()) {
                if (BaseNode* node = reporting.at(index))
                    node->finishProcessing(image);
                return;
            }
            previewCancel.reset();
            emit imageChanged(image);
        });
    connect(watcher, &QFutureWatcherBase::finished, watcher, &QObject::deleteLater);
    QFutureInterface<QImage> report;
    report.reportStarted();
    watcher->setFuture(report.future());
    QThreadPool::globalInstance()->start(
        QRunnable::create([job, report]() mutable { runPreview(job, report); }));
}

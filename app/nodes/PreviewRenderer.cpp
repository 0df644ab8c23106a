#include "PreviewRenderer.h"

#include "BaseNode.h"
#include "ColorOperations.h"
#include "PreviewScale.h"

#include <QCoreApplication>

PreviewRenderer::PreviewRenderer(QObject* parent)
    : QObject(parent)
    , optionsSource([] { return PreviewOptions(); })
{
}

void PreviewRenderer::setSourceImage(const QImage& image)
{
    source = image.convertToFormat(QImage::Format_ARGB32);
    render();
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
    if (!options.previewMode) {
        const QSize stated = PreviewScale::fullSize(source);
        if (!stated.isValid() || stated == source.size() || !fullSizeReader)
            return source;
        if (fullSizeSourceKey != source.cacheKey()) {
            fullSizeSource = fullSizeReader().convertToFormat(QImage::Format_ARGB32);
            fullSizeSourceKey = source.cacheKey();
        }
        // A photo that cannot be read again still shows what was decoded.
        return fullSizeSource.isNull() ? source : fullSizeSource;
    }
    const int edge = options.edge > 0 ? options.edge : qMax(source.width(), 1);
    if (source.cacheKey() != cachedSourceKey || edge != cachedEdge) {
        cachedPreview = PreviewScale::previewOf(source, edge);
        cachedSourceKey = source.cacheKey();
        cachedEdge = edge;
    }
    return cachedPreview;
}

void PreviewRenderer::render()
{
    const quint64 generation = ++renderGeneration;
    // Pending events run between nodes, and an edit among them starts a new
    // render from inside this one. That newer render has the current
    // settings and publishes its own result; this one must not go on to
    // publish an image made partly with the old settings.
    const auto superseded = [this, generation] { return generation != renderGeneration; };

    const PreviewOptions options = optionsSource();
    QImage working = previewSource(options);
    PreviewScale::FullSizeTracker fullSize(working);
    const bool tracked = PreviewScale::isPreview(working);

    const int count = nodes.size();
    for (int position = 0; position < count; ++position) {
        QCoreApplication::processEvents();
        if (superseded())
            return;
        BaseNode* node = nodes.value(position);
        if (!node)
            continue;
        node->process(working);
        if (superseded())
            return;
        if (tracked)
            fullSize.follow(working);
    }
    QCoreApplication::processEvents();
    if (superseded())
        return;

    if (options.flatten && !working.isNull()) {
        const QString origSize = working.text(PreviewScale::OrigSizeKey);
        working = MGraphX::flattened(working, options.background);
        if (!origSize.isEmpty())
            working.setText(PreviewScale::OrigSizeKey, origSize);
    }
    emit imageChanged(working);
}

#include "batch/PhotoWorkingSet.h"

#include "batch/BatchWorker.h"
#include "batch/OutputWriting.h"
#include "nodes/NodeRegistry.h"

#include <algorithm>
#include <array>

namespace {

// Every working image of the export has 32-bit pixels.
constexpr qint64 bytesPerPixel = 4;
constexpr QImage::Format workingFormat = QImage::Format_ARGB32;

// Whether Qt converts a picture in `format` to the working format within
// the picture's own buffer. It does for pixels as wide as the result, and
// narrows 64-bit pixels without alpha where they stand, while it copies
// others, 64-bit pixels with alpha among them; which ones is Qt's affair,
// so it is asked once of a small picture, whose buffer a conversion in
// place keeps.
bool convertsInPlace(QImage::Format format)
{
    static const std::array<bool, QImage::NImageFormats> inPlace = [] {
        std::array<bool, QImage::NImageFormats> formats {};
        for (int value = QImage::Format_Mono; value < QImage::NImageFormats; ++value) {
            QImage probe(16, 16, QImage::Format(value));
            if (probe.isNull())
                continue;
            if (probe.format() <= QImage::Format_Indexed8)
                probe.setColorTable({ qRgb(0, 0, 0), qRgb(255, 255, 255) });
            probe.fill(0);
            const uchar* const buffer = probe.constBits();
            probe = std::move(probe).convertToFormat(workingFormat);
            formats[size_t(value)] = probe.constBits() == buffer;
        }
        return formats;
    }();
    return format > QImage::Format_Invalid && format < QImage::NImageFormats && inPlace[size_t(format)];
}

} // namespace

qint64 predictedWorkingSet(
    const QSize& photo, const QVector<QPair<QString, QString>>& operations, const QString& format)
{
    QVector<PreparedStep> steps;
    steps.reserve(operations.size());
    for (const QPair<QString, QString>& operation : operations)
        steps.append(NodeRegistry::prepare(operation.first, operation.second));
    return predictedWorkingSet(photo, steps, format);
}

qint64 predictedWorkingSet(const QSize& photo, const QVector<PreparedStep>& steps, const QString& format)
{
    QSize size = photo;
    qint64 most = StepFootprint::pixels(size);
    for (const PreparedStep& prepared : steps) {
        const StepFootprint step = prepared.footprint(size);
        most = std::max(
            most, StepFootprint::pixels(size) + StepFootprint::pixels(step.result) + step.temporaryPixels);
        size = step.result;
    }
    const qint64 result = StepFootprint::pixels(size);
    const qint64 shown = std::min(result, qint64(BatchWorker::progressSide) * BatchWorker::progressSide);
    return std::max(most * bytesPerPixel, (2 * result + shown) * bytesPerPixel + encodingBytes(size, format));
}

qint64 predictedConversion(const QSize& photo, QImage::Format decoded, qint64 pictureBytes)
{
    if (convertsInPlace(decoded))
        return pictureBytes;
    return pictureBytes + StepFootprint::pixels(photo) * bytesPerPixel;
}

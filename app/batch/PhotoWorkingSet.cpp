#include "batch/PhotoWorkingSet.h"

#include "batch/BatchWorker.h"
#include "nodes/NodeRegistry.h"

#include <algorithm>

namespace {

// Every working image of the export has 32-bit pixels.
constexpr qint64 bytesPerPixel = 4;

} // namespace

qint64 predictedWorkingSet(const QSize& photo, const QVector<QPair<QString, QString>>& operations)
{
    QSize size = photo;
    qint64 most = StepFootprint::pixels(size);
    for (const QPair<QString, QString>& operation : operations) {
        const StepFootprint step = NodeRegistry::footprint(operation.first, size, operation.second);
        most = std::max(
            most, StepFootprint::pixels(size) + StepFootprint::pixels(step.result) + step.temporaryPixels);
        size = step.result;
    }
    const qint64 result = StepFootprint::pixels(size);
    const qint64 shown = std::min(result, qint64(BatchWorker::progressSide) * BatchWorker::progressSide);
    most = std::max(most, 3 * result + shown);
    return most * bytesPerPixel;
}

#include "PhotoReading.h"

#include <QAtomicInteger>
#include <QImageReader>
#include <QtGlobal>

namespace {

QAtomicInteger<quint64> readCount;

void prepare(QImageReader& reader)
{
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
}

} // namespace

quint64 photoReadCount()
{
    return readCount.loadRelaxed();
}

QImage readPhoto(const QString& path)
{
    if (path.isEmpty())
        return QImage();
    readCount.fetchAndAddRelaxed(1);
    QImageReader reader(path);
    prepare(reader);
    return reader.read();
}

QSize reducedDecodeSize(const QSize& stored, int longSide)
{
    // A reader that cannot tell the size reports -1 × -1: scaling by it
    // would give a negative factor and a distorted square.
    if (stored.width() <= 0 || stored.height() <= 0 || longSide <= 0)
        return QSize();
    const double factor = double(longSide) / qMax(stored.width(), stored.height());
    return QSize(qMax(1, qRound(stored.width() * factor)), qMax(1, qRound(stored.height() * factor)));
}

QImage readPhotoReduced(const QString& path, int longSide)
{
    if (path.isEmpty())
        return QImage();
    QImageReader reader(path);
    prepare(reader);
    const QSize decodeSize = reducedDecodeSize(reader.size(), longSide);
    if (decodeSize.isValid())
        reader.setScaledSize(decodeSize);
    return reader.read();
}

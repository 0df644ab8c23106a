#include "PixelWords.h"

#include "LargePages.h"
#include "ParallelRows.h"

#include <QColorSpace>

#include <atomic>
#include <cstring>
#include <utility>

namespace MGraphX {

bool hasPixelWords(const QImage& image)
{
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return true;
    default:
        return false;
    }
}

QImage toPixelWords(const QImage& image)
{
    if (image.isNull() || hasPixelWords(image))
        return image;
    return image.convertToFormat(QImage::Format_ARGB32);
}

QImage toStraightWords(const QImage& image)
{
    if (image.format() == QImage::Format_ARGB32_Premultiplied)
        return image.convertToFormat(QImage::Format_ARGB32);
    return toPixelWords(image);
}

QImage inFormatGiven(QImage result, QImage::Format given)
{
    if (given == QImage::Format_ARGB32 && result.format() == QImage::Format_ARGB32_Premultiplied)
        return std::move(result).convertToFormat(QImage::Format_ARGB32);
    return result;
}

QImage blankCopyOf(const QImage& source)
{
    return blankCopyOf(source, source.format());
}

QImage blankCopyOf(const QImage& source, QImage::Format format)
{
    if (source.isNull())
        return QImage();
    QImage result(source.size(), format);
    if (result.isNull())
        return result;
    // Nothing is written yet: a photo-sized result is filled and freed in
    // large pages, so a Stop does not wait for its freeing.
    MTools::adviseLargePages(result.bits(), result.sizeInBytes());
    result.setDotsPerMeterX(source.dotsPerMeterX());
    result.setDotsPerMeterY(source.dotsPerMeterY());
    result.setOffset(source.offset());
    result.setDevicePixelRatio(source.devicePixelRatio());
    result.setColorSpace(source.colorSpace());
    const QStringList keys = source.textKeys();
    for (const QString& key : keys)
        result.setText(key, source.text(key));
    return result;
}

namespace {

// Whether Qt converts a picture of `from` to `to` within the picture's own
// buffer: asked of a small picture, whose buffer such a conversion keeps.
bool qtConvertsInPlace(QImage::Format from, QImage::Format to)
{
    QImage probe(16, 16, from);
    if (probe.isNull())
        return false;
    if (probe.format() <= QImage::Format_Indexed8)
        probe.setColorTable({ qRgb(0, 0, 0), qRgb(255, 255, 255) });
    probe.fill(0);
    const uchar* const buffer = probe.constBits();
    probe = std::move(probe).convertToFormat(to);
    return probe.constBits() == buffer;
}

} // namespace

QImage convertedInRows(QImage image, QImage::Format format, const std::function<bool()>& cancelled)
{
    if (image.isNull() || image.format() == format)
        return image;
    const int depth = image.depth();
    const int resultDepth = QImage::toPixelFormat(format).bitsPerPixel();
    // A picture someone else holds is read and converted into a new one,
    // as Qt would copy it; the copy a detach makes would hear no Stop.
    const bool inPlace = depth == resultDepth && image.colorCount() == 0 && image.isDetached();
    if (!inPlace && depth > resultDepth && image.isDetached() && qtConvertsInPlace(image.format(), format))
        return std::move(image).convertToFormat(format);

    QImage result = inPlace ? QImage() : blankCopyOf(image, format);
    if (!inPlace && result.isNull())
        return result;
    // Taken once here: the rows' threads share no QImage.
    uchar* const to = inPlace ? image.bits() : result.bits();
    const qsizetype toStride = inPlace ? image.bytesPerLine() : result.bytesPerLine();
    const uchar* const from = inPlace ? to : image.constBits();
    const qsizetype fromStride = image.bytesPerLine();
    const QImage::Format fromFormat = image.format();
    const QVector<QRgb> colours = image.colorTable();
    const int width = image.width();
    const size_t rowBytes = size_t((qsizetype(width) * resultDepth + 7) / 8);
    std::atomic<bool> ended { false };
    std::atomic<bool> failed { false };
    parallelRows(image.height(), width, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            if (ended.load(std::memory_order_relaxed))
                return;
            if (cancelled && cancelled()) {
                ended.store(true, std::memory_order_relaxed);
                return;
            }
            // Qt converts a single row on the calling thread, without
            // handing pieces of it to its own pool. The view is only read.
            QImage row(
                const_cast<uchar*>(from + qsizetype(y) * fromStride), width, 1, fromStride, fromFormat);
            if (!colours.isEmpty())
                row.setColorTable(colours);
            const QImage converted = std::as_const(row).convertToFormat(format);
            if (converted.isNull()) {
                failed.store(true, std::memory_order_relaxed);
                ended.store(true, std::memory_order_relaxed);
                return;
            }
            std::memcpy(to + qsizetype(y) * toStride, converted.constBits(), rowBytes);
        }
    });
    if (ended.load() || failed.load())
        return QImage();
    if (!inPlace)
        return result;
    image.reinterpretAsFormat(format);
    return image;
}

} // namespace MGraphX

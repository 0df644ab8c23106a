#include "PixelWords.h"

#include <QColorSpace>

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

} // namespace MGraphX

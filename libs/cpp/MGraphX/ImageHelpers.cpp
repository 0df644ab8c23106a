#include "ImageHelpers.h"

#include <QBuffer>
#include <QByteArray>

#include <algorithm>

namespace MGraphX {

QImage recompressed(const QImage& image, const QString& format, const int& quality)
{
    if (image.isNull())
        return QImage();
    const QByteArray name = format.toLocal8Bit();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, name.constData(), quality))
        return QImage();
    buffer.close();
    return QImage::fromData(bytes, name.constData());
}

int midRange(int a, int b, int c, int d)
{
    // In 64 bits: the sum of two ints may not fit one, their half always does.
    const qint64 low = std::min({ a, b, c, d });
    const qint64 high = std::max({ a, b, c, d });
    return int((low + high) / 2);
}

} // namespace MGraphX

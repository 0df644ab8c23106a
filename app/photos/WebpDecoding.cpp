#include "photos/WebpDecoding.h"

#include "photos/PhotoDecoding.h"

#include <QtEndian>
#include <QtGlobal>

#include <webp/decode.h>

namespace {

constexpr int webpPieceBytes = 16 * 1024;

} // namespace

QImage decodeWebpStill(const QByteArray& data, Cancellation& cancelled, bool* handled)
{
    *handled = false;
    if (data.size() < 30 || !data.startsWith("RIFF") || data.mid(8, 4) != "WEBP")
        return QImage();
    const QByteArray chunk = data.mid(12, 4);
    constexpr char animationFlag = 0x02;
    constexpr char profileFlag = 0x20;
    if (chunk == "VP8X" && (data.at(20) & (animationFlag | profileFlag)) != 0)
        return QImage();
    if (chunk != "VP8 " && chunk != "VP8L" && chunk != "VP8X")
        return QImage();
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()), &features)
            != VP8_STATUS_OK
        || features.has_animation)
        return QImage();
    *handled = true;
    // The decoder may finish before the data ends; a file shorter than its
    // header says is cut short all the same, and the plug-in refuses it.
    if (data.size() - 8 < qint64(qFromLittleEndian<quint32>(data.constData() + 4)))
        return QImage();
    QImage image(
        features.width, features.height, features.has_alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return QImage();
    WebPIDecoder* decoder = WebPINewRGB(Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? MODE_BGRA : MODE_ARGB, image.bits(),
        size_t(image.sizeInBytes()), image.bytesPerLine());
    if (!decoder)
        return QImage();
    VP8StatusCode status = VP8_STATUS_SUSPENDED;
    for (qint64 at = 0; at < data.size() && status == VP8_STATUS_SUSPENDED; at += webpPieceBytes) {
        if (cancelled())
            break;
        status = WebPIAppend(decoder, reinterpret_cast<const uint8_t*>(data.constData()) + at,
            size_t(qMin<qint64>(webpPieceBytes, data.size() - at)));
    }
    WebPIDelete(decoder);
    // Data that ends before the picture does is refused, as the plug-in
    // refuses it.
    return status == VP8_STATUS_OK && !cancelled() ? image : QImage();
}

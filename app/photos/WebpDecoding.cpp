#include "photos/WebpDecoding.h"

#include "photos/ExifOrientation.h"
#include "photos/PhotoDecoding.h"

#include <QtEndian>
#include <QtGlobal>

#include <webp/decode.h>

namespace {

// Each span fed to the decoder reaches about this many more pixels, at the
// bytes a row the last span took: a call decodes half a million pixels in tens of
// milliseconds, so a Stop is heard at once, and the decoder's own restart
// from the last row it finished costs little beside it. Smooth pictures code
// millions of pixels in a few kilobytes, so the spans follow the data rather
// than the file's mean. Feeding the file in pieces appended to the decoder's
// own copy, as before, copied everything fed so far for each piece.
constexpr qint64 webpSpanPixels = qint64(1) << 19;
constexpr qint64 smallestWebpSpan = 1024;
constexpr qint64 largestWebpSpan = qint64(16) << 20;
// The most Exif bytes read for the orientation.
constexpr qint64 largestWebpExif = 64 * 1024;

bool isChunk(const QByteArray& chunk, const char* name)
{
    return chunk.size() >= 4 && std::memcmp(chunk.constData(), name, 4) == 0;
}

} // namespace

WebpHeader readWebpHeader(QIODevice& device)
{
    const qint64 start = device.pos();
    WebpHeader header;
    const QByteArray riff = device.seek(0) ? device.read(12) : QByteArray();
    if (riff.size() < 12 || !riff.startsWith("RIFF") || riff.mid(8, 4) != "WEBP") {
        device.seek(start);
        return header;
    }
    const QByteArray first = device.read(30);
    if (isChunk(first, "VP8X")) {
        // The extended header states the canvas; libwebp would look for the
        // picture's chunk too, which may come after the metadata.
        if (first.size() < 18) {
            device.seek(start);
            return header;
        }
        const auto side = [&first](int at) {
            return 1
                + int(quint8(first.at(at)) | quint8(first.at(at + 1)) << 8 | quint8(first.at(at + 2)) << 16);
        };
        header.size = QSize(side(12), side(15));
        header.animated = (quint8(first.at(8)) & 0x02) != 0;
        header.alpha = (quint8(first.at(8)) & 0x10) != 0;
    } else {
        WebPBitstreamFeatures features;
        const QByteArray head = riff + first;
        if (WebPGetFeatures(
                reinterpret_cast<const uint8_t*>(head.constData()), size_t(head.size()), &features)
            != VP8_STATUS_OK) {
            device.seek(start);
            return header;
        }
        header.size = QSize(features.width, features.height);
        header.lossless = isChunk(first, "VP8L");
        header.alpha = features.has_alpha;
    }
    header.valid = true;
    if (isChunk(first, "VP8X")) {
        // The chunks after the extended header say which coding the
        // picture has, and hold the Exif.
        qint64 at = 12;
        for (int count = 0; count < maximumWebpChunks; ++count) {
            if (!device.seek(at))
                break;
            const QByteArray chunk = device.read(8);
            if (chunk.size() < 8)
                break;
            const qint64 length = qFromLittleEndian<quint32>(chunk.constData() + 4);
            if (isChunk(chunk, "ALPH")) {
                header.alphaPlane = true;
            } else if (isChunk(chunk, "VP8L")) {
                header.lossless = true;
            } else if (isChunk(chunk, "EXIF") && header.orientation == 0) {
                QByteArray exif = device.read(qMin(length, largestWebpExif));
                // Some writers keep the JPEG segment's prefix.
                if (exif.startsWith(QByteArray("Exif\0\0", 6)))
                    exif.remove(0, 6);
                header.orientation = exifOrientation(exif);
            }
            at += 8 + length + (length & 1);
        }
    }
    device.seek(start);
    return header;
}

qint64 webpDecoderBytes(const WebpHeader& header)
{
    const qint64 pixels = qint64(header.size.width()) * header.size.height();
    if (header.lossless)
        return 4 * pixels;
    return header.alphaPlane ? 2 * pixels : 0;
}

WebpDecoding decodeWebp(const QByteArray& data, Cancellation& cancelled)
{
    WebpDecoding decoding;
    if (data.size() < 30 || !data.startsWith("RIFF") || data.mid(8, 4) != "WEBP")
        return decoding;
    const QByteArray chunk = data.mid(12, 4);
    constexpr char animationFlag = 0x02;
    constexpr char profileFlag = 0x20;
    if (chunk == "VP8X" && (data.at(20) & (animationFlag | profileFlag)) != 0)
        return decoding;
    if (chunk != "VP8 " && chunk != "VP8L" && chunk != "VP8X")
        return decoding;
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.constData());
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(bytes, size_t(data.size()), &features) != VP8_STATUS_OK || features.has_animation)
        return decoding;
    decoding.verdict = WebpVerdict::CutShort;
    // The decoder may finish before the data ends; a file shorter than its
    // header says is cut short all the same, and the plug-in refuses it.
    if (data.size() - 8 < qint64(qFromLittleEndian<quint32>(data.constData() + 4)))
        return decoding;
    decoding.verdict = WebpVerdict::Damaged;
    QImage image(
        features.width, features.height, features.has_alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return decoding;
    WebPIDecoder* decoder = WebPINewRGB(Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? MODE_BGRA : MODE_ARGB, image.bits(),
        size_t(image.sizeInBytes()), image.bytesPerLine());
    if (!decoder)
        return decoding;
    const qint64 rowsASpan = qMax<qint64>(1, webpSpanPixels / features.width);
    qint64 span = smallestWebpSpan;
    int rows = 0;
    VP8StatusCode status = VP8_STATUS_SUSPENDED;
    for (qint64 fed = 0; fed < data.size() && status == VP8_STATUS_SUSPENDED;) {
        if (cancelled())
            break;
        const qint64 before = fed;
        fed = qMin<qint64>(data.size(), fed + span);
        status = WebPIUpdate(decoder, bytes, size_t(fed));
        int lastRow = rows;
        WebPIDecGetRGB(decoder, &lastRow, nullptr, nullptr, nullptr);
        // Until rows come out (the header, the first rows), the span
        // doubles.
        span = lastRow > rows ? (fed - before) * rowsASpan / (lastRow - rows) : 2 * span;
        span = qBound(smallestWebpSpan, span, largestWebpSpan);
        rows = qMax(rows, lastRow);
    }
    WebPIDelete(decoder);
    if (cancelled())
        decoding.verdict = WebpVerdict::Cancelled;
    else if (status == VP8_STATUS_OK)
        decoding.verdict = WebpVerdict::Whole, decoding.image = std::move(image);
    else if (status == VP8_STATUS_SUSPENDED || status == VP8_STATUS_NOT_ENOUGH_DATA)
        decoding.verdict = WebpVerdict::CutShort;
    return decoding;
}

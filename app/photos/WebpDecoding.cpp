#include "photos/WebpDecoding.h"

#include "photos/ExifOrientation.h"
#include "photos/PhotoDecoding.h"

#include "LargePages.h"

#include <QColorSpace>
#include <QPainter>
#include <QtEndian>
#include <QtGlobal>

#include <webp/decode.h>
#include <webp/demux.h>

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
// The rows of an animation's first frame laid on its canvas between two
// questions whether to stop.
constexpr int webpCompositeRows = 256;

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
        // A chunk's length may point past the end: a device seeking there
        // may complain, so the walk stops first.
        const qint64 end = device.size();
        for (int count = 0; count < maximumWebpChunks; ++count) {
            if (at + 8 > end || !device.seek(at))
                break;
            const QByteArray chunk = device.read(8);
            if (chunk.size() < 8)
                break;
            const qint64 length = qFromLittleEndian<quint32>(chunk.constData() + 4);
            if (isChunk(chunk, "ALPH")) {
                header.alphaPlane = true;
            } else if (isChunk(chunk, "VP8L")) {
                header.lossless = true;
            } else if (isChunk(chunk, "ANMF") && !header.lossless && !header.alphaPlane) {
                // The first frame's picture chunk follows the frame's own
                // 16 bytes.
                if (at + 8 + 16 + 4 <= end && device.seek(at + 8 + 16)) {
                    const QByteArray picture = device.read(4);
                    header.alphaPlane = isChunk(picture, "ALPH");
                    header.lossless = isChunk(picture, "VP8L");
                }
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
    // An animation's first frame, at most the canvas, is decoded apart
    // before it is laid on the canvas.
    const qint64 frame = header.animated ? 4 * pixels : 0;
    if (header.lossless)
        return frame + 4 * pixels;
    return frame + (header.alphaPlane ? 2 * pixels : 0);
}

namespace {

// Decodes the picture `bytes` hold (a simple WebP, or the chunks of one
// frame) into `image`, with libwebp's incremental decoder over growing spans
// of them, asking `cancelled` between spans: libwebp's one call decodes the
// whole picture, which takes many seconds for a large one and hears no Stop.
// The decoder reads `bytes` where they lie, holding no copy of them.
VP8StatusCode decodeInto(const uint8_t* bytes, qint64 size, QImage& image, Cancellation& cancelled)
{
    // Before a row is written: a Stop waits for the picture to be freed.
    MTools::adviseLargePages(image.bits(), image.sizeInBytes());
    WebPIDecoder* decoder = WebPINewRGB(Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? MODE_BGRA : MODE_ARGB, image.bits(),
        size_t(image.sizeInBytes()), image.bytesPerLine());
    if (!decoder)
        return VP8_STATUS_OUT_OF_MEMORY;
    const qint64 rowsASpan = qMax<qint64>(1, webpSpanPixels / image.width());
    qint64 span = smallestWebpSpan;
    int rows = 0;
    VP8StatusCode status = VP8_STATUS_SUSPENDED;
    for (qint64 fed = 0; fed < size && status == VP8_STATUS_SUSPENDED;) {
        if (cancelled())
            break;
        const qint64 before = fed;
        fed = qMin<qint64>(size, fed + span);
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
    return status;
}

WebpVerdict verdictOf(VP8StatusCode status)
{
    if (status == VP8_STATUS_OK)
        return WebpVerdict::Whole;
    return status == VP8_STATUS_SUSPENDED || status == VP8_STATUS_NOT_ENOUGH_DATA ? WebpVerdict::CutShort
                                                                                  : WebpVerdict::Damaged;
}

// Where the chunks of a file in the extended layout end: just after its
// first frame (an animation's first ANMF chunk, or a still's picture
// chunk), or -1 when the chunks before it are more than a file needs or run
// past the RIFF's end (`riffEnd`). Every chunk after it must end within the
// RIFF too, as libwebp's demuxer demands, though only the first frame is
// shown; that walk holds nothing and asks `cancelled` now and then.
struct ExtendedLayout {
    qint64 firstFrameEnd = -1;
    bool chunksFit = false;
};
ExtendedLayout extendedLayout(const QByteArray& data, qint64 riffEnd, Cancellation& cancelled)
{
    ExtendedLayout layout;
    qint64 at = 12;
    for (qint64 count = 0; at < riffEnd; ++count) {
        if (riffEnd - at < 8)
            return layout;
        const qint64 length = qFromLittleEndian<quint32>(data.constData() + at + 4);
        const qint64 end = at + 8 + length + (length & 1);
        // A missing pad byte after the last chunk is forgiven, as libwebp
        // forgives it.
        if (end > riffEnd + (end == riffEnd + 1 ? 1 : 0))
            return layout;
        const QByteArray name = QByteArray::fromRawData(data.constData() + at, 4);
        if (layout.firstFrameEnd < 0) {
            if (name == "ANMF" || name == "VP8 " || name == "VP8L")
                layout.firstFrameEnd = qMin(end, riffEnd);
            else if (count >= maximumWebpChunks)
                return layout;
        }
        at = end;
        if ((count & 0xffff) == 0 && cancelled())
            return layout;
    }
    layout.chunksFit = layout.firstFrameEnd > 0;
    return layout;
}

// The first frame of a WebP in the extended layout with an animation or a
// colour profile, as Qt's plug-in gives it: a still decoded into 32-bit
// pixels, with alpha when the file says it has some; an animation's first
// frame laid on a clear canvas of 32-bit pixels with alpha, at its offset,
// drawn over it or copied as the frame says; the colour space its ICCP
// chunk gives. The plug-in leaves the canvas of an animation without alpha
// as the memory it was given: here it is clear too. Only the chunks up to
// the first frame are demuxed, since libwebp's demuxer keeps a record for
// every chunk of the file.
WebpDecoding decodeExtended(const QByteArray& data, qint64 riffEnd, Cancellation& cancelled)
{
    WebpDecoding decoding;
    decoding.verdict = WebpVerdict::Damaged;
    const ExtendedLayout layout = extendedLayout(data, riffEnd, cancelled);
    if (cancelled()) {
        decoding.verdict = WebpVerdict::Cancelled;
        return decoding;
    }
    if (!layout.chunksFit)
        return decoding;
    // The RIFF size of the part demuxed is left as the file states it: the
    // demuxer reads the part as a file still arriving.
    const WebPData head { reinterpret_cast<const uint8_t*>(data.constData()), size_t(layout.firstFrameEnd) };
    WebPDemuxState state = WEBP_DEMUX_PARSE_ERROR;
    WebPDemuxer* demuxer = WebPDemuxPartial(&head, &state);
    if (!demuxer)
        return decoding;
    const auto canvasWidth = int(WebPDemuxGetI(demuxer, WEBP_FF_CANVAS_WIDTH));
    const auto canvasHeight = int(WebPDemuxGetI(demuxer, WEBP_FF_CANVAS_HEIGHT));
    const uint32_t flags = WebPDemuxGetI(demuxer, WEBP_FF_FORMAT_FLAGS);
    QColorSpace colourSpace;
    WebPChunkIterator profile;
    if ((flags & ICCP_FLAG) && WebPDemuxGetChunk(demuxer, "ICCP", 1, &profile)) {
        // A copy: the profile's parser reads it in 32-bit words.
        colourSpace = QColorSpace::fromIccProfile(
            QByteArray(reinterpret_cast<const char*>(profile.chunk.bytes), int(profile.chunk.size)));
        WebPDemuxReleaseChunkIterator(&profile);
    }
    // The frame's fields and its bytes, which lie in `data`, outlive the
    // demuxer.
    WebPIterator frame;
    const bool framed = WebPDemuxGetFrame(demuxer, 1, &frame) != 0;
    if (framed)
        WebPDemuxReleaseIterator(&frame);
    WebPDemuxDelete(demuxer);
    WebPBitstreamFeatures features;
    if (!framed || !frame.complete
        || WebPGetFeatures(frame.fragment.bytes, frame.fragment.size, &features) != VP8_STATUS_OK)
        return decoding;
    const bool alpha = (flags & ALPHA_FLAG) != 0;
    QImage picture(frame.width, frame.height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (picture.isNull())
        return decoding;
    decoding.verdict
        = verdictOf(decodeInto(frame.fragment.bytes, qint64(frame.fragment.size), picture, cancelled));
    if (cancelled())
        decoding.verdict = WebpVerdict::Cancelled;
    if (decoding.verdict != WebpVerdict::Whole)
        return decoding;
    if (flags & ANIMATION_FLAG) {
        QImage canvas(canvasWidth, canvasHeight, QImage::Format_ARGB32);
        if (canvas.isNull()) {
            decoding.verdict = WebpVerdict::Damaged;
            return decoding;
        }
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        if (alpha && frame.blend_method == WEBP_MUX_NO_BLEND)
            painter.setCompositionMode(QPainter::CompositionMode_Source);
        // In bands, hearing a Stop between them: the same pixels, since
        // nothing is scaled.
        for (int top = 0; top < picture.height(); top += webpCompositeRows) {
            if (cancelled()) {
                decoding.verdict = WebpVerdict::Cancelled;
                return decoding;
            }
            const int rows = qMin(webpCompositeRows, picture.height() - top);
            painter.drawImage(
                QPoint(frame.x_offset, frame.y_offset + top), picture, QRect(0, top, picture.width(), rows));
        }
        painter.end();
        picture = std::move(canvas);
    }
    picture.setColorSpace(colourSpace);
    decoding.image = std::move(picture);
    return decoding;
}

} // namespace

WebpDecoding decodeWebp(const QByteArray& data, Cancellation& cancelled)
{
    WebpDecoding decoding;
    if (data.size() < 30 || !data.startsWith("RIFF") || data.mid(8, 4) != "WEBP")
        return decoding;
    const QByteArray chunk = data.mid(12, 4);
    if (chunk != "VP8 " && chunk != "VP8L" && chunk != "VP8X")
        return decoding;
    decoding.verdict = WebpVerdict::CutShort;
    // The decoder may finish before the data ends; a file shorter than its
    // header says is cut short all the same, and the plug-in refuses it.
    const qint64 riffEnd = 8 + qint64(qFromLittleEndian<quint32>(data.constData() + 4));
    if (data.size() < riffEnd)
        return decoding;
    constexpr char animationFlag = 0x02;
    constexpr char profileFlag = 0x20;
    if (chunk == "VP8X" && (data.at(20) & (animationFlag | profileFlag)) != 0)
        return decodeExtended(data, riffEnd, cancelled);
    decoding.verdict = WebpVerdict::Damaged;
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.constData());
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(bytes, size_t(data.size()), &features) != VP8_STATUS_OK || features.has_animation)
        return decoding;
    QImage image(
        features.width, features.height, features.has_alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return decoding;
    decoding.verdict = verdictOf(decodeInto(bytes, data.size(), image, cancelled));
    if (cancelled())
        decoding.verdict = WebpVerdict::Cancelled;
    else if (decoding.verdict == WebpVerdict::Whole)
        decoding.image = std::move(image);
    return decoding;
}

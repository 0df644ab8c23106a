#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <QSize>

class Cancellation;

// What a WebP's chunks say before its pixels are decoded, read by walking
// the chunk headers (at most maximumWebpChunks of them) and reading only the
// Exif chunk's payload.
struct WebpHeader {
    bool valid = false;
    QSize size;
    bool lossless = false; // the picture is VP8L data
    bool alpha = false; // decoded with alpha, as libwebp and the plug-in decode it
    bool alphaPlane = false; // a lossy picture's alpha plane (an ALPH chunk)
    bool animated = false;
    // The Exif orientation (1 to 8) of its Exif chunk; 0 for none.
    int orientation = 0;
};
constexpr int maximumWebpChunks = 64;
WebpHeader readWebpHeader(QIODevice& device);

// What libwebp holds besides the picture it decodes into: a lossless
// picture is decoded whole into 32-bit pixels of its own, since its codes
// may copy from any pixel before; a lossy one's alpha plane is decoded whole
// too, a byte a pixel (twice when that plane is coded losslessly). A lossy
// picture's rows go out as they come. An animation's first frame is
// decoded into 32-bit pixels of its own too, charged at the canvas's size,
// and its coding is the first frame's.
qint64 webpDecoderBytes(const WebpHeader& header);

// How a WebP decode ended.
enum class WebpVerdict {
    Whole, // every pixel decoded from data that is there
    CutShort, // the data end before the picture does: libwebp waits for more
    Damaged, // libwebp reports data it cannot decode
    Cancelled, // the caller ended the decode
    LeftToPlugin, // no WebP at all: the image plug-in reads it
};

struct WebpDecoding {
    QImage image; // null unless the verdict is Whole
    WebpVerdict verdict = WebpVerdict::LeftToPlugin;
};

// A WebP decoded as Qt's plug-in decodes it, into the same pixels, format
// and colour space and not turned by its orientation (an animation gives
// its first frame on its canvas), but by libwebp's incremental decoder over
// growing spans of `data`, asking `cancelled` between them: the plug-in
// decodes the whole picture in one call, which takes many seconds for a
// large one and hears no Stop, and calls a file cut short or damaged
// unreadable. The decoder reads `data` where it lies, holding no copy of it.
WebpDecoding decodeWebp(const QByteArray& data, Cancellation& cancelled);

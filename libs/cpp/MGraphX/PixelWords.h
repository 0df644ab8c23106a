#pragma once

#include <QImage>

#include <cstdint>
#include <functional>

// Helpers shared by the operations that treat pixels as 32-bit words 0xAARRGGBB.
namespace MGraphX {

// Format_RGB32, Format_ARGB32 and Format_ARGB32_Premultiplied.
bool hasPixelWords(const QImage& image);

// The image itself when it has pixel words, else its Format_ARGB32 conversion
// (a null image stays null).
QImage toPixelWords(const QImage& image);

// As toPixelWords, and a premultiplied image as its Format_ARGB32
// conversion, for operations that change colours: on premultiplied words
// they would give colours no straight pixel has and channels above alpha.
QImage toStraightWords(const QImage& image);

// `result` of a step that works on premultiplied pixels (the blur, the
// toolkit's smooth scaling) in the format its input had: back in
// Format_ARGB32 when that was the input's format, else as it is. A result
// nobody else holds is converted in place.
QImage inFormatGiven(QImage result, QImage::Format given);

// `image` in `format`, pixels and metadata as
// std::move(image).convertToFormat(format) gives them, converted a row at a
// time on the row pool with `cancelled` asked between rows: null once it
// said yes. Pixels as wide as the result's are converted within the image's
// own buffer, as Qt converts them, unless someone else holds it; others
// into a new image beside it. The pixels Qt narrows within their own buffer
// (64-bit ones without alpha), which only Qt can hand back in a smaller
// buffer, are left to Qt's conversion, which hears nothing.
QImage convertedInRows(QImage image, QImage::Format format, const std::function<bool()>& cancelled = {});

// A new image of the source's size in `format` (the source's own by default)
// that carries what an implicit copy of the source carries: text keys,
// resolution, offset, device pixel ratio and colour space. The pixels are
// not initialised. Null when the source is null or memory runs out.
QImage blankCopyOf(const QImage& source);
QImage blankCopyOf(const QImage& source, QImage::Format format);

// The pixel words of row `y`, for kernels that run rows on several threads
// (QImage::scanLine would count a detach from every thread).
inline const uint32_t* wordRow(const uchar* bits, qsizetype bytesPerLine, int y)
{
    return reinterpret_cast<const uint32_t*>(bits + qsizetype(y) * bytesPerLine);
}
inline uint32_t* wordRow(uchar* bits, qsizetype bytesPerLine, int y)
{
    return reinterpret_cast<uint32_t*>(bits + qsizetype(y) * bytesPerLine);
}

// The rows of a kernel's source and result as pixel words, taken once on
// the calling thread, so that the workers share no QImage.
class SourceRows {
public:
    explicit SourceRows(const QImage& image)
        : bits(image.constBits())
        , stride(image.bytesPerLine())
    {
    }
    const uint32_t* row(int y) const { return wordRow(bits, stride, y); }

private:
    const uchar* bits;
    qsizetype stride;
};

class ResultRows {
public:
    explicit ResultRows(QImage& image)
        : bits(image.bits())
        , stride(image.bytesPerLine())
    {
    }
    uint32_t* row(int y) const { return wordRow(bits, stride, y); }

private:
    uchar* bits;
    qsizetype stride;
};

// Truncation toward zero, then 0..255. Tested on the floating value itself
// so that huge or undefined results never reach an integer conversion.
inline uint32_t truncatedChannel(double value)
{
    if (!(value > 0.0))
        return 0;
    if (value >= 255.0)
        return 255;
    return uint32_t(value);
}

// What QImage::setPixel stores for a word: Format_RGB32 forces alpha 255.
inline uint32_t storedAlphaMask(QImage::Format format)
{
    return format == QImage::Format_RGB32 ? 0xff000000u : 0u;
}

} // namespace MGraphX

/*
 * Turns, mirrors, frames, crops and fits images, and returns each result as a QImage of its own
 * while the source stays as it was. Apart from mirror, the word-based operations pass the source
 * through toPixelWords, allocate a result in that format, then fill it through SourceRows and
 * ResultRows inside parallelRows, where a worker writes only the result lines it was handed. The
 * results start uninitialised, so those loops have to cover every pixel. framedSize and
 * croppedSize do the size arithmetic in 64 bits and answer 0 x 0 for a refused size, which
 * addFrame and crop turn into a null image. fitToSize leaves the scaling and drawing to Qt
 * instead.
 */
#include "GeometryOperations.h"

#include "ImageLimits.h"
#include "ParallelRows.h"
#include "PixelWords.h"

#include <QPainter>

#include <algorithm>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace MGraphX {

namespace {

// Side of the square tiles of the quarter turns: source and result lines of
// one tile stay in the first-level cache together.
constexpr int tileSize = 64;

// Results that grow beyond the limit are refused rather than allocated: a
// bad parameter must not exhaust memory.
bool acceptableSize(qint64 width, qint64 height)
{
    // The order of the tests matters: both sides are known to be positive and within int before
    // they are multiplied, so the product stays below 2^62 and cannot overflow qint64.
    return width > 0 && height > 0 && width <= std::numeric_limits<int>::max()
        && height <= std::numeric_limits<int>::max() && width * height <= maximumImagePixels;
}

// The border depends on the width alone and is used on all four sides, so a tall image gets no
// thicker frame at top and bottom. The fraction is dropped: width 250 at 5 percent is 12.5, giving
// 12. Percentages outside 0..100 are clamped.
int frameBorder(int width, int percent)
{
    return int(double(qint64(width) * qBound(0, percent, 100)) / 100.0);
}

// Copies `count` words, forcing alpha where the format's setPixel would.
inline void copyWords(uint32_t* out, const uint32_t* in, int count, uint32_t alphaMask)
{
    // With nothing to force, a plain block copy does the same job. The two ranges must not
    // overlap.
    if (alphaMask == 0) {
        std::memcpy(out, in, size_t(count) * sizeof(uint32_t));
        return;
    }
    for (int i = 0; i < count; ++i)
        out[i] = in[i] | alphaMask;
}

// Copies `count` words in reverse order (out[i] = in[count - 1 - i]),
// forcing alpha where the format's setPixel would.
inline void copyWordsReversed(uint32_t* out, const uint32_t* in, int count, uint32_t alphaMask)
{
    // Shared by both loops: the scalar loop carries on where the vector loop stopped, or does all
    // the work without SSE2.
    int i = 0;
#if defined(__SSE2__)
    const __m128i mask = _mm_set1_epi32(int(alphaMask));
    for (; i + 4 <= count; i += 4) {
        // Reads from the end of the input while writing from the start of the output. For count 10
        // the loads begin at in + 6 and in + 2, and the scalar loop then writes out[8] = in[1] and
        // out[9] = in[0].
        const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + count - 4 - i));
        // The shuffle reverses the four words inside the register; taking the blocks from back to
        // front only reverses the order of the blocks.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
            _mm_or_si128(_mm_shuffle_epi32(words, _MM_SHUFFLE(0, 1, 2, 3)), mask));
    }
#endif
    for (; i < count; ++i)
        out[i] = in[count - 1 - i] | alphaMask;
}

#if defined(__SSE2__)
// Transposes the 4 x 4 words in a0..a3 (one row each) in place.
inline void transpose4(__m128i& a0, __m128i& a1, __m128i& a2, __m128i& a3)
{
    // All four intermediates are built before any argument is overwritten. t0 holds a0[0], a1[0],
    // a0[1], a1[1] and t1 the same for a2 and a3, so joining their low halves gives column 0 and
    // their high halves column 1; t2 and t3 give columns 2 and 3.
    const __m128i t0 = _mm_unpacklo_epi32(a0, a1);
    const __m128i t1 = _mm_unpacklo_epi32(a2, a3);
    const __m128i t2 = _mm_unpackhi_epi32(a0, a1);
    const __m128i t3 = _mm_unpackhi_epi32(a2, a3);
    a0 = _mm_unpacklo_epi64(t0, t1);
    a1 = _mm_unpackhi_epi64(t0, t1);
    a2 = _mm_unpacklo_epi64(t2, t3);
    a3 = _mm_unpackhi_epi64(t2, t3);
}

// Unaligned access is needed because blocks may begin at any pixel of a line, for example at
// column W - 4 - y in the counter-clockwise turn.
inline __m128i loadWords(const uint32_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline void storeWords(uint32_t* p, __m128i v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}
#endif

// Quarter turns. The result's row y is one source column: clockwise,
// result(x, y) = source(y, H - 1 - x); counter-clockwise, result(x, y) =
// source(W - 1 - y, x). Worked in tiles (and 4 x 4 blocks within them) so
// that neither the reads nor the writes stride through memory a line per pixel.
template <bool Clockwise> QImage quarterTurn(const QImage& image)
{
    const QImage source = toPixelWords(image);
    if (source.isNull())
        return QImage();
    const int sourceWidth = source.width();
    const int sourceHeight = source.height();
    // Width and height change places, so result rows run to sourceWidth and result columns to
    // sourceHeight in everything below.
    QImage result(sourceHeight, sourceWidth, source.format());
    if (result.isNull())
        return QImage();
    const SourceRows sourceRows(source);
    const ResultRows resultRows(result);
    const uint32_t alphaMask = storedAlphaMask(source.format());
    // One pixel by the mapping above, for the edges that do not fill a 4 x 4 block. In a clockwise
    // turn of a 3 x 2 source, result (0, 0) comes from source (0, 1), the bottom left corner.
    const auto sourceAt = [&](int resultX, int resultY) {
        return Clockwise ? sourceRows.row(sourceHeight - 1 - resultX)[resultY]
                         : sourceRows.row(resultX)[sourceWidth - 1 - resultY];
    };
    // Bands are groups of result rows, rounded up so that a partial one is kept: a source 130 wide
    // gives 3 bands, the last holding rows 128 and 129.
    const int bandCount = (sourceWidth + tileSize - 1) / tileSize;

    // The unit of work is a whole band, so no two workers write the same result row. The second
    // argument is the pixel count of a full band, as the other callers pass that of one row.
    parallelRows(bandCount, qint64(sourceHeight) * tileSize, [&](int firstBand, int lastBand) {
        for (int band = firstBand; band < lastBand; ++band) {
            const int y0 = band * tileSize;
            const int y1 = std::min(sourceWidth, y0 + tileSize);
            for (int x0 = 0; x0 < sourceHeight; x0 += tileSize) {
                const int x1 = std::min(sourceHeight, x0 + tileSize);
                // Declared outside the SSE2 section so that the scalar loop at the end picks up
                // the rows the blocks left over.
                int y = y0;
#if defined(__SSE2__)
                const __m128i mask = _mm_set1_epi32(int(alphaMask));
                for (; y + 4 <= y1; y += 4) {
                    int x = x0;
                    for (; x + 4 <= x1; x += 4) {
                        __m128i a0, a1, a2, a3;
                        if (Clockwise) {
                            // Source rows H-1-x .. H-4-x, columns y .. y+3.
                            a0 = loadWords(sourceRows.row(sourceHeight - 1 - x) + y);
                            a1 = loadWords(sourceRows.row(sourceHeight - 2 - x) + y);
                            a2 = loadWords(sourceRows.row(sourceHeight - 3 - x) + y);
                            a3 = loadWords(sourceRows.row(sourceHeight - 4 - x) + y);
                            // Each register now holds one source column read from the bottom up,
                            // so a0 is result row y and a3 is row y + 3.
                            transpose4(a0, a1, a2, a3);
                        } else {
                            // Source rows x .. x+3, columns W-4-y .. W-1-y: the
                            // block's last column becomes the result's row y,
                            // so the registers are named from the bottom up.
                            const int column = sourceWidth - 4 - y;
                            a3 = loadWords(sourceRows.row(x) + column);
                            a2 = loadWords(sourceRows.row(x + 1) + column);
                            a1 = loadWords(sourceRows.row(x + 2) + column);
                            a0 = loadWords(sourceRows.row(x + 3) + column);
                            // The first argument, a3, receives source column W - 4 - y, which is
                            // result row y + 3, and a0 receives column W - 1 - y, which is row y.
                            // Both directions can therefore share the stores below.
                            transpose4(a3, a2, a1, a0);
                        }
                        storeWords(resultRows.row(y) + x, _mm_or_si128(a0, mask));
                        storeWords(resultRows.row(y + 1) + x, _mm_or_si128(a1, mask));
                        storeWords(resultRows.row(y + 2) + x, _mm_or_si128(a2, mask));
                        storeWords(resultRows.row(y + 3) + x, _mm_or_si128(a3, mask));
                    }
                    // Up to three columns remain when the tile's width is not a multiple of 4;
                    // they are filled for the same four rows before y moves on.
                    for (; x < x1; ++x)
                        for (int k = 0; k < 4; ++k)
                            resultRows.row(y + k)[x] = sourceAt(x, y + k) | alphaMask;
                }
#endif
                for (; y < y1; ++y) {
                    uint32_t* out = resultRows.row(y);
                    for (int x = x0; x < x1; ++x)
                        out[x] = sourceAt(x, y) | alphaMask;
                }
            }
        }
    });
    return result;
}

} // namespace

QImage mirror(const QImage& image, bool horizontal, bool vertical)
{
    // Qt handles the formats without pixel words and the cases with nothing to flip, including a
    // null image, whose sides are both 0.
    if (!hasPixelWords(image) || (!horizontal && !vertical) || (image.width() <= 1 && image.height() <= 1))
        return image.mirrored(horizontal, vertical);
    // What QImage::mirrored keeps, written by rows on all workers.
    QImage result = blankCopyOf(image);
    if (result.isNull())
        return QImage();
    result.setOffset(QPoint());
    const int width = image.width();
    const int height = image.height();
    const SourceRows sourceRows(image);
    const ResultRows resultRows(result);
    parallelRows(height, width, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            const uint32_t* in = sourceRows.row(vertical ? height - 1 - y : y);
            uint32_t* out = resultRows.row(y);
            // The mask is 0 here, unlike in the turns: mirroring moves the stored words unchanged,
            // including whatever their alpha byte holds.
            if (horizontal)
                copyWordsReversed(out, in, width, 0);
            else
                std::memcpy(out, in, size_t(width) * sizeof(uint32_t));
        }
    });
    return result;
}

QImage rotate90(const QImage& image)
{
    return quarterTurn<true>(image);
}

QImage rotate270(const QImage& image)
{
    return quarterTurn<false>(image);
}

QImage rotate180(const QImage& image)
{
    const QImage source = toPixelWords(image);
    if (source.isNull())
        return QImage();
    const int width = source.width();
    const int height = source.height();
    QImage result(width, height, source.format());
    if (result.isNull())
        return QImage();
    const SourceRows sourceRows(source);
    const ResultRows resultRows(result);
    const uint32_t alphaMask = storedAlphaMask(source.format());
    parallelRows(height, width, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            // Taking the rows from the bottom and reversing each one is a half turn: result (0, 0)
            // is source (W - 1, H - 1).
            copyWordsReversed(resultRows.row(y), sourceRows.row(height - 1 - y), width, alphaMask);
        }
    });
    return result;
}

QImage addFrame(const QImage& image, int percent, const QColor& color)
{
    const QImage source = toPixelWords(image);
    if (source.isNull())
        return QImage();
    const int width = source.width();
    const int height = source.height();
    // framedSize derives its border from the same helper, and the two must agree: the row tests
    // and offsets below rely on the result being exactly 2 x border larger each way.
    const int border = frameBorder(width, percent);
    const QSize size = framedSize(source.size(), percent);
    if (size.isEmpty())
        return QImage();
    const int resultWidth = size.width();
    const int resultHeight = size.height();
    QImage result(size, source.format());
    if (result.isNull())
        return QImage();

    // The word QImage::fill(QColor) stores in this format.
    QImage probe(1, 1, source.format());
    probe.fill(color);
    // Reading a whole word is valid because the format has 32-bit pixels and QImage aligns its
    // scan lines to 32 bits.
    const uint32_t fillWord = *reinterpret_cast<const uint32_t*>(probe.constBits());

    const SourceRows sourceRows(source);
    const ResultRows resultRows(result);
    const uint32_t alphaMask = storedAlphaMask(source.format());
    parallelRows(int(resultHeight), resultWidth, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            uint32_t* out = resultRows.row(y);
            // A 100 x 50 image at 10 percent has border 10 and a 120 x 70 result: rows 0..9 and
            // 60..69 are solid frame, and rows 10..59 carry image rows 0..49 between two side
            // strips.
            if (y < border || y >= border + height) {
                std::fill(out, out + resultWidth, fillWord);
                continue;
            }
            std::fill(out, out + border, fillWord);
            copyWords(out + border, sourceRows.row(y - border), width, alphaMask);
            std::fill(out + border + width, out + resultWidth, fillWord);
        }
    });
    return result;
}

QSize framedSize(const QSize& size, int percent)
{
    const int border = frameBorder(size.width(), percent);
    const qint64 width = qint64(size.width()) + 2 * qint64(border);
    const qint64 height = qint64(size.height()) + 2 * qint64(border);
    // The empty test is needed besides the limit, because the border could make an empty size look
    // valid: 100 x 0 at 10 percent would come out as 120 x 20.
    if (size.isEmpty() || !acceptableSize(width, height))
        return QSize(0, 0);
    return QSize(int(width), int(height));
}

QSize croppedSize(const QSize& size, int left, int right, int top, int bottom)
{
    // Each margin is clamped on its own, yet together they may still exceed the side: 60 and 60
    // from a width of 100 leave -20, which the test below turns into 0 x 0.
    const qint64 width
        = qint64(size.width()) - qBound(0, left, size.width()) - qBound(0, right, size.width());
    const qint64 height
        = qint64(size.height()) - qBound(0, top, size.height()) - qBound(0, bottom, size.height());
    if (width <= 0 || height <= 0)
        return QSize(0, 0);
    return QSize(int(width), int(height));
}

QImage crop(const QImage& image, int left, int right, int top, int bottom)
{
    const QImage source = toPixelWords(image);
    if (source.isNull())
        return QImage();
    const int width = source.width();
    const int height = source.height();
    // croppedSize clamps only its own copies, while left and top also serve as read offsets below.
    // A negative value would otherwise reach outside the source.
    left = qBound(0, left, width);
    right = qBound(0, right, width);
    top = qBound(0, top, height);
    bottom = qBound(0, bottom, height);
    const QSize size = croppedSize(source.size(), left, right, top, bottom);
    if (size.isEmpty())
        return QImage();
    QImage result(size, source.format());
    if (result.isNull())
        return QImage();
    const int resultWidth = size.width();
    const SourceRows sourceRows(source);
    const ResultRows resultRows(result);
    const uint32_t alphaMask = storedAlphaMask(source.format());
    parallelRows(size.height(), resultWidth, [&](int first, int last) {
        for (int y = first; y < last; ++y)
            copyWords(resultRows.row(y), sourceRows.row(top + y) + left, resultWidth, alphaMask);
    });
    return result;
}

QImage cropPercent(const QImage& image, int left, int right, int top, int bottom)
{
    // Both margins of an axis are taken from the full side, not from what the other leaves: 25 and
    // 25 percent of 200 remove 50 each and keep 100.
    const int width = image.width();
    const int height = image.height();
    return crop(image, percentMargin(left, width), percentMargin(right, width), percentMargin(top, height),
        percentMargin(bottom, height));
}

int percentMargin(int percent, int size)
{
    // The product is formed in 64 bits and the fraction dropped, so 33 percent of 50 gives 16. At
    // 100 percent the margin is the whole side, which makes crop return a null image.
    return int(qBound(0, percent, 100) * qint64(size) / 100);
}

QImage fitToSize(const QImage& image, const QSize& size, const QColor& color)
{
    // The requested size is checked before scaling, so an oversized request costs no allocation.
    if (image.isNull() || !acceptableSize(size.width(), size.height()))
        return QImage();
    const QImage scaled = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // QPainter cannot paint on palette images; a 32-bit canvas keeps the
    // thumbnail instead of leaving it blank.
    const QImage::Format format
        = image.format() == QImage::Format_Indexed8 ? QImage::Format_ARGB32_Premultiplied : image.format();
    QImage canvas(size, format);
    if (canvas.isNull())
        return QImage();
    // The canvas starts uninitialised. The colour shows in the bars beside the picture and through
    // its translucent pixels.
    canvas.fill(color);
    // Keeping the aspect ratio fills at least one side of the canvas, so only one axis needs
    // centring: 200 x 100 fitted into 100 x 100 becomes 100 x 50, drawn at (0, 25).
    QPoint position(0, 0);
    if (scaled.width() < canvas.width())
        position.setX((canvas.width() - scaled.width()) / 2);
    else if (scaled.height() < canvas.height())
        position.setY((canvas.height() - scaled.height()) / 2);
    QPainter painter(&canvas);
    painter.drawImage(position, scaled);
    // Painting ends before the canvas is returned, so no active painter still refers to it.
    painter.end();
    return canvas;
}

} // namespace MGraphX

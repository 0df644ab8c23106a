#include "ImageProcess.h"

#include "ParallelRows.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <vector>

namespace MGraphX {

namespace {

// The planes must turn back into a 32-bit QImage, which Qt limits to 2 GB.
constexpr qint64 maximumPixels = std::numeric_limits<int>::max() / 4;

// Plane values of the float buffers are truncated toward zero when read as
// integers; values outside int (or not a number) cannot come from a colour
// and are clamped instead of being undefined.
template <typename T> inline int truncatedValue(T v)
{
    if constexpr (std::is_same_v<T, unsigned char>) {
        return v;
    } else {
        if (!(v == v))
            return 0;
        if (v >= T(std::numeric_limits<int>::max()))
            return std::numeric_limits<int>::max();
        if (v <= T(std::numeric_limits<int>::min()))
            return std::numeric_limits<int>::min();
        return int(v);
    }
}

// The value a depth-1 plane stores for a bit or fill value: the byte
// buffer keeps the byte of -v (0 stays 0, 1 becomes 255), the float
// buffers v x 255.
template <typename T> inline T bitValue(unsigned v)
{
    if constexpr (std::is_same_v<T, unsigned char>)
        return static_cast<unsigned char>(0u - v);
    else
        return T(double(v) * 255.0);
}

template <typename T> inline int bitOf(T v)
{
    if constexpr (std::is_same_v<T, unsigned char>)
        return v >> 7;
    else
        return v < T(128) ? 0 : 1;
}

inline unsigned char limited(qint64 v, int black, int white)
{
    if (v > white)
        v = white;
    if (v < black)
        v = black;
    return static_cast<unsigned char>(v);
}

} // namespace

template <typename T> void ImageProcessT<T>::makeEmpty()
{
    for (auto& p : m_planes)
        p.reset();
    for (auto& p : m_palettes)
        p.reset();
    m_width = 0;
    m_height = 0;
}

// Allocates the first `count` planes for the current size; on failure the
// buffer becomes empty (0 x 0, no planes).
template <typename T> bool ImageProcessT<T>::allocatePlanes(int count)
{
    const qint64 n = qint64(m_width) * m_height;
    for (int i = 0; i < count; ++i) {
        m_planes[i].reset(new (std::nothrow) T[size_t(n)]);
        if (!m_planes[i]) {
            makeEmpty();
            return false;
        }
    }
    return true;
}

template <typename T> void ImageProcessT<T>::splitWords(const QImage& source)
{
    m_width = 0;
    m_height = 0;
    if (source.isNull() || qint64(source.width()) * source.height() > maximumPixels) {
        allocatePlanes(4);
        return;
    }
    // The planes take the words of the image's Format_RGB32 form. For
    // Format_RGB32 those are the stored words; Format_ARGB32 only gets its
    // alpha byte set to 255; other formats go through Qt's conversion.
    QImage converted;
    bool forceOpaque = false;
    if (source.format() == QImage::Format_RGB32) {
        converted = source;
    } else if (source.format() == QImage::Format_ARGB32) {
        converted = source;
        forceOpaque = true;
    } else {
        converted = source.convertToFormat(QImage::Format_RGB32);
        if (converted.isNull()) {
            allocatePlanes(4);
            return;
        }
    }
    m_width = converted.width();
    m_height = converted.height();
    if (!allocatePlanes(4))
        return;
    const int w = m_width;
    const quint32 alphaMask = forceOpaque ? 0xff000000u : 0u;
    T* red = m_planes[0].get();
    T* green = m_planes[1].get();
    T* blue = m_planes[2].get();
    T* alpha = m_planes[3].get();
    parallelRows(m_height, w, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const quint32* words = reinterpret_cast<const quint32*>(converted.constScanLine(y));
            const size_t row = size_t(y) * w;
            for (int x = 0; x < w; ++x) {
                const quint32 p = words[x] | alphaMask;
                alpha[row + x] = T(p >> 24);
                red[row + x] = T((p >> 16) & 0xff);
                green[row + x] = T((p >> 8) & 0xff);
                blue[row + x] = T(p & 0xff);
            }
        }
    });
}

template <typename T> ImageProcessT<T>::ImageProcessT(const char* fileName)
{
    const QString name = QString::fromLatin1(fileName ? fileName : "");
    splitWords(name.isEmpty() ? QImage() : QImage(name));
}

template <typename T> ImageProcessT<T>::ImageProcessT(const QImage& image)
{
    splitWords(image);
}

template <typename T>
ImageProcessT<T>::ImageProcessT(const int& depth, const int& width, const int& height, const int& fill)
{
    m_depth = depth;
    // A size that is zero, negative or beyond what an image can hold gives
    // an empty buffer.
    const bool sizeValid = width > 0 && height > 0 && qint64(width) * height <= maximumPixels;
    m_width = sizeValid ? width : 0;
    m_height = sizeValid ? height : 0;
    const size_t n = size_t(qint64(m_width) * m_height);

    if (depth == 1) {
        if (allocatePlanes(1))
            std::fill_n(m_planes[0].get(), n, bitValue<T>(unsigned(fill)));
    } else if (depth == 8) {
        if (allocatePlanes(1)) {
            const T value = std::is_same_v<T, unsigned char> ? T(fill & 0xff) : T(fill);
            std::fill_n(m_planes[0].get(), n, value);
        }
        for (auto& palette : m_palettes) {
            palette.reset(new unsigned char[256]);
            for (int i = 0; i < 256; ++i)
                palette[i] = static_cast<unsigned char>(i);
        }
    } else if (allocatePlanes(3)) {
        std::fill_n(m_planes[0].get(), n, T((fill >> 16) & 0xff));
        std::fill_n(m_planes[1].get(), n, T((fill >> 8) & 0xff));
        std::fill_n(m_planes[2].get(), n, T(fill & 0xff));
    }
}

template <typename T>
ImageProcessT<T>::ImageProcessT(const ImageProcessT& other)
    : GraphX(other)
    , m_width(other.m_width)
    , m_height(other.m_height)
    , m_notifyFirst(other.m_notifyFirst)
    , m_notifySecond(other.m_notifySecond)
    , m_depth(other.m_depth)
    , m_flags(quint8(Unchanged | (other.m_flags & Grey)))
    , m_whiteLevel(other.m_whiteLevel)
    , m_blackLevel(other.m_blackLevel)
{
    const size_t n = size_t(qint64(m_width) * m_height);
    for (int i = 0; i < 4; ++i) {
        if (!other.m_planes[i])
            continue;
        m_planes[i].reset(new (std::nothrow) T[n]);
        if (!m_planes[i]) {
            makeEmpty();
            return;
        }
        std::copy_n(other.m_planes[i].get(), n, m_planes[i].get());
    }
    for (int i = 0; i < 3; ++i) {
        if (!other.m_palettes[i])
            continue;
        m_palettes[i].reset(new unsigned char[256]);
        std::copy_n(other.m_palettes[i].get(), 256, m_palettes[i].get());
    }
}

template <typename T> ImageProcessT<T>::~ImageProcessT() = default;

template <typename T> const T* ImageProcessT<T>::plane(int index) const
{
    return index >= 0 && index < 4 ? m_planes[index].get() : nullptr;
}

template <typename T> void ImageProcessT<T>::setPixel(int x, int y, unsigned colour)
{
    if (unsigned(x) >= unsigned(m_width) || unsigned(y) >= unsigned(m_height))
        return;
    const size_t i = size_t(y) * m_width + x;
    if (m_depth == 8) {
        m_planes[0][i] = T(colour & 0xff);
    } else if (m_depth == 24) {
        m_planes[0][i] = T((colour >> 16) & 0xff);
        m_planes[1][i] = T((colour >> 8) & 0xff);
        m_planes[2][i] = T(colour & 0xff);
    } else if (m_depth == 1) {
        m_planes[0][i] = bitValue<T>(colour);
    }
    m_flags &= quint8(~Unchanged);
}

template <typename T> int ImageProcessT<T>::pixel(int x, int y) const
{
    if (unsigned(x) >= unsigned(m_width) || unsigned(y) >= unsigned(m_height))
        return 0;
    const size_t i = size_t(y) * m_width + x;
    if (m_depth == 24)
        return (truncatedValue(m_planes[0][i]) & 0xff) << 16 | (truncatedValue(m_planes[1][i]) & 0xff) << 8
            | (truncatedValue(m_planes[2][i]) & 0xff);
    if (m_depth == 1)
        return bitOf(m_planes[0][i]);
    return truncatedValue(m_planes[0][i]);
}

template <typename T> int ImageProcessT<T>::pixelAfterSet(int x, int y, unsigned colour) const
{
    if (m_depth == 8)
        return truncatedValue(T(colour & 0xff));
    if (m_depth == 24)
        return int(colour & 0xffffff);
    if (m_depth == 1)
        return bitOf(bitValue<T>(colour));
    return pixel(x, y); // other depths store nothing
}

template <typename T> void ImageProcessT<T>::notify()
{
    notificationHook(m_notifyFirst, m_notifySecond);
}

// ---- members of the byte buffer --------------------------------------------

namespace {

// Maps up to three planes of n = width x height bytes, each through its own
// 256-entry table, spread over row blocks.
void mapBytes(
    int width, int height, unsigned char* const* planes, const unsigned char* const* tables, int count)
{
    const size_t w = size_t(width);
    parallelRows(height, qint64(width) * count, [&](int first, int end) {
        for (int i = 0; i < count; ++i) {
            const unsigned char* table = tables[i];
            unsigned char* p = planes[i] + size_t(first) * w;
            unsigned char* const stop = planes[i] + size_t(end) * w;
            for (; p < stop; ++p)
                *p = table[*p];
        }
    });
}

} // namespace

template <> void ImageProcessT<unsigned char>::histogram(int* counts, const unsigned char* plane) const
{
    if (!counts)
        return;
    std::fill_n(counts, 256, 0);
    const unsigned char* values = plane ? plane : m_planes[0].get();
    if (!values || m_width == 0 || m_height == 0)
        return;
    // Each row block counts into tables of its own and adds them to the
    // total once, under a lock.
    std::mutex totalLock;
    const size_t w = size_t(m_width);
    parallelRows(m_height, m_width, [&](int first, int end) {
        // Four interleaved tables keep runs of equal values from stalling on
        // one counter.
        quint32 table[4][256] = {};
        const unsigned char* p = values + size_t(first) * w;
        const unsigned char* const stop = values + size_t(end) * w;
        for (; p + 4 <= stop; p += 4) {
            ++table[0][p[0]];
            ++table[1][p[1]];
            ++table[2][p[2]];
            ++table[3][p[3]];
        }
        for (; p < stop; ++p)
            ++table[0][*p];
        std::lock_guard<std::mutex> lock(totalLock);
        for (int v = 0; v < 256; ++v)
            counts[v] += int(table[0][v] + table[1][v] + table[2][v] + table[3][v]);
    });
}

template <> void ImageProcessT<unsigned char>::applyLut(const unsigned char* table)
{
    if (!table)
        return;
    unsigned char bitTable[256];
    unsigned char* planes[3] = {};
    const unsigned char* tables[3] = {};
    int count = 0;
    if (m_planes[0]) {
        if (m_depth == 1) {
            // The mapped bit is then set to the white or the black level.
            for (int v = 0; v < 256; ++v)
                bitTable[v] = limited(table[v] > 126 ? m_whiteLevel : m_blackLevel, 0, 255);
            tables[count] = bitTable;
        } else {
            tables[count] = table;
        }
        planes[count++] = m_planes[0].get();
    }
    if (m_planes[1]) {
        planes[count] = m_planes[1].get();
        tables[count++] = table;
        if (m_planes[2]) {
            planes[count] = m_planes[2].get();
            tables[count++] = table;
        }
    }
    mapBytes(m_width, m_height, planes, tables, count);
    m_flags &= quint8(~Unchanged);
}

template <> void ImageProcessT<unsigned char>::shift(const int& offset)
{
    if (!(m_flags & Grey) && m_depth == 8) {
        shiftPalette(offset);
        return;
    }
    unsigned char table[256];
    for (int v = 0; v < 256; ++v)
        table[v] = limited(qint64(v) + offset, m_blackLevel, m_whiteLevel);
    unsigned char* planes[3] = {};
    const unsigned char* tables[3] = { table, table, table };
    int count = 0;
    if (m_planes[0])
        planes[count++] = m_planes[0].get();
    if (m_planes[0] && m_planes[1]) {
        planes[count++] = m_planes[1].get();
        if (m_planes[2])
            planes[count++] = m_planes[2].get();
    }
    mapBytes(m_width, m_height, planes, tables, count);
    m_flags &= quint8(~Unchanged);
}

template <> void ImageProcessT<unsigned char>::shiftPalette(const int& offset)
{
    // Depths 1 and 24 have no palette; a buffer of another depth has none
    // either, so there is nothing to move.
    if (m_depth == 1 || m_depth == 24 || !m_palettes[0])
        return;
    for (auto& palette : m_palettes)
        for (int i = 0; i < 256; ++i)
            palette[i] = limited(qint64(palette[i]) + offset, m_blackLevel, m_whiteLevel);
    m_flags &= quint8(~Unchanged);
}

template <> void ImageProcessT<unsigned char>::binarize(const int& level)
{
    const unsigned char black = limited(m_blackLevel, 0, 255);
    const unsigned char white = limited(m_whiteLevel, 0, 255);
    auto threshold = [&](int v) { return v < level ? black : white; };
    const bool makeGrey = !(m_flags & Grey);
    const size_t w = size_t(m_width);

    if (makeGrey && m_depth == 24 && m_planes[0]) {
        // Grey by the channel mean, then the threshold, in one pass; all
        // three planes end with the same value.
        unsigned char table[766];
        for (int sum = 0; sum < 766; ++sum)
            table[sum] = threshold(sum / 3);
        unsigned char* red = m_planes[0].get();
        unsigned char* green = m_planes[1].get();
        unsigned char* blue = m_planes[2].get();
        parallelRows(m_height, m_width, [&](int first, int end) {
            for (size_t i = size_t(first) * w; i < size_t(end) * w; ++i) {
                const unsigned char v = table[red[i] + green[i] + blue[i]];
                red[i] = v;
                green[i] = v;
                blue[i] = v;
            }
        });
    } else {
        unsigned char table[256];
        for (int v = 0; v < 256; ++v)
            table[v] = threshold(v);
        if (makeGrey && m_depth == 8 && m_palettes[0]) {
            // Each index becomes the grey of its palette entry; the palette
            // becomes the identity.
            for (int v = 0; v < 256; ++v)
                table[v] = threshold((m_palettes[0][v] + m_palettes[1][v] + m_palettes[2][v]) / 3);
            for (auto& palette : m_palettes)
                for (int i = 0; i < 256; ++i)
                    palette[i] = static_cast<unsigned char>(i);
        }
        unsigned char* planes[1] = { m_planes[0].get() };
        const unsigned char* tables[1] = { table };
        if (planes[0])
            mapBytes(m_width, m_height, planes, tables, 1);
        if (m_depth == 24 && m_planes[1] && m_planes[2]) {
            std::copy_n(m_planes[0].get(), w * size_t(m_height), m_planes[1].get());
            std::copy_n(m_planes[0].get(), w * size_t(m_height), m_planes[2].get());
        }
    }
    m_flags |= Grey;
    m_flags &= quint8(~Unchanged);
}

template <> QImage ImageProcessT<unsigned char>::toImage() const
{
    // A fresh opaque Format_ARGB32 image. Depth 24 shows its planes; depth 8
    // shows each index through the palettes and depth 1 each bit as the
    // white or the black level, so the picture looks like what the buffer
    // holds. Other depths show pixel() as it reads.
    if (m_width == 0 || m_height == 0 || !m_planes[0])
        return QImage();
    QImage result(m_width, m_height, QImage::Format_ARGB32);
    if (result.isNull())
        return result;
    const size_t w = size_t(m_width);
    const unsigned char* p0 = m_planes[0].get();
    const unsigned char* p1 = m_planes[1].get();
    const unsigned char* p2 = m_planes[2].get();

    quint32 lookup[256];
    const bool byTable = m_depth != 24;
    if (m_depth == 8 && m_palettes[0]) {
        for (int i = 0; i < 256; ++i)
            lookup[i] = 0xff000000u | quint32(m_palettes[0][i]) << 16 | quint32(m_palettes[1][i]) << 8
                | m_palettes[2][i];
    } else if (m_depth == 1) {
        const quint32 white = limited(m_whiteLevel, 0, 255);
        const quint32 black = limited(m_blackLevel, 0, 255);
        for (int i = 0; i < 256; ++i) {
            const quint32 g = (i >> 7) ? white : black;
            lookup[i] = 0xff000000u | g << 16 | g << 8 | g;
        }
    } else {
        for (int i = 0; i < 256; ++i)
            lookup[i] = 0xff000000u | quint32(i);
    }
    // Row addresses from bits(): scanLine() on the shared result from
    // several threads would race on its detach bookkeeping.
    uchar* const bits = result.bits();
    const qsizetype bytesPerLine = result.bytesPerLine();
    parallelRows(m_height, m_width, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            quint32* out = reinterpret_cast<quint32*>(bits + qsizetype(y) * bytesPerLine);
            const size_t row = size_t(y) * w;
            if (byTable) {
                for (size_t x = 0; x < w; ++x)
                    out[x] = lookup[p0[row + x]];
            } else {
                for (size_t x = 0; x < w; ++x)
                    out[x]
                        = 0xff000000u | quint32(p0[row + x]) << 16 | quint32(p1[row + x]) << 8 | p2[row + x];
            }
        }
    });
    return result;
}

template class ImageProcessT<unsigned char>;
template class ImageProcessT<float>;
template class ImageProcessT<double>;

} // namespace MGraphX

#pragma once

#include "ParallelRows.h"
#include "PixelWords.h"

#include <QImage>

#include <cstdint>

// The whole-image map of the tone and combining operations: the source as
// pixel words, a fresh result that carries what a copy carries, and the rows
// handed out in blocks to the library's worker threads.
namespace MGraphX {
namespace WordRows {

// A copy of `image` (as pixel words) whose rows are written by
// `rowMap(in, out, width)`, each row once, on several threads.
template <typename RowMap> QImage mapToCopy(const QImage& image, int costPerPixel, RowMap rowMap)
{
    const QImage source = toPixelWords(image);
    QImage result = blankCopyOf(source);
    if (result.isNull())
        return QImage();
    const SourceRows in(source);
    const ResultRows out(result);
    const int width = source.width();
    parallelRows(source.height(), qint64(width) * costPerPixel, [&](int first, int last) {
        for (int y = first; y < last; ++y)
            rowMap(in.row(y), out.row(y), width);
    });
    return result;
}

// One 256-entry table for red, green and blue; alpha stays.
struct ChannelTable {
    uint8_t value[256];

    uint32_t operator()(uint32_t word) const
    {
        return (word & 0xff000000u) | uint32_t(value[(word >> 16) & 0xff]) << 16
            | uint32_t(value[(word >> 8) & 0xff]) << 8 | value[word & 0xff];
    }
};

inline QImage mapChannels(const QImage& image, const ChannelTable& table)
{
    return mapToCopy(image, 1, [&table](const uint32_t* in, uint32_t* out, int width) {
        for (int x = 0; x < width; ++x)
            out[x] = table(in[x]);
    });
}

} // namespace WordRows
} // namespace MGraphX

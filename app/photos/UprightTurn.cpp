#include "photos/UprightTurn.h"

#include "LargePages.h"
#include "photos/PhotoDecoding.h"

#include <QColorSpace>

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace {

// Where a pixel of the turned picture comes from. The file's orientation
// mirrors first, then turns a quarter clockwise; a quarter turn the other
// way is both mirrors and a clockwise quarter.
struct Turn {
    bool mirror = false; // left and right swap
    bool flip = false; // top and bottom swap
    bool quarter = false; // a quarter turn clockwise after the mirrors
};

template <int Bytes> inline void copyPixel(uchar* to, const uchar* from)
{
    std::memcpy(to, from, Bytes);
}

inline bool monoBit(const uchar* row, int x, bool lsb)
{
    return lsb ? (row[x >> 3] >> (x & 7)) & 1 : (row[x >> 3] >> (7 - (x & 7))) & 1;
}

inline void setMonoBit(uchar* row, int x, bool lsb)
{
    row[x >> 3] |= lsb ? uchar(1 << (x & 7)) : uchar(0x80 >> (x & 7));
}

// One band of the quarter-turned picture, rows [first, end): row `y` is
// the source's column `y` (or its mirror), read from the bottom up (or, when
// flipped, from the top down). The band walks the source's rows in order,
// writing a pixel to each of its rows from each of them, so that both sides
// stay in the cache.
template <int Bytes> void quarterBand(const QImage& source, QImage& out, const Turn& turn, int first, int end)
{
    const int width = source.width();
    const int height = source.height();
    const qsizetype sourceStride = source.bytesPerLine();
    const qsizetype outStride = out.bytesPerLine();
    const uchar* sourceBits = source.constBits();
    uchar* outBits = out.bits();
    for (int x = 0; x < height; ++x) {
        const int sourceY = turn.flip ? x : height - 1 - x;
        const uchar* sourceRow = sourceBits + sourceY * sourceStride;
        uchar* to = outBits + qsizetype(first) * outStride + qsizetype(x) * Bytes;
        if (turn.mirror) {
            for (int y = first; y < end; ++y, to += outStride)
                copyPixel<Bytes>(to, sourceRow + qsizetype(width - 1 - y) * Bytes);
        } else {
            for (int y = first; y < end; ++y, to += outStride)
                copyPixel<Bytes>(to, sourceRow + qsizetype(y) * Bytes);
        }
    }
}

void quarterBandMono(const QImage& source, QImage& out, const Turn& turn, int first, int end)
{
    const bool lsb = source.format() == QImage::Format_MonoLSB;
    const int width = source.width();
    const int height = source.height();
    const qsizetype outStride = out.bytesPerLine();
    uchar* outBits = out.bits();
    std::memset(outBits + qsizetype(first) * outStride, 0, size_t((end - first) * outStride));
    for (int x = 0; x < height; ++x) {
        const uchar* sourceRow = source.constScanLine(turn.flip ? x : height - 1 - x);
        uchar* to = outBits + qsizetype(first) * outStride;
        for (int y = first; y < end; ++y, to += outStride)
            if (monoBit(sourceRow, turn.mirror ? width - 1 - y : y, lsb))
                setMonoBit(to, x, lsb);
    }
}

template <int Bytes> void reverseRow(uchar* row, int width)
{
    uchar held[Bytes];
    for (int left = 0, right = width - 1; left < right; ++left, --right) {
        std::memcpy(held, row + qsizetype(left) * Bytes, Bytes);
        std::memcpy(row + qsizetype(left) * Bytes, row + qsizetype(right) * Bytes, Bytes);
        std::memcpy(row + qsizetype(right) * Bytes, held, Bytes);
    }
}

void reverseMonoRow(uchar* row, int width, bool lsb, QByteArray& spare)
{
    const int bytes = (width + 7) / 8;
    spare.resize(bytes);
    uchar* copy = reinterpret_cast<uchar*>(spare.data());
    std::memcpy(copy, row, size_t(bytes));
    std::memset(row, 0, size_t(bytes));
    for (int x = 0; x < width; ++x)
        if (monoBit(copy, width - 1 - x, lsb))
            setMonoBit(row, x, lsb);
}

// Calls `work` with a pixel's width in bytes as a constant: 0 for the two
// 1-bit formats, whose pixels are bits.
template <typename Work> void byPixelBytes(int depth, Work&& work)
{
    switch (depth) {
    case 1:
        return work(std::integral_constant<int, 0>());
    case 8:
        return work(std::integral_constant<int, 1>());
    case 16:
        return work(std::integral_constant<int, 2>());
    case 24:
        return work(std::integral_constant<int, 3>());
    case 32:
        return work(std::integral_constant<int, 4>());
    default:
        return work(std::integral_constant<int, 8>());
    }
}

void reverseAnyRow(uchar* row, int width, int depth, bool lsb, QByteArray& spare)
{
    byPixelBytes(depth, [&](auto bytes) {
        if constexpr (bytes == 0)
            reverseMonoRow(row, width, lsb, spare);
        else
            reverseRow<bytes>(row, width);
    });
}

// The mirrors made in place, in bands of the rows they touch: each
// flipped pair of rows swapped, each mirrored row reversed.
QImage mirroredInPlace(QImage image, const Turn& turn, const DecodeCancelled& cancelled)
{
    const int width = image.width();
    const int height = image.height();
    const bool lsb = image.format() == QImage::Format_MonoLSB;
    const int depth = image.depth();
    const qsizetype rowBytes = (qsizetype(width) * depth + 7) / 8;
    QByteArray held(int(rowBytes), Qt::Uninitialized);
    QByteArray spare;
    // A shared picture is copied here; none is left when that fails.
    if (!image.bits())
        return QImage();
    const int rows = turn.flip ? height / 2 : height;
    for (int y = 0; y < rows; ++y) {
        if (y % rowsBetweenQuestions == 0 && cancelled && cancelled())
            return QImage();
        uchar* row = image.scanLine(y);
        if (turn.mirror)
            reverseAnyRow(row, width, depth, lsb, spare);
        if (!turn.flip)
            continue;
        uchar* other = image.scanLine(height - 1 - y);
        if (turn.mirror)
            reverseAnyRow(other, width, depth, lsb, spare);
        std::memcpy(held.data(), row, size_t(rowBytes));
        std::memcpy(row, other, size_t(rowBytes));
        std::memcpy(other, held.constData(), size_t(rowBytes));
    }
    // The middle row of an odd height stays where it is, mirrored.
    if (turn.flip && turn.mirror && height % 2 == 1)
        reverseAnyRow(image.scanLine(height / 2), width, depth, lsb, spare);
    return image;
}

QImage quarterTurned(const QImage& source, const Turn& turn, const DecodeCancelled& cancelled)
{
    QImage out(source.height(), source.width(), source.format());
    if (out.isNull())
        return out;
    MTools::adviseLargePages(out.bits(), out.sizeInBytes());
    out.setColorTable(source.colorTable());
    const int depth = source.depth();
    // A row's bytes past its last pixel are set too: nothing of the picture
    // is left as the allocator gave it.
    const qsizetype rowBytes = (qsizetype(out.width()) * depth + 7) / 8;
    for (int first = 0; first < out.height(); first += rowsBetweenQuestions) {
        if (cancelled && cancelled())
            return QImage();
        const int end = std::min(out.height(), first + rowsBetweenQuestions);
        byPixelBytes(depth, [&](auto bytes) {
            if constexpr (bytes == 0)
                quarterBandMono(source, out, turn, first, end);
            else
                quarterBand<bytes>(source, out, turn, first, end);
        });
        if (depth > 1 && rowBytes < out.bytesPerLine())
            for (int y = first; y < end; ++y)
                std::memset(out.scanLine(y) + rowBytes, 0, size_t(out.bytesPerLine() - rowBytes));
    }
    // What the image reader's turn keeps: the texts and the resolution as
    // they were, not swapped.
    for (const QString& key : source.textKeys())
        out.setText(key, source.text(key));
    out.setDotsPerMeterX(source.dotsPerMeterX());
    out.setDotsPerMeterY(source.dotsPerMeterY());
    out.setDevicePixelRatio(source.devicePixelRatio());
    out.setColorSpace(source.colorSpace());
    return out;
}

} // namespace

QImage turnedUpright(QImage image, QImageIOHandler::Transformations turn, const DecodeCancelled& cancelled)
{
    if (turn == QImageIOHandler::TransformationNone || image.isNull())
        return image;
    Turn how;
    how.mirror = turn & QImageIOHandler::TransformationMirror;
    how.flip = turn & QImageIOHandler::TransformationFlip;
    how.quarter = turn & QImageIOHandler::TransformationRotate90;
    if (!how.quarter)
        return mirroredInPlace(std::move(image), how, cancelled);
    return quarterTurned(image, how, cancelled);
}

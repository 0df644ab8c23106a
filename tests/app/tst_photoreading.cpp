#include "BenchPhotos.h"
#include "ImageCompare.h"
#include "LibjpegCoding.h"
#include "PhotoFixtures.h"
#include "PhotoStops.h"
#include "TestSupport.h"

#include "nodes/WMRNode.h"
#include "photos/GifReading.h"
#include "photos/JpegDecoding.h"
#include "photos/PhotoDecoding.h"
#include "photos/PhotoReading.h"
#include "photos/WebpDecoding.h"
#include "window/ItemsModel.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDataStream>
#include <QHash>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <thread>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

Q_DECLARE_METATYPE(PhotoProblem)
Q_DECLARE_METATYPE(JpegVerdict)

namespace {

// Fine noise, so that the coded data is long and a cut lands inside it.
QImage noise(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = 0xff000000u | (random.generate() & 0xffffffu);
    }
    return image;
}

QByteArray jpeg(const QImage& image, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

// A small JPEG whose frame header declares `width` × `height`: a few
// hundred bytes that promise billions of bytes of pixels.
QByteArray jpegDeclaring(int width, int height)
{
    QByteArray bytes = jpeg(noise(16, 16));
    const int frame = bytes.indexOf(QByteArray("\xff\xc0", 2));
    if (frame < 0)
        return QByteArray();
    // Marker, length (2), precision (1), then height and width.
    qToBigEndian(quint16(height), bytes.data() + frame + 5);
    qToBigEndian(quint16(width), bytes.data() + frame + 7);
    return bytes;
}

quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray pngChunk(const char* type, const QByteArray& data)
{
    QByteArray length(4, 0);
    qToBigEndian(quint32(data.size()), length.data());
    const QByteArray body = QByteArray(type, 4) + data;
    QByteArray crc(4, 0);
    qToBigEndian(crc32(body), crc.data());
    return length + body + crc;
}

// The start of a 1-bit greyscale PNG of `width` × `height`: enough for any
// reader to tell its size.
QByteArray pngDeclaring(quint32 width, quint32 height)
{
    QByteArray header(13, 0);
    qToBigEndian(width, header.data());
    qToBigEndian(height, header.data() + 4);
    header[8] = 1; // bit depth
    header[9] = 0; // greyscale
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header)
        + pngChunk("IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8))
        + pngChunk("IEND", QByteArray());
}

using PhotoFixtures::littleEndian16;

QByteArray littleEndian32(quint32 value)
{
    QByteArray bytes(4, 0);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// An icon file of one picture, its directory giving `side` (0: 256) for
// both sides, whatever the picture inside is.
QByteArray iconWrapping(const QByteArray& picture, quint8 side = 0)
{
    QByteArray bytes = littleEndian16(0) + littleEndian16(1) + littleEndian16(1);
    bytes += char(side);
    bytes += char(side);
    bytes += QByteArray(2, 0); // colours, reserved
    bytes += littleEndian16(1) + littleEndian16(32) + littleEndian32(quint32(picture.size()))
        + littleEndian32(6 + 16);
    return bytes + picture;
}

// A two-colour GIF of `width` × `height` in stripes.
QByteArray gif(int width, int height)
{
    return PhotoFixtures::gif(QSize(width, height), QRect(0, 0, width, height));
}

// Packs LZW codes into GIF data sub-blocks with the widths a decoder reads
// them at: `minimumBits` + 1 after a clear, one more each time the table
// the codes build reaches the next power of two, at most 12.
class GifCodeWriter {
public:
    explicit GifCodeWriter(int minimumBits)
        : minimumBits(minimumBits)
        , bits(minimumBits + 1)
        , next((1 << minimumBits) + 2)
    {
    }

    void put(int code)
    {
        pending |= quint32(code) << pendingBits;
        pendingBits += bits;
        while (pendingBits >= 8) {
            bytes += char(pending & 0xff);
            pending >>= 8;
            pendingBits -= 8;
        }
        if (code == (1 << minimumBits)) {
            bits = minimumBits + 1;
            next = (1 << minimumBits) + 2;
            first = true;
        } else if (first) {
            first = false;
        } else if (next < 4096) {
            ++next;
            if (next >= (1 << bits) && bits < 12)
                ++bits;
        }
    }

    // The codes as sub-blocks, up to and with the empty one.
    QByteArray blocks()
    {
        QByteArray data = bytes;
        if (pendingBits > 0)
            data += char(pending & 0xff);
        QByteArray out;
        for (int at = 0; at < data.size(); at += 255) {
            const QByteArray block = data.mid(at, 255);
            out += char(block.size()) + block;
        }
        return out + char(0);
    }

private:
    int minimumBits;
    int bits;
    int next;
    bool first = true;
    QByteArray bytes;
    quint32 pending = 0;
    int pendingBits = 0;
};

// A GIF of one frame of `size` filling its canvas, with a grey palette of
// 2^`minimumBits` colours (at least 2) and `codes` as its picture data.
QByteArray gifOfCodes(const QSize& size, int minimumBits, const QVector<int>& codes, bool interlaced = false)
{
    const int paletteBits = qMax(1, minimumBits);
    QByteArray bytes("GIF89a");
    bytes += littleEndian16(quint16(size.width())) + littleEndian16(quint16(size.height()));
    bytes += char(0x80 | (paletteBits - 1));
    bytes += QByteArray(2, 0);
    for (int index = 0; index < (1 << paletteBits); ++index)
        bytes += QByteArray(3, char(index * 255 / ((1 << paletteBits) - 1)));
    bytes += char(0x2c) + littleEndian16(0) + littleEndian16(0) + littleEndian16(quint16(size.width()))
        + littleEndian16(quint16(size.height())) + char(interlaced ? 0x40 : 0);
    bytes += char(minimumBits);
    GifCodeWriter writer(minimumBits);
    for (const int code : codes)
        writer.put(code);
    return bytes + writer.blocks() + char(0x3b);
}

// The codes of an LZW coder, as GIF writers code: a clear first, then the
// longest string in the table each time; once the table is full, either a
// clear and a fresh table or the full table kept to the end.
QVector<int> lzwCodes(const QVector<int>& pixels, int minimumBits, bool clearWhenFull)
{
    const int clear = 1 << minimumBits;
    QHash<quint32, int> table;
    int next = clear + 2;
    QVector<int> codes { clear };
    int prefix = pixels.value(0);
    for (int i = 1; i < pixels.size(); ++i) {
        const quint32 key = quint32(prefix) << 8 | quint32(pixels.at(i));
        const auto found = table.constFind(key);
        if (found != table.constEnd()) {
            prefix = found.value();
            continue;
        }
        codes << prefix;
        if (next < 4096) {
            table.insert(key, next++);
        } else if (clearWhenFull) {
            codes << clear;
            table.clear();
            next = clear + 2;
        }
        prefix = pixels.at(i);
    }
    codes << prefix << clear + 1;
    return codes;
}

// The pixels of a `size` picture in `colours` colours: flat bands, in which
// strings repeat themselves as a coder's table is built, between bands of
// noise; in the order an interlaced GIF stores its rows when `interlaced`.
QVector<int> gifPixels(const QSize& size, int colours, bool interlaced = false)
{
    QRandomGenerator random(11);
    QVector<QVector<int>> rows;
    for (int y = 0; y < size.height(); ++y) {
        QVector<int> row;
        for (int x = 0; x < size.width(); ++x)
            row << ((y / 8) % 2 ? int(random.bounded(colours)) : (x / 16 + y / 8) % colours);
        rows << row;
    }
    QVector<int> order;
    if (interlaced) {
        for (const auto& pass : { qMakePair(0, 8), qMakePair(4, 8), qMakePair(2, 4), qMakePair(1, 2) })
            for (int y = pass.first; y < size.height(); y += pass.second)
                order << y;
    } else {
        for (int y = 0; y < size.height(); ++y)
            order << y;
    }
    QVector<int> pixels;
    for (const int y : order)
        pixels += rows.at(y);
    return pixels;
}

QByteArray lzwGif(const QSize& size, int minimumBits, bool clearWhenFull = true, bool interlaced = false)
{
    const QVector<int> pixels = gifPixels(size, 1 << minimumBits, interlaced);
    return gifOfCodes(size, minimumBits, lzwCodes(pixels, minimumBits, clearWhenFull), interlaced);
}

// A GIF of one frame, each part of it as a test asks: tables of 2^bits
// colours (none for 0), a graphic control extension when a transparent
// index is given (its block `controlLength` bytes long), and the frame's
// pixels coded by lzwCodes unless `codes` are given.
struct GifShape {
    QSize canvas;
    QRect frame;
    int globalBits = 2;
    int localBits = 0;
    int transparent = -1;
    int controlLength = 4;
    int background = 0;
    bool interlaced = false;
    int minimumBits = 2;
    QVector<int> codes;
    QByteArray extensions; // after the graphic control extension
};

QByteArray colourTable(int bits, int seed)
{
    QByteArray table;
    for (int index = 0; index < (bits > 0 ? 1 << bits : 0); ++index)
        for (const int channel : { index * 37 + seed, index * 91 + 2 * seed, 255 - index - seed })
            table += char(channel);
    return table;
}

QByteArray gifOf(const GifShape& shape)
{
    QByteArray bytes("GIF89a");
    bytes += littleEndian16(quint16(shape.canvas.width())) + littleEndian16(quint16(shape.canvas.height()));
    bytes += char(shape.globalBits > 0 ? 0x80 | (shape.globalBits - 1) : 0);
    bytes += char(shape.background);
    bytes += char(0);
    bytes += colourTable(shape.globalBits, 0);
    if (shape.transparent >= 0) {
        const QByteArray control = QByteArray("\x01\x0a\x00", 3) + char(shape.transparent);
        bytes += QByteArray("\x21\xf9", 2) + char(shape.controlLength)
            + control.leftJustified(shape.controlLength, 0, true) + char(0);
    }
    bytes += shape.extensions;
    const QRect& frame = shape.frame;
    bytes += char(0x2c) + littleEndian16(quint16(frame.x())) + littleEndian16(quint16(frame.y()))
        + littleEndian16(quint16(frame.width())) + littleEndian16(quint16(frame.height()));
    bytes += char((shape.localBits > 0 ? 0x80 | (shape.localBits - 1) : 0) | (shape.interlaced ? 0x40 : 0));
    bytes += colourTable(shape.localBits, 101) + char(shape.minimumBits);
    const QVector<int> codes = !shape.codes.isEmpty()
        ? shape.codes
        : lzwCodes(gifPixels(frame.size(), 1 << qMin(8, shape.minimumBits), shape.interlaced),
            shape.minimumBits, true);
    GifCodeWriter writer(shape.minimumBits);
    for (const int code : codes)
        writer.put(code);
    return bytes + writer.blocks() + char(0x3b);
}

// Where `ours` differs from what the image plug-in read, in words; empty
// when the two are the same to the last bit of every pixel.
QString differenceFromPlugin(const QImage& ours, const QImage& plugin)
{
    if (ours.isNull() || plugin.isNull())
        return ours.isNull() == plugin.isNull() ? QString()
            : ours.isNull()                     ? QStringLiteral("null here, not from the plug-in")
                                                : QStringLiteral("an image here, none from the plug-in");
    if (ours.format() != plugin.format() || ours.size() != plugin.size())
        return QStringLiteral("format %1 %2 × %3 against %4 %5 × %6")
            .arg(ours.format())
            .arg(ours.width())
            .arg(ours.height())
            .arg(plugin.format())
            .arg(plugin.width())
            .arg(plugin.height());
    if (ours.colorTable() != plugin.colorTable() || ours.dotsPerMeterX() != plugin.dotsPerMeterX()
        || ours.dotsPerMeterY() != plugin.dotsPerMeterY())
        return QStringLiteral("colour table or resolution");
    for (int y = 0; y < ours.height(); ++y) {
        const auto* row = reinterpret_cast<const quint32*>(ours.constScanLine(y));
        const auto* expected = reinterpret_cast<const quint32*>(plugin.constScanLine(y));
        for (int x = 0; x < ours.width(); ++x)
            if (row[x] != expected[x])
                return QStringLiteral("pixel %1, %2: %3 against %4")
                    .arg(x)
                    .arg(y)
                    .arg(row[x], 8, 16, QLatin1Char('0'))
                    .arg(expected[x], 8, 16, QLatin1Char('0'));
    }
    return QString();
}

QImage decodedGif(const QByteArray& bytes)
{
    const DecodeCancelled never;
    Cancellation cancelled(never);
    return decodeGif(bytes, cancelled);
}

// `bytes` cut at `at` and filled up with zeros to their length, as a copy
// that stopped short leaves a file.
QByteArray zeroFilledFrom(const QByteArray& bytes, int at)
{
    return bytes.left(at) + QByteArray(bytes.size() - at, 0);
}

// A BMP of `bits` (8 or 4) a pixel whose rows are coded in runs, 37 × 21
// pixels of flat runs and noise, its header stating no sizes (0), as some
// writers leave them. Each row ends with an end-of-line code, the last with
// the end-of-bitmap code; with `jumpAt` > 0 a jump of two rows down
// follows that row's end. The last row's codes start at `lastRowAt`.
QByteArray rleBmp(int bits, int jumpAt = 0, int* lastRowAt = nullptr)
{
    const int width = 37;
    const int height = 21;
    const int colours = 1 << bits;
    QRandomGenerator random { quint32(bits) };
    QByteArray rows;
    for (int y = 0; y < height; ++y) {
        if (y == height - 1 && lastRowAt)
            *lastRowAt = rows.size();
        QVector<int> row;
        for (int x = 0; x < width; ++x)
            row << (x < 12 ? (y % colours) : x < 24 ? int(random.bounded(colours)) : (x / 5) % colours);
        int x = 0;
        while (x < width) {
            int run = 1;
            while (x + run < width && run < 255 && row.at(x + run) == row.at(x))
                ++run;
            if (run >= 2 || width - x < 3) {
                rows += char(run);
                rows += char(bits == 8 ? row.at(x) : row.at(x) * 17);
                x += run;
                continue;
            }
            // As they are: the pixels up to the next run of three.
            int stored = 3;
            while (x + stored < width && stored < 255
                && !(x + stored + 2 < width && row.at(x + stored) == row.at(x + stored + 1)
                    && row.at(x + stored) == row.at(x + stored + 2)))
                ++stored;
            QByteArray packed;
            for (int i = 0; i < stored; ++i) {
                if (bits == 8)
                    packed += char(row.at(x + i));
                else if (i % 2 == 0)
                    packed += char(row.at(x + i) << 4);
                else
                    packed[packed.size() - 1] = char(packed.at(packed.size() - 1) | row.at(x + i));
            }
            if (packed.size() % 2)
                packed += char(0);
            rows += char(0);
            rows += char(stored);
            rows += packed;
            x += stored;
        }
        if (y == height - 1)
            rows += QByteArray("\x00\x01", 2);
        else
            rows += QByteArray("\x00\x00", 2);
        if (y + 1 == jumpAt) {
            rows += QByteArray("\x00\x02\x05\x02", 4);
            y += 2;
        }
    }
    const quint32 pixelsAt = 14 + 40 + quint32(colours) * 4;
    QByteArray bytes("BM");
    bytes += littleEndian32(0) + littleEndian32(0) + littleEndian32(pixelsAt);
    bytes += littleEndian32(40) + littleEndian32(quint32(width)) + littleEndian32(quint32(height))
        + littleEndian16(1) + littleEndian16(quint16(bits)) + littleEndian32(bits == 8 ? 1 : 2)
        + littleEndian32(0) + littleEndian32(2835) + littleEndian32(2835) + littleEndian32(quint32(colours))
        + littleEndian32(0);
    for (int index = 0; index < colours; ++index)
        bytes += littleEndian32(quint32(index * 0x2f1b37 + 0x203040) & 0xffffffu);
    if (lastRowAt)
        *lastRowAt += bytes.size();
    return bytes + rows;
}

// `bmp` with the size of its pixel data stated in its header, as
// ImageMagick and GIMP state it for run-length data.
QByteArray withRunLengthSizeStated(QByteArray bmp)
{
    const quint32 pixelsAt = qFromLittleEndian<quint32>(bmp.constData() + 10);
    qToLittleEndian(quint32(bmp.size()) - pixelsAt, bmp.data() + 34);
    return bmp;
}

// `bmp`, 37 × 21 pixels of `bits`, stating the size of its rows unpacked.
QByteArray withUnpackedSizeStated(QByteArray bmp, int bits)
{
    qToLittleEndian(quint32((37 * bits + 31) / 32 * 4 * 21), bmp.data() + 34);
    return bmp;
}

// Run-length codes of a BMP, written one step at a time for 8 or 4 bits a
// pixel, and the file they make: a picture of `width` × `height` whose
// palette's colour 0 is green, the other colours grey, whiter the higher.
class RunLengthCodes {
public:
    explicit RunLengthCodes(int bits)
        : bits(bits)
    {
    }
    RunLengthCodes& run(int count, int index)
    {
        codes += char(count);
        codes += char(bits == 8 ? index : index * 17);
        return *this;
    }
    // Three or more pixels as they are, padded to whole words.
    RunLengthCodes& stored(const QVector<int>& indexes)
    {
        QByteArray packed;
        for (int i = 0; i < indexes.size(); ++i) {
            if (bits == 8)
                packed += char(indexes.at(i));
            else if (i % 2 == 0)
                packed += char(indexes.at(i) << 4);
            else
                packed[packed.size() - 1] = char(packed.at(packed.size() - 1) | indexes.at(i));
        }
        if (packed.size() % 2)
            packed += char(0);
        codes += char(0);
        codes += char(indexes.size());
        codes += packed;
        return *this;
    }
    RunLengthCodes& endOfLine() { return escape(0); }
    RunLengthCodes& endOfBitmap() { return escape(1); }
    RunLengthCodes& jump(int across, int down)
    {
        escape(2);
        codes += char(across);
        codes += char(down);
        return *this;
    }
    QByteArray bmp(int width, int height) const
    {
        const int colours = 1 << bits;
        const quint32 pixelsAt = 14 + 40 + quint32(colours) * 4;
        QByteArray bytes("BM");
        bytes += littleEndian32(pixelsAt + quint32(codes.size())) + littleEndian32(0)
            + littleEndian32(pixelsAt);
        bytes += littleEndian32(40) + littleEndian32(quint32(width)) + littleEndian32(quint32(height))
            + littleEndian16(1) + littleEndian16(quint16(bits)) + littleEndian32(bits == 8 ? 1 : 2)
            + littleEndian32(quint32(codes.size())) + littleEndian32(2835) + littleEndian32(2835)
            + littleEndian32(quint32(colours)) + littleEndian32(0);
        for (int index = 0; index < colours; ++index)
            bytes += littleEndian32(paletteColour(index) & 0xffffffu);
        return bytes + codes;
    }
    static QRgb paletteColour(int index)
    {
        return index == 0 ? qRgb(20, 200, 40) : qRgb(index * 15, index * 15, index * 15);
    }

private:
    RunLengthCodes& escape(int code)
    {
        codes += char(0);
        codes += char(code);
        return *this;
    }
    int bits;
    QByteArray codes;
};

// The picture whose rows, top first, are `rows` of colour indexes, one hex
// digit a pixel, in the colours of RunLengthCodes' palette.
QImage pictureOfIndexes(const QStringList& rows)
{
    QImage image(rows.first().size(), rows.size(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = RunLengthCodes::paletteColour(QString(rows.at(y).at(x)).toInt(nullptr, 16));
    }
    return image;
}

// Leaves the heap's free memory for pieces of `bytes` holding `pattern`, so
// that a picture allocated next that keeps some of its bytes unwritten shows
// the pattern rather than the zeros of memory never used.
void dirtyTheHeap(size_t bytes, char pattern)
{
    std::vector<void*> pieces;
    for (int i = 0; i < 64; ++i) {
        void* piece = std::malloc(bytes);
        std::memset(piece, pattern, bytes);
        // Kept from being optimised away with the frees below.
        asm volatile("" : : "r"(piece) : "memory");
        pieces.push_back(piece);
    }
    for (void* piece : pieces)
        std::free(piece);
}

// A 24-bit BMP header declaring `width` × `height`, followed by `pixelBytes`
// bytes of pixels.
QByteArray bmpDeclaring(int width, int height, int pixelBytes)
{
    const quint32 rowBytes = quint32((width * 3 + 3) / 4 * 4);
    QByteArray bytes("BM");
    bytes += littleEndian32(54 + rowBytes * quint32(height)) + littleEndian32(0) + littleEndian32(54);
    bytes += littleEndian32(40) + littleEndian32(quint32(width)) + littleEndian32(quint32(height));
    bytes += littleEndian16(1) + littleEndian16(24) + littleEndian32(0) + littleEndian32(0);
    bytes += littleEndian32(2835) + littleEndian32(2835) + littleEndian32(0) + littleEndian32(0);
    return bytes + QByteArray(pixelBytes, char(0x80));
}

// A 31 × 23 BMP of `bits` bits a pixel with its rows stored top-down (a
// negative height) or bottom-up; with the V5 header and these bit-field
// masks (red, green, blue, alpha) when `masks` are given. The pixels are
// noise: any bytes are pixels, and a palette covers every index.
QByteArray bmp(int bits, bool topDown, const QVector<quint32>& masks = {})
{
    const int width = 31;
    const int height = 23;
    const int rowBytes = (width * bits + 31) / 32 * 4;
    const int colours = bits <= 8 ? 1 << bits : 0;
    const bool v5 = !masks.isEmpty();
    const quint32 headerSize = v5 ? 124 : 40;
    const quint32 pixelsAt = 14 + headerSize + quint32(colours) * 4;
    QByteArray bytes("BM");
    bytes += littleEndian32(pixelsAt + quint32(rowBytes * height)) + littleEndian32(0)
        + littleEndian32(pixelsAt);
    bytes += littleEndian32(headerSize) + littleEndian32(quint32(width))
        + littleEndian32(quint32(topDown ? -height : height)) + littleEndian16(1)
        + littleEndian16(quint16(bits)) + littleEndian32(v5 ? 3 : 0)
        + littleEndian32(quint32(rowBytes * height)) + littleEndian32(2835) + littleEndian32(2835)
        + littleEndian32(quint32(colours)) + littleEndian32(0);
    if (v5) {
        for (const quint32 mask : masks)
            bytes += littleEndian32(mask);
        bytes += littleEndian32(0x73524742); // sRGB
        bytes += QByteArray(36 + 12, 0); // end points, gamma
        bytes += littleEndian32(4) + littleEndian32(0) + littleEndian32(0) + littleEndian32(0);
    }
    for (int index = 0; index < colours; ++index)
        bytes += littleEndian32(quint32(index * 0x2f1b37) & 0xffffffu);
    QRandomGenerator random { quint32(bits) };
    QVector<QByteArray> rows;
    for (int y = 0; y < height; ++y) {
        QByteArray row(rowBytes, 0);
        for (char& byte : row)
            byte = char(random.bounded(256));
        rows << row;
    }
    for (int y = 0; y < height; ++y)
        bytes += rows.at(topDown ? y : height - 1 - y);
    return bytes;
}

// `image` coded by libjpeg itself with `scans` as its scan script (none:
// one baseline scan); see LibjpegCoding::Options for the rest.
QByteArray libjpegCoded(const QImage& image, const std::vector<jpeg_scan_info>& scans,
    int restartInterval = 0, J_COLOR_SPACE stored = JCS_YCbCr, bool fullChroma = false,
    bool arithmetic = false)
{
    LibjpegCoding::Options options;
    options.scans = scans;
    options.restartInterval = restartInterval;
    options.stored = stored;
    options.fullChroma = fullChroma;
    options.arithmetic = arithmetic;
    return LibjpegCoding::coded(image, options);
}

// `jpeg` with a comment segment holding `text` put after its start marker.
QByteArray withComment(const QByteArray& jpeg, const QByteArray& text)
{
    QByteArray segment("\xff\xfe", 2);
    segment += char((text.size() + 2) >> 8);
    segment += char((text.size() + 2) & 0xff);
    return jpeg.left(2) + segment + text + jpeg.mid(2);
}

using BenchPhotos::pluginDecoded;

// One scan of a progressive scan script: `components` (0 luma, 1 and 2
// chroma), coefficients `first` to `last`, the bits left out before (`high`)
// and after it (`low`).
jpeg_scan_info scan(std::initializer_list<int> components, int first, int last, int high, int low)
{
    jpeg_scan_info info {};
    info.comps_in_scan = int(components.size());
    int at = 0;
    for (const int component : components)
        info.component_index[at++] = component;
    info.Ss = first;
    info.Se = last;
    info.Ah = high;
    info.Al = low;
    return info;
}

// `bytes` with an extra 0xFF fill byte before each restart marker of its
// coded data, which the standard allows before any marker.
QByteArray withFillBeforeRestarts(QByteArray bytes)
{
    int at = bytes.indexOf(QByteArray("\xff\xda", 2));
    while ((at = bytes.indexOf(char(0xff), at + 2)) >= 0 && at + 1 < bytes.size()) {
        const quint8 next = quint8(bytes.at(at + 1));
        if (next >= 0xd0 && next <= 0xd7)
            bytes.insert(at++, char(0xff));
    }
    return bytes;
}

// `bytes` with the byte at `offset` of its first scan header's parameters
// (0: the first coefficient, 1: the last, 2: the bits left out) set to
// `value`.
QByteArray withScanParameter(QByteArray bytes, int offset, quint8 value)
{
    const int header = bytes.indexOf(QByteArray("\xff\xda", 2));
    const int components = quint8(bytes.at(header + 4));
    bytes[header + 5 + 2 * components + offset] = char(value);
    return bytes;
}

// A progressive grey JPEG of `image` whose last scan, all of its detail at
// full precision, is sent `times` times. Every copy is a legal scan that
// sets the same values again, with no warning, and costs the decoder a pass
// over the frame.
QByteArray jpegWithRepeatedScan(const QImage& image, int times)
{
    const QByteArray bytes
        = libjpegCoded(image, { scan({ 0 }, 0, 0, 0, 0), scan({ 0 }, 1, 63, 0, 0) }, 0, JCS_GRAYSCALE);
    const int detail = bytes.lastIndexOf(QByteArray("\xff\xda", 2));
    return bytes.left(detail) + bytes.mid(detail).chopped(2).repeated(times) + bytes.right(2);
}

// A smooth picture: the scans that refine it take next to no data.
QImage gradient(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = qRgb(x * 255 / width, y * 255 / height, 128);
    }
    return image;
}

// A progressive scan script that sends the first bits, then the last one.
std::vector<jpeg_scan_info> progressiveScript()
{
    return { scan({ 0, 1, 2 }, 0, 0, 0, 1), scan({ 0 }, 1, 63, 0, 1), scan({ 1 }, 1, 63, 0, 0),
        scan({ 2 }, 1, 63, 0, 0), scan({ 0, 1, 2 }, 0, 0, 1, 0), scan({ 0 }, 1, 63, 1, 0) };
}

// `image` coded arithmetically, in one scan or progressively.
QByteArray arithmeticJpeg(const QImage& image, bool progressive = false, int restartInterval = 0)
{
    return libjpegCoded(image, progressive ? progressiveScript() : std::vector<jpeg_scan_info>(),
        restartInterval, JCS_YCbCr, false, true);
}

// `bytes` from `at` on turned to zero bytes, as a download written into
// space set aside for it, or a failing card, leaves a file.
QByteArray zeroedFrom(QByteArray bytes, int at)
{
    std::memset(bytes.data() + at, 0, size_t(bytes.size() - at));
    return bytes;
}

// `bytes` cut before its scan number `scan` (0 the first), an end marker put
// after.
QByteArray cutBeforeScan(const QByteArray& bytes, int scan)
{
    int at = -2;
    for (int i = 0; i <= scan; ++i)
        at = bytes.indexOf(QByteArray("\xff\xda", 2), at + 2);
    return bytes.left(at) + QByteArray("\xff\xd9", 2);
}

// `bytes` with the frame header's marker set to `marker`: 0xc9 declares
// arithmetic coding for data coded with Huffman codes.
QByteArray withFrameMarker(QByteArray bytes, quint8 marker)
{
    bytes[bytes.indexOf(QByteArray("\xff\xc0", 2)) + 1] = char(marker);
    return bytes;
}

// `bytes` with `inserted` put in the middle of its coded data.
QByteArray withInCodedData(QByteArray bytes, const QByteArray& inserted)
{
    const int scanStart = bytes.indexOf(QByteArray("\xff\xda", 2));
    int at = (scanStart + bytes.size()) / 2;
    // Not inside a stuffed 0xFF or a marker.
    while (quint8(bytes.at(at - 1)) == 0xff)
        ++at;
    return bytes.insert(at, inserted);
}

// `bytes` with the restart interval its segment states set to `interval`
// MCUs, whatever interval its data were coded with.
QByteArray withRestartInterval(QByteArray bytes, int interval)
{
    const int segment = bytes.indexOf(QByteArray("\xff\xdd\x00\x04", 4));
    qToBigEndian(quint16(interval), bytes.data() + segment + 4);
    return bytes;
}

// `bytes` with `padding` put before each of its restart markers and before
// the marker after each scan's coded data, as encoders that pad their
// coded data leave it.
QByteArray withPaddingBeforeMarkers(const QByteArray& bytes, const QByteArray& padding)
{
    const int firstScan = bytes.indexOf(QByteArray("\xff\xda", 2));
    QByteArray padded = bytes.left(firstScan);
    int at = firstScan;
    while (at + 1 < bytes.size()) {
        // A segment: the scan header, the tables between scans.
        const quint8 marker = quint8(bytes.at(at + 1));
        if (marker == 0xd9)
            break;
        const int length = quint8(bytes.at(at + 2)) << 8 | quint8(bytes.at(at + 3));
        padded += bytes.mid(at, 2 + length);
        at += 2 + length;
        if (marker != 0xda)
            continue;
        // Coded data, up to a marker that is no restart marker.
        for (; at + 1 < bytes.size(); ++at) {
            const quint8 next = quint8(bytes.at(at + 1));
            if (quint8(bytes.at(at)) == 0xff && next != 0) {
                padded += padding;
                if (next < 0xd0 || next > 0xd7)
                    break;
            }
            padded += bytes.at(at);
        }
    }
    return padded + bytes.mid(at);
}

// `bytes` with its first Huffman table segment holding two tables (as
// Qt's writer and libjpeg write them, one a segment, joined) stating the
// length of the first alone: the second is left as junk before the next
// marker.
QByteArray withTableCutShort(const QByteArray& bytes)
{
    const int first = bytes.indexOf(QByteArray("\xff\xc4", 2));
    const int firstLength = quint8(bytes.at(first + 2)) << 8 | quint8(bytes.at(first + 3));
    const int second = first + 2 + firstLength;
    if (bytes.mid(second, 2) != QByteArray("\xff\xc4", 2))
        return QByteArray();
    // The second segment's marker and length dropped: its tables follow the
    // first's, uncounted.
    return bytes.left(second) + bytes.mid(second + 4);
}

// `bytes` with its first quantisation table segment's length changed by
// `change`.
QByteArray withTableLengthOff(QByteArray bytes, int change)
{
    const int at = bytes.indexOf(QByteArray("\xff\xdb", 2)) + 2;
    qToBigEndian(quint16(qFromBigEndian<quint16>(bytes.constData() + at) + change), bytes.data() + at);
    return bytes;
}

// `bytes` with the byte at `at` changed by `change` (exclusive or).
QByteArray withByteFlipped(QByteArray bytes, int at, quint8 change)
{
    bytes[at] = char(quint8(bytes.at(at)) ^ change);
    return bytes;
}

// `image` with its last `rows` rows painted in `colour`, as a photo with a
// band along its bottom, a screenshot or a page ends.
QImage withFlatBottom(QImage image, int rows, const QColor& colour)
{
    for (int y = image.height() - rows; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::fill(row, row + image.width(), colour.rgb());
    }
    return image;
}

// `bytes` with its second restart marker numbered as its fourth: the
// decoder finds it out of order.
QByteArray withRestartOutOfOrder(QByteArray bytes)
{
    const int second = bytes.indexOf(QByteArray("\xff\xd1", 2));
    bytes[second + 1] = char(0xd3);
    return bytes;
}

// `jpeg` with its colour profile segment split in two, each chunk numbered,
// as files with a long profile carry it.
QByteArray withProfileInTwoChunks(const QByteArray& jpeg)
{
    const int at = jpeg.indexOf(QByteArray("\xff\xe2", 2));
    const int length = quint8(jpeg.at(at + 2)) << 8 | quint8(jpeg.at(at + 3));
    const QByteArray profile = jpeg.mid(at + 4 + 14, length - 2 - 14);
    const auto chunk = [](const QByteArray& part, char number) {
        QByteArray segment("\xff\xe2", 2);
        segment += char((part.size() + 16) >> 8);
        segment += char((part.size() + 16) & 0xff);
        return segment + QByteArray("ICC_PROFILE\0", 12) + number + char(2) + part;
    };
    const int half = profile.size() / 2;
    return jpeg.left(at) + chunk(profile.left(half), 1) + chunk(profile.mid(half), 2)
        + jpeg.mid(at + 2 + length);
}

// The gzip form of `data`, as an .svgz file holds it.
QByteArray gzip(const QByteArray& data)
{
    // qCompress gives a length, a zlib header, the deflate stream and a
    // checksum: gzip wants the stream alone between its own header and end.
    const QByteArray zlib = qCompress(data, 9);
    const QByteArray stream = zlib.mid(4 + 2).chopped(4);
    return QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03", 10) + stream + littleEndian32(crc32(data))
        + littleEndian32(quint32(data.size()));
}

QByteArray svg()
{
    return QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\">"
                      "<rect width=\"64\" height=\"64\" fill=\"red\"/></svg>");
}

// A JPEG cut inside its coded data, an end-of-image marker put after it:
// the marker check alone takes it for whole.
QByteArray jpegCutWithEndMarker()
{
    const QByteArray whole = jpeg(noise(256, 192));
    return whole.left(whole.size() / 2) + QByteArray("\xff\xd9", 2);
}

// A JPEG whose decoder first warns of bytes between two segments and then
// runs out of coded data, an end marker put after it: an image plug-in
// passes on only the decoder's first warning.
QByteArray jpegStrayBytesThenCut()
{
    QByteArray bytes = jpeg(noise(256, 192));
    bytes.insert(bytes.indexOf(QByteArray("\xff\xda", 2)), QByteArray("\x01\x02\x03\x04", 4));
    return bytes.left(bytes.size() / 2) + QByteArray("\xff\xd9", 2);
}

// `jpeg` with a segment of `marker` holding `payload` put right after its
// start marker, before every other segment.
QByteArray withSegment(const QByteArray& jpeg, quint8 marker, const QByteArray& payload)
{
    QByteArray segment("\xff", 1);
    segment += char(marker);
    segment += char((payload.size() + 2) >> 8);
    segment += char((payload.size() + 2) & 0xff);
    return jpeg.left(2) + segment + payload + jpeg.mid(2);
}

// An Exif segment's payload whose first tag block, at `firstBlock`, holds
// the entries `entries` (tag, type, count, value: each an entry of twelve
// bytes) and names `nextBlock` as the next one; `littleEndian` for Intel's
// byte order. `tail` follows the block.
QByteArray exifPayload(bool littleEndian, quint32 firstBlock, const QVector<QVector<quint32>>& entries,
    quint32 nextBlock = 0, const QByteArray& tail = QByteArray())
{
    const auto number16 = [littleEndian](quint32 value) {
        QByteArray bytes(2, 0);
        if (littleEndian)
            qToLittleEndian(quint16(value), bytes.data());
        else
            qToBigEndian(quint16(value), bytes.data());
        return bytes;
    };
    const auto number32 = [littleEndian](quint32 value) {
        QByteArray bytes(4, 0);
        if (littleEndian)
            qToLittleEndian(value, bytes.data());
        else
            qToBigEndian(value, bytes.data());
        return bytes;
    };
    QByteArray tiff = QByteArray(littleEndian ? "II" : "MM") + number16(0x2a) + number32(firstBlock);
    tiff += QByteArray(int(qMax<qint64>(0, qint64(firstBlock) - tiff.size())), 0);
    tiff += number16(quint32(entries.size()));
    for (const QVector<quint32>& entry : entries)
        // A SHORT value sits in the first two bytes of the value field.
        tiff += number16(entry.at(0)) + number16(entry.at(1)) + number32(entry.at(2)) + number16(entry.at(3))
            + number16(0);
    tiff += number32(nextBlock) + tail;
    return QByteArray("Exif\0\0", 6) + tiff;
}

// An Orientation entry: a single SHORT.
QVector<quint32> orientationEntry(quint32 value, quint32 type = 3, quint32 count = 1)
{
    return { 0x0112, type, count, value };
}

// `image` as a WebP: lossless at quality 100, lossy below.
QByteArray webpOf(const QImage& image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "webp");
    writer.setQuality(quality);
    return writer.write(image) ? bytes : QByteArray();
}

// The simple WebP `simple` of `size` in the extended layout, its picture's
// chunk followed by an Exif chunk holding `exif`.
QByteArray webpWithExif(const QByteArray& simple, const QSize& size, const QByteArray& exif)
{
    const auto side = [](int value) {
        return QByteArray(1, char((value - 1) & 0xff)) + char(((value - 1) >> 8) & 0xff)
            + char(((value - 1) >> 16) & 0xff);
    };
    const QByteArray extended = "VP8X" + littleEndian32(10) + char(0x08) + QByteArray(3, 0)
        + side(size.width()) + side(size.height());
    QByteArray exifChunk = "EXIF" + littleEndian32(quint32(exif.size())) + exif;
    if (exif.size() % 2)
        exifChunk += char(0);
    const QByteArray body = "WEBP" + extended + simple.mid(12) + exifChunk;
    return "RIFF" + littleEndian32(quint32(body.size())) + body;
}

// A RIFF chunk of a WebP, padded to an even length.
QByteArray webpChunk(const char* name, const QByteArray& payload)
{
    return QByteArray(name, 4) + littleEndian32(quint32(payload.size())) + payload
        + QByteArray(payload.size() % 2, 0);
}

// A WebP of `chunks` after its VP8X chunk, which states `flags` and a canvas
// of `canvas`.
QByteArray extendedWebp(quint8 flags, const QSize& canvas, const QByteArray& chunks)
{
    const auto side = [](int value) { return littleEndian32(quint32(value - 1)).left(3); };
    const QByteArray body = "WEBP"
        + webpChunk("VP8X", char(flags) + QByteArray(3, 0) + side(canvas.width()) + side(canvas.height()))
        + chunks;
    return "RIFF" + littleEndian32(quint32(body.size())) + body;
}

// The chunks of the picture of the WebP still `simple`: its ALPH and VP8
// chunks or its VP8L chunk, without the headers around them.
QByteArray webpPictureChunks(const QByteArray& simple)
{
    QByteArray chunks;
    for (int at = 12; at + 8 <= simple.size();) {
        const QByteArray name = simple.mid(at, 4);
        const int length = int(qFromLittleEndian<quint32>(simple.constData() + at + 4));
        const int end = at + 8 + length + length % 2;
        if (name == "ALPH" || name == "VP8 " || name == "VP8L")
            chunks += simple.mid(at, end - at);
        at = end;
    }
    return chunks;
}

constexpr quint8 webpAnimation = 0x02;
constexpr quint8 webpAlpha = 0x10;
constexpr quint8 webpProfile = 0x20;

// A frame of an animated WebP: `simple`'s picture at `offset` (even), drawn
// over the canvas or, `blended` false, in place of it.
QByteArray webpFrame(const QByteArray& simple, const QSize& size, const QPoint& offset, bool blended = true)
{
    const auto field = [](int value) { return littleEndian32(quint32(value)).left(3); };
    return webpChunk("ANMF",
        field(offset.x() / 2) + field(offset.y() / 2) + field(size.width() - 1) + field(size.height() - 1)
            + field(100) + char(blended ? 0 : 0x02) + webpPictureChunks(simple));
}

// An animated WebP of `frames` on a canvas of `canvas`, its background
// colour `background` (which the plug-in leaves aside).
QByteArray animatedWebp(const QSize& canvas, const QByteArray& frames, bool alpha, QRgb background = 0,
    const QByteArray& profile = {})
{
    const QByteArray head = profile.isEmpty() ? QByteArray() : webpChunk("ICCP", profile);
    return extendedWebp(webpAnimation | (alpha ? webpAlpha : 0) | (profile.isEmpty() ? 0 : webpProfile),
        canvas, head + webpChunk("ANIM", littleEndian32(background) + littleEndian16(0)) + frames);
}

// The WebP still `simple` of `size` with the colour profile `profile`.
QByteArray profiledWebp(const QByteArray& simple, const QSize& size, bool alpha, const QByteArray& profile)
{
    return extendedWebp(
        webpProfile | (alpha ? webpAlpha : 0), size, webpChunk("ICCP", profile) + webpPictureChunks(simple));
}

// `image` as a BMP of `bits` (16 or 32) a pixel, bottom-up, whose info
// header is `infoBytes` long (40, 52, 56 or 108) and states `compression`
// and the colour masks red, green, blue and alpha: in the header from 52
// bytes on (the alpha mask from 56), or after a 40-byte one (four of them
// for compression 6). A 16-bit picture is coded 5-6-5.
QByteArray bmpWithMasks(const QImage& image, int infoBytes, quint32 compression, int bits)
{
    const QVector<quint32> masks = bits == 16 ? QVector<quint32> { 0xf800, 0x07e0, 0x001f, 0 }
                                              : QVector<quint32> { 0xff0000, 0xff00, 0xff, 0xff000000u };
    QByteArray rows;
    const int rowBytes = (image.width() * bits / 8 + 3) / 4 * 4;
    for (int y = image.height() - 1; y >= 0; --y) {
        QByteArray row;
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            if (bits == 16)
                row += littleEndian16(
                    quint16((qRed(pixel) >> 3) << 11 | (qGreen(pixel) >> 2) << 5 | (qBlue(pixel) >> 3)));
            else
                row += littleEndian32(pixel);
        }
        rows += row + QByteArray(rowBytes - row.size(), 0);
    }
    QByteArray info = littleEndian32(quint32(infoBytes)) + littleEndian32(quint32(image.width()))
        + littleEndian32(quint32(image.height())) + littleEndian16(1) + littleEndian16(quint16(bits))
        + littleEndian32(compression) + littleEndian32(quint32(rows.size())) + littleEndian32(2835)
        + littleEndian32(2835) + littleEndian32(0) + littleEndian32(0);
    const int maskCount = infoBytes >= 56 ? 4
        : infoBytes == 52                 ? 3
        : compression == 6                ? 4
        : compression == 3                ? 3
                                          : 0;
    for (int mask = 0; mask < maskCount; ++mask)
        info += littleEndian32(masks.at(mask));
    if (infoBytes > 56)
        info += QByteArray(infoBytes - 56, 0);
    const quint32 pixelsAt = 14 + quint32(info.size());
    return "BM" + littleEndian32(pixelsAt + quint32(rows.size())) + littleEndian32(0)
        + littleEndian32(pixelsAt) + info + rows;
}

// `png` with a chunk of `type` holding `data` right after its header.
QByteArray withPngChunkAfterHeader(const QByteArray& png, const char* type, const QByteArray& data)
{
    const int afterHeader = 8 + 8 + 13 + 4;
    return png.left(afterHeader) + pngChunk(type, data) + png.mid(afterHeader);
}

QByteArray encoded(const QImage& image, const char* format)
{
    return PhotoFixtures::encoded(image, format);
}

} // namespace

class TestPhotoReading : public QObject {
    Q_OBJECT

private:
    QTemporaryDir folder;
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(name);
        PhotoFixtures::writeFile(path, bytes);
        return path;
    }

private slots:
    void jpegEnd_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("complete");
        const QByteArray baseline = jpeg(noise(64, 48));
        const QByteArray progressive = jpeg(noise(64, 48), true);
        QTest::newRow("whole") << baseline << true;
        QTest::newRow("whole, progressive") << progressive << true;
        QTest::newRow("bytes after the end") << baseline + QByteArray(100, '\0') << true;
        QTest::newRow("cut in half") << baseline.left(baseline.size() / 2) << false;
        QTest::newRow("cut in half, progressive") << progressive.left(progressive.size() / 2) << false;
        QTest::newRow("last byte missing") << baseline.chopped(1) << true;
        QTest::newRow("end marker missing") << baseline.chopped(2) << true;
        QTest::newRow("cut in the header") << baseline.left(100) << false;
        // An Exif thumbnail ends in an end-of-image marker of its own.
        QByteArray withThumbnailEnd = baseline;
        withThumbnailEnd.insert(2, QByteArray("\xff\xe1\x00\x06\xff\xd9\x00\x00", 8));
        QTest::newRow("cut after an embedded end marker")
            << withThumbnailEnd.left(withThumbnailEnd.size() / 2) << false;
        QTest::newRow("embedded end marker, whole") << withThumbnailEnd << true;
        // Each scan whole, but the ones bringing the finer detail missing:
        // a scan script may end there, and every pixel is decoded. Without
        // its end marker the file may as well have been cut between scans.
        const int lastScan = progressive.lastIndexOf(QByteArray("\xff\xda", 2));
        QTest::newRow("progressive, last scan missing, end marker put back")
            << progressive.left(lastScan) + QByteArray("\xff\xd9", 2) << true;
        QTest::newRow("progressive, last scan missing") << progressive.left(lastScan) << false;
        const int secondScan
            = progressive.indexOf(QByteArray("\xff\xda", 2), progressive.indexOf("\xff\xda") + 2);
        QTest::newRow("progressive, only the first scan, end marker put back")
            << progressive.left(secondScan) + QByteArray("\xff\xd9", 2) << true;
        QTest::newRow("progressive, cut inside the last scan, end marker put back")
            << progressive.left((lastScan + progressive.size()) / 2) + QByteArray("\xff\xd9", 2) << false;
        QTest::newRow("nothing") << QByteArray() << false;
    }
    void jpegEnd()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, complete);
        QCOMPARE(isCompleteJpeg(bytes), complete);
    }

    // The decoder paints the missing part grey and only warns: the export
    // took such a photo for a good one.
    void cutOffJpegIsRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray whole = jpeg(noise(64, 48));
        QTest::newRow("cut") << whole.left(whole.size() * 2 / 3);
        QTest::newRow("stray bytes, then cut, end marker put back") << jpegStrayBytesThenCut();
    }
    void cutOffJpegIsRefused()
    {
        QFETCH(QByteArray, bytes);
        // Any reader still gives a picture of the cut file.
        const QString cut = file("cut.jpg", bytes);
        QVERIFY(!QImage(cut).isNull());
        PhotoProblem problem = PhotoProblem::None;
        QVERIFY(readPhoto(cut, &problem).isNull());
        QCOMPARE(problem, PhotoProblem::Incomplete);
    }

    // The arithmetic decoder reads zeros once its data run out and never
    // warns: these cuts were all read as whole, and exported with rows of
    // grey or garbage. A cut with its end marker put back cannot be told
    // from a whole scan whose encoder left out the zero bytes its flat last
    // rows code to: it is read, as a progressive file cut between scans is,
    // unless restart markers are missing after it.
    void arithmeticCutsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("whole");
        QTest::addColumn<QVector<QByteArray>>("cuts");
        QTest::addColumn<QVector<QByteArray>>("endedCuts");
        const QImage picture = noise(256, 192);
        for (const int restartInterval : { 0, 8 }) {
            const QByteArray whole = arithmeticJpeg(picture, false, restartInterval);
            const int data = whole.indexOf(QByteArray("\xff\xda", 2)) + 20;
            QVector<QByteArray> cuts;
            QVector<QByteArray> endedCuts;
            for (int tenth = 1; tenth < 10; ++tenth) {
                const QByteArray cut = whole.left(data + (whole.size() - data) * tenth / 10);
                cuts << cut;
                endedCuts << cut + QByteArray("\xff\xd9", 2);
            }
            QTest::addRow("one scan, restart interval %d", restartInterval) << whole << cuts << endedCuts;
        }
        // Cut in the middle of each scan: a progressive file may end with
        // its marker after any whole scan.
        const QByteArray progressive = arithmeticJpeg(picture, true);
        QVector<QByteArray> cuts;
        QVector<QByteArray> endedCuts;
        int scanAt = progressive.indexOf(QByteArray("\xff\xda", 2));
        while (scanAt >= 0) {
            const int next = progressive.indexOf(QByteArray("\xff\xda", 2), scanAt + 2);
            const QByteArray cut = progressive.left((scanAt + (next < 0 ? progressive.size() : next)) / 2);
            cuts << cut;
            endedCuts << cut + QByteArray("\xff\xd9", 2);
            scanAt = next;
        }
        QTest::newRow("progressive") << progressive << cuts << endedCuts;
    }
    void arithmeticCutsAreRefused()
    {
        QFETCH(QByteArray, whole);
        QFETCH(QVector<QByteArray>, cuts);
        QFETCH(QVector<QByteArray>, endedCuts);
        const JpegDecoding decoded = decodeJpeg(whole);
        QCOMPARE(decoded.verdict, JpegVerdict::Whole);
        QCOMPARE(decoded.image, pluginDecoded(whole));
        for (int i = 0; i < cuts.size(); ++i) {
            QVERIFY2(decodeJpeg(cuts.at(i)).verdict == JpegVerdict::CutShort, qPrintable(QString::number(i)));
            QVERIFY2(!isCompleteJpeg(cuts.at(i)), qPrintable(QString::number(i)));
        }
        // Read as every viewer shows them, the rest decoded from zeros.
        // With restart markers, those missing tell the cut.
        const bool restarts = QByteArray(QTest::currentDataTag()).endsWith("interval 8");
        for (int i = 0; i < endedCuts.size(); ++i) {
            const JpegDecoding ended = decodeJpeg(endedCuts.at(i));
            QVERIFY2(ended.verdict == (restarts ? JpegVerdict::CutShort : JpegVerdict::Whole),
                qPrintable(QString::number(i)));
            if (!restarts)
                QCOMPARE(ended.image, pluginDecoded(endedCuts.at(i)));
        }
    }

    void pixelLimit_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("exceeds");
        QTest::newRow("at the limit") << QSize(16384, 16384) << false;
        QTest::newRow("one row more") << QSize(16384, 16385) << true;
        QTest::newRow("wide and low") << QSize(1 << 30, 1) << true;
        QTest::newRow("unknown") << QSize(-1, -1) << false;
        QTest::newRow("a large camera's") << QSize(11648, 8736) << false;
    }
    void pixelLimit()
    {
        QFETCH(QSize, size);
        QFETCH(bool, exceeds);
        QCOMPARE(exceedsPixelLimit(size), exceeds);
    }

    void bombsAreRefusedFromTheHeader_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("JPEG of 23000 squared") << "j23.jpg" << jpegDeclaring(23000, 23000);
        QTest::newRow("JPEG of 40000 squared") << "j40.jpg" << jpegDeclaring(40000, 40000);
        QTest::newRow("1-bit PNG of 100000 squared") << "p100.png" << pngDeclaring(100000, 100000);
    }
    void bombsAreRefusedFromTheHeader()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        const QString path = file(name, bytes);
        QVERIFY(exceedsPixelLimit(photoStoredSize(path)));

        PhotoProblem problem = PhotoProblem::None;
        QVERIFY(readPhoto(path, &problem).isNull());
        QCOMPARE(problem, PhotoProblem::TooLarge);
        problem = PhotoProblem::None;
        QVERIFY(readPhotoReduced(path, 130, &problem).isNull());
        QCOMPARE(problem, PhotoProblem::TooLarge);

        // The photo list says why the photo shows no thumbnail.
        ItemsModel model;
        model.setItems({ QUrl::fromLocalFile(path) });
        const QModelIndex row = model.index(0);
        model.data(row, Qt::DecorationRole);
        QTRY_VERIFY_WITH_TIMEOUT(model.data(row, Qt::DecorationRole).value<QImage>().isNull(), 60000);
        QCOMPARE(model.data(row, Qt::ToolTipRole).toString(), photoProblemText(PhotoProblem::TooLarge));
        QVERIFY(!photoProblemText(PhotoProblem::TooLarge).isEmpty());
    }

    void readablePhotoHasNoProblemInTheList()
    {
        ItemsModel model;
        model.setItems({ QUrl::fromLocalFile(file("ok.jpg", jpeg(noise(40, 30)))) });
        const QImage placeholder = model.data(model.index(0), Qt::DecorationRole).value<QImage>();
        QTRY_VERIFY_WITH_TIMEOUT(model.data(model.index(0), Qt::DecorationRole).value<QImage>().cacheKey()
                != placeholder.cacheKey(),
            60000);
        QVERIFY(!model.data(model.index(0), Qt::DecorationRole).value<QImage>().isNull());
        QVERIFY(model.data(model.index(0), Qt::ToolTipRole).isNull());
    }

    void previewDecodesAtTheSizeItShows_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("longSide");
        QTest::addColumn<QSize>("decoded");
        QTest::addColumn<QString>("origSize");
        const QImage wide = PhotoFixtures::twoColours(2000, 1000, Qt::red, Qt::blue);
        const QByteArray jpegBytes = PhotoFixtures::encoded(wide, "JPEG");
        QTest::newRow("an eighth") << jpegBytes << 200 << QSize(250, 125) << "2000x1000";
        QTest::newRow("a quarter") << jpegBytes << 300 << QSize(500, 250) << "2000x1000";
        QTest::newRow("a half") << jpegBytes << 700 << QSize(1000, 500) << "2000x1000";
        QTest::newRow("no smaller step keeps the size") << jpegBytes << 1100 << QSize(2000, 1000) << "";
        QTest::newRow("odd sizes round up")
            << PhotoFixtures::encoded(noise(1001, 333), "JPEG") << 100 << QSize(126, 42) << "1001x333";
        QTest::newRow("PNG decoded whole, then scaled")
            << PhotoFixtures::encoded(wide, "PNG") << 200 << QSize(200, 100) << "2000x1000";
        QTest::newRow("PNG under twice the size")
            << PhotoFixtures::encoded(wide, "PNG") << 1100 << QSize(2000, 1000) << "";
        // Stored on its side with a tag to turn it: upright, and so is the
        // full size it states.
        QTest::newRow("turned by its tag")
            << PhotoFixtures::jpegWithOrientation(wide, 6) << 200 << QSize(125, 250) << "1000x2000";
    }
    void previewDecodesAtTheSizeItShows()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, longSide);
        QFETCH(QSize, decoded);
        QFETCH(QString, origSize);
        const QString path = file(QStringLiteral("preview"), bytes);
        const quint64 readsBefore = photoReadCount();
        const QImage image = readPhotoForPreview(path, longSide);
        QCOMPARE(photoReadCount() - readsBefore, quint64(1));
        QCOMPARE(image.size(), decoded);
        QCOMPARE(image.text("OrigSize"), origSize);
        QCOMPARE(image.textKeys().contains("OrigSize"), !origSize.isEmpty());
        if (QString(QTest::currentDataTag()) == "turned by its tag") {
            QVERIFY(PhotoFixtures::sameColour(image.pixel(60, 10), Qt::red));
            QVERIFY(PhotoFixtures::sameColour(image.pixel(60, 240), Qt::blue));
        }
    }

    // Readers other than JPEG's smoothed the whole picture down in 32 bits:
    // a gigabyte for the thumbnail of a large 1-bit picture.
    void reducedOneBitPicture()
    {
        QImage mono(1600, 800, QImage::Format_Mono);
        mono.fill(1);
        for (int y = 0; y < mono.height(); ++y)
            std::memset(mono.scanLine(y), 0, size_t(mono.bytesPerLine() / 2));
        mono.setColor(0, qRgb(255, 255, 255));
        mono.setColor(1, qRgb(0, 0, 0));
        const QString path = file("mono.png", PhotoFixtures::encoded(mono, "PNG"));
        const QImage reduced = readPhotoReduced(path, 100);
        QCOMPARE(reduced.size(), QSize(100, 50));
        QVERIFY(PhotoFixtures::sameColour(reduced.pixel(10, 25), Qt::white, 8));
        QVERIFY(PhotoFixtures::sameColour(reduced.pixel(90, 25), Qt::black, 8));
    }

    // Each way a photo is read holds it to the same rules.
    void refusedOnEveryPath_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<PhotoProblem>("expected");
        const QImage picture = noise(300, 200);
        const QByteArray bmp = encoded(picture, "BMP");
        const QByteArray gifBytes = gif(300, 200);
        QTest::newRow("SVG") << svg() << PhotoProblem::Unreadable;
        QTest::newRow("compressed SVG") << gzip(svg()) << PhotoProblem::Unreadable;
        QTest::newRow("compressed SVG of 16 MB")
            << gzip(svg().replace("<rect", "<!--" + QByteArray(16 << 20, ' ') + "--><rect"))
            << PhotoProblem::Unreadable;
        QTest::newRow("icon holding a PNG of 100000 squared")
            << iconWrapping(pngDeclaring(100000, 100000)) << PhotoProblem::TooLarge;
        QTest::newRow("icon whose picture is cut off")
            << iconWrapping(encoded(noise(32, 32), "PNG"), 32).chopped(20) << PhotoProblem::Incomplete;
        QTest::newRow("BMP of 16384 squared in 354 bytes")
            << bmpDeclaring(16384, 16384, 300) << PhotoProblem::Incomplete;
        QTest::newRow("BMP cut in half") << bmp.left(bmp.size() / 2) << PhotoProblem::Incomplete;
        QTest::newRow("BMP one byte short") << bmp.chopped(1) << PhotoProblem::Incomplete;
        QTest::newRow("GIF cut in half") << gifBytes.left(gifBytes.size() / 2) << PhotoProblem::Incomplete;
        QTest::newRow("GIF cut, trailer put back")
            << gifBytes.left(gifBytes.size() / 2) + char(0x3b) << PhotoProblem::Incomplete;
        QTest::newRow("JPEG cut in its data, end marker put back")
            << jpegCutWithEndMarker() << PhotoProblem::Incomplete;
        QTest::newRow("JPEG with stray bytes, then cut, end marker put back")
            << jpegStrayBytesThenCut() << PhotoProblem::Incomplete;
        // Decoded to the end without a warning, the missing part grey.
        const QByteArray arithmetic = arithmeticJpeg(picture);
        QTest::newRow("arithmetic JPEG cut")
            << arithmetic.left(arithmetic.size() / 2) << PhotoProblem::Incomplete;
        const QByteArray baseline = jpeg(picture);
        QTest::newRow("JPEG whose second half is zero bytes")
            << zeroedFrom(baseline, baseline.size() / 2) << PhotoProblem::Incomplete;
        QTest::newRow("arithmetic JPEG whose second half is zero bytes")
            << zeroedFrom(arithmetic, arithmetic.size() / 2) << PhotoProblem::Incomplete;
        const QByteArray progressive = jpeg(picture, true);
        QTest::newRow("progressive JPEG whose second half is zero bytes")
            << zeroedFrom(progressive, progressive.size() / 2) << PhotoProblem::Incomplete;
        const QByteArray threeScans = libjpegCoded(
            picture, { scan({ 0 }, 0, 63, 0, 0), scan({ 1 }, 0, 63, 0, 0), scan({ 2 }, 0, 63, 0, 0) });
        QTest::newRow("a scan for each component, cut after the first, end marker put back")
            << cutBeforeScan(threeScans, 1) << PhotoProblem::Incomplete;
        // The decoder goes on past codes that mean nothing with values of
        // its own.
        QTest::newRow("Huffman codes under an arithmetic frame header")
            << withFrameMarker(baseline, 0xc9) << PhotoProblem::Damaged;
        QTest::newRow("progressive JPEG with a code no table holds") << withInCodedData(
            progressive, QByteArray("\xff\x00\xff\x00\xff\x00", 6)) << PhotoProblem::Damaged;
        QTest::newRow("JPEG with a restart marker out of order")
            << withRestartOutOfOrder(libjpegCoded(picture, {}, 4)) << PhotoProblem::Damaged;
        QTest::newRow("progressive JPEG refining values never sent")
            << withScanParameter(progressive, 2, 0x21) << PhotoProblem::Damaged;
        // Thrown out of step, the decoder reaches the last block with 564
        // bytes of coded data still unread, its only warning.
        const QByteArray huffman = jpeg(noise(160, 120));
        QTest::newRow("JPEG whose changed byte leaves coded data unread")
            << withByteFlipped(huffman, huffman.size() / 2 + 2, 0x10) << PhotoProblem::Damaged;
        const QByteArray restartsOf4 = libjpegCoded(picture, {}, 4);
        QTest::newRow("JPEG stating a longer restart interval than its data's")
            << withRestartInterval(restartsOf4, 8) << PhotoProblem::Damaged;
        QTest::newRow("JPEG stating a shorter restart interval than its data's")
            << withRestartInterval(restartsOf4, 2) << PhotoProblem::Damaged;
        // Arithmetic data meet their restart markers early or late without
        // a warning: what tells the interval is the count of markers.
        const QByteArray arithmeticRestartsOf4 = arithmeticJpeg(gradient(256, 192), false, 4);
        for (int interval = 1; interval <= 32; ++interval)
            if (interval != 4)
                QTest::addRow("arithmetic JPEG stating a restart interval of %d, its data's 4", interval)
                    << withRestartInterval(arithmeticRestartsOf4, interval) << PhotoProblem::Damaged;
        QTest::newRow("arithmetic JPEG with restarts, cut, end marker put back")
            << arithmeticRestartsOf4.left(arithmeticRestartsOf4.size() / 2) + QByteArray("\xff\xd9", 2)
            << PhotoProblem::Incomplete;
        // Junk before any marker, not only a restart marker, is data the
        // decoder skipped: here the last scan, its header gone.
        QByteArray lastScanJunk = progressive;
        lastScanJunk[lastScanJunk.lastIndexOf(QByteArray("\xff\xda", 2)) + 1] = 0;
        QTest::newRow("progressive JPEG whose last scan became junk")
            << lastScanJunk << PhotoProblem::Damaged;
        // A table segment that ends before its last table, the table read
        // as junk: the scans decode with libjpeg's stock tables.
        QTest::newRow("JPEG whose table segment lost a table to junk")
            << withTableCutShort(baseline) << PhotoProblem::Damaged;
        QTest::newRow("JPEG whose table segment states a wrong length")
            << withTableLengthOff(baseline, 1) << PhotoProblem::Damaged;
        // Padding past an encoder's allowance, counted as libjpeg counts it
        // before a restart marker, with the bytes its decoder read ahead.
        QTest::newRow("JPEG with 17 bytes of padding after its scan")
            << withPaddingBeforeMarkers(baseline, QByteArray(17, 0)) << PhotoProblem::Damaged;
        // Cut a few bytes before its end and filled up with zeros: the zeros
        // stand where coded data were.
        QTest::newRow("JPEG cut 3 bytes before its end, filled up with zeros")
            << zeroedFrom(baseline, baseline.size() - 3) << PhotoProblem::Incomplete;
        QTest::newRow("JPEG of 101 scans")
            << jpegWithRepeatedScan(noise(40, 24), maximumJpegScans) << PhotoProblem::TooManyScans;
        QTest::newRow("JPEG of thousands of scans")
            << jpegWithRepeatedScan(noise(40, 24), 5000) << PhotoProblem::TooManyScans;
        const QByteArray animated = PhotoFixtures::gif(QSize(60, 40), QRect(0, 0, 60, 40), 2);
        QTest::newRow("animated GIF cut in its first frame")
            << animated.left(animated.size() / 4) << PhotoProblem::Incomplete;
        const QByteArray coded = lzwGif(QSize(97, 61), 8);
        QTest::newRow("GIF cut in its picture, filled up with zeros")
            << zeroFilledFrom(coded, coded.size() / 2) << PhotoProblem::Incomplete;
        QTest::newRow("GIF of single codes cut in its picture, filled up with zeros")
            << zeroFilledFrom(gifBytes, gifBytes.size() / 2) << PhotoProblem::Incomplete;
        const QByteArray interlaced = lzwGif(QSize(97, 61), 8, true, true);
        QTest::newRow("interlaced GIF cut in its picture, filled up with zeros")
            << zeroFilledFrom(interlaced, interlaced.size() * 3 / 4) << PhotoProblem::Incomplete;
        const QVector<int> pixels = gifPixels(QSize(97, 61), 256);
        QTest::newRow("GIF whose codes end before its last pixel") << gifOfCodes(QSize(97, 61), 8,
            lzwCodes(pixels.mid(0, pixels.size() - 1), 8, true)) << PhotoProblem::Incomplete;
        // Codes the decoder cannot expand: it stops there and shows the
        // rest in the background colour.
        QTest::newRow("GIF asking for a code made from no code")
            << gifOfCodes(QSize(4, 2), 2, { 4, 6, 0, 6, 1, 5 }) << PhotoProblem::Incomplete;
        QTest::newRow("GIF asking for a code made from one beyond its table")
            << gifOfCodes(QSize(3, 2), 2, { 4, 0, 7, 1, 7, 5 }) << PhotoProblem::Incomplete;
        QTest::newRow("GIF asking for a code beyond its table first")
            << gifOfCodes(QSize(3, 2), 2, { 4, 0, 7, 7, 5 }) << PhotoProblem::Incomplete;
        QByteArray wideCodes = gifOfCodes(QSize(3, 2), 2, { 4, 0, 1, 2, 3, 0, 1, 5 });
        wideCodes[13 + 12 + 10] = char(13);
        QTest::newRow("GIF whose codes would be 14 bits wide") << wideCodes << PhotoProblem::Incomplete;
        for (const int bits : { 8, 4 }) {
            int lastRow = 0;
            const QByteArray runs = rleBmp(bits, 0, &lastRow);
            QTest::addRow("BMP coded in runs, %d bits, stating no sizes, cut", bits)
                << runs.left(runs.size() * 2 / 3) << PhotoProblem::Incomplete;
            QTest::addRow("BMP coded in runs, %d bits, without its last row", bits)
                << runs.left(lastRow) << PhotoProblem::Incomplete;
            const QByteArray jumping = rleBmp(bits, 5);
            QTest::addRow("BMP coded in runs, %d bits, jumping over rows, cut", bits)
                << jumping.left(jumping.size() * 3 / 4) << PhotoProblem::Incomplete;
            // Zeros read as ends of rows, enough of them to pass the last.
            QTest::addRow("BMP coded in runs, %d bits, cut in half, filled up with zeros", bits)
                << zeroFilledFrom(runs, runs.size() / 2) << PhotoProblem::Incomplete;
            QTest::addRow("BMP coded in runs, %d bits, cut in its last row, filled up with zeros", bits)
                << zeroFilledFrom(runs, lastRow + 6) << PhotoProblem::Incomplete;
            QTest::addRow("BMP coded in runs, %d bits, jumping over rows, cut, filled up with zeros", bits)
                << zeroFilledFrom(jumping, jumping.size() * 3 / 4) << PhotoProblem::Incomplete;
        }
        const int descriptorAt = 13 + 3 * 256;
        QTest::newRow("GIF cut in its only image descriptor, filled up with zeros")
            << zeroFilledFrom(coded, descriptorAt + 5) << PhotoProblem::Incomplete;
        QTest::newRow("GIF cut after its image separator, filled up with zeros")
            << zeroFilledFrom(coded, descriptorAt + 1) << PhotoProblem::Incomplete;
        QTest::newRow("GIF whose first frame has no pixels")
            << PhotoFixtures::gif(QSize(60, 40), QRect(0, 0, 0, 0)) << PhotoProblem::EmptyFrame;
        QTest::newRow("GIF whose first frame has no pixels, the second has")
            << PhotoFixtures::gif(QSize(60, 40), QRect(0, 0, 0, 0)).chopped(1)
                + PhotoFixtures::gif(QSize(60, 40), QRect(0, 0, 60, 40)).mid(13 + 6)
            << PhotoProblem::EmptyFrame;
        if (QImageWriter::supportedImageFormats().contains("webp")) {
            const QByteArray lossless = webpOf(picture, 100);
            const QByteArray lossy = webpOf(picture, 80);
            QTest::newRow("lossless WebP cut in half")
                << lossless.left(lossless.size() / 2) << PhotoProblem::Incomplete;
            QTest::newRow("lossy WebP cut in half")
                << lossy.left(lossy.size() / 2) << PhotoProblem::Incomplete;
            const QByteArray animated = animatedWebp(picture.size(),
                webpFrame(lossy, picture.size(), QPoint()) + webpFrame(lossless, picture.size(), QPoint()),
                false);
            QTest::newRow("animated WebP cut in half")
                << animated.left(animated.size() / 2) << PhotoProblem::Incomplete;
            QTest::newRow("animated WebP cut in its first frame")
                << animated.left(lossy.size() / 2) << PhotoProblem::Incomplete;
            // The frame's VP8 data lose their start code, the chunks around
            // them still whole.
            QByteArray damagedFrame = webpPictureChunks(lossy);
            damagedFrame[8 + 3] = 0;
            const QByteArray damaged = animatedWebp(picture.size(),
                webpChunk("ANMF",
                    QByteArray(6, 0) + littleEndian32(quint32(picture.width() - 1)).left(3)
                        + littleEndian32(quint32(picture.height() - 1)).left(3) + QByteArray(4, 0)
                        + damagedFrame),
                false);
            QTest::newRow("animated WebP whose first frame is damaged") << damaged << PhotoProblem::Damaged;
            QTest::newRow("animated WebP whose later chunk runs past its end") << animatedWebp(picture.size(),
                webpFrame(lossy, picture.size(), QPoint()) + "XYZW" + littleEndian32(1000), false)
                                                                               << PhotoProblem::Damaged;
            const QByteArray profiled = profiledWebp(
                lossless, picture.size(), false, QColorSpace(QColorSpace::AdobeRgb).iccProfile());
            QTest::newRow("WebP with a colour profile, cut in half")
                << profiled.left(profiled.size() / 2) << PhotoProblem::Incomplete;
        }
        // A PNG inside an icon has the PNG's verdict; its directory states
        // the bytes that are there.
        const QByteArray iconPicture = encoded(noise(48, 32), "PNG");
        QTest::newRow("icon holding a PNG cut in half")
            << iconWrapping(iconPicture.left(iconPicture.size() / 2), 48) << PhotoProblem::Incomplete;
        QByteArray badChecksum = iconPicture;
        badChecksum[badChecksum.indexOf("IDAT") + 40]
            = char(badChecksum.at(badChecksum.indexOf("IDAT") + 40) ^ 0x10);
        QTest::newRow("icon holding a PNG whose data fail their checksum")
            << iconWrapping(badChecksum, 48) << PhotoProblem::Damaged;
        QTest::newRow("nothing") << QByteArray() << PhotoProblem::Unreadable;
    }
    void refusedOnEveryPath()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(PhotoProblem, expected);
        const QString path = file(QStringLiteral("hostile.jpg"), bytes);
        PhotoProblem problem = PhotoProblem::None;
        QVERIFY(readPhoto(path, &problem).isNull());
        QCOMPARE(problem, expected);
        problem = PhotoProblem::None;
        QVERIFY(readPhotoForPreview(path, 100, &problem).isNull());
        QCOMPARE(problem, expected);
        problem = PhotoProblem::None;
        QVERIFY(readPhotoReduced(path, 130, &problem).isNull());
        QCOMPARE(problem, expected);
        QVERIFY(ItemsModel::thumbnail(path).isNull());
        QVERIFY(WMRNode::pickedLogo(path, nullptr).isNull());
    }

    // Run-length data with a byte put in or taken out anywhere before its
    // end code: the walk through its codes mostly lands on an end code all
    // the same, but not where the size the header states puts it.
    void runLengthBytesPutInOrTakenOutAreRefused_data()
    {
        QTest::addColumn<QByteArray>("whole");
        for (const int bits : { 8, 4 })
            QTest::addRow("%d bits", bits) << withRunLengthSizeStated(rleBmp(bits));
    }
    void runLengthBytesPutInOrTakenOutAreRefused()
    {
        QFETCH(QByteArray, whole);
        const QString path = file(QStringLiteral("runs.bmp"), whole);
        QVERIFY(!readPhoto(path).isNull());
        const int data = int(qFromLittleEndian<quint32>(whole.constData() + 10));
        for (int at = data; at < whole.size() - 2; ++at) {
            for (const bool insert : { true, false }) {
                QByteArray bytes = whole;
                if (insert)
                    bytes.insert(at, char(at % 7));
                else
                    bytes.remove(at, 1);
                QVERIFY(PhotoFixtures::writeFile(path, bytes));
                PhotoProblem problem = PhotoProblem::None;
                const QByteArray where
                    = (insert ? "put in at " : "taken out at ") + QByteArray::number(at - data);
                QVERIFY2(readPhoto(path, &problem).isNull(), where.constData());
                QVERIFY2(problem == PhotoProblem::Damaged || problem == PhotoProblem::Incomplete,
                    where.constData());
            }
        }
    }

    // A listed photo deleted, moved or left as a link to nothing since is
    // gone, not unreadable; a folder in its place is no photo.
    void vanishedPhotoIsReportedGone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<PhotoProblem>("expected");
        QTest::newRow("deleted") << "deleted" << PhotoProblem::Missing;
        QTest::newRow("link to a deleted file") << "link" << PhotoProblem::Missing;
        QTest::newRow("folder in its place") << "folder" << PhotoProblem::Unreadable;
    }
    void vanishedPhotoIsReportedGone()
    {
        QFETCH(QString, kind);
        QFETCH(PhotoProblem, expected);
        const QString path = file(QStringLiteral("listed.jpg"), jpeg(noise(40, 30)));
        const QString moved = file(QStringLiteral("moved.jpg"), jpeg(noise(40, 30)));
        QVERIFY(QFile::remove(path));
        if (kind == QLatin1String("link")) {
            QVERIFY(QFile::link(moved, path));
            QVERIFY(QFile::remove(moved));
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(path));
        }
        PhotoProblem problem = PhotoProblem::None;
        QVERIFY(readPhoto(path, &problem).isNull());
        QCOMPARE(problem, expected);
        problem = PhotoProblem::None;
        QVERIFY(readPhotoForPreview(path, 100, &problem).isNull());
        QCOMPARE(problem, expected);
        problem = PhotoProblem::None;
        QVERIFY(readPhotoReduced(path, 30, &problem).isNull());
        QCOMPARE(problem, expected);
        if (expected == PhotoProblem::Missing)
            QCOMPARE(
                photoProblemText(problem), QStringLiteral("This photo could not be read: the file is gone."));
    }

    // The checks that refuse cut-off files must not refuse whole ones.
    void wholePhotosAreRead_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size");
        const QImage picture = noise(300, 200);
        for (const char* format : { "JPEG", "PNG", "BMP", "TIFF", "WEBP", "PPM", "PGM", "PBM", "XPM" })
            QTest::newRow(format) << encoded(picture, format) << QSize(300, 200);
        QImage indexed = picture.convertToFormat(QImage::Format_Indexed8);
        QTest::newRow("BMP, 8 bits") << encoded(indexed, "BMP") << QSize(300, 200);
        QTest::newRow("BMP, odd width") << encoded(noise(301, 7), "BMP") << QSize(301, 7);
        QTest::newRow("GIF") << gif(300, 200) << QSize(300, 200);
        QTest::newRow("GIF with bytes after its end") << gif(30, 20) + QByteArray(10, 0) << QSize(30, 20);
        QTest::newRow("icon") << encoded(noise(64, 64), "ICO") << QSize(64, 64);
        // Decoded at the size of the picture inside, which is what its
        // directory should have said.
        QTest::newRow("icon holding a larger PNG")
            << iconWrapping(encoded(picture, "PNG"), 16) << QSize(300, 200);
        // The decoder paints every frame into the canvas, whatever its size.
        QTest::newRow("GIF whose frame is smaller than its canvas")
            << PhotoFixtures::gif(QSize(2400, 300), QRect(100, 50, 200, 135)) << QSize(2400, 300);
        QTest::newRow("BMP stored top-down") << bmp(24, true) << QSize(31, 23);
        // The pixels jumped over are checked in skippedPixelsTakeColourZero.
        for (const int bits : { 8, 4 })
            QTest::addRow("BMP coded in runs, %d bits, jumping over rows", bits)
                << rleBmp(bits, 5) << QSize(37, 21);
    }
    void wholePhotosAreRead()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        const QString path = file(QStringLiteral("whole"), bytes);
        QCOMPARE(photoStoredSize(path), size);
        PhotoProblem problem = PhotoProblem::Unreadable;
        QCOMPARE(readPhoto(path, &problem).size(), size);
        QCOMPARE(problem, PhotoProblem::None);
        QCOMPARE(readPhotoReduced(path, 30, &problem).size(), reducedDecodeSize(size, 30));
        QCOMPARE(problem, PhotoProblem::None);
        QVERIFY(!ItemsModel::thumbnail(path).isNull());
    }

    // Files that other viewers show whole, each read as the decoder reads
    // the `reference` file: a BMP stored top-down as its bottom-up twin, a
    // JPEG with fill bytes before its markers as the one without, a file
    // lacking only what follows its picture as the whole file.
    void wholeVariantsAreRead_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("reference");
        const QVector<quint32> bitFields565 { 0xf800, 0x07e0, 0x001f, 0 };
        const QVector<quint32> bitFields8888 { 0xff0000, 0xff00, 0xff, 0xff000000u };
        for (const int bits : { 1, 4, 8, 16, 24, 32 })
            QTest::addRow("BMP top-down, %d bits", bits) << bmp(bits, true) << bmp(bits, false);
        QTest::newRow("BMP top-down, V5 header, 16-bit fields")
            << bmp(16, true, bitFields565) << bmp(16, false, bitFields565);
        QTest::newRow("BMP top-down, V5 header, 32-bit fields")
            << bmp(32, true, bitFields8888) << bmp(32, false, bitFields8888);

        const QByteArray still = gif(60, 40);
        const QByteArray animated = PhotoFixtures::gif(QSize(60, 40), QRect(0, 0, 60, 40), 2);
        QTest::newRow("GIF without its trailer") << still.chopped(1) << still;
        QTest::newRow("GIF without its trailer, two zero bytes after")
            << still.chopped(1) + QByteArray(2, 0) << still;
        QTest::newRow("GIF with a stray zero before its trailer")
            << still.chopped(1) + char(0) + char(0x3b) << still;
        QTest::newRow("animated GIF without its trailer") << animated.chopped(1) << animated;
        QTest::newRow("animated GIF whose second frame is cut")
            << animated.left(animated.size() * 3 / 4) << animated;
        const QSize frame(97, 61);
        for (const int bits : { 2, 4, 8 }) {
            const QByteArray coded = lzwGif(frame, bits);
            QTest::addRow("GIF coded by LZW, %d colours", 1 << bits) << coded << coded;
            const QByteArray interlaced = lzwGif(frame, bits, true, true);
            QTest::addRow("interlaced GIF coded by LZW, %d colours", 1 << bits) << interlaced << interlaced;
        }
        const QByteArray fullTable = lzwGif(QSize(150, 120), 8, false);
        QTest::newRow("GIF whose full table is kept to its end") << fullTable << fullTable;
        const QVector<int> codes = lzwCodes(gifPixels(frame, 16), 4, true);
        QTest::newRow("GIF whose codes start without a clear")
            << gifOfCodes(frame, 4, codes.mid(1)) << gifOfCodes(frame, 4, codes);
        QTest::newRow("GIF whose codes end without an end code")
            << gifOfCodes(frame, 4, codes.mid(0, codes.size() - 1)) << gifOfCodes(frame, 4, codes);
        QTest::newRow("GIF cut right after its last pixel's code")
            << gifOfCodes(frame, 4, codes.mid(0, codes.size() - 1)).chopped(2) << gifOfCodes(frame, 4, codes);
        // The decoder takes a code beyond the table for the next one: its
        // string is the previous one and that one's first pixel.
        const QByteArray beyond = gifOfCodes(QSize(2, 2), 2, { 4, 0, 7, 1, 5 });
        QTest::newRow("GIF with a code beyond its table") << beyond << beyond;
        for (const int bits : { 8, 4 }) {
            const QByteArray coded = rleBmp(bits);
            QTest::addRow("BMP coded in runs, %d bits", bits) << coded << coded;
            QTest::addRow("BMP coded in runs, %d bits, without its end-of-bitmap code", bits)
                << coded.chopped(2) << coded;
            QTest::addRow("BMP coded in runs, %d bits, its last row ended, then the bitmap", bits)
                << coded.chopped(2) + QByteArray("\x00\x00\x00\x01", 4) << coded;
            QTest::addRow("BMP coded in runs, %d bits, its last row ended, no end-of-bitmap code", bits)
                << coded.chopped(2) + QByteArray("\x00\x00", 2) << coded;
        }

        const QImage picture = noise(64, 48);
        const QByteArray baseline = jpeg(picture);
        QTest::newRow("JPEG without its end marker") << baseline.chopped(2) << baseline;
        QTest::newRow("JPEG whose scan says it ends at coefficient 0")
            << withScanParameter(baseline, 1, 0) << baseline;
        QTest::newRow("JPEG whose scan says it starts at coefficient 1")
            << withScanParameter(baseline, 0, 1) << baseline;
        QTest::newRow("JPEG whose scan says it leaves out a bit")
            << withScanParameter(baseline, 2, 0x01) << baseline;
        const QByteArray restarts = libjpegCoded(picture, {}, 1);
        QTest::newRow("JPEG with a fill byte before each restart marker")
            << withFillBeforeRestarts(restarts) << restarts;
        // Legal scan scripts that leave detail out; every viewer shows them.
        const QByteArray lowDetail = libjpegCoded(picture,
            { scan({ 0, 1, 2 }, 0, 0, 0, 0), scan({ 0 }, 1, 20, 0, 0), scan({ 1 }, 1, 20, 0, 0),
                scan({ 2 }, 1, 20, 0, 0) });
        QTest::newRow("progressive JPEG that never sends coefficients 21 to 63") << lowDetail << lowDetail;
        const QByteArray coarse = libjpegCoded(picture,
            { scan({ 0, 1, 2 }, 0, 0, 0, 1), scan({ 0 }, 1, 63, 0, 1), scan({ 1 }, 1, 63, 0, 1),
                scan({ 2 }, 1, 63, 0, 1) });
        QTest::newRow("progressive JPEG that never refines the last bit") << coarse << coarse;
        QTest::newRow("progressive JPEG of its first scans only, end marker put back")
            << cutBeforeScan(coarse, 2) << cutBeforeScan(coarse, 2);
        const QByteArray threeScans = libjpegCoded(
            picture, { scan({ 0 }, 0, 63, 0, 0), scan({ 1 }, 0, 63, 0, 0), scan({ 2 }, 0, 63, 0, 0) });
        QTest::newRow("JPEG of a scan for each component") << threeScans << threeScans;
        QByteArray strayBytes = baseline;
        strayBytes.insert(strayBytes.indexOf(QByteArray("\xff\xda", 2)), QByteArray("\x01\x02\x03\x04", 4));
        QTest::newRow("JPEG with stray bytes between two segments") << strayBytes << baseline;
        QByteArray unknownSegment = baseline;
        unknownSegment.insert(2, QByteArray("\xff\xeb\x00\x06\x01\x02\x03\x04", 8));
        QTest::newRow("JPEG with a segment nobody reads") << unknownSegment << baseline;
        // The arithmetic decoder reads zeros past the end of a scan's data,
        // which a whole scan may leave out.
        for (const bool progressive : { false, true }) {
            const char* coding = progressive ? "progressive arithmetic JPEG" : "arithmetic JPEG";
            const QByteArray arithmetic = arithmeticJpeg(picture, progressive);
            QTest::addRow("%s", coding) << arithmetic << arithmetic;
            const QByteArray restarts = arithmeticJpeg(picture, progressive, 2);
            QTest::addRow("%s with restart markers", coding) << restarts << restarts;
            const QByteArray smooth = arithmeticJpeg(gradient(300, 200), progressive);
            QTest::addRow("%s of a smooth picture", coding) << smooth << smooth;
            QImage flat(64, 64, QImage::Format_RGB32);
            flat.fill(Qt::white);
            const QByteArray flatBytes = arithmeticJpeg(flat, progressive);
            QTest::addRow("%s of one colour", coding) << flatBytes << flatBytes;
            // Their encoder leaves out the zero bytes the flat rows code to:
            // the scan meets its marker rows before its last.
            for (const QColor& band : { QColor(Qt::white), QColor(Qt::black) }) {
                const QByteArray banded
                    = arithmeticJpeg(withFlatBottom(noise(256, 192), 32, band), progressive);
                QTest::addRow("%s whose last rows are %s", coding, band == Qt::white ? "white" : "black")
                    << banded << banded;
            }
            // Zeros the decoder need not read, as some encoders pad.
            const QByteArray padded = withPaddingBeforeMarkers(restarts, QByteArray(6, 0));
            QTest::addRow("%s padded before each marker", coding) << padded << restarts;
        }
        // Cut, the end marker put back: the rest decodes from zeros, as the
        // flat rows of a whole file do.
        const QByteArray arithmetic = arithmeticJpeg(picture);
        const QByteArray endedCut = arithmetic.left(arithmetic.size() * 2 / 3) + QByteArray("\xff\xd9", 2);
        QTest::newRow("arithmetic JPEG cut, end marker put back") << endedCut << endedCut;
        for (const int bits : { 8, 4 }) {
            const QByteArray sized = withRunLengthSizeStated(rleBmp(bits));
            QTest::addRow("BMP coded in runs, %d bits, stating its size", bits) << sized << sized;
            QTest::addRow("BMP coded in runs, %d bits, stating its size padded to whole words", bits)
                << withRunLengthSizeStated(rleBmp(bits) + QByteArray(2, 0)) << sized;
            QTest::addRow("BMP coded in runs, %d bits, stating the size of its rows unpacked", bits)
                << withUnpackedSizeStated(rleBmp(bits), bits) << sized;
        }
        QTest::newRow("JPEG padded before each marker")
            << withPaddingBeforeMarkers(restarts, QByteArray(6, 0)) << restarts;
        // The allowance, counted with the bytes the decoder read ahead.
        QTest::newRow("JPEG padded with 16 bytes after its scan")
            << withPaddingBeforeMarkers(jpeg(picture), QByteArray(16, 0)) << jpeg(picture);
        const QByteArray progressive = jpeg(picture, true);
        QTest::newRow("progressive JPEG padded after each scan")
            << withPaddingBeforeMarkers(progressive, QByteArray(6, 0)) << progressive;
    }
    void wholeVariantsAreRead()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, reference);
        const QImage expected = QImage::fromData(reference);
        QVERIFY(!expected.isNull());
        const QString path = file(QStringLiteral("variant"), bytes);
        PhotoProblem problem = PhotoProblem::Unreadable;
        QCOMPARE(readPhoto(path, &problem), expected);
        QCOMPARE(problem, PhotoProblem::None);
        QCOMPARE(photoStoredSize(path), expected.size());
        problem = PhotoProblem::Unreadable;
        QVERIFY(!readPhotoForPreview(path, 10, &problem).isNull());
        QCOMPARE(problem, PhotoProblem::None);
    }

    // Run-length data may leave pixels out: its decoder writes none there,
    // and they must come out in colour 0 on every path, never in what the
    // memory held before (the heap is dirtied first, differently for each
    // read).
    void skippedPixelsTakeColourZero_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QImage>("expected");
        // Coded bottom row first; the pictures list the top row first.
        for (const int bits : { 8, 4 }) {
            QTest::addRow("%d bits, a jump across and down", bits)
                << RunLengthCodes(bits)
                       .run(10, 1)
                       .endOfLine()
                       .run(3, 2)
                       .jump(4, 2)
                       .run(3, 3)
                       .endOfLine()
                       .run(10, 4)
                       .endOfLine()
                       .stored({ 5, 6, 7 })
                       .run(7, 5)
                       .endOfBitmap()
                       .bmp(10, 6)
                << pictureOfIndexes({ "5675555555", "4444444444", "0000000333", "0000000000", "2220000000",
                       "1111111111" });
            QTest::addRow("%d bits, rows ended early", bits)
                << RunLengthCodes(bits)
                       .run(4, 1)
                       .endOfLine()
                       .stored({ 2, 3, 4 })
                       .endOfLine()
                       .endOfLine()
                       .run(10, 5)
                       .endOfLine()
                       .run(2, 6)
                       .run(1, 7)
                       .endOfLine()
                       .run(9, 8)
                       .endOfBitmap()
                       .bmp(10, 6)
                << pictureOfIndexes({ "8888888880", "6670000000", "5555555555", "0000000000", "2340000000",
                       "1111000000" });
            QTest::addRow("%d bits, the picture ended early", bits)
                << RunLengthCodes(bits)
                       .run(10, 9)
                       .endOfLine()
                       .stored({ 10, 11, 12, 13 })
                       .run(6, 14)
                       .endOfLine()
                       .run(5, 15)
                       .endOfBitmap()
                       .bmp(10, 6)
                << pictureOfIndexes({ "0000000000", "0000000000", "0000000000", "FFFFF00000", "ABCDEEEEEE",
                       "9999999999" });
        }
    }
    void skippedPixelsTakeColourZero()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QImage, expected);
        const QString path = file(QStringLiteral("runs.bmp"), bytes);
        // The size of the decoder's picture: a byte a pixel, rows of whole words.
        const size_t pictureBytes = size_t((expected.width() + 3) / 4 * 4 * expected.height());
        const int longSide = qMax(expected.width(), expected.height());
        const std::vector<std::pair<const char*, std::function<QImage()>>> ways {
            { "whole", [&] { return readPhoto(path); } },
            { "preview", [&] { return readPhotoForPreview(path, longSide); } },
            { "reduced", [&] { return readPhotoReduced(path, longSide); } },
        };
        char pattern = char(0x5a);
        for (const auto& [way, read] : ways) {
            for (const char dirt : { pattern, char(~pattern) }) {
                dirtyTheHeap(pictureBytes, dirt);
                const QImage image = read();
                QVERIFY2(!image.isNull(), way);
                const QString difference = GwTest::fuzzyImageCompare(image, expected);
                QVERIFY2(difference.isEmpty(),
                    qPrintable(QString::fromLatin1(way) + QStringLiteral(": ") + difference));
            }
            pattern = char(pattern + 0x11);
        }
    }

    // Every cut of a file is either refused or shows the whole picture:
    // the reader never makes up what did not come.
    void cutFilesAreWholeOrRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("picture"); // where the picture's data starts
        const auto gifRow = [](const char* name, const QByteArray& bytes) {
            QTest::newRow(name) << bytes << 13 + 3 * (2 << (quint8(bytes.at(10)) & 7));
        };
        const auto bmpRow = [](const char* name, const QByteArray& bytes) {
            QTest::newRow(name) << bytes << int(qFromLittleEndian<quint32>(bytes.constData() + 10));
        };
        gifRow("GIF coded by LZW", lzwGif(QSize(29, 17), 8));
        gifRow("interlaced GIF coded by LZW", lzwGif(QSize(29, 17), 4, true, true));
        gifRow("GIF of single codes", gif(23, 11));
        bmpRow("BMP coded in runs, 8 bits", rleBmp(8));
        bmpRow("BMP coded in runs, 4 bits", rleBmp(4));
    }
    void cutFilesAreWholeOrRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, picture);
        const QImage whole = QImage::fromData(bytes);
        QVERIFY(!whole.isNull());
        const QString path = file(QStringLiteral("cut"), QByteArray());
        int read = 0;
        for (int length = picture; length <= bytes.size(); ++length) {
            QVERIFY(PhotoFixtures::writeFile(path, bytes.left(length)));
            PhotoProblem problem = PhotoProblem::None;
            const QImage image = readPhoto(path, &problem);
            const QByteArray at = QByteArray::number(length);
            if (image.isNull()) {
                QVERIFY2(problem != PhotoProblem::None, at.constData());
                continue;
            }
            ++read;
            QVERIFY2(image == whole, at.constData());
        }
        // The whole file at least, and the ones lacking only what follows
        // its last pixel.
        QVERIFY(read >= 1);
    }

    // Picture data of random bytes, behind a sound header: the checks follow
    // it without reading past it, and a GIF they let through is the one the
    // decoder gives (the decoder alone leaves the pixels a BMP skips
    // unwritten; see skippedPixelsTakeColourZero).
    void randomPictureDataIsReadOrRefused_data()
    {
        QTest::addColumn<QByteArray>("header");
        const QByteArray gifBytes = lzwGif(QSize(29, 17), 4);
        const int gifData = 13 + 3 * 16 + 10 + 1;
        QTest::newRow("GIF") << gifBytes.left(gifData);
        const QByteArray runs = rleBmp(8);
        QTest::newRow("BMP coded in runs, 8 bits")
            << runs.left(int(qFromLittleEndian<quint32>(runs.constData() + 10)));
        const QByteArray runs4 = rleBmp(4);
        QTest::newRow("BMP coded in runs, 4 bits")
            << runs4.left(int(qFromLittleEndian<quint32>(runs4.constData() + 10)));
    }
    void randomPictureDataIsReadOrRefused()
    {
        QFETCH(QByteArray, header);
        const bool gifData = header.startsWith("GIF");
        const QString path = file(QStringLiteral("random"), QByteArray());
        for (quint32 seed = 1; seed <= 40; ++seed) {
            QRandomGenerator random(seed);
            QByteArray data;
            for (int block = 0; block < 4; ++block) {
                QByteArray bytes(int(random.bounded(1, 256)), 0);
                for (char& byte : bytes)
                    byte = char(random.bounded(256));
                // A GIF's data comes in sub-blocks; a few short ones carry
                // codes of every width.
                data += gifData ? char(bytes.size()) + bytes : bytes;
            }
            const QByteArray bytes = header + data + (gifData ? QByteArray(1, 0) + char(0x3b) : QByteArray());
            QVERIFY(PhotoFixtures::writeFile(path, bytes));
            PhotoProblem problem = PhotoProblem::None;
            const QImage image = readPhoto(path, &problem);
            if (image.isNull())
                QVERIFY2(problem != PhotoProblem::None, QByteArray::number(seed).constData());
            else if (gifData)
                QVERIFY2(image == QImage::fromData(bytes), QByteArray::number(seed).constData());
        }
    }

    // The export turns the photo read into its working pixels in place: the
    // reader hands back the decoder's own picture, held nowhere else, so a
    // canvas at the pixel limit is not held twice.
    void photoReadIsHeldOnce_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("GIF canvas around a small frame")
            << PhotoFixtures::gif(QSize(900, 700), QRect(0, 0, 1, 1));
        QTest::newRow("GIF") << lzwGif(QSize(97, 61), 8);
        QTest::newRow("PNG with alpha")
            << encoded(noise(90, 60).convertToFormat(QImage::Format_ARGB32), "PNG");
        QTest::newRow("JPEG") << jpeg(noise(90, 60));
    }
    void photoReadIsHeldOnce()
    {
        QFETCH(QByteArray, bytes);
        QImage image = readPhoto(file(QStringLiteral("held"), bytes));
        QVERIFY(!image.isNull());
        QVERIFY(image.isDetached());
        QCOMPARE(image.depth(), 32);
        const uchar* const pixels = image.constBits();
        const QImage working = std::move(image).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(working.constBits(), pixels);
    }

    // The photo reader decodes JPEG itself, to see every warning of the
    // decoder: its pixels and what comes with them are the plug-in's.
    void jpegDecodedAsThePluginDecodes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QImage picture = noise(203, 131);
        QTest::newRow("baseline") << jpeg(picture);
        QTest::newRow("progressive") << jpeg(picture, true);
        QTest::newRow("grey") << encoded(picture.convertToFormat(QImage::Format_Grayscale8), "JPEG");
        QTest::newRow("colour at full resolution") << libjpegCoded(picture, {}, 0, JCS_YCbCr, true);
        QTest::newRow("stored as RGB") << libjpegCoded(picture, {}, 0, JCS_RGB);
        QTest::newRow("CMYK") << libjpegCoded(picture, {}, 0, JCS_CMYK);
        QTest::newRow("YCCK") << libjpegCoded(picture, {}, 0, JCS_YCCK);
        for (const quint16 orientation : { 2, 3, 4, 5, 6, 7, 8 })
            QTest::addRow("orientation %d", orientation)
                << PhotoFixtures::jpegWithOrientation(picture, orientation);
        QTest::newRow("comments") << withComment(
            withComment(jpeg(picture), "Author: someone"), "a note: here");
        QImage profiled = picture;
        profiled.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
        profiled.setDotsPerMeterX(11811);
        profiled.setDotsPerMeterY(5905);
        QTest::newRow("colour profile and resolution") << encoded(profiled, "JPEG");
        QTest::newRow("colour profile in two chunks") << withProfileInTwoChunks(encoded(profiled, "JPEG"));
    }
    void jpegDecodedAsThePluginDecodes()
    {
        QFETCH(QByteArray, bytes);
        const QString path = file(QStringLiteral("decoded.jpg"), bytes);
        const QImage expected = pluginDecoded(bytes);
        QVERIFY(!expected.isNull());
        const QImage whole = readPhoto(path);
        QCOMPARE(whole, expected);
        QCOMPARE(whole.textKeys(), expected.textKeys());
        for (const QString& key : expected.textKeys())
            QCOMPARE(whole.text(key), expected.text(key));
        QCOMPARE(whole.colorSpace(), expected.colorSpace());
        QCOMPARE(whole.dotsPerMeterX(), expected.dotsPerMeterX());
        QCOMPARE(whole.dotsPerMeterY(), expected.dotsPerMeterY());

        // Scaled while decoding, by eighths, and smoothed the rest of the
        // way where the size asked for is no eighth.
        const QSize stored = photoStoredSize(path);
        const bool turned = stored != expected.size();
        for (const int longSide : { 13, 26, 52, 101 }) {
            const QImage preview = readPhotoForPreview(path, longSide);
            QCOMPARE(withoutText(preview, QStringLiteral("OrigSize")),
                pluginDecoded(bytes, turned ? preview.size().transposed() : preview.size()));
            const QSize reduced = reducedDecodeSize(stored, longSide);
            QCOMPARE(readPhotoReduced(path, longSide), pluginDecoded(bytes, reduced));
        }
    }

    // The export's Stop and a thumbnail no longer wanted end a decode early:
    // the decoder asks between rows of blocks, and leaves at the first yes.
    void decodeEndsWhenCancelled_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("scaledSize");
        const QImage picture = noise(203, 131);
        QTest::newRow("baseline") << jpeg(picture) << QSize();
        QTest::newRow("baseline, scaled") << jpeg(picture) << QSize(26, 17);
        QTest::newRow("progressive") << jpeg(picture, true) << QSize();
        QTest::newRow("progressive, scaled") << jpeg(picture, true) << QSize(26, 17);
    }
    void decodeEndsWhenCancelled()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, scaledSize);
        int asked = 0;
        const JpegDecoding whole = decodeJpeg(bytes, scaledSize, [&asked] {
            ++asked;
            return false;
        });
        QCOMPARE(whole.verdict, JpegVerdict::Whole);
        QCOMPARE(whole.image, decodeJpeg(bytes, scaledSize).image);
        QVERIFY(asked > 10);
        for (const int stopAt : { 1, asked / 2, asked }) {
            int askedNow = 0;
            const JpegDecoding stopped
                = decodeJpeg(bytes, scaledSize, [&askedNow, stopAt] { return ++askedNow == stopAt; });
            QCOMPARE(stopped.verdict, JpegVerdict::Cancelled);
            QVERIFY(stopped.image.isNull());
            QCOMPARE(askedNow, stopAt);
        }
    }

    // Each scan costs the decoder a pass over the whole frame, and takes a
    // few bytes: thousands of them held a thread for minutes.
    void scansPastTheLimitAreRefused_data()
    {
        QTest::addColumn<int>("times");
        QTest::addColumn<JpegVerdict>("verdict");
        // With the first scan, the one of the coarse values.
        QTest::newRow("as many scans as allowed") << maximumJpegScans - 1 << JpegVerdict::Whole;
        QTest::newRow("one scan more") << maximumJpegScans << JpegVerdict::TooManyScans;
        QTest::newRow("thousands") << 5000 << JpegVerdict::TooManyScans;
    }
    void scansPastTheLimitAreRefused()
    {
        QFETCH(int, times);
        QFETCH(JpegVerdict, verdict);
        const QImage picture = noise(40, 24);
        const QByteArray bytes = jpegWithRepeatedScan(picture, times);
        const JpegDecoding decoding = decodeJpeg(bytes);
        QCOMPARE(decoding.verdict, verdict);
        const QString path = file(QStringLiteral("scans.jpg"), bytes);
        PhotoProblem problem = PhotoProblem::None;
        const QImage read = readPhoto(path, &problem);
        if (verdict == JpegVerdict::Whole) {
            QCOMPARE(decoding.image, pluginDecoded(jpegWithRepeatedScan(picture, 1)));
            QCOMPARE(read, decoding.image);
            QCOMPARE(problem, PhotoProblem::None);
        } else {
            QVERIFY(decoding.image.isNull());
            QVERIFY(read.isNull());
            QVERIFY(problem != PhotoProblem::None);
        }
    }

    // The export's Stop and a photo list that goes end a read under way,
    // whatever the photo's format: every way of reading passes the caller's
    // question on to the decoder, or to the device the decoder reads from,
    // and a read so ended is no fault of the photo.
    void readEndsWhenCancelled_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("way"); // 0 whole, 1 preview, 2 reduced
        QTest::addColumn<int>("asks"); // at the least
        const QByteArray progressive = jpeg(noise(203, 131), true);
        const QByteArray baseline = jpeg(noise(203, 131));
        QTest::newRow("whole, progressive") << progressive << 0 << 2;
        QTest::newRow("whole, baseline") << baseline << 0 << 2;
        QTest::newRow("preview") << progressive << 1 << 2;
        QTest::newRow("reduced") << progressive << 2 << 2;
        const QImage picture = noise(203, 131);
        QTest::newRow("PNG, whole") << encoded(picture, "PNG") << 0 << 2;
        QTest::newRow("PNG, preview") << encoded(picture, "PNG") << 1 << 2;
        QTest::newRow("TIFF, whole") << encoded(picture, "TIFF") << 0 << 2;
        QTest::newRow("BMP, whole") << encoded(picture, "BMP") << 0 << 2;
        QTest::newRow("BMP, reduced") << encoded(picture, "BMP") << 2 << 2;
        QTest::newRow("GIF, whole") << PhotoFixtures::gif(QSize(203, 131), QRect(0, 0, 203, 131)) << 0 << 2;
        if (QImageWriter::supportedImageFormats().contains("webp")) {
            // Reading the file asks about once for every 16 KiB; a WebP of
            // a million pixels or fewer is then decoded in one span, after
            // asking once more.
            QByteArray webp;
            QBuffer buffer(&webp);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter lossless(&buffer, "webp");
            lossless.setQuality(100);
            QVERIFY(lossless.write(noise(320, 240)));
            QTest::newRow("WebP, whole") << webp << 0 << int(webp.size() / (16 * 1024) + 1);
        }
    }
    void readEndsWhenCancelled()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, way);
        QFETCH(int, asks);
        const QString path = file(QStringLiteral("cancelled"), bytes);
        const auto read = [&](PhotoProblem* problem, const DecodeCancelled& cancelled) {
            return way == 0 ? readPhoto(path, problem, cancelled)
                : way == 1  ? readPhotoForPreview(path, 50, problem, cancelled)
                            : readPhotoReduced(path, 50, problem, cancelled);
        };
        PhotoProblem problem = PhotoProblem::Unreadable;
        int asked = 0;
        const QImage whole = read(&problem, [&asked] {
            ++asked;
            return false;
        });
        QCOMPARE(problem, PhotoProblem::None);
        QCOMPARE(whole, read(nullptr, {}));
        QVERIFY(asked > 1);
        QVERIFY2(asked >= asks, qPrintable(QString::number(asked)));
        for (const int stopAt : { 1, asked / 2, asked }) {
            int askedNow = 0;
            problem = PhotoProblem::None;
            QVERIFY(read(&problem, [&askedNow, stopAt] { return ++askedNow >= stopAt; }).isNull());
            QCOMPARE(problem, PhotoProblem::Cancelled);
            QCOMPARE(askedNow, stopAt);
        }
        QCOMPARE(photoProblemText(PhotoProblem::Cancelled), QString());
    }

    // GIFs are decoded here, not by the plug-in, which clears the whole
    // canvas in one call, out of a Stop's reach: the pixels, the format and
    // the size are the plug-in's, for whole files, every cut and every
    // byte changed.
    void gifIsWhatThePluginDecodes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // False where a changed byte could make the plug-in fill the canvas
        // from a local table it has not read yet, memory the file never set.
        QTest::addColumn<bool>("changeEveryByte");
        GifShape shape;
        shape.canvas = QSize(37, 23);
        shape.frame = QRect(QPoint(0, 0), shape.canvas);
        shape.globalBits = 1;
        shape.codes = lzwCodes(QVector<int>(37 * 23, 0), 2, true);
        QTest::newRow("one colour") << gifOf(shape) << true;
        shape.codes.clear();
        shape.minimumBits = 1;
        QTest::newRow("two colours, codes from 2 bits wide") << gifOf(shape) << true;
        shape.canvas = QSize(61, 97);
        shape.frame = QRect(QPoint(0, 0), shape.canvas);
        shape.globalBits = 8;
        shape.minimumBits = 8;
        QTest::newRow("256 colours, a clear when the table is full") << gifOf(shape) << true;
        shape.codes = lzwCodes(gifPixels(shape.canvas, 256), 8, false);
        QTest::newRow("256 colours, the full table kept") << gifOf(shape) << true;
        shape.codes.clear();
        shape.canvas = QSize(29, 97);
        shape.frame = QRect(QPoint(0, 0), shape.canvas);
        shape.globalBits = 4;
        shape.minimumBits = 4;
        shape.interlaced = true;
        QTest::newRow("interlaced") << gifOf(shape) << true;
        for (int height = 1; height <= 9; ++height) {
            GifShape low = shape;
            low.canvas = QSize(7, height);
            low.frame = QRect(QPoint(0, 0), low.canvas);
            QTest::addRow("interlaced, %d rows", height) << gifOf(low) << true;
        }
        shape.transparent = 3;
        QTest::newRow("interlaced, transparent index") << gifOf(shape) << true;
        shape.interlaced = false;
        QTest::newRow("transparent index") << gifOf(shape) << true;
        shape.transparent = 200;
        QTest::newRow("transparent index past the table") << gifOf(shape) << true;
        shape.transparent = -1;
        shape.localBits = 3;
        QTest::newRow("local table beside a global one") << gifOf(shape) << false;
        shape.globalBits = 0;
        QTest::newRow("local table alone") << gifOf(shape) << false;
        shape.localBits = 0;
        QTest::newRow("no table") << gifOf(shape) << true;
        shape = GifShape();
        shape.canvas = QSize(60, 40);
        shape.frame = QRect(7, 5, 23, 17);
        shape.background = 3;
        QTest::newRow("frame inside its canvas, background 3") << gifOf(shape) << true;
        shape.background = 9;
        QTest::newRow("frame inside its canvas, background past the table") << gifOf(shape) << true;
        shape.transparent = 1;
        QTest::newRow("frame inside its canvas, transparent index") << gifOf(shape) << true;
        shape.interlaced = true;
        QTest::newRow("interlaced frame inside its canvas, transparent index") << gifOf(shape) << true;
        shape = GifShape();
        shape.canvas = QSize(30, 20);
        shape.frame = QRect(20, 12, 25, 17);
        QTest::newRow("frame past its canvas") << gifOf(shape) << true;
        shape.interlaced = true;
        QTest::newRow("interlaced frame past its canvas") << gifOf(shape) << true;
        shape.interlaced = false;
        shape.frame = QRect(40, 30, 5, 5);
        QTest::newRow("frame off its canvas") << gifOf(shape) << true;
        shape.canvas = QSize(0, 0);
        shape.frame = QRect(3, 2, 20, 10);
        QTest::newRow("canvas of no size") << gifOf(shape) << true;
        shape = GifShape();
        shape.canvas = QSize(10, 20);
        shape.frame = QRect(0, 0, 10, 5);
        shape.codes = lzwCodes(gifPixels(QSize(10, 8), 4), 2, true);
        QTest::newRow("more codes than the frame has pixels") << gifOf(shape) << true;
        shape = GifShape();
        shape.canvas = QSize(19, 11);
        shape.frame = QRect(QPoint(0, 0), shape.canvas);
        shape.globalBits = 1;
        shape.minimumBits = 3;
        QTest::newRow("indices past the table") << gifOf(shape) << true;
        shape.globalBits = 2;
        shape.minimumBits = 2;
        shape.frame = QRect(0, 0, 5, 3);
        shape.canvas = QSize(5, 3);
        shape.codes = { 4, 0, 1, 9, 2, 3, 11, 1, 5 };
        QTest::newRow("codes past the table") << gifOf(shape) << true;
        shape.codes = { 4, 13, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 5 };
        QTest::newRow("first code past the table") << gifOf(shape) << true;
        shape.codes = { 4, 0, 1, 6, 7, 8, 9, 5, 3, 3, 3 };
        QTest::newRow("codes after the end code") << gifOf(shape) << true;
        // The plug-in gives up at a string it cannot follow, but shows what
        // it painted when that lies in the last 4 KiB it read of the file.
        shape.codes = { 4, 13, 0, 6 };
        for (int pixel = 0; pixel < 8000; ++pixel)
            shape.codes << 4 << pixel % 4;
        shape.codes << 5;
        QTest::newRow("string it cannot follow, early in a longer file") << gifOf(shape) << true;
        shape.codes = QVector<int> { 4 } + QVector<int>(7000, 0) + QVector<int> { 4, 13, 0, 6, 5 };
        QTest::newRow("string it cannot follow, at the end of a longer file") << gifOf(shape) << true;
        shape.codes.clear();
        shape.transparent = 2;
        shape.controlLength = 1;
        QTest::newRow("graphic control block of one byte") << gifOf(shape) << true;
        shape.controlLength = 7;
        QTest::newRow("graphic control block of seven bytes") << gifOf(shape) << true;
        shape.controlLength = 4;
        shape.extensions = QByteArray("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19)
            + QByteArray("\x21\xfe\x05hello\x00", 9);
        QTest::newRow("loop and comment extensions before the frame") << gifOf(shape) << true;
        QTest::newRow("animated") << PhotoFixtures::gif(QSize(60, 40), QRect(5, 5, 50, 30), 2) << true;
    }
    void gifIsWhatThePluginDecodes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, changeEveryByte);
        const QImage whole = decodedGif(bytes);
        const QString wholeDifference = differenceFromPlugin(whole, pluginDecoded(bytes));
        QVERIFY2(wholeDifference.isEmpty(), qPrintable(wholeDifference));
        for (int cut = 0; cut < bytes.size(); ++cut) {
            const QString difference
                = differenceFromPlugin(decodedGif(bytes.left(cut)), pluginDecoded(bytes.left(cut)));
            QVERIFY2(
                difference.isEmpty(), qPrintable(QStringLiteral("cut at %1: %2").arg(cut).arg(difference)));
        }
        const int codesAt = bytes.lastIndexOf(char(0x2c)) + 10;
        for (int at = changeEveryByte ? 0 : codesAt; at < bytes.size(); ++at) {
            for (const int change : { 0x01, 0x80, 0xff }) {
                QByteArray changed = bytes;
                changed[at] = char(changed.at(at) ^ change);
                // Without its signature the file is no GIF to either.
                if (!changed.startsWith("GIF87a") && !changed.startsWith("GIF89a"))
                    continue;
                const QString difference = differenceFromPlugin(decodedGif(changed), pluginDecoded(changed));
                QVERIFY2(difference.isEmpty(),
                    qPrintable(QStringLiteral("byte %1 ^ %2: %3").arg(at).arg(change).arg(difference)));
            }
        }
    }

    // A Stop asked at any question a GIF's read asks ends it as stopped
    // (and, under AddressSanitizer, writes nothing outside its buffers); a
    // canvas far larger than its file is laid hearing it too.
    void gifStopsAtEveryQuestion_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("asks"); // at least
        QTest::newRow("plain") << gif(120, 80) << 2;
        QTest::newRow("interlaced, coded by LZW") << lzwGif(QSize(97, 61), 8, true, true) << 2;
        GifShape shape;
        shape.canvas = QSize(60, 40);
        shape.frame = QRect(7, 5, 23, 17);
        shape.transparent = 1;
        QTest::newRow("frame inside its canvas, transparent index") << gifOf(shape) << 2;
        QTest::newRow("animated") << PhotoFixtures::gif(QSize(60, 40), QRect(0, 0, 60, 40), 2) << 2;
        QTest::newRow("one pixel on a tall canvas")
            << PhotoFixtures::gif(QSize(16, 4096), QRect(0, 0, 1, 1)) << 4096 / 64;
    }
    void gifStopsAtEveryQuestion()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, asks);
        const QString path = file(QStringLiteral("stopped.gif"), bytes);
        const QString failure = PhotoStops::failureToStopAtEveryQuestion(path, asks);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // A BMP is laid in colour 0 before the plug-in reads into it, which
    // for a large picture takes longer than its read: a Stop asked at any
    // question ends it as stopped, the laying included.
    void bmpStopsAtEveryQuestion_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("asks"); // at least
        QByteArray plain;
        QBuffer buffer(&plain);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(noise(40, 30).convertToFormat(QImage::Format_RGB32).save(&buffer, "BMP"));
        QTest::newRow("24-bit rows") << plain << 2;
        // Run-length data of nothing but its end code: the plug-in reads a
        // few bytes, and the rest of the tall picture stays colour 0.
        const int width = 16;
        const int height = 4096;
        const QByteArray palette = QByteArray::fromHex("0000000010203000");
        const QByteArray data = QByteArray::fromHex("0001");
        const quint32 pixelsAt = 14 + 40 + quint32(palette.size());
        QByteArray tall;
        QDataStream out(&tall, QIODevice::WriteOnly);
        out.setByteOrder(QDataStream::LittleEndian);
        out.writeRawData("BM", 2);
        out << quint32(pixelsAt + quint32(data.size())) << quint16(0) << quint16(0) << pixelsAt;
        out << quint32(40) << qint32(width) << qint32(height) << quint16(1) << quint16(8) << quint32(1)
            << quint32(data.size()) << qint32(2835) << qint32(2835) << quint32(2) << quint32(0);
        out.writeRawData(palette.constData(), palette.size());
        out.writeRawData(data.constData(), data.size());
        QTest::newRow("run-length end code on a tall picture") << tall << height / 64;
    }
    void bmpStopsAtEveryQuestion()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, asks);
        const QString path = file(QStringLiteral("stopped.bmp"), bytes);
        const QString failure = PhotoStops::failureToStopAtEveryQuestion(path, asks);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // WebP stills are decoded here, in pieces: the pixels and the format
    // are the plug-in's, and data cut short is refused as the plug-in
    // refuses it.
    void webpIsWhatThePluginDecodes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        if (!QImageWriter::supportedImageFormats().contains("webp"))
            QSKIP("no WebP plug-in");
        const auto webp = [](const QImage& image, int quality) {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, "webp");
            writer.setQuality(quality);
            return writer.write(image) ? bytes : QByteArray();
        };
        const QImage opaque = noise(203, 131);
        QImage transparent = opaque.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < transparent.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(transparent.scanLine(y));
            for (int x = 0; x < transparent.width(); ++x)
                row[x] = (row[x] & 0xffffffu) | (quint32((x * 7 + y) & 0xff) << 24);
        }
        QTest::newRow("lossy") << webp(opaque, 80);
        QTest::newRow("lossless") << webp(opaque, 100);
        QTest::newRow("lossy, alpha") << webp(transparent, 80);
        QTest::newRow("lossless, alpha") << webp(transparent, 100);
        QTest::newRow("1x1") << webp(opaque.copy(0, 0, 1, 1), 80);
        QTest::newRow("odd size, alpha") << webp(transparent.copy(0, 0, 37, 23), 100);
        // Animations give their first frame on the canvas; files with a
        // colour profile give it too.
        const QSize size = opaque.size();
        const QImage other = noise(80, 50);
        const QByteArray adobe = QColorSpace(QColorSpace::AdobeRgb).iccProfile();
        QTest::newRow("animation of one frame")
            << animatedWebp(size, webpFrame(webp(opaque, 80), size, QPoint()), false);
        QTest::newRow("animation of three frames") << animatedWebp(size,
            webpFrame(webp(opaque, 100), size, QPoint())
                + webpFrame(webp(other, 80), other.size(), QPoint(20, 10))
                + webpFrame(webp(transparent, 80), size, QPoint(), false),
            true);
        QTest::newRow("animation, first frame at an offset, alpha, background colour")
            << animatedWebp(size + QSize(40, 30),
                   webpFrame(webp(transparent, 100), size, QPoint(24, 16))
                       + webpFrame(webp(other, 100), other.size(), QPoint()),
                   true, 0xff20c040u);
        QTest::newRow("animation, first frame not blended, lossy with alpha") << animatedWebp(
            size + QSize(2, 2), webpFrame(webp(transparent, 80), size, QPoint(2, 0), false), true);
        QTest::newRow("animation with a colour profile")
            << animatedWebp(size, webpFrame(webp(opaque, 80), size, QPoint()), false, 0, adobe);
        QTest::newRow("lossy, colour profile") << profiledWebp(webp(opaque, 80), size, false, adobe);
        QTest::newRow("lossless, colour profile") << profiledWebp(webp(opaque, 100), size, false, adobe);
        QTest::newRow("lossy, alpha, colour profile")
            << profiledWebp(webp(transparent, 80), size, true, adobe);
        QTest::newRow("lossless, alpha, sRGB profile")
            << profiledWebp(webp(transparent, 100), size, true, QColorSpace(QColorSpace::SRgb).iccProfile());
    }
    void webpIsWhatThePluginDecodes()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!bytes.isEmpty());
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        const QImage expected = QImageReader(&buffer, "webp").read();
        QVERIFY(!expected.isNull());
        PhotoProblem problem = PhotoProblem::Unreadable;
        const QImage read = readPhoto(file(QStringLiteral("still.webp"), bytes), &problem);
        QCOMPARE(problem, PhotoProblem::None);
        QCOMPARE(read.format(), expected.format());
        QCOMPARE(read.colorSpace(), expected.colorSpace());
        QCOMPARE(read, expected);
        for (const int kept : { int(bytes.size()) * 2 / 3, int(bytes.size()) - 1 }) {
            problem = PhotoProblem::None;
            QVERIFY(readPhoto(file(QStringLiteral("cut.webp"), bytes.left(kept)), &problem).isNull());
            QCOMPARE(problem, PhotoProblem::Incomplete);
        }
    }

    // A WebP stands upright by its Exif orientation, and a PNG by its eXIf
    // chunk, as a JPEG does: the turn is the one the image plug-in gives a
    // TIFF for the Exif value's meaning, which it reads from a JPEG.
    void webpTurnedByItsOrientation_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("orientation");
        if (!QImageWriter::supportedImageFormats().contains("webp"))
            QSKIP("no WebP plug-in");
        const QImage picture = noise(24, 16);
        for (const int quality : { 80, 100 })
            for (const quint32 orientation : { 1, 2, 3, 4, 5, 6, 7, 8 })
                QTest::addRow("%s, orientation %u", quality == 100 ? "lossless" : "lossy", orientation)
                    << webpWithExif(webpOf(picture, quality), picture.size(),
                           exifPayload(orientation % 2, 8, { orientationEntry(orientation) }).mid(6))
                    << int(orientation);
        QTest::newRow("Exif chunk with the JPEG segment's prefix") << webpWithExif(
            webpOf(picture, 100), picture.size(), exifPayload(false, 8, { orientationEntry(6) }))
                                                                   << 6;
        for (const quint32 orientation : { 3, 6, 8 })
            QTest::addRow("PNG, orientation %u", orientation)
                << withPngChunkAfterHeader(encoded(picture, "PNG"), "eXIf",
                       exifPayload(false, 8, { orientationEntry(orientation) }).mid(6))
                << int(orientation);
        QTest::newRow("Exif chunk of no orientation") << webpWithExif(
            webpOf(picture, 100), picture.size(), exifPayload(false, 8, { { 0x010f, 2, 4, 0 } }))
                                                      << 1;
    }
    void webpTurnedByItsOrientation()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, orientation);
        const QImage stored = pluginDecoded(bytes);
        QVERIFY(!stored.isNull());
        QImageReader jpegReader(file(QStringLiteral("turned.jpg"),
            PhotoFixtures::jpegWithOrientation(noise(8, 8), quint16(orientation))));
        jpegReader.setAutoTransform(true);
        QByteArray tiff;
        QBuffer buffer(&tiff);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "tiff");
        writer.setTransformation(jpegReader.transformation());
        QVERIFY(writer.write(stored));
        buffer.close();
        buffer.open(QIODevice::ReadOnly);
        QImageReader tiffReader(&buffer, "tiff");
        tiffReader.setAutoTransform(true);
        const QImage expected = tiffReader.read().convertToFormat(stored.format());
        const QString path = file(QStringLiteral("turned"), bytes);
        PhotoProblem problem = PhotoProblem::Unreadable;
        QCOMPARE(readPhoto(path, &problem), expected);
        QCOMPARE(problem, PhotoProblem::None);
        QCOMPARE(photoUprightSize(path), expected.size());
    }

    // What libwebp keeps while it decodes is charged: a lossless picture
    // is decoded whole into pixels of its own, a lossy one's alpha plane
    // whole too.
    void webpChargeHoldsTheDecodersPixels_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("decoderBytesAPixel");
        if (!QImageWriter::supportedImageFormats().contains("webp"))
            QSKIP("no WebP plug-in");
        const QImage opaque = noise(64, 48);
        const QImage transparent = opaque.convertToFormat(QImage::Format_ARGB32).copy();
        QImage halfSeen = transparent;
        halfSeen.fill(QColor(10, 20, 30, 128));
        QTest::newRow("lossy") << webpOf(opaque, 80) << 0;
        QTest::newRow("lossy, alpha") << webpOf(halfSeen, 80) << 2;
        QTest::newRow("lossless") << webpOf(opaque, 100) << 4;
        QTest::newRow("lossless, alpha") << webpOf(halfSeen, 100) << 4;
        QTest::newRow("lossless, extended layout") << webpWithExif(
            webpOf(opaque, 100), opaque.size(), exifPayload(false, 8, { orientationEntry(1) }))
                                                   << 4;
        // An animation's first frame is decoded apart, then laid on the
        // canvas.
        const QSize size = opaque.size();
        QTest::newRow("animation, lossy")
            << animatedWebp(size, webpFrame(webpOf(opaque, 80), size, QPoint()), false) << 4;
        QTest::newRow("animation, lossy, alpha")
            << animatedWebp(size, webpFrame(webpOf(halfSeen, 80), size, QPoint()), true) << 4 + 2;
        QTest::newRow("animation, lossless")
            << animatedWebp(size, webpFrame(webpOf(opaque, 100), size, QPoint()), false) << 4 + 4;
    }
    void webpChargeHoldsTheDecodersPixels()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, decoderBytesAPixel);
        const QString path = file(QStringLiteral("charged.webp"), bytes);
        const PhotoReadCost cost = photoReadCost(path);
        const qint64 pixels = qint64(cost.upright.width()) * cost.upright.height();
        QCOMPARE(cost.pictureBytes, pixels * 4);
        QCOMPARE(cost.bytes, bytes.size() + cost.pictureBytes + pixels * decoderBytesAPixel);
    }

    // The plug-in paints an animation's first frame on a canvas it leaves
    // as the memory it was given when the file states no alpha: where the
    // frame does not reach, the canvas is clear.
    void animationCanvasIsClearWhereTheFirstFrameIsNot()
    {
        if (!QImageWriter::supportedImageFormats().contains("webp"))
            QSKIP("no WebP plug-in");
        const QImage picture = noise(40, 30);
        const QByteArray bytes = animatedWebp(
            QSize(64, 50), webpFrame(webpOf(picture, 100), picture.size(), QPoint(8, 6)), false);
        PhotoProblem problem = PhotoProblem::Unreadable;
        const QImage read = readPhoto(file(QStringLiteral("canvas.webp"), bytes), &problem);
        QCOMPARE(problem, PhotoProblem::None);
        QCOMPARE(read.format(), QImage::Format_ARGB32);
        QCOMPARE(read.copy(8, 6, 40, 30), picture.convertToFormat(QImage::Format_ARGB32));
        QImage outside = read;
        QPainter painter(&outside);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(8, 6, 40, 30, Qt::transparent);
        painter.end();
        QImage clear(read.size(), QImage::Format_ARGB32);
        clear.fill(Qt::transparent);
        QCOMPARE(outside.convertToFormat(QImage::Format_ARGB32), clear);
    }

    // A PNG inside an icon is read as the icon plug-in reads it: the same
    // pixels, format and texts.
    void iconOfPngIsWhatThePluginDecodes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QImage transparent = noise(40, 30).convertToFormat(QImage::Format_ARGB32);
        transparent.setPixel(3, 4, qRgba(10, 20, 30, 40));
        QTest::newRow("RGB") << iconWrapping(encoded(noise(40, 30), "PNG"), 40);
        QTest::newRow("RGBA") << iconWrapping(encoded(transparent, "PNG"), 40);
        QTest::newRow("palette") << iconWrapping(
            encoded(noise(40, 30).convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither), "PNG"), 40);
        QTest::newRow("16 bits a channel")
            << iconWrapping(encoded(transparent.convertToFormat(QImage::Format_RGBA64), "PNG"), 40);
    }
    void iconOfPngIsWhatThePluginDecodes()
    {
        QFETCH(QByteArray, bytes);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        const QImage expected = QImageReader(&buffer, "ico").read();
        QVERIFY(!expected.isNull());
        PhotoProblem problem = PhotoProblem::Unreadable;
        const QImage read = readPhoto(file(QStringLiteral("icon.ico"), bytes), &problem);
        QCOMPARE(problem, PhotoProblem::None);
        QCOMPARE(read.format(), expected.format());
        QCOMPARE(read, expected);
        QCOMPARE(read.textKeys(), expected.textKeys());
        for (const QString& key : expected.textKeys())
            QCOMPARE(read.text(key), expected.text(key));
    }

    // The icon reader copies a picture's bytes out of the file before it
    // decodes them: the copy is charged. A PNG inside is decoded by libpng
    // where it lies, into the format its own header gives: its rows and
    // pixels are charged.
    void iconChargeHoldsThePicturesBytes_data()
    {
        QTest::addColumn<QByteArray>("icon");
        QTest::addColumn<qint64>("decoderBytes");
        QTest::addColumn<int>("pixelBytes");
        const QImage picture = noise(40, 30);
        const qint64 pngRows = 2 * (40 * 8 + 64);
        QTest::newRow("PNG") << iconWrapping(encoded(picture, "PNG"), 40) << pngRows << 4;
        QTest::newRow("PNG of 16 bits a channel")
            << iconWrapping(encoded(picture.convertToFormat(QImage::Format_RGBA64), "PNG"), 40) << pngRows
            << 8;
        const QByteArray bitmap = encoded(picture, "ICO");
        QTest::newRow("bitmap") << bitmap << qint64(qFromLittleEndian<quint32>(bitmap.constData() + 6 + 8))
                                << 4;
    }
    void iconChargeHoldsThePicturesBytes()
    {
        QFETCH(QByteArray, icon);
        QFETCH(qint64, decoderBytes);
        QFETCH(int, pixelBytes);
        const PhotoReadCost cost = photoReadCost(file(QStringLiteral("charged.ico"), icon));
        QCOMPARE(cost.pictureBytes, qint64(40) * 30 * pixelBytes);
        QCOMPARE(cost.bytes, icon.size() + decoderBytes + cost.pictureBytes);
    }

    // Headers other viewers read and the image plug-in refuses are read as
    // the plug-in reads the 108-byte header of the same masks: the pixels,
    // their alpha where a mask gives it, and the pixel format.
    void bmpHeadersOfMasksAreRead_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("asThePluginReads");
        QImage picture = noise(37, 23).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < picture.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x)
                row[x] = (row[x] & 0xffffffu) | (quint32((x * 7 + y * 3) & 0xff) << 24);
        }
        QTest::newRow("56 bytes, bit fields with alpha, as Photoshop writes")
            << bmpWithMasks(picture, 56, 3, 32) << bmpWithMasks(picture, 108, 3, 32);
        QTest::newRow("52 bytes, bit fields") << bmpWithMasks(
            picture, 52, 3, 32) << bmpWithMasks(picture, 108, 3, 32).replace(54 + 12, 4, QByteArray(4, 0));
        QTest::newRow("52 bytes, 16 bits")
            << bmpWithMasks(picture, 52, 3, 16) << bmpWithMasks(picture, 108, 3, 16);
        QTest::newRow("56 bytes, no compression")
            << bmpWithMasks(picture, 56, 0, 32) << bmpWithMasks(picture, 108, 0, 32);
        QTest::newRow("40 bytes, alpha bit fields")
            << bmpWithMasks(picture, 40, 6, 32) << bmpWithMasks(picture, 108, 3, 32);
        QTest::newRow("56 bytes, alpha bit fields")
            << bmpWithMasks(picture, 56, 6, 32) << bmpWithMasks(picture, 108, 3, 32);
    }
    void bmpHeadersOfMasksAreRead()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, asThePluginReads);
        const QImage expected = pluginDecoded(asThePluginReads);
        QVERIFY(!expected.isNull());
        const QString path = file(QStringLiteral("masks.bmp"), bytes);
        PhotoProblem problem = PhotoProblem::Unreadable;
        const QImage read = readPhoto(path, &problem);
        QCOMPARE(problem, PhotoProblem::None);
        QCOMPARE(read.format(), expected.format());
        QCOMPARE(read, expected);
        const PhotoReadCost cost = photoReadCost(path);
        QCOMPARE(cost.upright, expected.size());
        QCOMPARE(cost.pixelFormat, expected.format());
        QCOMPARE(readPhotoReduced(path, 10).size(), reducedDecodeSize(expected.size(), 10));
        problem = PhotoProblem::None;
        QVERIFY(readPhoto(file(QStringLiteral("cut.bmp"), bytes.chopped(1)), &problem).isNull());
        QCOMPARE(problem, PhotoProblem::Incomplete);
    }

    // Thousands of comment segments held a decode for seconds: the texts of
    // the first ones are kept, the rest skipped.
    void commentsPastTheLimitAreSkipped()
    {
        const QImage picture = noise(40, 30);
        QByteArray bytes = jpeg(picture);
        const int comments = maximumJpegComments + 500;
        for (int i = comments - 1; i >= 0; --i)
            bytes = withComment(bytes, "Key" + QByteArray::number(i) + ": value " + QByteArray::number(i));
        const QImage read = readPhoto(file(QStringLiteral("comments.jpg"), bytes));
        QCOMPARE(read, pluginDecoded(jpeg(picture)));
        QCOMPARE(read.textKeys().size(), maximumJpegComments);
        QCOMPARE(read.text(QStringLiteral("Key0")), QStringLiteral("value 0"));
        const QString last = QStringLiteral("Key%1").arg(maximumJpegComments - 1);
        QCOMPARE(read.text(last), QStringLiteral("value %1").arg(maximumJpegComments - 1));
        QVERIFY(!read.textKeys().contains(QStringLiteral("Key%1").arg(maximumJpegComments)));
    }

    // The export measures every photo before it reads any: the size it
    // budgets for is the size decoded, and a file that is no photo has none.
    void storedSizeIsTheSizeDecoded_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size");
        QTest::newRow("icon holding a PNG of 100000 squared")
            << iconWrapping(pngDeclaring(100000, 100000)) << QSize(100000, 100000);
        // A few dozen bytes that the decoder turns into a gigabyte.
        const QByteArray canvasBomb = PhotoFixtures::gif(QSize(16000, 16000), QRect(0, 0, 1, 1));
        QTest::newRow("GIF of one pixel on a canvas of 16000 squared") << canvasBomb << QSize(16000, 16000);
        QTest::newRow("BMP stored top-down") << bmp(8, true) << QSize(31, 23);
        QTest::newRow("compressed SVG") << gzip(svg()) << QSize();
        QTest::newRow("SVG") << svg() << QSize();
    }
    void storedSizeIsTheSizeDecoded()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        QCOMPARE(photoStoredSize(file(QStringLiteral("measured"), bytes)), size);
    }

    // The header is walked here rather than by the image plug-in: the turn
    // it finds must be the one the plug-in finds, however the Exif block
    // is laid out or broken.
    void orientationIsThePluginsOne_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray plain = jpeg(noise(24, 16));
        const auto turned = [&](const QByteArray& payload) { return withSegment(plain, 0xe1, payload); };
        for (const quint32 orientation : { 1, 2, 3, 4, 5, 6, 7, 8 })
            QTest::addRow("orientation %u", orientation)
                << turned(exifPayload(false, 8, { orientationEntry(orientation) }));
        for (const quint32 orientation : { 3, 5, 6, 8 })
            QTest::addRow("orientation %u, little-endian", orientation)
                << turned(exifPayload(true, 8, { orientationEntry(orientation) }));
        QTest::newRow("after other tags") << turned(
            exifPayload(true, 8, { { 0x010f, 2, 4, 0 }, { 0x0110, 2, 4, 0 }, orientationEntry(6) }));
        QTest::newRow("first block further on") << turned(exifPayload(false, 40, { orientationEntry(8) }));
        QTest::newRow("in the second tag block") << turned(exifPayload(false, 8, { { 0x010f, 2, 4, 0 } }, 26,
            exifPayload(false, 0, { orientationEntry(6) }).mid(6 + 8)));
        QTest::newRow("orientation 0") << turned(exifPayload(false, 8, { orientationEntry(0) }));
        QTest::newRow("orientation 9") << turned(exifPayload(false, 8, { orientationEntry(9) }));
        QTest::newRow("orientation as a LONG") << turned(exifPayload(false, 8, { orientationEntry(6, 4) }));
        QTest::newRow("orientation counted twice")
            << turned(exifPayload(false, 8, { orientationEntry(6, 3, 2) }));
        QTest::newRow("two orientations, the first counts")
            << turned(exifPayload(false, 8, { orientationEntry(6), orientationEntry(8) }));
        QTest::newRow("first block past the end") << turned(exifPayload(false, 4000, {}).left(14));
        QTest::newRow("more entries than there are")
            << turned(exifPayload(false, 8, { { 0x010f, 2, 4, 0 } }).left(14) + QByteArray("\x00\x30", 2));
        QTest::newRow("cut inside the orientation entry")
            << turned(exifPayload(false, 8, { orientationEntry(6) }).left(6 + 8 + 2 + 9));
        QTest::newRow("next block is itself") << turned(exifPayload(false, 8, { { 0x010f, 2, 4, 0 } }, 8));
        QTest::newRow("neither byte order")
            << turned(exifPayload(false, 8, { orientationEntry(6) }).replace(6, 2, "XX"));
        QTest::newRow("no Exif mark")
            << turned(exifPayload(false, 8, { orientationEntry(6) }).replace(0, 4, "Exig"));
        QTest::newRow("Exif segment of the mark only") << turned(QByteArray("Exif\0\0", 6));
        QTest::newRow("two Exif segments, the first counts")
            << withSegment(turned(exifPayload(false, 8, { orientationEntry(8) })), 0xe1,
                   exifPayload(false, 8, { orientationEntry(6) }));
        QTest::newRow("after an XMP segment")
            << withSegment(turned(exifPayload(false, 8, { orientationEntry(6) })), 0xe1,
                   QByteArray("http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>", 41));
        const QByteArray split = exifPayload(false, 8, { orientationEntry(3) });
        QTest::newRow("Exif split over two segments")
            << withSegment(withSegment(plain, 0xe1, split.mid(12)), 0xe1, split.left(12));
        QTest::newRow("after an application segment of two bytes")
            << withSegment(turned(exifPayload(false, 8, { orientationEntry(6) })), 0xe1, QByteArray("ab"));
        QTest::newRow("after an empty application segment")
            << withSegment(turned(exifPayload(false, 8, { orientationEntry(8) })), 0xe1, QByteArray());
        QTest::newRow("after comments and a profile") << withComment(
            withSegment(turned(exifPayload(true, 8, { orientationEntry(7) })), 0xe2, QByteArray(64, 'p')),
            "a note");
        QTest::newRow("orientation 6, grey")
            << withSegment(encoded(noise(24, 16).convertToFormat(QImage::Format_Grayscale8), "JPEG"), 0xe1,
                   exifPayload(false, 8, { orientationEntry(6) }));
        QTest::newRow("orientation 5, progressive")
            << withSegment(jpeg(noise(24, 16), true), 0xe1, exifPayload(false, 8, { orientationEntry(5) }));
    }
    void orientationIsThePluginsOne()
    {
        QFETCH(QByteArray, bytes);
        const QString path = file(QStringLiteral("oriented.jpg"), bytes);
        QImageReader reader(path);
        reader.setAutoTransform(true);
        const QImageIOHandler::Transformations turn = reader.transformation();
        const QSize stored = reader.size();
        QCOMPARE(photoStoredSize(path), stored);
        QCOMPARE(photoUprightSize(path),
            turn & QImageIOHandler::TransformationRotate90 ? stored.transposed() : stored);
        const QImage expected = reader.read();
        QVERIFY(!expected.isNull());
        // Noise, so that every turn and mirror gives other pixels.
        QCOMPARE(readPhoto(path), expected);
        QCOMPARE(readPhotoReduced(path, 12), pluginDecoded(bytes, reducedDecodeSize(stored, 12)));
    }

    // Thousands of comments, as a hostile file holds them: the header is
    // read past them all, to the same size and turn as with none.
    void manyCommentsAreWalkedPast()
    {
        const QByteArray plain = PhotoFixtures::jpegWithOrientation(noise(40, 24), 6);
        QByteArray segments;
        for (int index = 0; index < 5000; ++index)
            segments += QByteArray("\xff\xfe\x00\x04"
                                   "ab",
                6);
        const QString path = file(QStringLiteral("comments.jpg"), plain.left(2) + segments + plain.mid(2));
        QCOMPARE(photoStoredSize(path), QSize(40, 24));
        QCOMPARE(photoUprightSize(path), QSize(24, 40));
        QCOMPARE(readPhoto(path).size(), QSize(24, 40));
    }

    // Cut anywhere, or with any byte of its header broken, a JPEG's header
    // gives a size the decoder keeps to or none, never a crash.
    void brokenJpegHeadersAreRefused()
    {
        const QByteArray whole = withComment(
            withSegment(jpeg(noise(40, 24), true), 0xe1, exifPayload(true, 8, { orientationEntry(6) })), "x");
        const int scan = whole.indexOf(QByteArray("\xff\xda", 2));
        QVERIFY(scan > 0);
        for (int length = 0; length < scan + 14; ++length) {
            const QString path = file(QStringLiteral("cut.jpg"), whole.left(length));
            const QSize size = photoStoredSize(path);
            // The header ends with the first scan's.
            QVERIFY2(!size.isValid() || length >= scan + 12, qPrintable(QString::number(length)));
            PhotoProblem problem = PhotoProblem::None;
            QVERIFY(readPhoto(path, &problem).isNull());
            QVERIFY(problem != PhotoProblem::None);
        }
        for (int at = 2; at < scan + 14; ++at) {
            for (const char value : { char(0x00), char(0xff), char(0x41) }) {
                QByteArray broken = whole;
                broken[at] = value;
                const QString path = file(QStringLiteral("broken.jpg"), broken);
                const QSize size = photoStoredSize(path);
                QImageReader reader(path);
                const QImage image = readPhoto(path);
                // Whatever the header says, a picture read has that size.
                if (!image.isNull())
                    QVERIFY2(size.isValid() && (image.size() == size || image.size() == size.transposed()),
                        qPrintable(QString::number(at)));
                reducedReadBytes(path, 130);
            }
        }
    }

    // A frame of several scans keeps all its coefficients while it is
    // decoded, at any scale: the thumbnail's charge holds them; a frame of
    // one scan holds a row of blocks only.
    void thumbnailChargeHoldsTheCoefficients_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("oneScan"); // the same picture in one scan
        QTest::addColumn<qint64>("coefficients");
        const QImage picture = noise(1000, 600);
        const std::vector<jpeg_scan_info> progressive { scan({ 0, 1, 2 }, 0, 0, 0, 0),
            scan({ 0 }, 1, 63, 0, 0), scan({ 1 }, 1, 63, 0, 0), scan({ 2 }, 1, 63, 0, 0) };
        const std::vector<jpeg_scan_info> componentByComponent { scan({ 0 }, 0, 63, 0, 0),
            scan({ 1 }, 0, 63, 0, 0), scan({ 2 }, 0, 63, 0, 0) };
        const QByteArray subsampled = libjpegCoded(picture, {});
        const QByteArray fullChroma = libjpegCoded(picture, {}, 0, JCS_YCbCr, true);
        const QByteArray grey = libjpegCoded(picture, {}, 0, JCS_GRAYSCALE);
        // 1000 × 600 is 125 × 75 blocks; a block is 64 coefficients of 2
        // bytes. Subsampled by two each way, luma is stored in units of 2 ×
        // 2 blocks (126 × 76), chroma at 63 × 38 blocks each.
        const qint64 block = 128;
        QTest::newRow("baseline") << subsampled << subsampled << qint64(0);
        QTest::newRow("progressive, colour subsampled")
            << libjpegCoded(picture, progressive) << subsampled << (126 * 76 + 2 * 63 * 38) * block;
        QTest::newRow("progressive, colour at full resolution")
            << libjpegCoded(picture, progressive, 0, JCS_YCbCr, true) << fullChroma << 3 * 125 * 75 * block;
        QTest::newRow("one component a scan") << libjpegCoded(picture, componentByComponent, 0, JCS_YCbCr,
            true) << fullChroma << 3 * 125 * 75 * block;
        QTest::newRow("progressive grey")
            << libjpegCoded(picture, { scan({ 0 }, 0, 0, 0, 0), scan({ 0 }, 1, 63, 0, 0) }, 0, JCS_GRAYSCALE)
            << grey << 125 * 75 * block;
    }
    void thumbnailChargeHoldsTheCoefficients()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, oneScan);
        QFETCH(qint64, coefficients);
        const QString path = file(QStringLiteral("charged.jpg"), bytes);
        const QString twin = file(QStringLiteral("one-scan.jpg"), oneScan);
        QCOMPARE(photoStoredSize(path), QSize(1000, 600));
        // Beside the file's bytes, all that differs from the same picture
        // in one scan are the coefficients.
        QCOMPARE(reducedReadBytes(path, 130) - bytes.size(),
            reducedReadBytes(twin, 130) - oneScan.size() + coefficients);
        const PhotoReadCost cost = photoReadCost(path);
        const PhotoReadCost oneScanCost = photoReadCost(twin);
        QCOMPARE(cost.upright, QSize(1000, 600));
        QCOMPARE(cost.bytes - bytes.size(), oneScanCost.bytes - oneScan.size() + coefficients);
        // The whole read of one scan holds the file and the picture.
        const qint64 pixelBytes = oneScan == libjpegCoded(noise(1000, 600), {}, 0, JCS_GRAYSCALE) ? 1 : 4;
        QCOMPARE(oneScanCost.bytes, oneScan.size() + 1000 * 600 * pixelBytes);
    }

    // The flow works on the photo turned upright, and is measured so.
    void uprightSizeIsTurnedByTheTag()
    {
        const QString path = file(QStringLiteral("turned.jpg"),
            PhotoFixtures::jpegWithOrientation(PhotoFixtures::twoColours(100, 600, Qt::red, Qt::blue), 6));
        QCOMPARE(photoStoredSize(path), QSize(100, 600));
        QCOMPARE(photoUprightSize(path), QSize(600, 100));
        QCOMPARE(readPhoto(path).size(), QSize(600, 100));
        const QString plain = file(QStringLiteral("plain.jpg"), jpeg(noise(100, 60)));
        QCOMPARE(photoUprightSize(plain), QSize(100, 60));
    }

    // Opening a FIFO for reading waits for a writer: the export's batch
    // thread, out of Stop's reach, and the photo list's GUI thread hung.
    void specialFilesAreRefusedWithoutWaiting()
    {
        const QString fifo = folder.filePath(QStringLiteral("fifo.jpg"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QString link = folder.filePath(QStringLiteral("link.jpg"));
        QVERIFY(QFile::link(fifo, link));
        for (const QString& path : { fifo, link, folder.path() }) {
            QFuture<bool> refused = QtConcurrent::run([path] {
                PhotoProblem problem = PhotoProblem::None;
                return readPhoto(path, &problem).isNull() && problem == PhotoProblem::Unreadable
                    && readPhotoForPreview(path, 100).isNull() && readPhotoReduced(path, 130).isNull()
                    && !photoStoredSize(path).isValid() && ItemsModel::thumbnail(path).isNull()
                    && WMRNode::pickedLogo(path, nullptr).isNull();
            });
            const bool finished = GwTest::finishesBesideFifo(fifo, [&] { return refused.isFinished(); });
            QVERIFY2(finished, qPrintable(path));
            QVERIFY2(refused.result(), qPrintable(path));
        }
    }

    void symlinkToPhotoIsRead()
    {
        const QString target = file(QStringLiteral("target.png"), encoded(noise(40, 30), "PNG"));
        const QString link = folder.filePath(QStringLiteral("pointing.png"));
        QVERIFY(QFile::link(target, link));
        QCOMPARE(readPhoto(link).size(), QSize(40, 30));
        QCOMPARE(photoStoredSize(link), QSize(40, 30));
    }

    // A photo rewritten in place while the export read it through a mapping
    // of the file killed the whole program with SIGBUS.
    void photoRewrittenWhileReadIsNoSignal()
    {
        const QByteArray whole = jpeg(noise(1200, 900));
        const QString path = file(QStringLiteral("rewritten.jpg"), whole);
        const QImage expected = readPhoto(path);
        QVERIFY(!expected.isNull());
        std::atomic<bool> done { false };
        std::thread rewriter([&] {
            while (!done.load()) {
                QFile target(path);
                if (!target.open(QIODevice::ReadWrite))
                    continue;
                target.resize(0);
                target.write(whole.left(whole.size() / 3));
                target.write(whole.mid(whole.size() / 3));
            }
        });
        for (int i = 0; i < 60; ++i) {
            PhotoProblem problem = PhotoProblem::None;
            const QImage image = readPhoto(path, &problem);
            // Whole as written, or refused: never a part.
            if (!image.isNull()) {
                QCOMPARE(problem, PhotoProblem::None);
                QVERIFY(image == expected);
            } else {
                QVERIFY(problem != PhotoProblem::None);
            }
        }
        done = true;
        rewriter.join();
    }

    // Reading photos, cut ones too, leaves the process's messages alone:
    // every message still reaches the handler installed before, also one
    // installed afterwards that passes messages back.
    void messagesStillReachTheInstalledHandlers()
    {
        static QStringList received;
        static QtMessageHandler before = nullptr;
        received.clear();
        before = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
                received << message;
                if (before)
                    before(type, context, message);
            });
        const QString cut = file(QStringLiteral("cut-with-end.jpg"), jpegCutWithEndMarker());
        QVERIFY(readPhoto(cut).isNull());
        qWarning("after the photo");
        QVERIFY(readPhoto(cut).isNull());
        qInstallMessageHandler(before);
        QCOMPARE(received.count(QStringLiteral("after the photo")), 1);
        QVERIFY(readPhoto(cut).isNull());
    }

    // A chunk whose stated length runs past the file ends the walk over
    // the chunks before a seek there, which a buffer would warn of.
    void webpHeaderOfALongChunkWarnsOfNothing()
    {
        const QByteArray simple = webpOf(PhotoFixtures::twoColours(40, 30, Qt::red, Qt::blue), 90);
        QByteArray bytes
            = extendedWebp(0, QSize(40, 30), webpChunk("EXIF", QByteArray(8, 0)) + webpPictureChunks(simple));
        qToLittleEndian<quint32>(1u << 30, bytes.data() + bytes.indexOf("EXIF") + 4);
        static QStringList received;
        received.clear();
        const QtMessageHandler before = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& message) { received << message; });
        QBuffer device(&bytes);
        device.open(QIODevice::ReadOnly);
        const WebpHeader header = readWebpHeader(device);
        qInstallMessageHandler(before);
        QVERIFY(header.valid);
        QCOMPARE(header.size, QSize(40, 30));
        QCOMPARE(received, QStringList());
    }

    // A file's own "OrigSize" would make the flow scale pixel settings by a
    // size the photo does not have, and would be copied into the output.
    void fileTextOrigSizeIsDropped()
    {
        QImage picture = PhotoFixtures::twoColours(600, 400, Qt::red, Qt::blue);
        picture.setText("OrigSize", "6x4");
        picture.setText("Comment", "kept");
        const QString path = file("text.png", PhotoFixtures::encoded(picture, "PNG"));
        QCOMPARE(QImage(path).text("OrigSize"), QString("6x4"));

        for (const QImage& read : { readPhoto(path), readPhotoReduced(path, 130) }) {
            QVERIFY(!read.isNull());
            QVERIFY(!read.textKeys().contains("OrigSize"));
            QCOMPARE(read.text("Comment"), QString("kept"));
        }
        const QImage whole = readPhoto(path);
        QCOMPARE(whole.size(), QSize(600, 400));
        QCOMPARE(whole.convertToFormat(QImage::Format_RGB32), picture.convertToFormat(QImage::Format_RGB32));

        // The copy that drops the text hears a Stop, once a band of 64 rows.
        int asked = 0;
        QCOMPARE(withoutText(picture, "OrigSize",
                     [&asked] {
                         ++asked;
                         return false;
                     })
                     .text("Comment"),
            QString("kept"));
        QCOMPARE(asked, 7);
        for (int stopAt = 1; stopAt <= 7; ++stopAt) {
            int askedNow = 0;
            QVERIFY(withoutText(picture, "OrigSize", [&askedNow, stopAt] {
                return ++askedNow >= stopAt;
            }).isNull());
            QCOMPARE(askedNow, stopAt);
        }
        const QString failure = PhotoStops::failureToStopAtEveryQuestion(path, 1);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

GW_TEST_MAIN(TestPhotoReading)
#include "tst_photoreading.moc"

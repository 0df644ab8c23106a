#include "photos/PhotoReading.h"

#include "BoundedFile.h"
#include "photos/JpegDecoding.h"
#include "photos/JpegHeader.h"
#include "photos/PreviewScale.h"

#include <QAtomicInteger>
#include <QColorSpace>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTransform>
#include <QtEndian>
#include <QtGlobal>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include <webp/decode.h>

namespace {

QAtomicInteger<quint64> readCount;

void prepare(QImageReader& reader)
{
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
}

void report(PhotoProblem* problem, PhotoProblem value)
{
    if (problem)
        *problem = value;
}

// The photo as it leaves the reader: the preview's size text is the
// preview's own, never the file's.
QImage cleaned(const QImage& image)
{
    return withoutText(image, PreviewScale::OrigSizeKey);
}

// Raster formats whose header states the size their decoder allocates,
// among them every format the export writes. SVG is sized only by inflating
// and parsing the whole document; MNG and ICNS wrap pictures in other
// formats; XBM and WBMP are no photo formats.
bool isPhotoFormat(const QByteArray& format)
{
    static const QByteArrayList formats { "jpeg", "png", "bmp", "gif", "tiff", "webp", "ppm", "pgm", "pbm",
        "xpm", "ico" };
    return formats.contains(format);
}

quint32 littleEndian32(const QByteArray& bytes, int at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

quint16 littleEndian16(const QByteArray& bytes, int at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

// The size at which an icon file's reader decodes its first picture. The
// reader states the directory's size (a byte a side, 0 meaning 256), but it
// decodes a PNG inside at the size the PNG's own header gives, however
// large: only that size can be held to the pixel limit.
QSize iconDecodedSize(QIODevice& device)
{
    const qint64 start = device.pos();
    QSize size;
    if (device.seek(0)) {
        const QByteArray directory = device.read(6 + 16);
        if (directory.size() == 6 + 16 && littleEndian16(directory, 4) > 0) {
            const int width = quint8(directory.at(6)) ? quint8(directory.at(6)) : 256;
            const int height = quint8(directory.at(7)) ? quint8(directory.at(7)) : 256;
            size = QSize(width, height);
            const QByteArray picture
                = device.seek(littleEndian32(directory, 6 + 12)) ? device.read(24) : QByteArray();
            if (picture.startsWith("\x89PNG\r\n\x1a\n") && picture.size() == 24) {
                const quint32 pngWidth = qFromBigEndian<quint32>(picture.constData() + 16);
                const quint32 pngHeight = qFromBigEndian<quint32>(picture.constData() + 20);
                // Past the largest int it is beyond any limit anyway.
                const quint32 largest = quint32(std::numeric_limits<int>::max());
                size = QSize(int(qMin(pngWidth, largest)), int(qMin(pngHeight, largest)));
            }
        }
    }
    device.seek(start);
    return size;
}

// The size of a GIF's canvas, its logical screen: the decoder paints every
// frame into an image of that size, however small the frames are. Invalid
// when the header does not give one.
QSize gifCanvasSize(QIODevice& device)
{
    const qint64 start = device.pos();
    const QByteArray header = device.seek(0) ? device.read(10) : QByteArray();
    device.seek(start);
    if (header.size() < 10 || !header.startsWith("GIF"))
        return QSize();
    return QSize(littleEndian16(header, 6), littleEndian16(header, 8));
}

// The size the reader will decode the photo at, in the file's own
// orientation; invalid when it cannot tell or the format is not a photo's.
QSize decodedSize(QImageReader& reader)
{
    const QByteArray format = reader.format();
    if (!isPhotoFormat(format))
        return QSize();
    if (format == "ico")
        return iconDecodedSize(*reader.device());
    const QSize stated = reader.size();
    if (format == "gif") {
        // The reader states the first frame's size; an empty canvas is
        // left to the reader's own judgement.
        const QSize canvas = gifCanvasSize(*reader.device());
        return canvas.isEmpty() ? stated : canvas;
    }
    // A BMP stored top-down states a negative height.
    if (format == "bmp")
        return QSize(stated.width(), qAbs(stated.height()));
    return stated;
}

// True when the run-length coded rows of a BMP (`pixelBits` 8 or 4 a pixel)
// starting at `at` give the whole picture: they reach their end-of-bitmap
// code, wherever it comes (the pixels a picture ended early leaves out take
// colour 0), or the data ends right where the last row does. Encoded runs
// are a count and a value; a zero count escapes to the end of a row (0), of
// the bitmap (1), a jump (2: across, down), or a run of that many pixels
// stored as they are, padded to whole words.
//
// Every encoder ends its data with the end-of-bitmap code; one that leaves
// it out, stopping after the last row's pixels or the end of that row, is
// shown whole by other viewers, and so is read. Anything else after the
// last row is refused: a file cut and filled up with zeros reads as ends of
// rows, and with more zeros than rows left, it runs past the last row. So is
// a lone byte after the last row: a cut inside the end code looks just like
// zeros that turned the last run into colour 0 and ended its row.
bool runLengthRowsReachTheirEnd(const QByteArray& data, qint64 at, qint64 width, qint64 height, int pixelBits)
{
    const qint64 size = data.size();
    qint64 x = 0;
    qint64 y = 0;
    for (;;) {
        if (at == size)
            return (y == height - 1 && x >= width) || y == height;
        if (at + 2 > size)
            return false;
        if (y >= height)
            return data.at(int(at)) == 0 && data.at(int(at + 1)) == 1;
        const int count = quint8(data.at(int(at)));
        const int value = quint8(data.at(int(at + 1)));
        at += 2;
        if (count > 0) {
            x += count;
            continue;
        }
        switch (value) {
        case 0:
            x = 0;
            ++y;
            break;
        case 1:
            return true;
        case 2:
            if (at + 2 > size)
                return false;
            // The reader keeps a jump inside the picture.
            x = qMin(x + quint8(data.at(int(at))), width - 1);
            y = qMin(y + quint8(data.at(int(at + 1))), height - 1);
            at += 2;
            break;
        default: {
            const qint64 bytes = (qint64(value) * pixelBits + 7) / 8;
            if (at + bytes > size)
                return false;
            at += (bytes + 1) / 2 * 2;
            x += value;
            break;
        }
        }
    }
}

// False when a BMP's pixel data, as its header declares it, runs past the
// end of the file: the picture would lack what is missing. Uncompressed
// rows have a known length; run-length coded rows are walked to their end;
// other compressed data is held to the sizes the header states, where it
// states them.
bool isWholeBmp(const QByteArray& data)
{
    if (data.size() < 14 + 12)
        return false;
    const qint64 fileSize = data.size();
    const qint64 declaredFileSize = littleEndian32(data, 2);
    const qint64 pixelsAt = littleEndian32(data, 10);
    const quint32 headerSize = littleEndian32(data, 14);
    qint64 width = 0;
    qint64 height = 0;
    int bitsPerPixel = 0;
    quint32 compression = 0;
    qint64 declaredPixelBytes = 0;
    if (headerSize == 12) {
        width = littleEndian16(data, 18);
        height = littleEndian16(data, 20);
        bitsPerPixel = littleEndian16(data, 24);
    } else {
        if (headerSize < 40 || data.size() < 14 + 40)
            return false;
        width = qint32(littleEndian32(data, 18));
        height = qint32(littleEndian32(data, 22));
        bitsPerPixel = littleEndian16(data, 28);
        compression = littleEndian32(data, 30);
        declaredPixelBytes = littleEndian32(data, 34);
    }
    // Within these the sums below cannot overflow; no picture comes near.
    if (qAbs(width) > (1 << 28) || qAbs(height) > (1 << 28) || bitsPerPixel > 64)
        return false;
    const bool uncompressed = compression == 0 || compression == 3 || compression == 6; // RGB, bit fields
    if (uncompressed) {
        const qint64 rowBytes = (qAbs(width) * bitsPerPixel + 31) / 32 * 4;
        return pixelsAt + rowBytes * qAbs(height) <= fileSize;
    }
    const bool runLength = (compression == 1 && bitsPerPixel == 8) || (compression == 2 && bitsPerPixel == 4);
    if (runLength)
        return pixelsAt <= fileSize
            && runLengthRowsReachTheirEnd(data, pixelsAt, qAbs(width), qAbs(height), bitsPerPixel);
    if (declaredPixelBytes > 0)
        return pixelsAt + declaredPixelBytes <= fileSize;
    return declaredFileSize <= fileSize;
}

// Skips the data sub-blocks starting at `at`, up to and with the empty one
// that ends them; false when the file ends first.
bool skipGifSubBlocks(const QByteArray& data, qint64& at)
{
    for (;;) {
        if (at >= data.size())
            return false;
        const int length = quint8(data.at(int(at++)));
        if (length == 0)
            return true;
        at += length;
    }
}

qint64 gifColourTableBytes(quint8 flags)
{
    return (flags & 0x80) ? 3 * (qint64(2) << (flags & 7)) : 0;
}

// True when the LZW codes in the sub-blocks starting at `at` give at least
// `pixels` pixels before they end: the decoder paints the pixels that never
// come in the background colour, and a picture cut and filled up with zeros
// has its data end at the first zero, read as the last sub-block. Only the
// length of each code's string is followed, not the string. A code the
// decoder cannot expand (its prefix was no code of the table when it was
// made) stops the count, as it stops the decoder.
bool gifCodesGivePixels(const QByteArray& data, qint64 at, qint64 pixels)
{
    constexpr int largestCodeBits = 12;
    constexpr int tableSize = 1 << largestCodeBits;
    if (pixels <= 0)
        return true;
    if (at >= data.size())
        return false;
    const int minimumBits = quint8(data.at(int(at++)));
    if (minimumBits > largestCodeBits)
        return false;
    const int clear = 1 << minimumBits;
    const int end = clear + 1;
    // The length of each code's string; 0 for a code the decoder cannot
    // expand. The roots are single pixels; the rest is set as codes come.
    std::vector<quint16> length(tableSize, 0);
    std::fill(length.begin(), length.begin() + qMin(clear, tableSize), quint16(1));
    int bits = minimumBits + 1;
    int next = clear + 2; // the next code the table gets
    int widerAt = 2 * clear; // where codes grow a bit wider
    bool first = true; // the next code starts afresh, as after a clear
    int previousLength = 0; // the previous code's string, 0 when it has none
    qint64 given = 0;
    quint32 pending = 0;
    int pendingBits = 0;
    for (;;) {
        if (at >= data.size())
            return false;
        const int blockLength = quint8(data.at(int(at++)));
        if (blockLength == 0)
            return false;
        const qint64 blockEnd = qMin<qint64>(at + blockLength, data.size());
        for (; at < blockEnd; ++at) {
            pending |= quint32(quint8(data.at(int(at)))) << pendingBits;
            pendingBits += 8;
            while (pendingBits >= bits) {
                const int code = int(pending & ((1u << bits) - 1));
                pending >>= bits;
                pendingBits -= bits;
                if (code == clear) {
                    bits = minimumBits + 1;
                    next = clear + 2;
                    widerAt = 2 * clear;
                    first = true;
                    continue;
                }
                if (code == end)
                    return false;
                if (first) {
                    // One pixel whatever the code; its string, for the
                    // next entry, is known only for a root.
                    first = false;
                    previousLength = code < clear ? 1 : 0;
                    ++given;
                } else {
                    // A code not yet in the table is the previous string
                    // and its own first pixel.
                    const int grown = previousLength ? previousLength + 1 : 0;
                    const int stringLength = code < next ? length[size_t(code)] : grown;
                    if (stringLength == 0)
                        return false;
                    // The decoder takes the code as it came for the next
                    // entry's prefix: one beyond the entry made now is none.
                    const bool prefix = code < next || (code == next && next < tableSize);
                    if (next < tableSize) {
                        length[size_t(next)] = quint16(grown);
                        ++next;
                        if (next >= widerAt && widerAt < tableSize) {
                            widerAt *= 2;
                            ++bits;
                        }
                    }
                    previousLength = prefix ? stringLength : 0;
                    given += stringLength;
                }
                if (given >= pixels)
                    return true;
            }
        }
    }
}

// False when a GIF ends before its first picture, the one read, does: the
// reader shows the pixels that did not arrive in the background colour.
// The blocks are walked, so a trailer byte appended to a cut file is read as
// what it is, data, and the picture's codes are followed to its last pixel.
// What follows the first picture's pixels (its end code, more frames, the
// trailer, stray bytes) may be missing or cut: it is never shown.
bool isWholeGif(const QByteArray& data)
{
    if (data.size() < 13)
        return false;
    qint64 at = 13 + gifColourTableBytes(quint8(data.at(10)));
    for (;;) {
        if (at >= data.size())
            return false;
        switch (quint8(data.at(int(at++)))) {
        case 0x21: // extension: a label, then sub-blocks
            ++at;
            if (!skipGifSubBlocks(data, at))
                return false;
            break;
        case 0x2C: { // image: a descriptor, a colour table, the code size, sub-blocks
            if (at + 9 > data.size())
                return false;
            const qint64 pixels
                = qint64(littleEndian16(data, int(at + 4))) * littleEndian16(data, int(at + 6));
            // A frame of no pixels leaves the canvas blank: nothing in the
            // file is a picture (a descriptor cut and filled up with zeros
            // reads so).
            if (pixels == 0)
                return false;
            at += 9 + gifColourTableBytes(quint8(data.at(int(at + 8))));
            return gifCodesGivePixels(data, at, pixels);
        }
        default: // the trailer or anything else before a picture
            return false;
        }
    }
}

// False when the picture in an icon file runs past the end of the file.
bool isWholeIcon(const QByteArray& data)
{
    if (data.size() < 6 + 16)
        return false;
    return qint64(littleEndian32(data, 6 + 12)) + littleEndian32(data, 6 + 8) <= data.size();
}

// Why the data of a photo in `format` cannot give all of its pixels, or
// None, as far as the file's own structure tells: BMP, GIF and icon
// readers paint what is missing black or in the background colour. The
// JPEG decoder tells for itself while it decodes; a reader that meets the
// end of the data fails by itself for the other formats.
PhotoProblem dataProblem(const QByteArray& data, const QByteArray& format)
{
    const bool whole = format == "bmp" ? isWholeBmp(data)
        : format == "gif"              ? isWholeGif(data)
        : format == "ico"              ? isWholeIcon(data)
                                       : true;
    return whole ? PhotoProblem::None : PhotoProblem::Incomplete;
}

} // namespace

quint64 photoReadCount()
{
    return readCount.loadRelaxed();
}

bool exceedsPixelLimit(const QSize& size)
{
    return qint64(qMax(0, size.width())) * qMax(0, size.height()) > MGraphX::maximumImagePixels;
}

namespace {

// What a photo's header tells before anything is decoded; `size` is invalid
// when the file cannot be opened or its reader cannot tell.
struct PhotoHeader {
    qint64 fileBytes = 0;
    QSize size; // as decoded, in the file's own orientation
    QByteArray format;
    QImage::Format pixelFormat = QImage::Format_Invalid;
    QImageIOHandler::Transformations turn = QImageIOHandler::TransformationNone;
    // What the decoder holds besides the picture while it decodes.
    qint64 decoderBytes = 0;
};

// The turn an Exif orientation asks for, as the image reader gives it.
QImageIOHandler::Transformations exifTurn(int orientation)
{
    switch (orientation) {
    case 2:
        return QImageIOHandler::TransformationMirror;
    case 3:
        return QImageIOHandler::TransformationRotate180;
    case 4:
        return QImageIOHandler::TransformationFlip;
    case 5:
        return QImageIOHandler::TransformationFlipAndRotate90;
    case 6:
        return QImageIOHandler::TransformationRotate90;
    case 7:
        return QImageIOHandler::TransformationMirrorAndRotate90;
    case 8:
        return QImageIOHandler::TransformationRotate270;
    default:
        return QImageIOHandler::TransformationNone;
    }
}

// The header of the photo `reader` reads from `device`, which is left where
// it was. A JPEG's header is walked here: the reader's own header read
// keeps every comment segment in a list it walks to the end for each one,
// minutes for a file of tens of thousands.
PhotoHeader headerOf(QImageReader& reader, QIODevice& device)
{
    PhotoHeader header;
    header.fileBytes = device.size();
    header.format = reader.format();
    if (header.format != "jpeg") {
        header.size = decodedSize(reader);
        header.pixelFormat = reader.imageFormat();
        // The GIF reader does not say, and paints every frame into a canvas
        // of 32-bit pixels.
        if (header.format == "gif" && header.pixelFormat == QImage::Format_Invalid)
            header.pixelFormat = QImage::Format_ARGB32;
        header.turn = reader.transformation();
        return header;
    }
    const qint64 start = device.pos();
    const JpegHeader jpeg = device.seek(0) ? readJpegHeader(device) : JpegHeader();
    device.seek(start);
    if (!jpeg.valid)
        return header;
    header.size = jpeg.size;
    header.pixelFormat = jpeg.components.size() == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB32;
    header.turn = exifTurn(jpeg.orientation);
    header.decoderBytes = jpegCoefficientBytes(jpeg);
    return header;
}

PhotoHeader readHeader(const QString& path)
{
    // Only the header is read: the export measures every photo before it
    // decodes any. Opened on the same terms as the whole read, so a FIFO
    // cannot hold the caller here either.
    QFile file;
    if (openRegularFile(path, maximumPhotoFileBytes, QIODevice::ReadOnly, file) != FileReadStatus::Ok)
        return PhotoHeader();
    QImageReader reader(&file);
    prepare(reader);
    return headerOf(reader, file);
}

// The size every step after the read works on.
QSize uprightSize(const PhotoHeader& header)
{
    return header.turn & QImageIOHandler::TransformationRotate90 ? header.size.transposed() : header.size;
}

// The widest pixels a reader gives a photo: 16-bit channels with alpha.
constexpr qint64 widestPixelBytes = 8;

// The bytes a pixel takes as the photo's reader decodes it; the widest
// where the reader does not say.
qint64 decodedPixelBytes(const PhotoHeader& header)
{
    const int bits = QImage::toPixelFormat(header.pixelFormat).bitsPerPixel();
    return bits > 0 ? (bits + 7) / 8 : widestPixelBytes;
}

} // namespace

QSize photoStoredSize(const QString& path)
{
    return readHeader(path).size;
}

QSize photoUprightSize(const QString& path)
{
    return uprightSize(readHeader(path));
}

bool isCompleteJpeg(const QByteArray& data)
{
    // Decoded at an eighth: every bit of coded data is read all the same.
    return decodeJpeg(data, QSize(1, 1)).verdict == JpegVerdict::Whole;
}

QImage withoutText(const QImage& image, const QString& key)
{
    if (!image.textKeys().contains(key))
        return image;
    // QImage can set a text but not remove one: the pixels go into a new
    // image that takes every other property along.
    QImage clean(image.size(), image.format());
    if (clean.isNull())
        return QImage();
    std::memcpy(clean.bits(), image.constBits(), size_t(qMin(clean.sizeInBytes(), image.sizeInBytes())));
    clean.setColorTable(image.colorTable());
    clean.setDotsPerMeterX(image.dotsPerMeterX());
    clean.setDotsPerMeterY(image.dotsPerMeterY());
    clean.setOffset(image.offset());
    clean.setDevicePixelRatio(image.devicePixelRatio());
    clean.setColorSpace(image.colorSpace());
    for (const QString& other : image.textKeys())
        if (other != key)
            clean.setText(other, image.text(other));
    return clean;
}

namespace {

// The largest JPEG scale-down (1/8, 1/4 or 1/2, which the decoder does
// while decoding) whose result still has a longer side of `longSide`: the
// denominator, or 1 for none.
int jpegScaleDenominator(const QSize& stored, int longSide)
{
    const int longer = qMax(stored.width(), stored.height());
    if (longSide <= 0 || longer <= 0)
        return 1;
    for (const int denominator : { 8, 4, 2 })
        if ((longer + denominator - 1) / denominator >= longSide)
            return denominator;
    return 1;
}

// `image` smoothed down to `target`. A picture far larger is first thinned
// out in its own format: smoothing works in 32 bits, which for a 1-bit
// picture is 32 times its own size.
QImage thinnedTo(QImage image, const QSize& target)
{
    if (!target.isValid())
        return image;
    if (image.width() > 4 * target.width() && image.height() > 4 * target.height())
        image = image.scaled(4 * target, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// `image` turned and mirrored as its file's orientation says, the way the
// image reader does it.
QImage turnedUpright(QImage image, QImageIOHandler::Transformations turn)
{
    if (turn == QImageIOHandler::TransformationNone || image.isNull())
        return image;
    if (turn == QImageIOHandler::TransformationRotate270)
        return image.transformed(QTransform().rotate(270));
    image = std::move(image).mirrored(
        turn & QImageIOHandler::TransformationMirror, turn & QImageIOHandler::TransformationFlip);
    if (turn & QImageIOHandler::TransformationRotate90)
        image = image.transformed(QTransform().rotate(90));
    return image;
}

// The BMP `reader` reads, with every pixel its data does not give in colour
// 0. Its decoder writes only the pixels the data gives: those that
// run-length data jumps over, or leaves out by ending a row or the picture
// early, would keep whatever the memory held before, and so would rows a
// short read leaves out. It decodes into a picture it is handed when that
// has the size and pixel format it decodes, so it gets one filled
// beforehand, and a decoder that made a picture of its own instead is not
// trusted.
QImage readBmpOverColourZero(QImageReader& reader, const PhotoHeader& header)
{
    QImage image(header.size, header.pixelFormat);
    if (image.isNull())
        return QImage();
    if (image.depth() <= 8)
        image.fill(0);
    else
        image.fill(image.hasAlphaChannel() ? Qt::transparent : Qt::black);
    const uchar* const filled = image.constBits();
    if (!reader.read(&image) || image.constBits() != filled)
        return QImage();
    return image;
}

// The caller's question whether the read is to end, remembering the first
// yes: every step after it sees the read ended without asking again.
class Cancellation {
public:
    explicit Cancellation(const DecodeCancelled& asked)
        : asked(asked)
    {
    }

    bool operator()()
    {
        if (!said && asked && asked())
            said = true;
        return said;
    }
    bool wasSaid() const { return said; }

private:
    const DecodeCancelled& asked;
    bool said = false;
};

// A photo's bytes as the device its image reader decodes from. The readers
// of PNG, TIFF, GIF and BMP read their data as they decode, and give up at
// the first read that fails: each read asks first whether the read is to
// end, so that a Stop or a quit ends a long decode of any of them, not only
// a JPEG's, which libjpeg asks itself.
class CancellableBytes : public QIODevice {
public:
    CancellableBytes(const QByteArray& bytes, Cancellation& cancelled)
        : bytes(bytes)
        , cancelled(cancelled)
    {
        // Unbuffered, as a QBuffer is: every read the decoder makes is one
        // that asks.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return false; }
    qint64 size() const override { return bytes.size(); }
    bool seek(qint64 position) override
    {
        if (position < 0 || position > bytes.size() || !QIODevice::seek(position))
            return false;
        at = position;
        return true;
    }

protected:
    qint64 readData(char* data, qint64 length) override
    {
        if (cancelled())
            return -1;
        const qint64 count = qMin(length, bytes.size() - at);
        if (count <= 0)
            return 0;
        std::memcpy(data, bytes.constData() + at, size_t(count));
        at += count;
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const QByteArray& bytes;
    Cancellation& cancelled;
    qint64 at = 0;
};

// A WebP still (no animation, no colour profile) decoded as Qt's plug-in
// decodes it, into the same format, but fed to libwebp's incremental
// decoder in pieces: the plug-in decodes the whole file in one call, which
// takes many seconds for a large one and hears no Stop. A null image when
// the data is damaged, cut short or the read was ended; `handled` is false
// for a file left to the plug-in.
constexpr int webpPieceBytes = 16 * 1024;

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

enum class Way {
    Whole, // at full size
    Preview, // for a view `longSide` long, stating the full size
    Reduced, // at `longSide` exactly
};

// The photo at `path` read the one way every photo is read (see the header).
QImage decodePhoto(const QString& path, Way way, int longSide, PhotoProblem* problem, Cancellation& cancelled)
{
    report(problem, PhotoProblem::Unreadable);
    if (way != Way::Reduced)
        readCount.fetchAndAddRelaxed(1);
    QByteArray data;
    // Reading a large file takes a while too.
    const FileReadStatus status
        = readRegularFile(path, maximumPhotoFileBytes, data, [&cancelled] { return cancelled(); });
    if (status != FileReadStatus::Ok || cancelled()) {
        if (status == FileReadStatus::Unreadable && !cancelled() && !QFileInfo::exists(path))
            report(problem, PhotoProblem::Missing);
        return QImage();
    }
    CancellableBytes device(data, cancelled);
    QImageReader reader(&device);
    prepare(reader);
    const PhotoHeader header = headerOf(reader, device);
    const QByteArray& format = header.format;
    const QSize stored = header.size;
    if (stored.isEmpty())
        return QImage();
    if (exceedsPixelLimit(stored)) {
        report(problem, PhotoProblem::TooLarge);
        return QImage();
    }
    // Before decoding, so that a photo cut short costs no full-size image.
    const PhotoProblem missing = dataProblem(data, format);
    if (missing != PhotoProblem::None) {
        report(problem, missing);
        return QImage();
    }

    // Only JPEG scales while decoding; other readers decode the whole
    // picture, which is then thinned out here.
    const bool jpeg = format == "jpeg";
    QSize decodeSize = stored;
    if (jpeg && way == Way::Preview) {
        const int denominator = jpegScaleDenominator(stored, longSide);
        decodeSize = QSize((stored.width() + denominator - 1) / denominator,
            (stored.height() + denominator - 1) / denominator);
    } else if (jpeg && way == Way::Reduced && reducedDecodeSize(stored, longSide).isValid()) {
        decodeSize = reducedDecodeSize(stored, longSide);
    }
    if (decodeSize != stored && !jpeg)
        reader.setScaledSize(decodeSize);

    // JPEG is decoded here rather than by the plug-in, which passes on only
    // the decoder's first warning: the same pixels, and the verdict on the
    // data in the same pass.
    QImage image;
    if (jpeg) {
        JpegDecoding decoding = decodeJpeg(
            data, decodeSize != stored ? decodeSize : QSize(), [&cancelled] { return cancelled(); });
        if (decoding.verdict == JpegVerdict::CutShort)
            report(problem, PhotoProblem::Incomplete);
        else if (decoding.verdict == JpegVerdict::Damaged)
            report(problem, PhotoProblem::Damaged);
        else if (decoding.verdict == JpegVerdict::TooManyScans)
            report(problem, PhotoProblem::TooManyScans);
        image = turnedUpright(std::move(decoding.image), header.turn);
    } else if (format == "bmp") {
        image = readBmpOverColourZero(reader, header);
    } else {
        bool handled = false;
        if (format == "webp")
            image = decodeWebpStill(data, cancelled, &handled);
        if (!handled)
            image = reader.read();
    }
    // A reader whose device failed may still give what it had decoded.
    if (image.isNull() || cancelled())
        return QImage();
    // What the header said is what came out, or the limit above held
    // against something else.
    const bool turned = header.turn & QImageIOHandler::TransformationRotate90;
    if (image.size() != (turned ? decodeSize.transposed() : decodeSize))
        return QImage();
    report(problem, PhotoProblem::None);
    image = cleaned(image);

    if (way == Way::Reduced) {
        if (!jpeg && reducedDecodeSize(image.size(), longSide).isValid())
            image = thinnedTo(image, reducedDecodeSize(image.size(), longSide));
        return image;
    }
    QSize full;
    if (decodeSize != stored) {
        full = turned ? stored.transposed() : stored;
    } else if (way == Way::Preview && qMax(image.width(), image.height()) >= 2 * longSide) {
        // Scaled down here, the view and the preview never hold a full-size
        // 32-bit copy of a large photo.
        full = image.size();
        image = thinnedTo(image, reducedDecodeSize(full, longSide));
    }
    if (full.isValid())
        PreviewScale::setFullSize(image, full);
    return image;
}

// The photo read as decodePhoto reads it; a read ended by the caller is
// no fault of the photo, whichever step it ended.
QImage readCancellably(
    const QString& path, Way way, int longSide, PhotoProblem* problem, const DecodeCancelled& asked)
{
    Cancellation cancelled(asked);
    QImage image = decodePhoto(path, way, longSide, problem, cancelled);
    if (cancelled.wasSaid()) {
        report(problem, PhotoProblem::Cancelled);
        return QImage();
    }
    return image;
}

} // namespace

QImage readPhoto(const QString& path, PhotoProblem* problem, const DecodeCancelled& cancelled)
{
    return readCancellably(path, Way::Whole, 0, problem, cancelled);
}

QImage readPhotoForPreview(
    const QString& path, int longSide, PhotoProblem* problem, const DecodeCancelled& cancelled)
{
    return readCancellably(path, Way::Preview, longSide, problem, cancelled);
}

QSize reducedDecodeSize(const QSize& stored, int longSide)
{
    // A reader that cannot tell the size reports -1 × -1: scaling by it
    // would give a negative factor and a distorted square.
    if (stored.width() <= 0 || stored.height() <= 0 || longSide <= 0)
        return QSize();
    const double factor = double(longSide) / qMax(stored.width(), stored.height());
    return QSize(qMax(1, qRound(stored.width() * factor)), qMax(1, qRound(stored.height() * factor)));
}

QImage readPhotoReduced(
    const QString& path, int longSide, PhotoProblem* problem, const DecodeCancelled& cancelled)
{
    return readCancellably(path, Way::Reduced, longSide, problem, cancelled);
}

QString photoProblemReason(PhotoProblem problem)
{
    switch (problem) {
    case PhotoProblem::None:
    case PhotoProblem::Unreadable:
    case PhotoProblem::Cancelled:
        return QString();
    case PhotoProblem::TooLarge:
        return QCoreApplication::translate("PhotoReading", "it has more pixels than can be opened");
    case PhotoProblem::Incomplete:
        return QCoreApplication::translate("PhotoReading", "the file is cut off");
    case PhotoProblem::Damaged:
        return QCoreApplication::translate("PhotoReading", "the file is damaged");
    case PhotoProblem::TooManyScans:
        return QCoreApplication::translate("PhotoReading", "it has too many scans to read");
    case PhotoProblem::Missing:
        return QCoreApplication::translate("PhotoReading", "the file is gone");
    }
    return QString();
}

QString photoProblemText(PhotoProblem problem)
{
    if (problem == PhotoProblem::None || problem == PhotoProblem::Cancelled)
        return QString();
    const QString reason = photoProblemReason(problem);
    const QString unreadable = QCoreApplication::translate("PhotoReading", "This photo could not be read");
    return reason.isEmpty() ? unreadable + QLatin1Char('.')
                            : unreadable + QStringLiteral(": ") + reason + QLatin1Char('.');
}

qint64 reducedReadBytes(const QString& path, int longSide)
{
    const PhotoHeader header = readHeader(path);
    // The file's bytes are held while they are decoded; a photo refused
    // from its header costs no more than those.
    const QSize stored = header.size;
    if (stored.isEmpty() || exceedsPixelLimit(stored))
        return header.fileBytes;
    const QSize target = reducedDecodeSize(stored, longSide);
    const auto pixels = [](const QSize& size) { return qint64(size.width()) * size.height(); };

    qint64 decoded = 0;
    if (header.format == "jpeg") {
        // Decoded at the decoder's own step down, then scaled to `target`.
        const int denominator = jpegScaleDenominator(stored, longSide);
        decoded = pixels(QSize((stored.width() + denominator - 1) / denominator,
                      (stored.height() + denominator - 1) / denominator))
            * 4;
    } else {
        decoded = pixels(stored) * decodedPixelBytes(header);
    }
    // Turned upright, the photo is copied once more while the first copy
    // is still held.
    if (header.turn != QImageIOHandler::TransformationNone)
        decoded *= 2;
    // The thinned-out copy (up to four times the thumbnail a side) and the
    // thumbnail itself.
    const qint64 thinning = target.isValid() ? 17 * pixels(target) * widestPixelBytes : 0;
    // A JPEG of several scans keeps its whole frame's coefficients, at full
    // size whatever the scale, far more than the picture at an eighth.
    return header.fileBytes + header.decoderBytes + decoded + thinning;
}

PhotoReadCost photoReadCost(const QString& path)
{
    const PhotoHeader header = readHeader(path);
    PhotoReadCost cost;
    cost.upright = uprightSize(header);
    if (header.size.isEmpty() || exceedsPixelLimit(header.size)) {
        cost.bytes = header.fileBytes;
        return cost;
    }
    const qint64 decoded = qint64(header.size.width()) * header.size.height() * decodedPixelBytes(header);
    // The decoder's buffers go before the picture is turned upright, which
    // copies it while the first copy is still held.
    const qint64 turned = header.turn != QImageIOHandler::TransformationNone ? 2 * decoded : decoded;
    cost.bytes = header.fileBytes + qMax(decoded + header.decoderBytes, turned);
    cost.pixelFormat = header.pixelFormat;
    cost.pictureBytes = decoded;
    return cost;
}

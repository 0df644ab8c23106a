#include "photos/BmpReading.h"

#include "photos/PhotoDecoding.h"

#include "LargePages.h"

#include <QtGlobal>

namespace {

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
//
// `end` is set to where the data end: after the end-of-bitmap code, or at
// the end of the file.
bool runLengthRowsReachTheirEnd(
    const QByteArray& data, qint64 at, qint64 width, qint64 height, int pixelBits, qint64* end = nullptr)
{
    const qint64 size = data.size();
    qint64 x = 0;
    qint64 y = 0;
    qint64 ignored = 0;
    qint64& endAt = end ? *end : ignored;
    endAt = size;
    for (;;) {
        if (at == size)
            return (y == height - 1 && x >= width) || y == height;
        if (at + 2 > size)
            return false;
        if (y >= height) {
            endAt = at + 2;
            return data.at(int(at)) == 0 && data.at(int(at + 1)) == 1;
        }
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
            endAt = at;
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

} // namespace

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

// The BMP `reader` reads, with every pixel its data does not give in colour
// 0. Its decoder writes only the pixels the data gives: those that
// run-length data jumps over, or leaves out by ending a row or the picture
// early, would keep whatever the memory held before, and so would rows a
// short read leaves out. It decodes into a picture it is handed when that
// has the size and pixel format it decodes, so it gets one filled
// beforehand, and a decoder that made a picture of its own instead is not
// trusted.
QImage readBmpOverColourZero(QImageReader& reader, const QSize& size, QImage::Format pixelFormat,
    const std::function<bool()>& cancelled)
{
    QImage image(size, pixelFormat);
    if (image.isNull())
        return QImage();
    // Laid in bands, asking between them: laying a gigabyte takes seconds
    // in small pages, and a Stop would wait for all of it.
    MTools::adviseLargePages(image.bits(), image.sizeInBytes());
    for (int y = 0; y < image.height(); y += rowsBetweenQuestions) {
        if (cancelled())
            return QImage();
        QImage band(image.scanLine(y), image.width(), qMin(rowsBetweenQuestions, image.height() - y),
            image.bytesPerLine(), image.format());
        if (image.depth() <= 8)
            band.fill(0);
        else
            band.fill(image.hasAlphaChannel() ? Qt::transparent : Qt::black);
    }
    const uchar* const filled = image.constBits();
    if (!reader.read(&image) || image.constBits() != filled)
        return QImage();
    return image;
}

// False when a BMP's run-length data end elsewhere than its header's size
// of the data (biSizeImage) says: a byte put in or taken out moves every
// code after it, and the walk through them lands on some end code all the
// same. Encoders state the size of what they wrote there (ImageMagick,
// GIMP), some with the zeros that pad it to whole words; a size of 0, or
// that of the rows unpacked, as a few writers state, tells nothing and is
// taken as it stands.
bool runLengthSizeAgrees(const QByteArray& data)
{
    if (data.size() < 14 + 40 || littleEndian32(data, 14) < 40)
        return true;
    const qint64 pixelsAt = littleEndian32(data, 10);
    const qint64 width = qAbs(qint64(qint32(littleEndian32(data, 18))));
    const qint64 height = qAbs(qint64(qint32(littleEndian32(data, 22))));
    const int bitsPerPixel = littleEndian16(data, 28);
    const quint32 compression = littleEndian32(data, 30);
    const qint64 declared = littleEndian32(data, 34);
    const bool runLength = (compression == 1 && bitsPerPixel == 8) || (compression == 2 && bitsPerPixel == 4);
    if (!runLength || declared == 0 || pixelsAt > data.size() || width > (1 << 28) || height > (1 << 28))
        return true;
    if (declared == (width * bitsPerPixel + 31) / 32 * 4 * height)
        return true;
    qint64 end = 0;
    runLengthRowsReachTheirEnd(data, pixelsAt, width, height, bitsPerPixel, &end);
    // A writer that pads its data to whole words counts the zeros it adds.
    const qint64 padding = pixelsAt + declared - end;
    if (padding < 0 || padding > 3 || pixelsAt + declared > data.size())
        return false;
    for (qint64 at = end; at < pixelsAt + declared; ++at)
        if (data.at(int(at)) != 0)
            return false;
    return true;
}

BmpStart bmpStartThePluginReads(const QByteArray& start)
{
    constexpr int fileHeaderBytes = 14;
    constexpr int windowsHeaderBytes = 40;
    constexpr int version4HeaderBytes = 108;
    constexpr quint32 rgb = 0;
    constexpr quint32 bitFields = 3;
    constexpr quint32 alphaBitFields = 6;
    if (start.size() < fileHeaderBytes + windowsHeaderBytes || !start.startsWith("BM"))
        return BmpStart();
    const quint32 infoBytes = littleEndian32(start, fileHeaderBytes);
    const quint32 compression = littleEndian32(start, fileHeaderBytes + 16);
    const int masksAt = fileHeaderBytes + windowsHeaderBytes;
    int masks = 0; // colour masks given, red first
    qint64 replaced = fileHeaderBytes + infoBytes;
    if ((infoBytes == 52 || infoBytes == 56)
        && (compression == rgb || compression == bitFields || compression == alphaBitFields)) {
        masks = infoBytes == 52 ? 3 : 4;
    } else if (infoBytes == windowsHeaderBytes && compression == alphaBitFields) {
        // The masks follow the header, the alpha mask among them.
        masks = 4;
        replaced += 16;
    } else {
        return BmpStart();
    }
    const qint64 pixelsAt = littleEndian32(start, 10);
    if (start.size() < masksAt + 4 * masks || pixelsAt < replaced)
        return BmpStart();
    QByteArray header = start.left(fileHeaderBytes + windowsHeaderBytes);
    header.reserve(fileHeaderBytes + version4HeaderBytes);
    const auto put32 = [&header](int at, quint32 value) {
        for (int byte = 0; byte < 4; ++byte)
            header[at + byte] = char(value >> (8 * byte));
    };
    put32(fileHeaderBytes, version4HeaderBytes);
    put32(fileHeaderBytes + 16, compression == rgb ? rgb : bitFields);
    header += start.mid(masksAt, 4 * masks);
    header += QByteArray(4 * (4 - masks), 0); // no alpha mask where none is given
    // The rest of the larger header: colour space, end points and gamma
    // stated as none.
    header += QByteArray(version4HeaderBytes - windowsHeaderBytes - 16, 0);
    const qint64 shift = header.size() - replaced;
    put32(10, quint32(pixelsAt + shift));
    const quint32 fileBytes = littleEndian32(start, 2);
    if (fileBytes != 0)
        put32(2, quint32(qint64(fileBytes) + shift));
    return { header, replaced };
}

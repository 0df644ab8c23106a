#include "photos/PhotoReading.h"

#include "BoundedFile.h"
#include "photos/JpegDecoding.h"
#include "photos/PreviewScale.h"

#include <QAtomicInteger>
#include <QBuffer>
#include <QColorSpace>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QTransform>
#include <QtEndian>
#include <QtGlobal>

#include <cstring>
#include <limits>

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

// False when a BMP's pixel data, as its header declares it, runs past the
// end of the file: the reader fills what is missing with black. Uncompressed
// rows have a known length; compressed data is held to the sizes the header
// states, where it states them.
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

// False when a GIF ends before its first picture, the one read, does: the
// reader shows the pixels that did not arrive in the background colour.
// The blocks are walked, so a trailer byte appended to a cut file is read as
// what it is, data. What follows the first picture (more frames, the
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
        case 0x2C: // image: a descriptor, a colour table, the code size, sub-blocks
            if (at + 9 > data.size())
                return false;
            at += 9 + gifColourTableBytes(quint8(data.at(int(at + 8)))) + 1;
            return skipGifSubBlocks(data, at);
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
};

PhotoHeader readHeader(const QString& path)
{
    // Only the header is read: the export measures every photo before it
    // decodes any. Opened on the same terms as the whole read, so a FIFO
    // cannot hold the caller here either.
    PhotoHeader header;
    QFile file;
    if (openRegularFile(path, maximumPhotoFileBytes, QIODevice::ReadOnly, file) != FileReadStatus::Ok)
        return header;
    header.fileBytes = file.size();
    QImageReader reader(&file);
    prepare(reader);
    header.size = decodedSize(reader);
    header.format = reader.format();
    header.pixelFormat = reader.imageFormat();
    header.turn = reader.transformation();
    return header;
}

} // namespace

QSize photoStoredSize(const QString& path)
{
    return readHeader(path).size;
}

QSize photoUprightSize(const QString& path)
{
    const PhotoHeader header = readHeader(path);
    return header.turn & QImageIOHandler::TransformationRotate90 ? header.size.transposed() : header.size;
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

enum class Way {
    Whole, // at full size
    Preview, // for a view `longSide` long, stating the full size
    Reduced, // at `longSide` exactly
};

// The photo at `path` read the one way every photo is read (see the header).
QImage decodePhoto(const QString& path, Way way, int longSide, PhotoProblem* problem)
{
    report(problem, PhotoProblem::Unreadable);
    if (way != Way::Reduced)
        readCount.fetchAndAddRelaxed(1);
    QByteArray data;
    if (readRegularFile(path, maximumPhotoFileBytes, data) != FileReadStatus::Ok)
        return QImage();
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    prepare(reader);
    const QByteArray format = reader.format();
    const QSize stored = decodedSize(reader);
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
        JpegDecoding decoding = decodeJpeg(data, decodeSize != stored ? decodeSize : QSize());
        if (decoding.verdict == JpegVerdict::CutShort)
            report(problem, PhotoProblem::Incomplete);
        else if (decoding.verdict == JpegVerdict::Damaged || decoding.verdict == JpegVerdict::TooManyScans)
            report(problem, PhotoProblem::Damaged);
        image = turnedUpright(std::move(decoding.image), reader.transformation());
    } else {
        image = reader.read();
    }
    if (image.isNull())
        return QImage();
    // What the header said is what came out, or the limit above held
    // against something else.
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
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

} // namespace

QImage readPhoto(const QString& path, PhotoProblem* problem)
{
    return decodePhoto(path, Way::Whole, 0, problem);
}

QImage readPhotoForPreview(const QString& path, int longSide, PhotoProblem* problem)
{
    return decodePhoto(path, Way::Preview, longSide, problem);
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

QImage readPhotoReduced(const QString& path, int longSide, PhotoProblem* problem)
{
    return decodePhoto(path, Way::Reduced, longSide, problem);
}

QString photoProblemReason(PhotoProblem problem)
{
    switch (problem) {
    case PhotoProblem::None:
    case PhotoProblem::Unreadable:
        return QString();
    case PhotoProblem::TooLarge:
        return QCoreApplication::translate("PhotoReading", "it has more pixels than can be opened");
    case PhotoProblem::Incomplete:
        return QCoreApplication::translate("PhotoReading", "the file is cut off");
    case PhotoProblem::Damaged:
        return QCoreApplication::translate("PhotoReading", "the file is damaged");
    }
    return QString();
}

QString photoProblemText(PhotoProblem problem)
{
    if (problem == PhotoProblem::None)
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

    // The widest pixels a reader gives a photo: 16-bit channels with alpha.
    constexpr qint64 widestPixelBytes = 8;
    qint64 decoded = 0;
    if (header.format == "jpeg") {
        // Decoded at the decoder's own step down, then scaled to `target`.
        const int denominator = jpegScaleDenominator(stored, longSide);
        decoded = pixels(QSize((stored.width() + denominator - 1) / denominator,
                      (stored.height() + denominator - 1) / denominator))
            * 4;
    } else {
        const int bits = QImage::toPixelFormat(header.pixelFormat).bitsPerPixel();
        decoded = pixels(stored) * (bits > 0 ? (bits + 7) / 8 : widestPixelBytes);
    }
    // Turned upright, the photo is copied once more while the first copy
    // is still held.
    if (header.turn != QImageIOHandler::TransformationNone)
        decoded *= 2;
    // The thinned-out copy (up to four times the thumbnail a side) and the
    // thumbnail itself.
    const qint64 thinning = target.isValid() ? 17 * pixels(target) * widestPixelBytes : 0;
    return header.fileBytes + decoded + thinning;
}

#include "photos/PhotoReading.h"

#include "BoundedFile.h"
#include "LargePages.h"
#include "photos/BmpReading.h"
#include "photos/ExifOrientation.h"
#include "photos/GifReading.h"
#include "photos/IconReading.h"
#include "photos/JpegDecoding.h"
#include "photos/JpegHeader.h"
#include "photos/PhotoDecoding.h"
#include "photos/PngDecoding.h"
#include "photos/PreviewScale.h"
#include "photos/TiffDecoding.h"
#include "photos/UprightTurn.h"
#include "photos/WebpDecoding.h"

#include <QAtomicInteger>
#include <QBuffer>
#include <QColorSpace>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QtGlobal>

#include <cstring>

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
QImage cleaned(const QImage& image, const DecodeCancelled& cancelled)
{
    return withoutText(image, PreviewScale::OrigSizeKey, cancelled);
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

// Why the data of a photo in `format` cannot give all of its pixels, or
// None, as far as the file's own structure tells: BMP, GIF and icon
// readers paint what is missing black or in the background colour. The
// JPEG decoder tells for itself while it decodes; a reader that meets the
// end of the data fails by itself for the other formats.
PhotoProblem dataProblem(const QByteArray& data, const QByteArray& format, Cancellation& cancelled)
{
    if (format == "gif")
        return gifDataProblem(data, cancelled);
    const bool whole = format == "bmp" ? isWholeBmp(data) : format == "ico" ? isWholeIcon(data) : true;
    if (!whole)
        return PhotoProblem::Incomplete;
    return format == "bmp" && !runLengthSizeAgrees(data) ? PhotoProblem::Damaged : PhotoProblem::None;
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
    // Read by libpng as the decode reads it, in silence: the plug-in's
    // header read prints libpng's errors.
    if (header.format == "png") {
        const PngHeader png = readPngHeader(device);
        if (png.valid) {
            header.size = png.size;
            header.pixelFormat = png.pixelFormat;
            header.decoderBytes = png.decoderBytes;
        }
        // Turned by its eXIf chunk, as browsers and other viewers turn it,
        // as they apply a JPEG's Exif.
        header.turn = exifTurn(pngExifOrientation(device));
        return header;
    }
    // Read by libtiff under our own handlers: the plug-in's header read
    // lets the library print its warnings and errors.
    if (header.format == "tiff") {
        const TiffHeader tiff = readTiffHeader(device);
        if (tiff.valid) {
            header.size = tiff.size;
            header.pixelFormat = tiff.pixelFormat;
            header.decoderBytes = tiff.decoderBytes;
        }
        header.turn = exifTurn(tiff.orientation);
        return header;
    }
    if (header.format != "jpeg") {
        header.size = decodedSize(reader);
        header.pixelFormat = reader.imageFormat();
        // The GIF reader does not say, and paints every frame into a canvas
        // of 32-bit pixels.
        if (header.format == "gif" && header.pixelFormat == QImage::Format_Invalid)
            header.pixelFormat = QImage::Format_ARGB32;
        header.turn = reader.transformation();
        if (header.format == "ico") {
            // A PNG inside is decoded by libpng where it lies, in the
            // format libpng's header gives rather than the one the
            // directory's bit count suggests; the icon reader copies any
            // other picture's bytes out of the file before decoding them.
            const PngHeader png = iconPngHeader(device);
            if (png.valid) {
                header.pixelFormat = png.pixelFormat;
                header.decoderBytes = png.decoderBytes;
            } else {
                header.decoderBytes = iconPictureBytes(device);
            }
        }
        if (header.format == "webp") {
            // The plug-in neither turns a WebP by its Exif orientation nor
            // says its pixel format or what libwebp holds while it decodes;
            // for an animation cut short it cannot say its size either.
            const WebpHeader webp = readWebpHeader(device);
            if (webp.valid)
                header.size = webp.size;
            header.turn = exifTurn(webp.orientation);
            header.pixelFormat = webp.alpha || webp.animated ? QImage::Format_ARGB32 : QImage::Format_RGB32;
            header.decoderBytes = webpDecoderBytes(webp);
        }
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
    const BmpStart bmpStart = bmpStartThePluginReads(file.peek(bmpStartBytes));
    if (!bmpStart.header.isEmpty()) {
        QBuffer start;
        start.setData(bmpStart.header);
        start.open(QIODevice::ReadOnly);
        QImageReader reader(&start);
        prepare(reader);
        PhotoHeader header = headerOf(reader, start);
        header.fileBytes = file.size();
        return header;
    }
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

QImage withoutText(const QImage& image, const QString& key, const DecodeCancelled& cancelled)
{
    if (!image.textKeys().contains(key))
        return image;
    // QImage can set a text but not remove one: the pixels go into a new
    // image that takes every other property along, a band of rows at a
    // time, so that a photo-sized copy hears a Stop.
    QImage clean(image.size(), image.format());
    if (clean.isNull())
        return QImage();
    MTools::adviseLargePages(clean.bits(), clean.sizeInBytes());
    const size_t rowBytes = size_t(qMin(clean.bytesPerLine(), image.bytesPerLine()));
    for (int y = 0; y < image.height(); ++y) {
        if (y % rowsBetweenQuestions == 0 && cancelled && cancelled())
            return QImage();
        std::memcpy(clean.scanLine(y), image.constScanLine(y), rowBytes);
    }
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
        if (status == FileReadStatus::TooLarge)
            report(problem, PhotoProblem::FileTooLarge);
        else if (status == FileReadStatus::Unreadable && !cancelled() && !QFileInfo::exists(path))
            report(problem, PhotoProblem::Missing);
        return QImage();
    }
    CancellableBytes device(data, cancelled);
    // A legal BMP header the plug-in refuses is read as the one it reads.
    const BmpStart bmpStart = bmpStartThePluginReads(data.left(bmpStartBytes));
    if (!bmpStart.header.isEmpty())
        device.replaceStart(bmpStart.header, bmpStart.replaced);
    QImageReader reader(&device);
    prepare(reader);
    const PhotoHeader header = headerOf(reader, device);
    const QByteArray& format = header.format;
    const QSize stored = header.size;
    if (stored.isEmpty()) {
        if (format == "tiff" && isTiffDirectoryCutOff(data))
            report(problem, PhotoProblem::Incomplete);
        return QImage();
    }
    if (exceedsPixelLimit(stored)) {
        report(problem, PhotoProblem::TooLarge);
        return QImage();
    }
    // Before decoding, so that a photo cut short costs no full-size image.
    const PhotoProblem missing = dataProblem(data, format, cancelled);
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
    const DecodeCancelled asked = [&cancelled] { return cancelled(); };
    if (jpeg) {
        JpegDecoding decoding = decodeJpeg(data, decodeSize != stored ? decodeSize : QSize(), asked);
        if (decoding.verdict == JpegVerdict::CutShort)
            report(problem, PhotoProblem::Incomplete);
        else if (decoding.verdict == JpegVerdict::Damaged)
            report(problem, PhotoProblem::Damaged);
        else if (decoding.verdict == JpegVerdict::TooManyScans)
            report(problem, PhotoProblem::TooManyScans);
        image = turnedUpright(std::move(decoding.image), header.turn, asked);
    } else if (format == "png") {
        // Decoded here rather than by the plug-in, which drops a chunk
        // failing its checksum and reads on, and cannot be stopped mid-row.
        PngDecoding decoding = decodePng(data, asked);
        if (decoding.verdict == PngVerdict::CutShort)
            report(problem, PhotoProblem::Incomplete);
        else if (decoding.verdict == PngVerdict::Damaged)
            report(problem, PhotoProblem::Damaged);
        image = turnedUpright(std::move(decoding.image), header.turn, asked);
    } else if (format == "ico" && !iconPng(data).png.isEmpty()) {
        // A PNG inside is decoded as a PNG file is, for libpng's verdict:
        // the icon plug-in hands it to Qt's PNG reader, which calls any
        // damage unreadable. Not turned: the icon plug-in turns nothing.
        const IconPng icon = iconPng(data);
        PngDecoding decoding = decodePng(icon.png, asked);
        if (decoding.verdict == PngVerdict::CutShort)
            report(problem, PhotoProblem::Incomplete);
        else if (decoding.verdict == PngVerdict::Damaged)
            report(problem, PhotoProblem::Damaged);
        image = std::move(decoding.image);
        // The icon plug-in's mark of the depth its directory states.
        if (!image.isNull())
            image.setText(QStringLiteral("_q_icoOrigDepth"), QString::number(icon.bitCount));
    } else if (format == "bmp") {
        image = readBmpOverColourZero(reader, header.size, header.pixelFormat, asked);
    } else if (format == "gif") {
        // Decoded here rather than by the plug-in, which clears the whole
        // canvas in one call before its first pixel.
        image = decodeGif(data, cancelled);
    } else if (format == "tiff") {
        // Decoded here rather than by the plug-in, which passes on none of
        // libtiff's reports and decodes a strip, however large, in one go.
        TiffDecoding decoding = decodeTiff(data, asked);
        if (decoding.verdict == TiffVerdict::CutShort)
            report(problem, PhotoProblem::Incomplete);
        else if (decoding.verdict == TiffVerdict::Damaged)
            report(problem, PhotoProblem::Damaged);
        image = turnedUpright(std::move(decoding.image), header.turn, asked);
    } else {
        WebpDecoding webp;
        if (format == "webp") {
            webp = decodeWebp(data, cancelled);
            if (webp.verdict == WebpVerdict::CutShort)
                report(problem, PhotoProblem::Incomplete);
            else if (webp.verdict == WebpVerdict::Damaged)
                report(problem, PhotoProblem::Damaged);
        }
        image = webp.verdict == WebpVerdict::LeftToPlugin ? reader.read() : std::move(webp.image);
        // The plug-in turns no WebP by its orientation.
        if (format == "webp")
            image = turnedUpright(std::move(image), header.turn, asked);
    }
    // A reader whose device failed may still give what it had decoded.
    if (image.isNull() || cancelled())
        return QImage();
    // What the header said is what came out, or the limit above held
    // against something else.
    const bool turned = header.turn & QImageIOHandler::TransformationRotate90;
    if (image.size() != (turned ? decodeSize.transposed() : decodeSize))
        return QImage();
    image = cleaned(image, asked);
    if (image.isNull())
        return QImage();
    report(problem, PhotoProblem::None);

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
    case PhotoProblem::FileTooLarge:
        return QCoreApplication::translate("PhotoReading", "the file is too large to be opened");
    case PhotoProblem::EmptyFrame:
        return QCoreApplication::translate("PhotoReading", "its first frame has no pixels");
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

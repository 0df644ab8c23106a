#include "batch/TiffWriting.h"

#include <QColorSpace>
#include <QIODevice>

#include <algorithm>
#include <cstdarg>
#include <limits>
#include <memory>
#include <vector>

#include <tiffio.h>

namespace {

// Qt's writer gives each strip as many rows as fit in 4 MB.
constexpr qint64 stripTarget = qint64(4) << 20;
// The directory's tags, the strips' offsets and lengths, the colour profile
// and libtiff's own state.
constexpr qint64 directoryBytes = qint64(1) << 20;

// Where libtiff writes: the device, from where it stood when the encode
// began.
struct Target {
    QIODevice* device = nullptr;
    qint64 start = 0;
    // Once the encode has given up, libtiff's last flush writes nothing.
    bool abandoned = false;
    // libtiff reported an error: the file is not what it should be.
    bool failed = false;
};

tmsize_t writeTarget(thandle_t handle, void* data, tmsize_t length)
{
    Target& target = *static_cast<Target*>(handle);
    if (target.abandoned)
        return -1;
    // A short write is one libtiff reports, as it compares the count.
    return tmsize_t(target.device->write(static_cast<const char*>(data), qint64(length)));
}

tmsize_t readNothing(thandle_t, void*, tmsize_t)
{
    return 0;
}

toff_t seekTarget(thandle_t handle, toff_t offset, int whence)
{
    Target& target = *static_cast<Target*>(handle);
    QIODevice& device = *target.device;
    const qint64 base = whence == SEEK_CUR ? device.pos() - target.start
        : whence == SEEK_END               ? device.size() - target.start
                                           : 0;
    if (base < 0 || offset > quint64(std::numeric_limits<qint64>::max() - target.start - base)
        || !device.seek(target.start + base + qint64(offset)))
        return toff_t(-1);
    return toff_t(device.pos() - target.start);
}

int closeNothing(thandle_t)
{
    return 0;
}

toff_t targetSize(thandle_t handle)
{
    const Target& target = *static_cast<Target*>(handle);
    return toff_t(std::max<qint64>(0, target.device->size() - target.start));
}

int mapNothing(thandle_t, void**, toff_t*)
{
    return 0;
}

void unmapNothing(thandle_t, void*, toff_t)
{
}

// libtiff's own handlers print on stderr; here an error fails the encode,
// which reports the photo as not encoded, and a warning is dropped.
int onError(TIFF*, void* user, const char*, const char*, va_list)
{
    static_cast<Target*>(user)->failed = true;
    return 1;
}

int onWarning(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

struct CloseTiff {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using Tiff = std::unique_ptr<TIFF, CloseTiff>;

// How the picture's rows become the file's samples.
enum class Samples { Grey, Rgb, Rgba };

// Row `y` of `image` as the file's samples, as Qt converts it: grey bytes
// as they are; red, green and blue of each pixel word; and alpha after
// them, premultiplied or not as the picture holds it.
void fileRow(const QImage& image, int y, Samples samples, uchar* out)
{
    if (samples == Samples::Grey) {
        std::copy_n(image.constScanLine(y), image.width(), out);
        return;
    }
    const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
        *out++ = uchar(qRed(in[x]));
        *out++ = uchar(qGreen(in[x]));
        *out++ = uchar(qBlue(in[x]));
        if (samples == Samples::Rgba)
            *out++ = uchar(qAlpha(in[x]));
    }
}

// The tags Qt's writer sets, in its order: size, layout, resolution,
// orientation, colour profile, then the samples.
bool setTags(TIFF* tiff, const QImage& image, Samples samples)
{
    if (!TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(image.width()))
        || !TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(image.height()))
        || !TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG))
        return false;
    // Whole dots per centimetre where the picture has them, else dots per
    // inch, rounded.
    const int perMeterX = image.dotsPerMeterX();
    const int perMeterY = image.dotsPerMeterY();
    const bool metric = perMeterX % 100 == 0 && perMeterY % 100 == 0;
    if (!TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, metric ? RESUNIT_CENTIMETER : RESUNIT_INCH)
        || !TIFFSetField(tiff, TIFFTAG_XRESOLUTION,
            metric ? perMeterX / 100.0 : double(static_cast<float>(image.logicalDpiX())))
        || !TIFFSetField(tiff, TIFFTAG_YRESOLUTION,
            metric ? perMeterY / 100.0 : double(static_cast<float>(image.logicalDpiY())))
        || !TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT))
        return false;
    if (image.colorSpace().isValid()) {
        const QByteArray profile = image.colorSpace().iccProfile();
        if (!TIFFSetField(tiff, TIFFTAG_ICCPROFILE, uint32_t(profile.size()), profile.constData()))
            return false;
    }
    if (samples == Samples::Grey) {
        if (!TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK)
            || !TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE)
            || !TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8))
            return false;
    } else {
        if (!TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB)
            || !TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE)
            || !TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples == Samples::Rgba ? 4 : 3)
            || !TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8))
            return false;
        if (samples == Samples::Rgba) {
            const uint16_t alpha
                = image.format() == QImage::Format_ARGB32 ? EXTRASAMPLE_UNASSALPHA : EXTRASAMPLE_ASSOCALPHA;
            if (!TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &alpha))
                return false;
        }
    }
    const qint64 rowBytes = std::max<qint64>(1, qint64(TIFFScanlineSize(tiff)));
    const qint64 rows = std::clamp<qint64>(stripTarget / rowBytes, 1, std::numeric_limits<uint32_t>::max());
    return TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, uint32_t(rows)));
}

Tiff openTiff(Target& target)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options)
        return Tiff();
    TIFFOpenOptionsSetErrorHandlerExtR(options, onError, &target);
    TIFFOpenOptionsSetWarningHandlerExtR(options, onWarning, nullptr);
    Tiff tiff(TIFFClientOpenExt("output", "w", &target, readNothing, writeTarget, seekTarget, closeNothing,
        targetSize, mapNothing, unmapNothing, options));
    TIFFOpenOptionsFree(options);
    return tiff;
}

} // namespace

WriterResult writeTiff(QIODevice& device, const QImage& image, const EncodeCancelled& cancelled)
{
    Samples samples = Samples::Rgba;
    switch (image.format()) {
    case QImage::Format_Grayscale8:
        samples = Samples::Grey;
        break;
    case QImage::Format_RGB32:
        samples = Samples::Rgb;
        break;
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        break;
    default:
        return WriterResult::LeftToQt;
    }
    if (device.isSequential())
        return WriterResult::Failed;
    Target target;
    target.device = &device;
    target.start = device.pos();
    Tiff tiff = openTiff(target);
    // Given up, the handle is closed without a write: what it would flush
    // is a file cut short.
    const auto givenUp = [&target] {
        target.abandoned = true;
        return WriterResult::Failed;
    };
    if (!tiff || target.failed || !setTags(tiff.get(), image, samples))
        return givenUp();
    const int channels = samples == Samples::Grey ? 1 : samples == Samples::Rgb ? 3 : 4;
    std::vector<uchar> row(size_t(image.width()) * size_t(channels));
    for (int y = 0; y < image.height(); ++y) {
        // Asked at every row: libtiff hands a strip to the device only
        // once it is full, about 4 MB.
        if (cancelled && cancelled())
            return givenUp();
        fileRow(image, y, samples, row.data());
        if (TIFFWriteScanline(tiff.get(), row.data(), uint32_t(y), 0) != 1)
            return givenUp();
    }
    // The last strip and the directory go out here: closing the handle
    // would hide a failure to write them.
    if (!TIFFFlush(tiff.get()) || target.failed)
        return givenUp();
    tiff.reset();
    return target.failed ? WriterResult::Failed : WriterResult::Written;
}

qint64 tiffEncodingBytes(const QSize& picture)
{
    const qint64 rowBytes = qint64(std::max(picture.width(), 0)) * 4;
    const qint64 pictureBytes = rowBytes * std::max(picture.height(), 0);
    // libtiff holds a strip, a tenth more and at least 8 KiB to gather it.
    const qint64 strip = std::min(pictureBytes, std::max(stripTarget, rowBytes));
    return pictureBytes + std::max<qint64>(strip + strip / 10, 8 << 10) + rowBytes + directoryBytes;
}

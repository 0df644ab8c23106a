#include "photos/PngDecoding.h"

#include "LargePages.h"

#include <QColorSpace>
#include <QIODevice>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QSysInfo>

#include <png.h>

#include <cstring>

namespace {

// Where libpng reads from, and what it said on the way. Nothing here may
// need a destructor: an error leaves by longjmp.
struct PngSource {
    const QByteArray* data; // the whole file, or
    QIODevice* device; // a file read as far as libpng asks
    qint64 at;
    const DecodeCancelled* cancelled;
    bool stopped; // the caller ended the decode
    bool ranOut; // libpng asked for bytes past the end of the data
    bool damaged; // a chunk failed its check, or its data were more than the picture
    bool rowsDone; // every row of the picture was decoded
    bool noPicture; // the picture could not be allocated
};

PngSource& sourceOf(png_structp png)
{
    return *static_cast<PngSource*>(png_get_io_ptr(png));
}

bool askCancelled(PngSource& source)
{
    if (!source.stopped && source.cancelled && *source.cancelled && (*source.cancelled)())
        source.stopped = true;
    return source.stopped;
}

void readBytes(png_structp png, png_bytep out, size_t length)
{
    PngSource& source = sourceOf(png);
    // libpng reads image data a few kilobytes at a time: asked here, a
    // Stop is heard inside one long row too.
    if (askCancelled(source))
        png_error(png, "cancelled");
    if (source.device) {
        if (source.device->read(reinterpret_cast<char*>(out), qint64(length)) != qint64(length)) {
            source.ranOut = true;
            png_error(png, "end of data");
        }
        return;
    }
    if (qint64(length) > source.data->size() - source.at) {
        source.ranOut = true;
        png_error(png, "end of data");
    }
    std::memcpy(out, source.data->constData() + source.at, length);
    source.at += qint64(length);
}

// Quiet: the default handlers print every message on the standard error.
[[noreturn]] void leaveOnError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// Warnings that mean the data are not what was written: a chunk whose
// checksum does not match (libpng drops an ancillary one and reads on),
// image data that go on past the last row or fail the stream's own check
// once the rows are done. Others (an sRGB profile known to be off, an
// unusual value in an ancillary chunk) leave the picture whole.
void noteWarning(png_structp png, png_const_charp message)
{
    const char* const text = message ? message : "";
    if (std::strstr(text, "CRC error") || std::strncmp(text, "IDAT:", 5) == 0
        || std::strcmp(text, "Too many IDATs found") == 0)
        sourceOf(png).damaged = true;
}

png_structp createReader(PngSource& source)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, leaveOnError, noteWarning);
    if (!png)
        return nullptr;
    // As the image plug-in sets it: some encoders declare a smaller window
    // than their data use.
    png_set_option(png, PNG_MAXIMUM_INFLATE_WINDOW, PNG_OPTION_ON);
    // Each text kept may hold megabytes once inflated; the ones past this
    // many are skipped (counted with the one libpng keeps in reserve).
    png_set_chunk_cache_max(png, maximumPngTexts + 1);
    png_set_read_fn(png, &source, readBytes);
    return png;
}

// The pixel format the image plug-in decodes into, as it chooses it.
QImage::Format pluginFormat(png_structp png, png_infop info)
{
    const int depth = png_get_bit_depth(png, info);
    const int type = png_get_color_type(png, info);
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS);
    png_colorp palette = nullptr;
    int paletteSize = 0;
    if (type == PNG_COLOR_TYPE_GRAY) {
        if (depth == 1)
            return QImage::Format_Mono;
        if (depth == 16)
            return transparency ? QImage::Format_RGBA64 : QImage::Format_Grayscale16;
        if (depth == 8 && !transparency)
            return QImage::Format_Grayscale8;
        return QImage::Format_Indexed8;
    }
    if (type == PNG_COLOR_TYPE_PALETTE && png_get_PLTE(png, info, &palette, &paletteSize)
        && paletteSize <= 256)
        return depth == 1 ? QImage::Format_Mono : QImage::Format_Indexed8;
    const bool alpha = (type & PNG_COLOR_MASK_ALPHA) || transparency;
    if (depth == 16)
        return alpha ? QImage::Format_RGBA64 : QImage::Format_RGBX64;
    return alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
}

// libpng's transformations to the plug-in's pixels, and the picture they
// go into, its colour table set.
void setUpPixels(png_structp png, png_infop info, QImage& image)
{
    const int width = int(png_get_image_width(png, info));
    const int height = int(png_get_image_height(png, info));
    const int depth = png_get_bit_depth(png, info);
    const int type = png_get_color_type(png, info);
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS);
    const QImage::Format format = pluginFormat(png, info);
    constexpr bool littleEndian = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    png_bytep transparentEntries = nullptr;
    int transparentCount = 0;
    png_color_16p transparentColour = nullptr;
    png_set_interlace_handling(png);

    if (type == PNG_COLOR_TYPE_GRAY) {
        if (format == QImage::Format_Mono) {
            png_set_invert_mono(png);
            png_read_update_info(png, info);
            image = QImage(width, height, format);
            if (image.isNull())
                return;
            // Black is colour 1, as the inverted bits have it.
            image.setColorCount(2);
            image.setColor(1, qRgb(0, 0, 0));
            image.setColor(0, qRgb(255, 255, 255));
            if (png_get_tRNS(png, info, &transparentEntries, &transparentCount, &transparentColour)
                && transparentColour) {
                if (transparentColour->gray == 0)
                    image.setColor(1, qRgba(0, 0, 0, 0));
                else if (transparentColour->gray == 1)
                    image.setColor(0, qRgba(255, 255, 255, 0));
            }
        } else if (format == QImage::Format_Grayscale16) {
            image = QImage(width, height, format);
            if (image.isNull())
                return;
            png_read_update_info(png, info);
            if (littleEndian)
                png_set_swap(png);
        } else if (depth == 16) {
            if (transparency)
                png_set_expand(png);
            else
                png_set_filler(png, 0xffff, PNG_FILLER_AFTER);
            png_set_gray_to_rgb(png);
            image = QImage(width, height, format);
            if (image.isNull())
                return;
            png_read_update_info(png, info);
            if (littleEndian)
                png_set_swap(png);
        } else if (format == QImage::Format_Grayscale8) {
            png_set_expand(png);
            image = QImage(width, height, format);
            if (image.isNull())
                return;
            png_read_update_info(png, info);
        } else {
            if (depth < 8)
                png_set_packing(png);
            const int colours = depth < 8 ? 1 << depth : 256;
            png_read_update_info(png, info);
            image = QImage(width, height, format);
            if (image.isNull())
                return;
            image.setColorCount(colours);
            for (int i = 0; i < colours; ++i) {
                const int grey = i * 255 / (colours - 1);
                image.setColor(i, qRgba(grey, grey, grey, 0xff));
            }
            if (png_get_tRNS(png, info, &transparentEntries, &transparentCount, &transparentColour)
                && transparentColour && transparentColour->gray < colours)
                image.setColor(transparentColour->gray, 0);
        }
        return;
    }
    if (format == QImage::Format_Mono || format == QImage::Format_Indexed8) {
        if (depth != 1)
            png_set_packing(png);
        png_read_update_info(png, info);
        image = QImage(width, height, format);
        if (image.isNull())
            return;
        png_colorp palette = nullptr;
        int paletteSize = 0;
        png_get_PLTE(png, info, &palette, &paletteSize);
        image.setColorCount(format == QImage::Format_Mono ? 2 : paletteSize);
        int i = 0;
        if (png_get_tRNS(png, info, &transparentEntries, &transparentCount, &transparentColour)
            && transparentEntries)
            for (; i < transparentCount; ++i)
                image.setColor(
                    i, qRgba(palette[i].red, palette[i].green, palette[i].blue, transparentEntries[i]));
        for (; i < paletteSize; ++i)
            image.setColor(i, qRgba(palette[i].red, palette[i].green, palette[i].blue, 0xff));
        if (littleEndian)
            png_set_bgr(png);
        return;
    }
    if (depth == 16) {
        // The plug-in leaves the tRNS colour of 16-bit colour unexpanded:
        // three samples a pixel go into rows of four, and the last quarter
        // of each row keeps whatever the memory held. Expanded here, as the
        // plug-in expands it for grey, that colour is transparent.
        if (format == QImage::Format_RGBX64)
            png_set_filler(png, 0xffff, PNG_FILLER_AFTER);
        else if (transparency)
            png_set_expand(png);
        if (!(type & PNG_COLOR_MASK_COLOR))
            png_set_gray_to_rgb(png);
        image = QImage(width, height, format);
        if (image.isNull())
            return;
        png_read_update_info(png, info);
        if (littleEndian)
            png_set_swap(png);
        return;
    }
    // 32 bits a pixel, ARGB in the machine's order.
    png_set_expand(png);
    if (type == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if (format == QImage::Format_RGB32)
        png_set_filler(png, 0xff, littleEndian ? PNG_FILLER_AFTER : PNG_FILLER_BEFORE);
    image = QImage(width, height, format);
    if (image.isNull())
        return;
    if (!littleEndian)
        png_set_swap_alpha(png);
    else
        png_set_bgr(png);
    png_read_update_info(png, info);
}

// A point Qt takes for a chromaticity, as it checks a cHRM chunk's.
bool isChromaticity(const QPointF& point)
{
    return point.x() >= 0 && point.x() <= 1 && point.y() > 0 && point.y() <= 1 && point.x() + point.y() <= 1;
}

// The colour space the plug-in gives: an ICC profile above an sRGB chunk
// above a gamma (with the primaries of cHRM, or sRGB's). The gamma is
// never applied to the pixels.
QColorSpace colourSpaceOf(png_structp png, png_infop info)
{
    QColorSpace space;
    enum { None, Gamma, Srgb, Icc } from = None;
    if (png_get_valid(png, info, PNG_INFO_iCCP)) {
        png_charp name = nullptr;
        int compression = 0;
        png_bytep profile = nullptr;
        png_uint_32 length = 0;
        png_get_iCCP(png, info, &name, &compression, &profile, &length);
        space = QColorSpace::fromIccProfile(QByteArray(reinterpret_cast<const char*>(profile), int(length)));
        if (space.isValid())
            from = Icc;
    }
    if (png_get_valid(png, info, PNG_INFO_sRGB)) {
        int intent = -1;
        png_get_sRGB(png, info, &intent);
        if (intent >= 0 && intent <= 3 && from <= Srgb) {
            space = QColorSpace::SRgb;
            from = Srgb;
        }
    }
    if (png_get_valid(png, info, PNG_INFO_gAMA)) {
        double fileGamma = 0;
        png_get_gAMA(png, info, &fileGamma);
        // In single precision, as the plug-in holds it.
        const float gamma = float(fileGamma);
        if (gamma > 0.0f && from <= Gamma) {
            double whiteX = 0, whiteY = 0, redX = 0, redY = 0, greenX = 0, greenY = 0, blueX = 0, blueY = 0;
            if (png_get_valid(png, info, PNG_INFO_cHRM))
                png_get_cHRM(png, info, &whiteX, &whiteY, &redX, &redY, &greenX, &greenY, &blueX, &blueY);
            const QPointF white(whiteX, whiteY);
            const QPointF red(redX, redY);
            const QPointF green(greenX, greenY);
            const QPointF blue(blueX, blueY);
            space = isChromaticity(white) && isChromaticity(red) && isChromaticity(green)
                    && isChromaticity(blue)
                ? QColorSpace(white, red, green, blue, QColorSpace::TransferFunction::Gamma, 1.0f / gamma)
                : QColorSpace(
                    QColorSpace::Primaries::SRgb, QColorSpace::TransferFunction::Gamma, 1.0f / gamma);
            from = Gamma;
        }
    }
    return from == None ? QColorSpace() : space;
}

// The texts of `info` as key and value, in the order met.
void addTexts(png_structp png, png_infop info, QStringList& texts)
{
    png_textp text = nullptr;
    int count = 0;
    png_get_text(png, info, &text, &count);
    for (int i = 0; i < count; ++i) {
        texts << QString::fromLatin1(text[i].key);
        if (text[i].itxt_length)
            texts << QString::fromUtf8(text[i].text, int(text[i].itxt_length));
        else
            texts << QString::fromLatin1(text[i].text, int(text[i].text_length));
    }
}

// Whether the data end in zeros: a PNG ends in its end chunk's checksum,
// so these are the fill of a file cut short, whatever libpng made of them.
bool endsInZeroFill(const QByteArray& data)
{
    constexpr int fillBytes = 4;
    return data.size() >= fillBytes && data.endsWith(QByteArray(fillBytes, 0));
}

// Runs libpng over the data into `image`; true when every row was read
// and libpng read on to the end chunk without an error, false when it left
// by longjmp.
bool runDecoder(png_structp png, png_infop info, png_infop endInfo, PngSource& source, QImage& image,
    QStringList& texts, QColorSpace& space)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    addTexts(png, info, texts);
    space = colourSpaceOf(png, info);
    setUpPixels(png, info, image);
    if (image.isNull()) {
        source.noPicture = true;
        return false;
    }
    // Before a row is written: a Stop waits for the picture to be freed.
    MTools::adviseLargePages(image.bits(), image.sizeInBytes());
    const int passes = png_set_interlace_handling(png);
    const int height = image.height();
    uchar* const bits = image.bits();
    const qsizetype bytesPerLine = image.bytesPerLine();
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < height; ++y) {
            if (askCancelled(source))
                return false;
            png_read_row(png, bits + y * bytesPerLine, nullptr);
        }
    source.rowsDone = true;
    png_read_end(png, endInfo);
    return true;
}

PngVerdict verdictOf(const PngSource& source, bool ran, const QByteArray& data)
{
    if (source.stopped)
        return PngVerdict::Cancelled;
    if (source.noPicture)
        return PngVerdict::Broken;
    // Whatever libpng made of zero fill, it is the end of a cut file.
    if ((!ran || source.damaged) && endsInZeroFill(data))
        return PngVerdict::CutShort;
    if (source.damaged)
        return PngVerdict::Damaged;
    if (ran)
        return PngVerdict::Whole;
    // What follows the last row may be missing, not wrong.
    if (source.ranOut)
        return source.rowsDone ? PngVerdict::Whole : PngVerdict::CutShort;
    return PngVerdict::Damaged;
}

} // namespace

PngHeader readPngHeader(QIODevice& device)
{
    PngHeader header;
    const qint64 start = device.pos();
    if (!device.seek(0))
        return header;
    PngSource source {};
    source.device = &device;
    png_structp png = createReader(source);
    if (!png) {
        device.seek(start);
        return header;
    }
    png_infop info = png_create_info_struct(png);
    if (info && !setjmp(png_jmpbuf(png))) {
        png_read_info(png, info);
        header.size = QSize(int(qMin<png_uint_32>(png_get_image_width(png, info), 0x7fffffff)),
            int(qMin<png_uint_32>(png_get_image_height(png, info), 0x7fffffff)));
        header.pixelFormat = pluginFormat(png, info);
        // The row libpng decodes into (at most 8 bytes a pixel once
        // transformed) and the previous row it filters against. Its fixed
        // part, the inflater's window and state (under 50 KB, as the image
        // plug-in's), is no photo's own, as no reader's fixed part is.
        header.decoderBytes = 2 * (qint64(header.size.width()) * 8 + 64);
        header.valid = true;
    }
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    device.seek(start);
    return header;
}

PngDecoding decodePng(const QByteArray& data, const DecodeCancelled& cancelled)
{
    PngDecoding result;
    PngSource source {};
    source.data = &data;
    source.cancelled = &cancelled;
    png_structp png = createReader(source);
    if (!png)
        return result;
    png_infop info = png_create_info_struct(png);
    png_infop endInfo = info ? png_create_info_struct(png) : nullptr;
    if (!endInfo) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return result;
    }
    QImage image;
    QStringList texts;
    QColorSpace space;
    const bool ran = runDecoder(png, info, endInfo, source, image, texts, space);
    result.verdict = verdictOf(source, ran, data);
    if (result.verdict == PngVerdict::Whole && !image.isNull()) {
        // The texts after the picture, as far as they came.
        addTexts(png, endInfo, texts);
        image.setDotsPerMeterX(int(png_get_x_pixels_per_meter(png, info)));
        image.setDotsPerMeterY(int(png_get_y_pixels_per_meter(png, info)));
        png_int_32 offsetX = 0;
        png_int_32 offsetY = 0;
        int unit = PNG_OFFSET_PIXEL;
        png_get_oFFs(png, info, &offsetX, &offsetY, &unit);
        if (unit == PNG_OFFSET_PIXEL)
            image.setOffset(QPoint(offsetX, offsetY));
        // An index past the palette is colour 0, as the plug-in has it.
        if (png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE
            && image.format() == QImage::Format_Indexed8) {
            const int colours = image.colorCount();
            for (int y = 0; y < image.height(); ++y) {
                uchar* row = image.scanLine(y);
                for (uchar* pixel = row; pixel < row + image.width(); ++pixel)
                    if (*pixel >= colours)
                        *pixel = 0;
            }
        }
        for (int i = 0; i + 1 < texts.size(); i += 2)
            image.setText(texts.at(i), texts.at(i + 1));
        if (space.isValid())
            image.setColorSpace(space);
        result.image = std::move(image);
    }
    png_destroy_read_struct(&png, &info, &endInfo);
    if (result.verdict == PngVerdict::Whole && result.image.isNull())
        result.verdict = PngVerdict::Broken;
    return result;
}

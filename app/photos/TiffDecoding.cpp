#include "photos/TiffDecoding.h"

#include "LargePages.h"

#include <QColorSpace>
#include <QIODevice>
#include <QSize>
#include <QVector>
#include <QtEndian>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include <tiffio.h>

namespace {

// Where libtiff reads from: a photo's bytes in memory, which it is handed
// as a mapping and reads in place, or a device for the directory alone. A
// read never fails with -1: libtiff fills what a read did not give with
// zeros from the count it was told, and -1 makes it write before its buffer.
struct Source {
    const char* bytes = nullptr;
    qint64 size = 0;
    qint64 at = 0;
    QIODevice* device = nullptr;
};

tmsize_t readSource(thandle_t handle, void* buffer, tmsize_t length)
{
    Source& source = *static_cast<Source*>(handle);
    if (length <= 0)
        return 0;
    if (source.device)
        return tmsize_t(qMax<qint64>(0, source.device->read(static_cast<char*>(buffer), qint64(length))));
    const qint64 count = qBound<qint64>(0, source.size - source.at, qint64(length));
    if (count > 0)
        std::memcpy(buffer, source.bytes + source.at, size_t(count));
    source.at += count;
    return tmsize_t(count);
}

tmsize_t writeNothing(thandle_t, void*, tmsize_t)
{
    return 0;
}

toff_t seekSource(thandle_t handle, toff_t offset, int whence)
{
    Source& source = *static_cast<Source*>(handle);
    const quint64 base = whence == SEEK_CUR ? quint64(source.at)
        : whence == SEEK_END                ? quint64(source.size)
                                            : 0;
    // Past the end a read gives nothing, which the library reports; an
    // offset that would wrap lands past the end too.
    const quint64 target = offset > std::numeric_limits<quint64>::max() - base
        ? std::numeric_limits<quint64>::max()
        : base + offset;
    source.at = qint64(qMin<quint64>(target, quint64(source.size)));
    if (source.device)
        source.device->seek(source.at);
    return target;
}

int closeNothing(thandle_t)
{
    return 0;
}

toff_t sourceSize(thandle_t handle)
{
    return toff_t(static_cast<Source*>(handle)->size);
}

int mapSource(thandle_t handle, void** base, toff_t* size)
{
    Source& source = *static_cast<Source*>(handle);
    if (!source.bytes)
        return 0;
    // The library only reads a mapping opened for reading: data it must
    // change (bits in the other order) it copies first.
    *base = const_cast<char*>(source.bytes);
    *size = toff_t(source.size);
    return 1;
}

void unmapNothing(thandle_t, void*, toff_t)
{
}

// What the library reported while it read the directory and the pixels.
struct Reports {
    bool decoding = false; // the directory is read: the pixels are being decoded
    bool damage = false;
};

bool contains(const char* message, const char* part)
{
    return std::strstr(message, part) != nullptr;
}

// Warnings on the directory that leave every pixel as its writer meant it:
// private tags, an order or a text as writers get them slightly wrong, a
// count of extra samples that the library sets right, links between later
// pictures. Every other one drops a value or puts one of its own in its
// place (a colour map, a strip's length, the photometric), or says the
// data could not be read.
bool isHarmlessDirectoryWarning(const char* message)
{
    for (const char* harmless :
        { "Unknown field with tag", "Registering anonymous field", "not sorted in ascending order",
            "ASCII value for tag", "Sum of Photometric type-related", "IFD looping", "Nonstandard tile" })
        if (contains(message, harmless))
            return true;
    return false;
}

// While the pixels are decoded, only codes written by an old version of the
// library itself are no damage; every other warning says that the codec
// met data that did not decode as it should (bad code words, data ending
// before the strip, runs past the row, libjpeg's own warnings).
bool isHarmlessDecodingWarning(const char* message)
{
    return contains(message, "Old-style LZW codes");
}

int onError(TIFF*, void* user, const char*, const char*, va_list)
{
    static_cast<Reports*>(user)->damage = true;
    // Handled: the process's own error handler hears nothing of a photo.
    return 1;
}

int onWarning(TIFF*, void* user, const char*, const char* format, va_list arguments)
{
    Reports& reports = *static_cast<Reports*>(user);
    char message[1024];
    std::vsnprintf(message, sizeof message, format, arguments);
    if (reports.decoding ? !isHarmlessDecodingWarning(message) : !isHarmlessDirectoryWarning(message))
        reports.damage = true;
    return 1;
}

struct CloseTiff {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using Tiff = std::unique_ptr<TIFF, CloseTiff>;

Tiff openTiff(Source& source, Reports& reports)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options)
        return Tiff();
    TIFFOpenOptionsSetErrorHandlerExtR(options, onError, &reports);
    TIFFOpenOptionsSetWarningHandlerExtR(options, onWarning, &reports);
    // "r" as the plug-in opens it: uncompressed single strips are read in
    // pieces of the library's own choosing.
    Tiff tiff(TIFFClientOpenExt("photo", "r", &source, readSource, writeNothing, seekSource, closeNothing,
        sourceSize, mapSource, unmapNothing, options));
    TIFFOpenOptionsFree(options);
    return tiff;
}

// What the file's own structure says of its first directory, before the
// library reads it: an entry or a value past the end of the file is cut
// off; an entry of tag 0 is one zeroed, which the library skips without a
// word when the tag it held was optional.
enum class Structure { Sound, CutShort, Damaged };

Structure directoryStructure(const QByteArray& data)
{
    const qint64 size = data.size();
    if (size < 8)
        return Structure::CutShort;
    const bool little = data.startsWith("II");
    if (!little && !data.startsWith("MM"))
        return Structure::Sound; // not one: the library says so itself
    const auto number = [&](qint64 at, int bytes) -> quint64 {
        const uchar* p = reinterpret_cast<const uchar*>(data.constData()) + at;
        switch (bytes) {
        case 2:
            return little ? qFromLittleEndian<quint16>(p) : qFromBigEndian<quint16>(p);
        case 4:
            return little ? qFromLittleEndian<quint32>(p) : qFromBigEndian<quint32>(p);
        default:
            return little ? qFromLittleEndian<quint64>(p) : qFromBigEndian<quint64>(p);
        }
    };
    const quint64 version = number(2, 2);
    const bool big = version == 43;
    if (!big && version != 42)
        return Structure::Sound;
    if (big && size < 16)
        return Structure::CutShort;
    const int countBytes = big ? 8 : 2;
    const int offsetBytes = big ? 8 : 4;
    const int entryBytes = big ? 20 : 12;
    const quint64 directory = big ? number(8, 8) : number(4, 4);
    if (directory > quint64(size) || quint64(size) - directory < quint64(countBytes))
        return Structure::CutShort;
    const quint64 entries = number(qint64(directory), countBytes);
    if (entries > (quint64(size) - directory - countBytes) / entryBytes)
        return Structure::CutShort;
    static const int typeBytes[] = { 0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4, 0, 0, 8, 8, 8 };
    for (quint64 i = 0; i < entries; ++i) {
        const qint64 at = qint64(directory) + countBytes + qint64(i) * entryBytes;
        const quint64 tag = number(at, 2);
        const quint64 type = number(at + 2, 2);
        const quint64 count = number(at + 4, offsetBytes);
        if (tag == 0)
            return Structure::Damaged;
        if (type >= sizeof typeBytes / sizeof typeBytes[0] || typeBytes[type] == 0)
            continue; // a type the library skips
        if (count > quint64(size))
            return Structure::CutShort;
        const quint64 bytes = count * quint64(typeBytes[type]);
        if (bytes <= quint64(offsetBytes))
            continue; // held in the entry itself
        const quint64 offset = number(at + 4 + offsetBytes, offsetBytes);
        if (offset > quint64(size) || bytes > quint64(size) - offset)
            return Structure::CutShort;
    }
    return Structure::Sound;
}

uint32_t pieceCount(TIFF* tiff)
{
    return TIFFIsTiled(tiff) ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
}

// True when a strip or tile the directory points at ends past the file.
bool dataRunsPastEnd(TIFF* tiff, qint64 size)
{
    const uint32_t pieces = pieceCount(tiff);
    for (uint32_t piece = 0; piece < pieces; ++piece) {
        int failed = 0;
        const uint64_t offset = TIFFGetStrileOffsetWithErr(tiff, piece, &failed);
        const uint64_t bytes = TIFFGetStrileByteCountWithErr(tiff, piece, &failed);
        if (failed || offset > uint64_t(size) || bytes > uint64_t(size) - offset)
            return true;
    }
    return false;
}

// The picture's pixel format as the plug-in chooses it from the directory.
struct Layout {
    QSize size;
    QImage::Format format = QImage::Format_Invalid;
    uint16_t photometric = 0;
    bool grayscale = false;
    bool raw = false; // rows as stored, not through libtiff's RGBA conversion
};

Layout layoutOf(TIFF* tiff)
{
    Layout layout;
    uint32_t width = 0;
    uint32_t height = 0;
    if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height)
        || !TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &layout.photometric))
        return layout;
    if (width > uint32_t(std::numeric_limits<int>::max())
        || height > uint32_t(std::numeric_limits<int>::max()))
        return layout;
    layout.size = QSize(int(width), int(height));
    uint16_t bitsPerSample = 1;
    if (!TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &bitsPerSample))
        bitsPerSample = 1;
    uint16_t samplesPerPixel = 1;
    if (!TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel))
        samplesPerPixel = 1;
    const uint16_t photometric = layout.photometric;
    layout.grayscale = photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
    if (layout.grayscale && bitsPerSample == 1 && samplesPerPixel == 1) {
        layout.format = QImage::Format_Mono;
    } else if (photometric == PHOTOMETRIC_MINISBLACK && bitsPerSample == 8 && samplesPerPixel == 1) {
        layout.format = QImage::Format_Grayscale8;
    } else if (photometric == PHOTOMETRIC_MINISBLACK && bitsPerSample == 16 && samplesPerPixel == 1) {
        layout.format = QImage::Format_Grayscale16;
    } else if ((layout.grayscale || photometric == PHOTOMETRIC_PALETTE) && bitsPerSample == 8
        && samplesPerPixel == 1) {
        layout.format = QImage::Format_Indexed8;
    } else if (samplesPerPixel < 4) {
        layout.format = bitsPerSample == 16 && photometric == PHOTOMETRIC_RGB ? QImage::Format_RGBX64
                                                                              : QImage::Format_RGB32;
    } else {
        // With alpha defined, libtiff gives premultiplied pixels; without,
        // the fourth sample is taken as it stands.
        uint16_t count = 0;
        uint16_t* extraSamples = nullptr;
        const bool defined = TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &count, &extraSamples) && count > 0
            && extraSamples && extraSamples[0] != EXTRASAMPLE_UNSPECIFIED;
        if (bitsPerSample == 16 && photometric == PHOTOMETRIC_RGB) {
            // Read as stored, so unassociated alpha stays unassociated.
            const bool premultiplied = defined && extraSamples[0] != EXTRASAMPLE_UNASSALPHA;
            layout.format = premultiplied ? QImage::Format_RGBA64_Premultiplied : QImage::Format_RGBA64;
        } else {
            layout.format = defined ? QImage::Format_ARGB32_Premultiplied : QImage::Format_ARGB32;
        }
    }
    layout.raw = layout.format == QImage::Format_Mono || layout.format == QImage::Format_Indexed8
        || layout.format == QImage::Format_Grayscale8 || layout.format == QImage::Format_Grayscale16
        || layout.format == QImage::Format_RGBX64 || layout.format == QImage::Format_RGBA64
        || layout.format == QImage::Format_RGBA64_Premultiplied;
    return layout;
}

bool setColourTable(TIFF* tiff, const Layout& layout, QImage& image)
{
    if (layout.format == QImage::Format_Mono) {
        const bool blackIsZero = layout.photometric == PHOTOMETRIC_MINISBLACK;
        image.setColorTable({ blackIsZero ? 0xff000000 : 0xffffffff, blackIsZero ? 0xffffffff : 0xff000000 });
    } else if (layout.format == QImage::Format_Indexed8) {
        QVector<QRgb> table(256);
        if (layout.grayscale) {
            for (int i = 0; i < 256; ++i) {
                const int value = layout.photometric == PHOTOMETRIC_MINISBLACK ? i : 255 - i;
                table[i] = qRgb(value, value, value);
            }
        } else {
            uint16_t* red = nullptr;
            uint16_t* green = nullptr;
            uint16_t* blue = nullptr;
            if (!TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue)
                return false;
            // The high byte of each 16-bit entry, as libtiff takes it.
            for (int i = 0; i < 256; ++i)
                table[i] = qRgb(red[i] >> 8, green[i] >> 8, blue[i] >> 8);
        }
        image.setColorTable(table);
    }
    return true;
}

// libtiff's RGBA pixels hold red in their lowest byte; QImage's 32-bit
// pixels hold blue there.
void swapRedAndBlue(uchar* row, int width)
{
    auto* pixels = reinterpret_cast<uint32_t*>(row);
    for (int x = 0; x < width; ++x) {
        const uint32_t p = pixels[x];
        pixels[x] = (p & 0xff00ff00) | ((p & 0x00ff0000) >> 16) | ((p & 0x000000ff) << 16);
    }
}

// Three 16-bit samples a pixel spread to four, the fourth opaque, in place
// from the row's end.
void spreadRgb48(uchar* row, int width)
{
    auto* samples = reinterpret_cast<quint16*>(row);
    for (int x = width - 1; x >= 0; --x) {
        samples[x * 4 + 3] = 0xffff;
        samples[x * 4 + 2] = samples[x * 3 + 2];
        samples[x * 4 + 1] = samples[x * 3 + 1];
        samples[x * 4 + 0] = samples[x * 3 + 0];
    }
}

struct Buffer {
    explicit Buffer(tmsize_t bytes)
        : data(bytes > 0 ? static_cast<uchar*>(_TIFFmalloc(bytes)) : nullptr)
    {
    }
    ~Buffer() { _TIFFfree(data); }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    uchar* data;
};

enum class Outcome { Done, Failed, Cancelled };

// Rows as stored (grey, palette, bilevel, 16-bit colour), a row at a time
// from strips or a tile at a time, as the plug-in copies them.
Outcome readRawRows(TIFF* tiff, const Layout& layout, QImage& image, const DecodeCancelled& cancelled)
{
    const uint32_t width = uint32_t(layout.size.width());
    const uint32_t height = uint32_t(layout.size.height());
    const bool mono = layout.format == QImage::Format_Mono;
    const bool rgb48 = layout.format == QImage::Format_RGBX64;
    const uint32_t bytesPerPixel = rgb48 ? 6 : uint32_t(image.depth() / 8);
    if (TIFFIsTiled(tiff)) {
        uint32_t tileWidth = 0;
        uint32_t tileLength = 0;
        TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileLength);
        if (!tileWidth || !tileLength || tileWidth % 16 || tileLength % 16)
            return Outcome::Failed;
        const uint32_t rowBytes = mono ? (width + 7) / 8 : width * bytesPerPixel;
        const uint32_t tileRowBytes = mono ? tileWidth / 8 : tileWidth * bytesPerPixel;
        const tmsize_t tileBytes = TIFFTileSize(tiff);
        if (tileBytes <= 0 || tileBytes > image.sizeInBytes()
            || tileBytes / tileLength < tmsize_t(tileRowBytes))
            return Outcome::Failed;
        Buffer tile(tileBytes);
        if (!tile.data)
            return Outcome::Failed;
        for (uint32_t y = 0; y < height; y += tileLength) {
            for (uint32_t x = 0; x < width; x += tileWidth) {
                if (cancelled && cancelled())
                    return Outcome::Cancelled;
                // A fax decoder sets the bits of its runs only: those
                // after a row's last pixel are zeros, never what the
                // memory held.
                if (mono)
                    std::memset(tile.data, 0, size_t(tileBytes));
                if (TIFFReadTile(tiff, tile.data, x, y, 0, 0) < 0)
                    return Outcome::Failed;
                const uint32_t rows = qMin(tileLength, height - y);
                const uint32_t offset = mono ? x / 8 : x * bytesPerPixel;
                const uint32_t bytes = qMin(tileRowBytes, rowBytes - offset);
                for (uint32_t i = 0; i < rows; ++i)
                    std::memcpy(image.scanLine(int(y + i)) + offset, tile.data + i * tileRowBytes, bytes);
            }
        }
        if (rgb48)
            for (uint32_t y = 0; y < height; ++y)
                spreadRgb48(image.scanLine(int(y)), int(width));
        return Outcome::Done;
    }
    const tmsize_t lineBytes = TIFFScanlineSize(tiff);
    if (lineBytes <= 0 || image.bytesPerLine() < lineBytes)
        return Outcome::Failed;
    for (uint32_t y = 0; y < height; ++y) {
        if (cancelled && cancelled())
            return Outcome::Cancelled;
        uchar* row = image.scanLine(int(y));
        if (mono)
            std::memset(row, 0, size_t(lineBytes));
        if (TIFFReadScanline(tiff, row, y, 0) < 0)
            return Outcome::Failed;
        // The padding after the row's last pixel holds nothing of the
        // file's: zeros, never what the memory held.
        std::memset(row + lineBytes, 0, size_t(image.bytesPerLine() - lineBytes));
        if (rgb48)
            spreadRgb48(row, int(width));
    }
    return Outcome::Done;
}

struct RgbaImage {
    TIFFRGBAImage state;
    bool begun = false;
    ~RgbaImage()
    {
        if (begun)
            TIFFRGBAImageEnd(&state);
    }
};

// Pixels through libtiff's own RGBA conversion, which the plug-in uses for
// every other layout: its conversion of each piece, fed a row at a time
// from strips (a strip is decoded row by row, however many rows it holds),
// a tile at a time from tiles, or a strip or a row of tiles at a time where
// rows cannot be had alone (subsampled YCbCr, samples stored in planes).
Outcome readRgbaRows(TIFF* tiff, const Layout& layout, QImage& image, const DecodeCancelled& cancelled)
{
    const uint32_t width = uint32_t(layout.size.width());
    const uint32_t height = uint32_t(layout.size.height());
    char message[1024] = {};
    RgbaImage rgba;
    if (!TIFFRGBAImageOK(tiff, message) || !TIFFRGBAImageBegin(&rgba.state, tiff, 1, message))
        return Outcome::Failed;
    rgba.begun = true;
    // Rows in the file's own order: the orientation turns the picture
    // afterwards, as the reader does after the plug-in.
    rgba.state.req_orientation = rgba.state.orientation;
    if (!TIFFIsTiled(tiff) && rgba.state.isContig && rgba.state.photometric != PHOTOMETRIC_YCBCR) {
        // After the conversion began: it sets JPEG data to come out as RGB.
        const tmsize_t lineBytes = TIFFScanlineSize(tiff);
        Buffer line(lineBytes);
        if (!line.data)
            return Outcome::Failed;
        for (uint32_t y = 0; y < height; ++y) {
            if (cancelled && cancelled())
                return Outcome::Cancelled;
            if (TIFFReadScanline(tiff, line.data, y, 0) < 0)
                return Outcome::Failed;
            uchar* row = image.scanLine(int(y));
            rgba.state.put.contig(
                &rgba.state, reinterpret_cast<uint32_t*>(row), 0, y, width, 1, 0, 0, line.data);
            swapRedAndBlue(row, int(width));
        }
        return Outcome::Done;
    }
    if (TIFFIsTiled(tiff) && rgba.state.isContig && rgba.state.photometric != PHOTOMETRIC_YCBCR) {
        // A tile at a time, as libtiff converts them, but asking between
        // tiles: a row of large tiles across a wide picture takes long.
        uint32_t tileWidth = 0;
        uint32_t tileLength = 0;
        TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileLength);
        if (!tileWidth || !tileLength)
            return Outcome::Failed;
        Buffer tile(TIFFTileSize(tiff));
        if (!tile.data)
            return Outcome::Failed;
        for (uint32_t top = 0; top < height; top += tileLength) {
            const uint32_t rows = qMin(tileLength, height - top);
            for (uint32_t left = 0; left < width; left += tileWidth) {
                if (cancelled && cancelled())
                    return Outcome::Cancelled;
                if (TIFFReadTile(tiff, tile.data, left, top, 0, 0) < 0)
                    return Outcome::Failed;
                const uint32_t columns = qMin(tileWidth, width - left);
                const int32_t skipped = int32_t(tileWidth - columns);
                auto* to = reinterpret_cast<uint32_t*>(image.scanLine(int(top))) + left;
                rgba.state.put.contig(
                    &rgba.state, to, left, top, columns, rows, skipped, int32_t(width - columns), tile.data);
            }
            for (uint32_t y = top; y < top + rows; ++y)
                swapRedAndBlue(image.scanLine(int(y)), int(width));
        }
        return Outcome::Done;
    }
    uint32_t band = 0;
    if (TIFFIsTiled(tiff))
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &band);
    else
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &band);
    band = qBound<uint32_t>(1, band, height);
    for (uint32_t top = 0; top < height; top += band) {
        if (cancelled && cancelled())
            return Outcome::Cancelled;
        const uint32_t rows = qMin(band, height - top);
        rgba.state.row_offset = int(top);
        rgba.state.col_offset = 0;
        if (!TIFFRGBAImageGet(
                &rgba.state, reinterpret_cast<uint32_t*>(image.scanLine(int(top))), width, rows))
            return Outcome::Failed;
        for (uint32_t y = top; y < top + rows; ++y)
            swapRedAndBlue(image.scanLine(int(y)), int(width));
    }
    return Outcome::Done;
}

// The resolution and colour profile, as the plug-in sets them.
void setDescription(TIFF* tiff, QImage& image)
{
    uint16_t unit = RESUNIT_INCH;
    if (!TIFFGetField(tiff, TIFFTAG_RESOLUTIONUNIT, &unit))
        unit = RESUNIT_INCH;
    float x = 0;
    float y = 0;
    if (TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x) && TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &y)) {
        if (unit == RESUNIT_CENTIMETER) {
            image.setDotsPerMeterX(qRound(x * 100));
            image.setDotsPerMeterY(qRound(y * 100));
        } else if (unit == RESUNIT_INCH) {
            image.setDotsPerMeterX(qRound(x * (100 / 2.54)));
            image.setDotsPerMeterY(qRound(y * (100 / 2.54)));
        }
    }
    uint32_t count = 0;
    void* profile = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &count, &profile) && profile)
        image.setColorSpace(QColorSpace::fromIccProfile(
            QByteArray(static_cast<const char*>(profile), int(qMin<uint32_t>(count, INT_MAX)))));
}

} // namespace

TiffDecoding decodeTiff(const QByteArray& data, const DecodeCancelled& cancelled)
{
    TiffDecoding result;
    const Structure structure = directoryStructure(data);
    Source source;
    source.bytes = data.constData();
    source.size = data.size();
    Reports reports;
    const Tiff tiff = openTiff(source, reports);
    const auto verdictOnFailure = [&] {
        if (structure == Structure::CutShort || (tiff && dataRunsPastEnd(tiff.get(), data.size())))
            return TiffVerdict::CutShort;
        return reports.damage || structure == Structure::Damaged ? TiffVerdict::Damaged : TiffVerdict::Broken;
    };
    if (!tiff) {
        result.verdict = verdictOnFailure();
        return result;
    }
    reports.decoding = true;
    const Layout layout = layoutOf(tiff.get());
    QImage image(layout.size, layout.format);
    if (image.isNull() || !setColourTable(tiff.get(), layout, image)) {
        result.verdict = verdictOnFailure();
        return result;
    }
    // Before a row is written: a Stop waits for the picture to be freed.
    MTools::adviseLargePages(image.bits(), image.sizeInBytes());
    const Outcome outcome = layout.raw ? readRawRows(tiff.get(), layout, image, cancelled)
                                       : readRgbaRows(tiff.get(), layout, image, cancelled);
    if (outcome == Outcome::Cancelled) {
        result.verdict = TiffVerdict::Cancelled;
        return result;
    }
    if (outcome == Outcome::Failed || reports.damage || structure != Structure::Sound) {
        result.verdict = verdictOnFailure();
        if (result.verdict == TiffVerdict::Broken && outcome == Outcome::Done)
            result.verdict = TiffVerdict::Damaged;
        return result;
    }
    setDescription(tiff.get(), image);
    result.image = std::move(image);
    result.verdict = TiffVerdict::Whole;
    return result;
}

bool isTiffDirectoryCutOff(const QByteArray& data)
{
    return directoryStructure(data) == Structure::CutShort;
}

TiffHeader readTiffHeader(QIODevice& device)
{
    TiffHeader header;
    const qint64 start = device.pos();
    Source source;
    source.device = &device;
    source.size = device.size();
    device.seek(0);
    Reports reports;
    const Tiff tiff = openTiff(source, reports);
    const Layout layout = tiff ? layoutOf(tiff.get()) : Layout();
    if (layout.size.isValid()) {
        TIFF* t = tiff.get();
        header.valid = true;
        header.size = layout.size;
        header.pixelFormat = layout.format;
        uint16_t orientation = ORIENTATION_TOPLEFT;
        if (TIFFGetField(t, TIFFTAG_ORIENTATION, &orientation))
            header.orientation = orientation;
        uint16_t samples = 1;
        TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &samples);
        uint16_t bits = 1;
        TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bits);
        uint16_t planar = PLANARCONFIG_CONTIG;
        TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &planar);
        uint16_t compression = COMPRESSION_NONE;
        TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &compression);
        uint16_t fillOrder = FILLORDER_MSB2LSB;
        TIFFGetFieldDefaulted(t, TIFFTAG_FILLORDER, &fillOrder);
        const qint64 width = layout.size.width();
        // A row of every sample at up to 16 bits, which covers a row
        // libjpeg gives as RGB too.
        const qint64 row = qMax<qint64>(TIFFScanlineSize64(t), width * samples * ((bits + 7) / 8));
        const qint64 planes = planar == PLANARCONFIG_SEPARATE ? qMin<qint64>(samples, 4) : 1;
        uint16_t photometric = layout.photometric;
        qint64 buffer = 0;
        if (TIFFIsTiled(t))
            buffer = qint64(TIFFTileSize64(t)) * planes;
        else if (!layout.raw && (planar == PLANARCONFIG_SEPARATE || photometric == PHOTOMETRIC_YCBCR))
            buffer = qint64(TIFFStripSize64(t)) * planes;
        else if (!layout.raw)
            buffer = row;
        // Raw data in the other bit order is copied before it is decoded;
        // other data is read where it lies.
        qint64 copied = 0;
        const uint32_t pieces = pieceCount(t);
        if (fillOrder != FILLORDER_MSB2LSB)
            for (uint32_t piece = 0; piece < pieces; ++piece)
                copied = qMax<qint64>(copied, qint64(TIFFGetStrileByteCount(t, piece)));
        // Each piece's offset and length; a colour map of 16-bit entries.
        const qint64 directory = qint64(pieces) * 16
            + (photometric == PHOTOMETRIC_PALETTE ? qint64(6) << qMin<int>(bits, 16) : 0);
        // libjpeg's rows of samples for its upsampling and colour
        // conversion, the codecs' tables and libtiff's conversion maps.
        const qint64 codec = (compression == COMPRESSION_JPEG ? width * samples * 64 : 0) + (qint64(1) << 20);
        header.decoderBytes = buffer + copied + directory + codec;
    }
    device.seek(start);
    return header;
}

#include "photos/TiffDecoding.h"

#include "LargePages.h"
#include "photos/TiffPieces.h"

#include <QColorSpace>
#include <QIODevice>
#include <QSize>
#include <QVector>

#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include <tiffio.h>

namespace {

using namespace TiffPieces;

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
    const ByteOrder order { little };
    const auto number = [&](qint64 at, int bytes) { return order.read(data.constData() + at, bytes); };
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

// The largest side of a tile that a smaller picture may come in: writers
// keep one tile size (256 to 1024 pixels, now and then more) whatever the
// picture's size.
constexpr uint32_t largestTileSide = 4096;

// Whether the tiles of `tiff` are a size a picture of `width` by `height`,
// `pictureBytes` decoded, comes in: no larger than the picture or a large
// tile, or else no side longer than the picture's rounded up to whole
// tiles or than the largest tile side. A tile far larger than its picture
// is a decode holding, and spending its time on, far more than the picture.
bool tilesFit(TIFF* tiff, uint32_t width, uint32_t height, qint64 pictureBytes)
{
    uint32_t tileWidth = 0;
    uint32_t tileLength = 0;
    TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileLength);
    const tmsize_t tileBytes = TIFFTileSize(tiff);
    if (!tileWidth || !tileLength || tileBytes <= 0)
        return false;
    const auto sideFits = [](uint32_t tile, uint32_t side) {
        return uint64_t(tile) < uint64_t(side) + 16 || tile <= largestTileSide;
    };
    return tileBytes <= qMax<qint64>(pictureBytes, largeTileBytes)
        || (sideFits(tileWidth, width) && sideFits(tileLength, height));
}

// 16-bit colour stored in planes, a view of each plane side by side, its
// samples laid beside each other as they would be stored together (the
// plug-in takes the first plane for whole rows). Three samples get an
// opaque fourth.
Outcome readRawPlanes(const Decode& decode, const Layout& layout, QImage& image, uint16_t samples)
{
    TIFF* tiff = decode.tiff;
    const int planes = layout.format == QImage::Format_RGBX64 ? 3 : 4;
    uint16_t bits = 0;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    if (image.depth() != 64 || bits != 16 || samples < planes || !decodesByRows(tiff))
        return Outcome::Failed;
    // One row of each plane, from column `left` of picture row `y`.
    const auto lay = [&](uint32_t left, uint32_t y, uint32_t columns, uchar* const* lines) {
        auto* to = reinterpret_cast<quint16*>(image.scanLine(int(y))) + size_t(left) * 4;
        for (int p = 0; p < 4; ++p) {
            if (p == planes) {
                for (uint32_t x = 0; x < columns; ++x)
                    to[x * 4 + 3] = 0xffff;
                continue;
            }
            const auto* from = reinterpret_cast<const quint16*>(lines[p]);
            for (uint32_t x = 0; x < columns; ++x)
                to[x * 4 + p] = from[x];
        }
    };
    const uint32_t width = uint32_t(layout.size.width());
    const uint32_t height = uint32_t(layout.size.height());
    std::vector<PieceShape> shapes(static_cast<size_t>(planes));
    if (!TIFFIsTiled(tiff)) {
        for (int p = 0; p < planes; ++p)
            shapes[size_t(p)] = stripShape(tiff, p, 1);
        const auto views = openViews(decode, shapes);
        if (views.empty())
            return Outcome::Failed;
        return readViewRows(decode, views, height, 1, false,
            [&](uint32_t top, uint32_t, uchar* const* lines) { lay(0, top, width, lines); });
    }
    uint32_t tileWidth = 0;
    uint32_t tileLength = 0;
    TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileLength);
    if (!tilesFit(tiff, width, height, image.sizeInBytes()))
        return Outcome::Failed;
    // Small tiles are read whole, a plane at a time: a directory of its own
    // for each would cost more than its pixels.
    const tmsize_t tileBytes = TIFFTileSize(tiff);
    const tmsize_t tileRowBytes = TIFFTileRowSize(tiff);
    const bool small = tileBytes < largeTileBytes;
    if (small && (tileRowBytes < tmsize_t(tileWidth) * 2 || tileRowBytes * tileLength > tileBytes))
        return Outcome::Failed;
    std::vector<std::unique_ptr<Buffer>> tiles;
    std::vector<uchar*> lines(static_cast<size_t>(planes));
    for (int p = 0; small && p < planes; ++p) {
        tiles.push_back(std::make_unique<Buffer>(tileBytes));
        if (!tiles.back()->data)
            return Outcome::Failed;
    }
    for (uint32_t top = 0; top < height; top += tileLength)
        for (uint32_t left = 0; left < width; left += tileWidth) {
            if (small) {
                if (decode.stopped())
                    return Outcome::Cancelled;
                for (int p = 0; p < planes; ++p)
                    if (TIFFReadTile(tiff, tiles[size_t(p)]->data, left, top, 0, uint16_t(p)) < 0)
                        return decode.failure();
                for (uint32_t i = 0; i < qMin(tileLength, height - top); ++i) {
                    for (int p = 0; p < planes; ++p)
                        lines[size_t(p)] = tiles[size_t(p)]->data + tmsize_t(i) * tileRowBytes;
                    lay(left, top + i, qMin(tileWidth, width - left), lines.data());
                }
                continue;
            }
            for (int p = 0; p < planes; ++p)
                shapes[size_t(p)] = tileShape(tiff, left, top, p);
            const auto views = openViews(decode, shapes);
            if (views.empty())
                return decode.stopped() ? Outcome::Cancelled : Outcome::Failed;
            const uint32_t columns = qMin(tileWidth, width - left);
            const Outcome outcome = readViewRows(decode, views, qMin(tileLength, height - top), 1, false,
                [&](uint32_t first, uint32_t, uchar* const* lines) {
                    lay(left, top + first, columns, lines);
                });
            if (outcome != Outcome::Done)
                return outcome;
        }
    return Outcome::Done;
}

// Rows as stored (grey, palette, bilevel, 16-bit colour), a row at a time
// from strips or a tile at a time, as the plug-in copies them; a large
// tile a row at a time too.
Outcome readRawRows(const Decode& decode, const Layout& layout, QImage& image)
{
    TIFF* tiff = decode.tiff;
    const uint32_t width = uint32_t(layout.size.width());
    const uint32_t height = uint32_t(layout.size.height());
    const bool mono = layout.format == QImage::Format_Mono;
    const bool rgb48 = layout.format == QImage::Format_RGBX64;
    const uint32_t bytesPerPixel = rgb48 ? 6 : uint32_t(image.depth() / 8);
    uint16_t planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    uint16_t samples = 1;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    uint32_t tileWidth = 0;
    uint32_t tileLength = 0;
    TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileLength);
    if (planar == PLANARCONFIG_SEPARATE && samples > 1)
        return readRawPlanes(decode, layout, image, samples);
    if (TIFFIsTiled(tiff)) {
        if (!tileWidth || !tileLength || tileWidth % 16 || tileLength % 16)
            return Outcome::Failed;
        const uint32_t rowBytes = mono ? (width + 7) / 8 : width * bytesPerPixel;
        const uint32_t tileRowBytes = mono ? tileWidth / 8 : tileWidth * bytesPerPixel;
        const tmsize_t tileBytes = TIFFTileSize(tiff);
        if (!tilesFit(tiff, width, height, image.sizeInBytes())
            || tileBytes / tileLength < tmsize_t(tileRowBytes))
            return Outcome::Failed;
        const bool byRows = tileBytes >= largeTileBytes && decodesByRows(tiff);
        Buffer tile(byRows ? 0 : tileBytes);
        if (!byRows && !tile.data)
            return Outcome::Failed;
        for (uint32_t y = 0; y < height; y += tileLength) {
            for (uint32_t x = 0; x < width; x += tileWidth) {
                if (decode.stopped())
                    return Outcome::Cancelled;
                const uint32_t rows = qMin(tileLength, height - y);
                const uint32_t offset = mono ? x / 8 : x * bytesPerPixel;
                const uint32_t bytes = qMin(tileRowBytes, rowBytes - offset);
                const auto views = byRows ? openViews(decode, { tileShape(tiff, x, y, -1) })
                                          : std::vector<std::unique_ptr<View>>();
                if (!views.empty()) {
                    const Outcome outcome = readViewRows(
                        decode, views, rows, 1, mono, [&](uint32_t first, uint32_t, uchar* const* lines) {
                            std::memcpy(image.scanLine(int(y + first)) + offset, lines[0], bytes);
                        });
                    if (outcome != Outcome::Done)
                        return outcome;
                    continue;
                }
                Buffer whole(byRows ? tileBytes : 0);
                uchar* data = byRows ? whole.data : tile.data;
                if (!data)
                    return Outcome::Failed;
                // A fax decoder sets the bits of its runs only: those
                // after a row's last pixel are zeros, never what the
                // memory held.
                if (mono)
                    std::memset(data, 0, size_t(tileBytes));
                if (TIFFReadTile(tiff, data, x, y, 0, 0) < 0)
                    return Outcome::Failed;
                for (uint32_t i = 0; i < rows; ++i)
                    std::memcpy(image.scanLine(int(y + i)) + offset, data + i * tileRowBytes, bytes);
            }
        }
        // As after strips' rows: the padding holds zeros, never what the
        // memory held.
        for (uint32_t y = 0; y < height; ++y) {
            uchar* row = image.scanLine(int(y));
            std::memset(row + rowBytes, 0, size_t(image.bytesPerLine() - rowBytes));
            if (rgb48)
                spreadRgb48(row, int(width));
        }
        return Outcome::Done;
    }
    const tmsize_t lineBytes = TIFFScanlineSize(tiff);
    if (lineBytes <= 0 || image.bytesPerLine() < lineBytes)
        return Outcome::Failed;
    for (uint32_t y = 0; y < height; ++y) {
        if (decode.stopped())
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

// How many rows of subsampled YCbCr the library gives as one block, 1 for
// other data; 0 where its rows cannot be had a block at a time. A strip's
// lines are `lineBytes` long; a tile's (`lineBytes` 0) are those of the
// strip its view reads it as.
uint32_t rowsPerBlock(TIFF* tiff, const TIFFRGBAImage& state, uint32_t pieceWidth, uint64_t lineBytes)
{
    if (state.photometric != PHOTOMETRIC_YCBCR)
        return 1;
    uint16_t across = 1;
    uint16_t down = 1;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_YCBCRSUBSAMPLING, &across, &down);
    if (!across || !down || state.bitspersample != 8)
        return 0;
    // A block row must be whole lines, as the conversion reads it.
    const qint64 blockRowBytes = qint64((pieceWidth + across - 1) / across) * (across * down + 2);
    if (lineBytes == 0)
        lineBytes = uint64_t(blockRowBytes) / down;
    return lineBytes * down == uint64_t(blockRowBytes) ? down : 0;
}

// Pixels through libtiff's own RGBA conversion, which the plug-in uses for
// every other layout: its conversion of each piece, fed a row at a time
// from strips (a strip is decoded row by row, however many rows it holds),
// a block of rows at a time from subsampled YCbCr, a row of each plane at
// a time from planes (each plane a view of its own), a tile at a time from
// tiles and a row at a time from large ones. Only planes in small tiles
// go a row of tiles at a time.
Outcome readRgbaRows(const Decode& decode, const Layout& layout, QImage& image)
{
    TIFF* tiff = decode.tiff;
    const uint32_t width = uint32_t(layout.size.width());
    const uint32_t height = uint32_t(layout.size.height());
    char message[1024] = {};
    RgbaImage rgba;
    if (!TIFFRGBAImageOK(tiff, message) || !TIFFRGBAImageBegin(&rgba.state, tiff, 1, message))
        return Outcome::Failed;
    rgba.begun = true;
    if (TIFFIsTiled(tiff) && !tilesFit(tiff, width, height, image.sizeInBytes()))
        return Outcome::Failed;
    TIFFRGBAImage& state = rgba.state;
    // Rows in the file's own order: the orientation turns the picture
    // afterwards, as the reader does after the plug-in.
    state.req_orientation = state.orientation;
    const auto pixels = [&](uint32_t left, uint32_t top) {
        return reinterpret_cast<uint32_t*>(image.scanLine(int(top))) + left;
    };
    const auto swapRows = [&](uint32_t top, uint32_t rows) {
        for (uint32_t y = top; y < top + rows; ++y)
            swapRedAndBlue(image.scanLine(int(y)), int(width));
    };
    // The planes libtiff converts: one or three of colour, and the alpha
    // (or a CMYK picture's black) after them; one plane of colour stands
    // for all three.
    const int colours = state.photometric == PHOTOMETRIC_MINISWHITE
            || state.photometric == PHOTOMETRIC_MINISBLACK || state.photometric == PHOTOMETRIC_PALETTE
        ? 1
        : 3;
    const int planes = colours + (state.alpha ? 1 : 0);
    const auto putPlanes = [&](uint32_t left, uint32_t top, uint32_t columns, uchar* const* lines) {
        uchar* const red = lines[0];
        uchar* const green = colours == 1 ? red : lines[1];
        uchar* const blue = colours == 1 ? red : lines[2];
        state.put.separate(&state, pixels(left, top), left, top, columns, 1, 0, 0, red, green, blue,
            state.alpha ? lines[colours] : nullptr);
    };
    const auto planeShapes = [&](const std::function<PieceShape(int)>& shapeOf) {
        std::vector<PieceShape> shapes;
        for (int plane = 0; plane < planes; ++plane)
            shapes.push_back(shapeOf(plane));
        return shapes;
    };
    if (!TIFFIsTiled(tiff) && state.isContig) {
        // After the conversion began: it sets JPEG data to come out as RGB.
        const uint32_t block = rowsPerBlock(tiff, state, width, TIFFScanlineSize64(tiff));
        uint32_t rowsPerStrip = 0;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
        // Subsampled YCbCr through a view, whose last block is whole.
        if (block > 1 && (rowsPerStrip % block == 0 || rowsPerStrip >= height) && decodesByRows(tiff)) {
            const auto views = openViews(decode, { stripShape(tiff, -1, block) });
            if (!views.empty())
                return readViewRows(decode, views, height, block, false,
                    [&](uint32_t top, uint32_t rows, uchar* const* lines) {
                        state.put.contig(&state, pixels(0, top), 0, top, width, rows, 0, 0, lines[0]);
                        swapRows(top, rows);
                    });
        }
        if (block == 1) {
            const tmsize_t lineBytes = TIFFScanlineSize(tiff);
            Buffer line(lineBytes);
            if (!line.data)
                return Outcome::Failed;
            for (uint32_t y = 0; y < height; ++y) {
                if (decode.stopped())
                    return Outcome::Cancelled;
                if (TIFFReadScanline(tiff, line.data, y, 0) < 0)
                    return Outcome::Failed;
                state.put.contig(&state, pixels(0, y), 0, y, width, 1, 0, 0, line.data);
                swapRows(y, 1);
            }
            return Outcome::Done;
        }
    }
    if (!TIFFIsTiled(tiff) && !state.isContig && decodesByRows(tiff)) {
        const auto views
            = openViews(decode, planeShapes([&](int plane) { return stripShape(tiff, plane, 1); }));
        if (!views.empty())
            return readViewRows(
                decode, views, height, 1, false, [&](uint32_t top, uint32_t, uchar* const* lines) {
                    putPlanes(0, top, width, lines);
                    swapRows(top, 1);
                });
    }
    uint32_t tileWidth = 0;
    uint32_t tileLength = 0;
    TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileLength);
    const tmsize_t tileBytes = TIFFIsTiled(tiff) ? TIFFTileSize(tiff) : 0;
    const bool largeTiles = tileBytes >= largeTileBytes && decodesByRows(tiff);
    const uint32_t block = TIFFIsTiled(tiff) ? rowsPerBlock(tiff, state, tileWidth, 0) : 0;
    uint16_t across = 1;
    uint16_t down = 1;
    if (state.photometric == PHOTOMETRIC_YCBCR)
        TIFFGetFieldDefaulted(tiff, TIFFTAG_YCBCRSUBSAMPLING, &across, &down);
    const bool quarters = across == 4 && down == 4;
    if (tileWidth && tileLength && (state.isContig ? block != 0 : largeTiles)) {
        // A tile at a time, as libtiff converts them, but asking between
        // tiles: a row of large tiles across a wide picture takes long. A
        // large tile a row (or a block of rows) at a time.
        Buffer tile(largeTiles ? 0 : tileBytes);
        if (!largeTiles && !tile.data)
            return Outcome::Failed;
        for (uint32_t top = 0; top < height; top += tileLength) {
            const uint32_t rows = qMin(tileLength, height - top);
            for (uint32_t left = 0; left < width; left += tileWidth) {
                if (decode.stopped())
                    return Outcome::Cancelled;
                const uint32_t columns = qMin(tileWidth, width - left);
                const int32_t skipped = int32_t(tileWidth - columns);
                // libtiff's conversion of 4 by 4 blocks steps over a tile's
                // columns past the picture by another measure than its
                // blocks take: its rows then come from elsewhere in the
                // tile, and only a conversion of the whole tile in one
                // call gives the pixels libtiff's own loop gives.
                const bool inOneCall = block == 4 && quarters && skipped != 0;
                const auto views = !largeTiles || inOneCall ? std::vector<std::unique_ptr<View>>()
                    : state.isContig
                    ? openViews(decode, { tileShape(tiff, left, top, -1) })
                    : openViews(
                        decode, planeShapes([&](int plane) { return tileShape(tiff, left, top, plane); }));
                if (!views.empty()) {
                    const Outcome outcome = readViewRows(decode, views, rows, state.isContig ? block : 1,
                        false, [&](uint32_t first, uint32_t count, uchar* const* lines) {
                            if (state.isContig)
                                state.put.contig(&state, pixels(left, top + first), left, top + first,
                                    columns, count, skipped, int32_t(width - columns), lines[0]);
                            else
                                putPlanes(left, top + first, columns, lines);
                        });
                    if (outcome != Outcome::Done)
                        return outcome;
                    continue;
                }
                if (!state.isContig)
                    return Outcome::Failed;
                Buffer whole(largeTiles ? tileBytes : 0);
                uchar* data = largeTiles ? whole.data : tile.data;
                if (!data || TIFFReadTile(tiff, data, left, top, 0, 0) < 0)
                    return Outcome::Failed;
                state.put.contig(&state, pixels(left, top), left, top, columns, rows, skipped,
                    int32_t(width - columns), data);
            }
            swapRows(top, rows);
        }
        return Outcome::Done;
    }
    // Planes in small tiles, or data the views cannot read: a strip or a
    // row of tiles at a time, by libtiff's own loop.
    uint32_t band = 0;
    if (TIFFIsTiled(tiff))
        band = tileLength;
    else
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &band);
    band = qBound<uint32_t>(1, band, height);
    for (uint32_t top = 0; top < height; top += band) {
        if (decode.stopped())
            return Outcome::Cancelled;
        const uint32_t rows = qMin(band, height - top);
        state.row_offset = int(top);
        state.col_offset = 0;
        if (!TIFFRGBAImageGet(&state, pixels(0, top), width, rows))
            return Outcome::Failed;
        swapRows(top, rows);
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
    const Decode decode { data, tiff.get(), reports, cancelled };
    const Outcome outcome
        = layout.raw ? readRawRows(decode, layout, image) : readRgbaRows(decode, layout, image);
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
        const uint32_t pieces = pieceCount(t);
        // No piece's data is read past the file's end; a size a directory
        // states beyond all memory stays a number that adds up.
        const qint64 fileBytes = qMax<qint64>(device.size(), 0);
        const auto held = [](uint64_t bytes) { return qint64(qMin<uint64_t>(bytes, uint64_t(1) << 48)); };
        qint64 largest = 0;
        for (uint32_t piece = 0; piece < pieces; ++piece)
            largest = qMax(largest, qMin(held(TIFFGetStrileByteCount(t, piece)), fileBytes));
        // A strip or a tile decoded whole, or, for a large tile and for
        // planes, the data of the piece each view reads (not in place).
        qint64 buffer = 0;
        if (TIFFIsTiled(t))
            buffer = qMax(held(TIFFTileSize64(t)), largest) * planes;
        else if (!layout.raw && (planar == PLANARCONFIG_SEPARATE || photometric == PHOTOMETRIC_YCBCR))
            buffer = qMax(held(TIFFStripSize64(t)), largest) * planes;
        else if (!layout.raw)
            buffer = row;
        // Raw data in the other bit order is copied before it is decoded;
        // other data is read where it lies.
        const qint64 copied = fillOrder != FILLORDER_MSB2LSB ? largest : 0;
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

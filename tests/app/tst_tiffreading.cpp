/*
 * Writes TIFFs with libtiff in many layouts, reads them back through the photo functions and holds
 * the results against Qt's TIFF plug-in or a stated PhotoProblem. A Coding describes a fixture,
 * and tiffFile turns it into a file and returns its bytes. For damaged input, entryAt and valueAt
 * find the place in the directory to change, and written saves the changed bytes as a new file.
 * The table in addCodings serves both the whole-file and the header comparison; smaller tables
 * serve refusals, silence on standard error and stopping. Fixtures share one temporary folder and
 * are kept apart by a running number.
 */
#include "PhotoStops.h"
#include "TestSupport.h"

#include "photos/PhotoReading.h"
#include "photos/TiffDecoding.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cstring>

#include <malloc.h>
#include <tiffio.h>

// Lets the type be a column of a test table and be fetched again by QFETCH.
Q_DECLARE_METATYPE(PhotoProblem)

namespace {

// How a fixture is stored: every coding and layout libtiff writes that a
// photo may come in.
struct Coding {
    uint16_t compression = COMPRESSION_NONE;
    uint16_t photometric = PHOTOMETRIC_RGB;
    uint16_t bits = 8;
    uint16_t samples = 3;
    int alpha = -1; // an EXTRASAMPLE_ value for the last sample, or none
    uint32_t rowsPerStrip = 0; // 0: the whole picture in one strip
    uint32_t tile = 0; // a tile's side, or strips
    uint32_t tileLength = 0; // a tile's length where it is not its width
    uint16_t orientation = 0; // 0: no tag
    uint16_t planar = PLANARCONFIG_CONTIG;
    // 0 leaves the tag out; PREDICTOR_NONE is 1, so it can still be written explicitly.
    uint16_t predictor = 0;
    uint16_t fillOrder = 0;
    // Subsampled YCbCr stored as it is, across and down: its blocks are
    // written as noise, since any bytes are a picture.
    uint16_t subsampling[2] = { 0, 0 };
    bool big = false; // BigTIFF
    // Neither side is a multiple of 16, so small tiles run over the edge: 67 columns take five
    // 16-pixel tiles, the last with 3 columns of picture.
    int width = 67;
    int height = 45;
};

// A sample value that differs from its neighbours in every bit, so that a
// pixel taken from the wrong place or converted the wrong way shows.
quint32 sampleAt(int x, int y, int sample, int bits)
{
    // Unsigned products wrap modulo 2^32, which is defined. The result depends on the arguments
    // alone, so a sample can be computed again later, as fillRow does for alpha.
    quint32 h = quint32(x) * 73856093u ^ quint32(y) * 19349663u ^ quint32(sample + 1) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // A shift by 32 would be undefined, so full-width values skip the mask. For 4 bits the mask is
    // 15.
    return bits >= 32 ? h : h & ((1u << bits) - 1);
}

// Smooth for JPEG, whose coarse quantisation turns noise into mush.
quint32 smoothSampleAt(int x, int y, int sample)
{
    // Neighbouring columns differ by 3, as in 30, 33, 36, except where the value passes 255 and
    // starts again near 0.
    return quint32((x * 3 + y * 5 + sample * 60) % 256);
}

// The fixture's bytes, written by libtiff itself.
QByteArray tiffFile(const QString& path, const Coding& coding)
{
    // "w8" asks for a BigTIFF. Either mode writes the machine's own byte order, so the
    // little-endian lookups below need a little-endian machine.
    TIFF* tiff = TIFFOpen(path.toLocal8Bit().constData(), coding.big ? "w8" : "w");
    if (!tiff)
        return QByteArray();
    // TIFFSetField takes variable arguments and reads each by the tag's type, so a value must be
    // passed with exactly the width libtiff expects.
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(coding.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(coding.height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, coding.bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, coding.samples);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, coding.photometric);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, coding.planar);
    // Must come before the predictor and the JPEG colour mode: libtiff knows those tags only once
    // their codec has been chosen.
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, coding.compression);
    if (coding.predictor)
        TIFFSetField(tiff, TIFFTAG_PREDICTOR, coding.predictor);
    if (coding.fillOrder)
        TIFFSetField(tiff, TIFFTAG_FILLORDER, coding.fillOrder);
    if (coding.orientation)
        TIFFSetField(tiff, TIFFTAG_ORIENTATION, coding.orientation);
    // The test is for >= 0 because EXTRASAMPLE_UNSPECIFIED is itself 0; -1 stands for no extra
    // sample.
    if (coding.alpha >= 0) {
        const uint16_t extra = uint16_t(coding.alpha);
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    // The two resolutions differ so that a reader mixing up the axes is noticed: about 11811 dots
    // per metre across and 5906 down.
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 300.0);
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 150.0);
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    const bool jpeg = coding.compression == COMPRESSION_JPEG;
    // With this mode libtiff takes RGB rows and converts them to YCbCr itself, so fillRow can hand
    // over the same samples as for RGB.
    if (jpeg && coding.photometric == PHOTOMETRIC_YCBCR)
        TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    // A colour map has one entry for each value a pixel can hold: 256 for 8 bits, 16 for 4, 4 for
    // 2.
    const int colours = 1 << coding.bits;
    QVector<uint16_t> red(colours), green(colours), blue(colours);
    if (coding.photometric == PHOTOMETRIC_PALETTE) {
        for (int i = 0; i < colours; ++i) {
            red[i] = uint16_t(sampleAt(i, 0, 0, 16));
            green[i] = uint16_t(sampleAt(i, 1, 1, 16));
            blue[i] = uint16_t(sampleAt(i, 2, 2, 16));
        }
        TIFFSetField(tiff, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    }
    // RGB stored side by side is one plane with three samples a pixel; stored separately it is
    // three planes with one sample each. The loops below cover both through these two numbers.
    const int planes = coding.planar == PLANARCONFIG_SEPARATE ? coding.samples : 1;
    const int rowSamples = coding.planar == PLANARCONFIG_SEPARATE ? 1 : coding.samples;
    // Rounded up to whole bytes: 203 pixels of one bit need (203 + 7) / 8 = 26.
    const auto rowBytes = [&](int width) { return (qint64(width) * rowSamples * coding.bits + 7) / 8; };
    // Row `y` of plane `plane`, `width` pixels from column `left`.
    const auto fillRow = [&](uchar* row, int left, int width, int y, int plane) {
        // Samples smaller than a byte are ORed in below, so the row has to start at zero. This
        // also keeps unused bits at the end of the row defined.
        std::memset(row, 0, size_t(rowBytes(width)));
        for (int x = 0; x < width; ++x) {
            for (int s = 0; s < rowSamples; ++s) {
                // One of the two terms is zero in either layout: side by side, plane is 0; in
                // planes, s is 0.
                const int sample = plane + s;
                const int column = left + x;
                quint32 value
                    = jpeg ? smoothSampleAt(column, y, sample) : sampleAt(column, y, sample, coding.bits);
                if (coding.alpha == EXTRASAMPLE_ASSOCALPHA && sample < coding.samples - 1) {
                    // Associated alpha: no colour above its pixel's alpha.
                    const quint32 alpha = sampleAt(column, y, coding.samples - 1, coding.bits);
                    // The alpha is computed again rather than read from the row, since in separate
                    // planes it is not in this row. A colour of 200 over an alpha of 90 becomes
                    // 90.
                    value = qMin(value, alpha);
                }
                const qint64 index = qint64(x) * rowSamples + s;
                if (coding.bits == 16) {
                    // Stored in the machine's byte order, which is how libtiff takes 16-bit
                    // samples.
                    reinterpret_cast<quint16*>(row)[index] = quint16(value);
                } else if (coding.bits == 8) {
                    row[index] = uchar(value);
                } else {
                    const qint64 bit = index * coding.bits;
                    // Packs from the high bits down: with 2 bits a sample, index 1 starts at bit 2
                    // and is shifted left by 8 - 2 - 2 = 4. This needs a size that divides 8, so
                    // that no sample crosses a byte.
                    row[bit / 8] |= uchar(value << (8 - coding.bits - bit % 8));
                }
            }
        }
    };
    // A failed write is remembered instead of returned at once, so that TIFFClose is still
    // reached.
    bool written = true;
    if (coding.subsampling[0]) {
        // Has to be set before the sizes are asked for, as libtiff's strip and tile sizes of YCbCr
        // data depend on it.
        TIFFSetField(tiff, TIFFTAG_YCBCRSUBSAMPLING, coding.subsampling[0], coding.subsampling[1]);
        if (coding.tile) {
            TIFFSetField(tiff, TIFFTAG_TILEWIDTH, coding.tile);
            TIFFSetField(tiff, TIFFTAG_TILELENGTH, coding.tile);
        } else {
            TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP,
                coding.rowsPerStrip ? coding.rowsPerStrip : uint32_t(coding.height));
        }
        const bool tiled = coding.tile != 0;
        const uint32_t pieces = tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
        for (uint32_t piece = 0; piece < pieces; ++piece) {
            // libtiff gives the packed size. A 2 by 2 block is four Y, one Cb and one Cr, so 67 by
            // 45 pixels are 34 * 23 blocks of 6 bytes, 4692 in all.
            QByteArray bytes(int(tiled ? TIFFTileSize(tiff) : TIFFStripSize(tiff)), 0);
            for (int i = 0; i < bytes.size(); ++i)
                bytes[i] = char(sampleAt(i, int(piece), 0, 8));
            written &= (tiled ? TIFFWriteEncodedTile(tiff, piece, bytes.data(), bytes.size())
                              : TIFFWriteEncodedStrip(tiff, piece, bytes.data(), bytes.size()))
                >= 0;
        }
    } else if (coding.tile) {
        const int across = int(coding.tile);
        const int down = int(coding.tileLength ? coding.tileLength : coding.tile);
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, uint32_t(across));
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, uint32_t(down));
        // For separate planes libtiff's tile size is that of one plane, which matches the single
        // sample a pixel that fillRow then writes.
        QByteArray tile(int(TIFFTileSize(tiff)), 0);
        for (int plane = 0; plane < planes; ++plane)
            for (int top = 0; top < coding.height; top += down)
                for (int left = 0; left < coding.width; left += across) {
                    // Cleared each time because a tile at the right or lower edge is filled in
                    // part, and the rest would keep the previous tile's samples.
                    tile.fill(0);
                    // Rows are a whole tile's width apart even where fewer columns are filled: at
                    // column 64 of 67, a 16-pixel tile gets 3 columns but keeps its full stride.
                    for (int y = 0; y < down && top + y < coding.height; ++y)
                        fillRow(reinterpret_cast<uchar*>(tile.data()) + y * rowBytes(across), left,
                            qMin(across, coding.width - left), top + y, plane);
                    written
                        &= TIFFWriteTile(tiff, tile.data(), uint32_t(left), uint32_t(top), 0, uint16_t(plane))
                        >= 0;
                }
    } else {
        TIFFSetField(
            tiff, TIFFTAG_ROWSPERSTRIP, coding.rowsPerStrip ? coding.rowsPerStrip : uint32_t(coding.height));
        // The larger of the two sizes, so that neither fillRow nor libtiff's own scan line runs
        // past the buffer.
        QByteArray row(int(qMax<tmsize_t>(TIFFScanlineSize(tiff), rowBytes(coding.width))), 0);
        // Rows go in order, one plane after another, since a compressed strip can be written only
        // from its top down.
        for (int plane = 0; plane < planes; ++plane)
            for (int y = 0; y < coding.height; ++y) {
                fillRow(reinterpret_cast<uchar*>(row.data()), 0, coding.width, y, plane);
                written &= TIFFWriteScanline(tiff, row.data(), uint32_t(y), uint16_t(plane)) >= 0;
            }
    }
    // Closing writes the directory, so the file can be read back only after this.
    TIFFClose(tiff);
    QFile file(path);
    // An empty array is the sign of failure, whether opening, writing or reading back went wrong.
    if (!written || !file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Where the value of directory entry `tag` of a little-endian TIFF's first
// directory lies: in the entry (a value of up to four bytes), or where its
// offset points. -1 when there is no such entry.
qint64 entryAt(const QByteArray& bytes, quint16 tag)
{
    const uchar* data = reinterpret_cast<const uchar*>(bytes.constData());
    // In a classic TIFF the directory's position is the 32-bit number at byte 4. BigTIFF lays its
    // header out differently, so these lookups do not serve files written with `big`.
    const quint32 directory = qFromLittleEndian<quint32>(data + 4);
    const quint16 entries = qFromLittleEndian<quint16>(data + directory);
    for (int i = 0; i < entries; ++i) {
        // Two bytes of count come first, then entries of 12 bytes: entry 3 starts 38 bytes into
        // the directory.
        const qint64 at = directory + 2 + i * 12;
        if (qFromLittleEndian<quint16>(data + at) == tag)
            return at;
    }
    return -1;
}

// Needs a tag that is present, since the -1 of entryAt is not looked for here. An entry holds its
// tag, then the type at 2, the count at 4 and the value or its offset at 8.
qint64 valueAt(const QByteArray& bytes, quint16 tag)
{
    const qint64 entry = entryAt(bytes, tag);
    const uchar* data = reinterpret_cast<const uchar*>(bytes.constData());
    const quint16 type = qFromLittleEndian<quint16>(data + entry + 2);
    const quint32 count = qFromLittleEndian<quint32>(data + entry + 4);
    // Types 3, 4 and 5 are SHORT, LONG and RATIONAL; any other is counted as one byte a value.
    const int size = type == 3 ? 2 : type == 4 ? 4 : type == 5 ? 8 : 1;
    // The three SHORTs of an RGB file's BitsPerSample take 6 bytes and so lie elsewhere, at the
    // stated offset; a single SHORT takes 2 and lies in the entry itself.
    return count * size <= 4 ? entry + 8 : qint64(qFromLittleEndian<quint32>(data + entry + 8));
}

// The turn Qt's plug-in states for each value of the orientation tag.
QImageIOHandler::Transformations pluginTurn(int orientation)
{
    // Indexed by the tag's value, which starts at 1, so slot 0 is a filler. Value 6, for example,
    // gives a rotation by 90 degrees.
    static const QImageIOHandler::Transformations turns[] = { QImageIOHandler::TransformationNone,
        QImageIOHandler::TransformationNone, QImageIOHandler::TransformationMirror,
        QImageIOHandler::TransformationRotate180, QImageIOHandler::TransformationFlip,
        QImageIOHandler::TransformationFlipAndRotate90, QImageIOHandler::TransformationRotate90,
        QImageIOHandler::TransformationMirrorAndRotate90, QImageIOHandler::TransformationRotate270 };
    return orientation >= 1 && orientation <= 8 ? turns[orientation] : QImageIOHandler::TransformationNone;
}

// What readTiffHeader says of `bytes`.
TiffHeader headerOf(const QByteArray& bytes)
{
    QBuffer device;
    device.setData(bytes);
    device.open(QIODevice::ReadOnly);
    return readTiffHeader(device);
}

// The position of the first strip's data. Where there are several strips or planes, the later
// offsets follow at steps of four bytes.
quint32 stripOffset(const QByteArray& bytes)
{
    return qFromLittleEndian<quint32>(bytes.constData() + valueAt(bytes, TIFFTAG_STRIPOFFSETS));
}

} // namespace

// Stands outside the unnamed namespace because the macro specialises a Qt template and has to be
// used at global scope.
Q_DECLARE_METATYPE(Coding)

class TestTiffReading : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    // Counts the paths handed out, so that two fixtures with the same name get different files.
    int files = 0;

    QString path(const QString& name)
    {
        return folder.filePath(QStringLiteral("%1-%2.tif").arg(++files).arg(name));
    }

    // Saves changed bytes under a new name, leaving the fixture they came from as it was. An empty
    // string means the bytes were not written in full.
    QString written(const QByteArray& bytes)
    {
        const QString to = path(QStringLiteral("changed"));
        QFile file(to);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        return to;
    }

    // Rows are built by changing `c` step by step, so a setting stays in force until it is changed
    // or `c` is assigned afresh. Moving or inserting a row can alter the ones after it.
    static void addCodings()
    {
        QTest::addColumn<Coding>("coding");
        // Takes its Coding by value and stores a copy in the table, so later changes to `c` leave
        // earlier rows alone.
        const auto row = [](const char* name, Coding coding) { QTest::newRow(name) << coding; };
        Coding rgb;
        row("RGB 8, uncompressed, one strip", rgb);
        Coding c = rgb;
        // 45 rows make eleven strips of 4 and a last one of a single row.
        c.rowsPerStrip = 4;
        row("RGB 8, uncompressed, strips of 4 rows", c);
        c = rgb;
        c.compression = COMPRESSION_LZW;
        row("RGB 8, LZW, one strip", c);
        c.predictor = PREDICTOR_HORIZONTAL;
        c.rowsPerStrip = 7;
        row("RGB 8, LZW with predictor, strips of 7", c);
        c = rgb;
        c.compression = COMPRESSION_ADOBE_DEFLATE;
        row("RGB 8, deflate", c);
        c.compression = COMPRESSION_PACKBITS;
        row("RGB 8, PackBits", c);
        c = rgb;
        c.compression = COMPRESSION_JPEG;
        c.photometric = PHOTOMETRIC_YCBCR;
        // JPEG in TIFF needs strips of whole blocks of rows; with chroma halved downwards,
        // libtiff's default, that is a multiple of 16.
        c.rowsPerStrip = 16;
        row("JPEG, YCbCr, strips of 16", c);
        c.rowsPerStrip = 0;
        row("JPEG, YCbCr, one strip", c);
        c.photometric = PHOTOMETRIC_RGB;
        row("JPEG, RGB", c);
        c.tile = 16;
        c.photometric = PHOTOMETRIC_YCBCR;
        row("JPEG, YCbCr, tiled", c);
        c = rgb;
        c.compression = COMPRESSION_JPEG;
        c.photometric = PHOTOMETRIC_MINISBLACK;
        c.samples = 1;
        row("JPEG, grey", c);
        Coding bilevel;
        bilevel.photometric = PHOTOMETRIC_MINISWHITE;
        bilevel.bits = 1;
        bilevel.samples = 1;
        // 203 one-bit pixels are 25 whole bytes and 3 bits, which exercises the check of the last
        // byte in the whole-file test.
        bilevel.width = 203;
        c = bilevel;
        c.compression = COMPRESSION_CCITTFAX3;
        row("CCITT G3", c);
        c.compression = COMPRESSION_CCITTFAX4;
        row("CCITT G4", c);
        c.fillOrder = FILLORDER_LSB2MSB;
        row("CCITT G4, reversed bit order", c);
        c = bilevel;
        c.photometric = PHOTOMETRIC_MINISBLACK;
        row("bilevel, black is zero", c);
        Coding palette;
        palette.photometric = PHOTOMETRIC_PALETTE;
        palette.samples = 1;
        palette.compression = COMPRESSION_LZW;
        row("palette 8", palette);
        c = palette;
        // 67 pixels of 4 bits end in the middle of a byte, after 33 and a half bytes.
        c.bits = 4;
        row("palette 4", c);
        c.bits = 2;
        row("palette 2", c);
        Coding grey;
        grey.photometric = PHOTOMETRIC_MINISBLACK;
        grey.samples = 1;
        row("grey 8", grey);
        c = grey;
        c.photometric = PHOTOMETRIC_MINISWHITE;
        row("grey 8, white is zero", c);
        c = grey;
        c.bits = 16;
        c.compression = COMPRESSION_ADOBE_DEFLATE;
        row("grey 16, deflate", c);
        c = grey;
        c.bits = 4;
        row("grey 4", c);
        c = grey;
        c.samples = 2;
        c.alpha = EXTRASAMPLE_UNASSALPHA;
        row("grey 8 with alpha", c);
        c = rgb;
        c.bits = 16;
        c.compression = COMPRESSION_LZW;
        row("RGB 16", c);
        c.tile = 32;
        row("RGB 16, tiled", c);
        c = rgb;
        c.samples = 4;
        c.alpha = EXTRASAMPLE_ASSOCALPHA;
        row("RGBA 8, associated alpha", c);
        c.alpha = EXTRASAMPLE_UNASSALPHA;
        row("RGBA 8, unassociated alpha", c);
        // Here the file has a fourth sample without saying what it means, and the plug-in's
        // reading decides what is expected.
        c.alpha = EXTRASAMPLE_UNSPECIFIED;
        row("RGBA 8, unspecified extra sample", c);
        c.alpha = EXTRASAMPLE_UNASSALPHA;
        c.tile = 16;
        c.compression = COMPRESSION_ADOBE_DEFLATE;
        row("RGBA 8, tiled, deflate", c);
        c = rgb;
        c.samples = 4;
        c.bits = 16;
        c.alpha = EXTRASAMPLE_ASSOCALPHA;
        row("RGBA 16, associated alpha", c);
        c.alpha = EXTRASAMPLE_UNASSALPHA;
        row("RGBA 16, unassociated alpha", c);
        c = rgb;
        c.tile = 16;
        c.compression = COMPRESSION_LZW;
        row("RGB 8, tiled, LZW", c);
        c = rgb;
        c.planar = PLANARCONFIG_SEPARATE;
        c.rowsPerStrip = 5;
        row("RGB 8, planes, strips of 5", c);
        c.tile = 16;
        row("RGB 8, planes, tiled", c);
        c = grey;
        c.tile = 32;
        c.compression = COMPRESSION_PACKBITS;
        row("grey 8, tiled", c);
        c = rgb;
        c.planar = PLANARCONFIG_SEPARATE;
        row("RGB 8, planes, one strip", c);
        c.compression = COMPRESSION_LZW;
        c.predictor = PREDICTOR_HORIZONTAL;
        row("RGB 8, planes, one strip, LZW with predictor", c);
        c = rgb;
        c.planar = PLANARCONFIG_SEPARATE;
        c.samples = 4;
        c.alpha = EXTRASAMPLE_UNASSALPHA;
        c.compression = COMPRESSION_ADOBE_DEFLATE;
        c.rowsPerStrip = 8;
        row("RGBA 8, planes, unassociated alpha", c);
        c.alpha = EXTRASAMPLE_ASSOCALPHA;
        row("RGBA 8, planes, associated alpha", c);
        c = grey;
        c.planar = PLANARCONFIG_SEPARATE;
        c.samples = 2;
        c.alpha = EXTRASAMPLE_UNASSALPHA;
        row("grey 8 with alpha, planes", c);
        c = rgb;
        c.photometric = PHOTOMETRIC_SEPARATED;
        // Four samples with no extra one declared: the fourth is an ink, not alpha.
        c.samples = 4;
        c.planar = PLANARCONFIG_SEPARATE;
        c.compression = COMPRESSION_PACKBITS;
        row("CMYK 8, planes", c);
        c.planar = PLANARCONFIG_CONTIG;
        row("CMYK 8", c);
        c = rgb;
        c.bits = 16;
        c.planar = PLANARCONFIG_SEPARATE;
        c.samples = 4;
        c.alpha = EXTRASAMPLE_UNASSALPHA;
        row("RGBA 16, planes", c);
        c.tile = 16;
        c.compression = COMPRESSION_ADOBE_DEFLATE;
        row("RGBA 16, planes, tiled", c);
        Coding ycbcr = rgb;
        ycbcr.photometric = PHOTOMETRIC_YCBCR;
        ycbcr.subsampling[0] = 2;
        ycbcr.subsampling[1] = 2;
        row("YCbCr 2 by 2, one strip", ycbcr);
        c = ycbcr;
        c.compression = COMPRESSION_LZW;
        c.rowsPerStrip = 8;
        // The sixth strip has 3 rows left, so its second row of blocks lies half below the
        // picture.
        c.height = 43;
        row("YCbCr 2 by 2, LZW, strips of 8, odd height", c);
        c = ycbcr;
        c.subsampling[1] = 1;
        c.tile = 32;
        row("YCbCr 2 by 1, tiled", c);
        c.subsampling[1] = 2;
        c.compression = COMPRESSION_LZW;
        row("YCbCr 2 by 2, LZW, tiled", c);
        c = ycbcr;
        c.subsampling[0] = 4;
        c.subsampling[1] = 4;
        // 70 columns are 17 whole blocks and 2 columns of another; the 72 used further down are
        // exactly 18 blocks.
        c.width = 70;
        row("YCbCr 4 by 4, blocks not whole lines", c);
        c.width = 72;
        c.compression = COMPRESSION_ADOBE_DEFLATE;
        row("YCbCr 4 by 4", c);
        // Tiles too large to decode in one call, each read a row at a
        // time through a directory of its own; one wider and taller than
        // the picture.
        c = rgb;
        c.compression = COMPRESSION_LZW;
        // One tile is 608 * 608 * 3 = 1108992 bytes decoded, of which the picture uses 600 columns
        // and 590 rows.
        c.tile = 608;
        c.width = 600;
        c.height = 590;
        row("RGB 8, one large tile, LZW", c);
        c.big = true;
        row("RGB 8, one large tile, LZW, BigTIFF", c);
        c.big = false;
        c.compression = COMPRESSION_JPEG;
        c.photometric = PHOTOMETRIC_YCBCR;
        row("JPEG, YCbCr, one large tile", c);
        c = rgb;
        c.samples = 4;
        c.alpha = EXTRASAMPLE_UNASSALPHA;
        c.compression = COMPRESSION_ADOBE_DEFLATE;
        // Makes two tiles across and two down; the lower ones hold only 540 - 528 = 12 rows of the
        // picture.
        c.tile = 528;
        c.width = 1000;
        c.height = 540;
        row("RGBA 8, large tiles, deflate", c);
        c = rgb;
        c.planar = PLANARCONFIG_SEPARATE;
        c.compression = COMPRESSION_LZW;
        // Each plane has two tiles, one below the other, the second with 6 rows of picture.
        c.tile = 1024;
        c.width = 1000;
        c.height = 1030;
        row("RGB 8, planes, large tiles", c);
        // Returns to strips, which for separate planes means one strip of 1000 by 1030 samples for
        // each colour.
        c.tile = 0;
        c.big = true;
        row("RGB 8, planes, one strip, BigTIFF", c);
        c.big = false;
        c.compression = COMPRESSION_JPEG;
        c.width = 67;
        c.height = 45;
        row("JPEG, RGB, planes, one strip", c);
        c = rgb;
        c.bits = 16;
        c.compression = COMPRESSION_ADOBE_DEFLATE;
        c.tile = 1024;
        c.width = 1000;
        c.height = 700;
        row("RGB 16, a picture smaller than its large tile", c);
        c = grey;
        c.tile = 1024;
        c.width = 1020;
        c.height = 1000;
        c.compression = COMPRESSION_PACKBITS;
        row("grey 8, one large tile", c);
        c.width = 10;
        c.height = 10;
        // A tile of 65536 samples for a picture of 100, which is still to be read; compare the far
        // wider tiles that are refused further down.
        c.tile = 256;
        row("grey 8, a picture smaller than its tile", c);
        c = palette;
        c.tile = 1024;
        c.width = 1001;
        c.height = 1003;
        row("palette 8, one large tile", c);
        c = bilevel;
        c.compression = COMPRESSION_CCITTFAX4;
        // At one bit a pixel a tile's row is 364 bytes, and the picture's 2900 columns end in the
        // middle of a byte.
        c.tile = 2912;
        c.width = 2900;
        c.height = 2910;
        row("G4, one large tile", c);
        c = rgb;
        c.bits = 16;
        c.compression = COMPRESSION_ADOBE_DEFLATE;
        c.tile = 432;
        c.width = 430;
        c.height = 420;
        row("RGB 16, one large tile", c);
        c = ycbcr;
        c.tile = 1024;
        c.width = 999;
        c.height = 1001;
        row("YCbCr 2 by 2, one large tile", c);
        c.subsampling[0] = 4;
        c.subsampling[1] = 4;
        c.width = 1000;
        // 97 rows are 24 whole blocks and a single row of the next.
        c.height = 97;
        row("YCbCr 4 by 4, one large tile", c);
        // libtiff's 4 by 4 conversion takes the columns past the picture
        // its own way, which only a conversion of the whole tile repeats.
        c.width = 999;
        row("YCbCr 4 by 4, a picture narrower than its large tile", c);
        // Values 5 to 8 exchange width and height, so 67 by 45 comes out as 45 by 67. Files
        // without the tag are covered by the rows above.
        for (uint16_t orientation = 1; orientation <= 8; ++orientation) {
            c = rgb;
            c.orientation = orientation;
            c.rowsPerStrip = 9;
            QTest::newRow(qPrintable(QStringLiteral("RGB 8, orientation %1").arg(orientation))) << c;
            c = grey;
            c.orientation = orientation;
            QTest::newRow(qPrintable(QStringLiteral("grey 8, orientation %1").arg(orientation))) << c;
        }
    }

private slots:
    void initTestCase()
    {
        // Qt Test runs this before the other tests, and a failure here keeps them from running
        // without a folder.
        QVERIFY(folder.isValid());
        // Memory the allocator hands out holds a pattern, not the zeros of
        // fresh pages: a byte of a picture the reader left unset shows.
        mallopt(M_PERTURB, 0x5a);
    }

    // Qt's plug-in stays the judge of what a whole file looks like: the
    // pixel format, every pixel, the colour table, the resolution, turned
    // upright.
    void wholeFilesAreWhatThePluginReads_data() { addCodings(); }
    void wholeFilesAreWhatThePluginReads()
    {
        QFETCH(Coding, coding);
        const QString file = path(QStringLiteral("whole"));
        QVERIFY(!tiffFile(file, coding).isEmpty());
        // Of 16-bit planes the plug-in takes the first plane for whole
        // rows: the same samples stored side by side are the judge.
        QString judged = file;
        // Only the judge's file changes; readPhoto is still given the one with planes. The samples
        // agree because sampleAt does not depend on the layout.
        if (coding.planar == PLANARCONFIG_SEPARATE && coding.bits == 16) {
            Coding together = coding;
            together.planar = PLANARCONFIG_CONTIG;
            judged = path(QStringLiteral("together"));
            QVERIFY(!tiffFile(judged, together).isEmpty());
        }
        QImageReader reader(judged);
        // QImageReader does not apply the orientation by default, so without this the turned
        // fixtures would be compared with unturned pictures.
        reader.setAutoTransform(true);
        const QImage expected = reader.read();
        QVERIFY2(!expected.isNull(), qPrintable(reader.errorString()));
        // Starts at a value that would fail the comparison below, so a successful read has to set
        // it to None.
        PhotoProblem problem = PhotoProblem::Unreadable;
        const QImage image = readPhoto(file, &problem);
        QCOMPARE(problem, PhotoProblem::None);
        QCOMPARE(image.format(), expected.format());
        QCOMPARE(image.size(), expected.size());
        // Compared before the pixels, since equal indices mean equal colours only under the same
        // table.
        QCOMPARE(image.colorTable(), expected.colorTable());
        // Whole bytes, then the bits of a last byte that hold pixels:
        // after them, the plug-in leaves what the memory held, and here
        // they are zeros.
        const int bits = image.width() * image.depth();
        // Leaves the bits that hold pixels, counted from the top: with 3 left over, 0xff00 >> 3 is
        // 0x1fe0, whose low byte is 0xe0. With none left over the shift is 8 and the mask 0xff.
        const uchar lastBits = uchar(0xff00 >> (bits % 8 ? bits % 8 : 8));
        for (int y = 0; y < image.height(); ++y) {
            const uchar* row = image.constScanLine(y);
            const uchar* expectedRow = expected.constScanLine(y);
            QVERIFY2(std::memcmp(row, expectedRow, size_t(bits / 8)) == 0,
                qPrintable(QStringLiteral("row %1").arg(y)));
            if (bits % 8) {
                QCOMPARE(row[bits / 8] & lastBits, expectedRow[bits / 8] & lastBits);
                QCOMPARE(row[bits / 8] & ~lastBits, 0);
            }
            // A scan line is padded to a multiple of four bytes: 203 bits use 26 of 28, and the
            // last two have to be zero.
            for (int i = (bits + 7) / 8; i < image.bytesPerLine(); ++i)
                QCOMPARE(int(row[i]), 0);
        }
        QCOMPARE(image.dotsPerMeterX(), expected.dotsPerMeterX());
        QCOMPARE(image.dotsPerMeterY(), expected.dotsPerMeterY());
        QCOMPARE(image.colorSpace(), expected.colorSpace());
        QCOMPARE(image.textKeys(), expected.textKeys());
    }

    // What libtiff reports refuses the photo, with the reason that fits:
    // data the file points at past its end is cut off, anything else the
    // library finds wrong is damage.
    void damageTheLibraryReportsIsRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<PhotoProblem>("expected");
        Coding palette;
        palette.photometric = PHOTOMETRIC_PALETTE;
        palette.samples = 1;
        palette.compression = COMPRESSION_LZW;
        const QByteArray withMap = tiffFile(path(QStringLiteral("palette")), palette);
        // libtiff, like ImageMagick, writes the directory and its colour
        // map after the pixels.
        const qint64 map = valueAt(withMap, TIFFTAG_COLORMAP);
        // The cut below must fall in the map and leave the pixels whole, which holds only if the
        // map comes after them.
        QVERIFY(map > stripOffset(withMap));
        // The map is three runs of 256 SHORTs, 1536 bytes. After 700 the red run is complete and
        // the green one breaks off.
        QTest::newRow("palette cut inside its colour map")
            << withMap.left(int(map + 700)) << PhotoProblem::Incomplete;

        Coding fax;
        fax.photometric = PHOTOMETRIC_MINISWHITE;
        fax.bits = 1;
        fax.samples = 1;
        fax.width = 203;
        fax.height = 60;
        fax.compression = COMPRESSION_CCITTFAX4;
        QByteArray g4 = tiffFile(path(QStringLiteral("g4")), fax);
        const quint32 g4Data = stripOffset(g4);
        // Starts 40 bytes into the strip, so the data begin well and go wrong on the way. The
        // length does not change, so the offsets in the directory still hold.
        for (int i = 0; i < 8; ++i)
            g4[int(g4Data + 40 + i)] = char(0xff);
        QTest::newRow("G4 with bad code words") << g4 << PhotoProblem::Damaged;
        fax.compression = COMPRESSION_CCITTFAX3;
        QByteArray g3 = tiffFile(path(QStringLiteral("g3")), fax);
        const quint32 g3Data = stripOffset(g3);
        for (int i = 0; i < 8; ++i)
            g3[int(g3Data + 40 + i)] = char(0xff);
        QTest::newRow("G3 with bad code words") << g3 << PhotoProblem::Damaged;

        Coding jpeg;
        jpeg.compression = COMPRESSION_JPEG;
        jpeg.photometric = PHOTOMETRIC_YCBCR;
        jpeg.width = 96;
        jpeg.height = 64;
        QByteArray shortJpeg = tiffFile(path(QStringLiteral("jpeg")), jpeg);
        // The strip's stated length halved: libjpeg meets the end of its
        // data before the last row, and fills the rest with grey.
        const qint64 count = valueAt(shortJpeg, TIFFTAG_STRIPBYTECOUNTS);
        qToLittleEndian<quint32>(
            qFromLittleEndian<quint32>(shortJpeg.constData() + count) / 2, shortJpeg.data() + count);
        // Damaged and not Incomplete: the file still contains all the bytes its directory points
        // at, and it is the JPEG stream that stops too soon.
        QTest::newRow("JPEG data ending early") << shortJpeg << PhotoProblem::Damaged;
        const QByteArray wholeJpeg = tiffFile(path(QStringLiteral("jpeg")), jpeg);
        const qint64 jpegEnd = stripOffset(wholeJpeg)
            + qFromLittleEndian<quint32>(wholeJpeg.constData() + valueAt(wholeJpeg, TIFFTAG_STRIPBYTECOUNTS));
        // Ends 300 bytes before the strip does, so here the file itself is too short for its data.
        QTest::newRow("JPEG cut inside its data")
            << wholeJpeg.left(int(jpegEnd - 300)) << PhotoProblem::Incomplete;

        Coding rgb;
        rgb.compression = COMPRESSION_LZW;
        QByteArray zeroed = tiffFile(path(QStringLiteral("rgb")), rgb);
        const qint64 planar = entryAt(zeroed, TIFFTAG_PLANARCONFIG);
        QVERIFY(planar > 0);
        // Twelve bytes are one whole entry. The directory's count of entries stays the same, so
        // libtiff meets an entry with tag 0 and type 0 in the middle.
        zeroed.replace(int(planar), 12, QByteArray(12, 0));
        QTest::newRow("directory entry zeroed") << zeroed << PhotoProblem::Damaged;
        QByteArray badLzw = tiffFile(path(QStringLiteral("rgb")), rgb);
        const quint32 lzwData = stripOffset(badLzw);
        // Nine one-bits are code 511. A hundred bytes hold about 88 codes of 9 bits, which fill
        // the table from 258 to somewhere near 346, so that code is not in it yet.
        badLzw.replace(int(lzwData + 100), 6, QByteArray(6, char(0xff)));
        QTest::newRow("LZW codes out of its table") << badLzw << PhotoProblem::Damaged;
        const QByteArray lzw = tiffFile(path(QStringLiteral("rgb")), rgb);
        // lzwData was measured on another file of the same coding, which libtiff lays out in the
        // same way.
        QTest::newRow("LZW cut inside its data") << lzw.left(int(lzwData + 500)) << PhotoProblem::Incomplete;

        // Read a row at a time, through a directory of their own: planes,
        // and a tile too large to decode in one call.
        rgb.planar = PLANARCONFIG_SEPARATE;
        QByteArray planes = tiffFile(path(QStringLiteral("planes")), rgb);
        // With one strip to a plane the second offset belongs to the second plane. The first plane
        // is left intact, so the fault is met only after a plane has been decoded.
        const quint32 secondPlane
            = qFromLittleEndian<quint32>(planes.constData() + valueAt(planes, TIFFTAG_STRIPOFFSETS) + 4);
        planes.replace(int(secondPlane + 100), 6, QByteArray(6, char(0xff)));
        QTest::newRow("LZW codes out of its table, second plane") << planes << PhotoProblem::Damaged;
        rgb.planar = PLANARCONFIG_CONTIG;
        rgb.tile = 608;
        rgb.width = 600;
        rgb.height = 590;
        const QByteArray tile = tiffFile(path(QStringLiteral("tile")), rgb);
        // A tiled file has no strip offsets; its positions are under a tag of their own, so
        // stripOffset cannot be used.
        const quint32 tileData
            = qFromLittleEndian<quint32>(tile.constData() + valueAt(tile, TIFFTAG_TILEOFFSETS));
        QByteArray badTile = tile;
        badTile.replace(int(tileData + 5000), 6, QByteArray(6, char(0xff)));
        QTest::newRow("LZW codes out of its table, one large tile") << badTile << PhotoProblem::Damaged;
        QTest::newRow("LZW cut inside its data, one large tile")
            << tile.left(int(tileData + 5000)) << PhotoProblem::Incomplete;
        // Data said to run on past the file's end, which a view would read
        // from its own directory after the file's bytes.
        QByteArray longTile = tile;
        const qint64 tileCount = valueAt(longTile, TIFFTAG_TILEBYTECOUNTS);
        // The stated length is that of the whole file, but the data start at tileData, so their
        // stated end lies tileData bytes past the file's.
        qToLittleEndian<quint32>(quint32(longTile.size()), longTile.data() + tileCount);
        QTest::newRow("one large tile running past the end") << longTile << PhotoProblem::Incomplete;
        Coding separate;
        separate.planar = PLANARCONFIG_SEPARATE;
        QByteArray lastPlane = tiffFile(path(QStringLiteral("planes")), separate);
        const qint64 offsets = valueAt(lastPlane, TIFFTAG_STRIPOFFSETS);
        // The third offset is moved to 100 bytes before the end, while an uncompressed plane needs
        // 67 * 45 = 3015.
        qToLittleEndian<quint32>(quint32(lastPlane.size() - 100), lastPlane.data() + offsets + 8);
        QTest::newRow("last plane running past the end") << lastPlane << PhotoProblem::Incomplete;
    }

    // Tiles many times the picture's size would have the decode hold and
    // spend its time on what no pixel needs: a tile 2^26 pixels wide over
    // 48 took a minute. Refused, in every layout.
    void tilesFarLargerThanThePictureAreRefused_data()
    {
        QTest::addColumn<Coding>("coding");
        Coding c;
        c.width = 48;
        c.height = 33;
        // With tiles 32 high, the 33 rows need two of them. Each is 65536 * 32 * 3 = 6291456 bytes
        // decoded, for 48 columns of picture; deflate keeps the file small, as the remainder is
        // zeros.
        c.tile = 65536;
        c.tileLength = 32;
        c.compression = COMPRESSION_ADOBE_DEFLATE;
        QTest::newRow("RGB 8") << c;
        c.bits = 16;
        QTest::newRow("RGB 16") << c;
        c.planar = PLANARCONFIG_SEPARATE;
        QTest::newRow("RGB 16, planes") << c;
        // Back to 8 bits with the planes kept, which completes the four combinations of depth and
        // layout.
        c.bits = 8;
        QTest::newRow("RGB 8, planes") << c;
    }
    void tilesFarLargerThanThePictureAreRefused()
    {
        QFETCH(Coding, coding);
        const QString file = path(QStringLiteral("wide tiles"));
        QVERIFY(!tiffFile(file, coding).isEmpty());
        PhotoProblem problem = PhotoProblem::None;
        QVERIFY(readPhoto(file, &problem).isNull());
        // The file is well formed, so the refusal is reported neither as damage nor as missing
        // data.
        QCOMPARE(problem, PhotoProblem::Unreadable);
    }

    // A BigTIFF may state a piece of 2^62 bytes: what the read is charged
    // holds no more of it than the file has.
    void pieceStatedBeyondMemoryIsChargedAsTheFile()
    {
        Coding coding;
        coding.big = true;
        coding.planar = PLANARCONFIG_SEPARATE;
        QByteArray bytes = tiffFile(path(QStringLiteral("big")), coding);
        // "II" marks little-endian order and '+' is 43, BigTIFF's version number, so the offsets
        // used below apply.
        QVERIFY(bytes.startsWith("II+"));
        const quint64 directory = qFromLittleEndian<quint64>(bytes.constData() + 8);
        // BigTIFF's count of entries is 8 bytes, and an entry is 20: tag, type, a count of 8 bytes
        // at 4, and a value or offset at 12.
        const quint64 entries = qFromLittleEndian<quint64>(bytes.constData() + directory);
        qint64 counts = -1;
        for (quint64 i = 0; i < entries; ++i) {
            const qint64 entry = qint64(directory + 8 + i * 20);
            if (qFromLittleEndian<quint16>(bytes.constData() + entry) == TIFFTAG_STRIPBYTECOUNTS)
                counts = entry;
        }
        QVERIFY(counts > 0);
        // The cost before the change, against which the cost with the false counts is measured.
        const PhotoReadCost whole = photoReadCost(written(bytes));
        // The three planes' counts as LONG8 values after the file's bytes.
        const quint64 values = quint64(bytes.size());
        for (int plane = 0; plane < 3; ++plane) {
            bytes.append(QByteArray(8, '\0'));
            qToLittleEndian<quint64>(quint64(1) << 62, bytes.data() + bytes.size() - 8);
        }
        // The entry is changed in three places to match the appended values. Three LONG8 values
        // take 24 bytes, more than the 8 an entry can hold, so its last field is their offset.
        qToLittleEndian<quint16>(TIFF_LONG8, bytes.data() + counts + 2);
        qToLittleEndian<quint64>(3, bytes.data() + counts + 4);
        qToLittleEndian<quint64>(values, bytes.data() + counts + 12);
        const PhotoReadCost stated = photoReadCost(written(bytes));
        // The false counts may add at most the file's size for each of the three planes, and may
        // not lower the cost.
        QVERIFY2(stated.bytes >= whole.bytes && stated.bytes <= whole.bytes + 3 * bytes.size(),
            qPrintable(QStringLiteral("%1 against %2").arg(stated.bytes).arg(whole.bytes)));
    }

    // libtiff takes the first of a tag given twice, and so does the
    // directory of a piece read a row at a time: here the first Predictor
    // says none, though the data were written with one.
    void firstOfATagGivenTwiceHolds_data()
    {
        QTest::addColumn<Coding>("coding");
        Coding c;
        c.compression = COMPRESSION_LZW;
        c.predictor = PREDICTOR_HORIZONTAL;
        c.planar = PLANARCONFIG_SEPARATE;
        QTest::newRow("planes") << c;
        c.planar = PLANARCONFIG_CONTIG;
        c.tile = 608;
        c.width = 600;
        c.height = 590;
        QTest::newRow("one large tile") << c;
    }
    void firstOfATagGivenTwiceHolds()
    {
        QFETCH(Coding, coding);
        QByteArray bytes = tiffFile(path(QStringLiteral("predicted")), coding);
        const qint64 unit = entryAt(bytes, TIFFTAG_RESOLUTIONUNIT);
        // Entries are sorted by tag, and ResolutionUnit is 296 against Predictor's 317. The entry
        // rewritten below therefore comes first of the two.
        QVERIFY(unit > 0 && unit < entryAt(bytes, TIFFTAG_PREDICTOR));
        // Both tags hold a single SHORT, so the type and count can stay and the new value goes
        // into the entry itself, at byte 8.
        qToLittleEndian<quint16>(TIFFTAG_PREDICTOR, bytes.data() + unit);
        qToLittleEndian<quint16>(PREDICTOR_NONE, bytes.data() + unit + 8);
        const QString file = written(bytes);
        QImageReader reader(file);
        // The expected picture comes from the same changed file, so both readers face the doubled
        // tag and data decoded without their predictor.
        const QImage expected = reader.read();
        QVERIFY2(!expected.isNull(), qPrintable(reader.errorString()));
        PhotoProblem problem = PhotoProblem::Unreadable;
        const QImage image = readPhoto(file, &problem);
        QCOMPARE(problem, PhotoProblem::None);
        QCOMPARE(image, expected);
    }
    void damageTheLibraryReportsIsRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(PhotoProblem, expected);
        const QString file = written(bytes);
        PhotoProblem problem = PhotoProblem::None;
        QVERIFY(readPhoto(file, &problem).isNull());
        QCOMPARE(problem, expected);
        // The smaller read for a preview has to refuse the file for the same reason as the full
        // one, and not show the part that could be decoded.
        QVERIFY(readPhotoForPreview(file, 16, &problem).isNull());
        QCOMPARE(problem, expected);
    }

    // The header is read by libtiff as the pixels are, and states what the
    // plug-in's header read stated: the size, the pixel format, the turn.
    void headerIsWhatThePluginStates_data() { addCodings(); }
    void headerIsWhatThePluginStates()
    {
        QFETCH(Coding, coding);
        const QString file = path(QStringLiteral("header"));
        const QByteArray bytes = tiffFile(file, coding);
        QVERIFY(!bytes.isEmpty());
        // Asked only for size, format and turn, so what is compared is what each side says without
        // decoding pixels.
        QImageReader reader(file);
        const TiffHeader header = headerOf(bytes);
        QVERIFY(header.valid);
        QCOMPARE(header.size, reader.size());
        QCOMPARE(header.pixelFormat, reader.imageFormat());
        QCOMPARE(pluginTurn(header.orientation), reader.transformation());
        QCOMPARE(photoStoredSize(file), reader.size());
        // The turns that exchange width and height share this bit: rotation by 90 or 270 degrees,
        // and 90 combined with a mirror or flip. A half turn does not have it.
        const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
        QCOMPARE(photoUprightSize(file), turned ? reader.size().transposed() : reader.size());
    }

    // Damaged anywhere in its directory, a TIFF's header still states what
    // the plug-in stated, or nothing where the plug-in stated nothing.
    void damagedHeadersAreWhatThePluginStates()
    {
        Coding coding;
        // A small picture keeps the file short; the number of variants, and so of reads, is about
        // four times its length in bytes.
        coding.width = 12;
        coding.height = 10;
        coding.compression = COMPRESSION_LZW;
        coding.orientation = 6;
        const QByteArray whole = tiffFile(path(QStringLiteral("small")), coding);
        QVERIFY(!whole.isEmpty());
        QVector<QByteArray> variants;
        // Starts at 8, the length of a classic TIFF's header, and cuts the file at each length up
        // to one byte short of whole.
        for (int length = 8; length < whole.size(); ++length)
            variants << whole.left(length);
        // Leaves the first four bytes, the byte order and version, as they are. The three changes
        // flip the whole byte, its lowest bit or its highest bit.
        for (int at = 4; at < whole.size(); ++at)
            for (const char change : { char(0xff), char(0x01), char(0x80) }) {
                QByteArray changed = whole;
                changed[at] = char(changed.at(at) ^ change);
                variants << changed;
            }
        int compared = 0;
        for (const QByteArray& bytes : qAsConst(variants)) {
            QBuffer device;
            device.setData(bytes);
            device.open(QIODevice::ReadOnly);
            QImageReader reader(&device);
            QSize size;
            QImage::Format format = QImage::Format_Invalid;
            QImageIOHandler::Transformations turn;
            // The plug-in may print warnings for damaged files; they are captured here and
            // dropped, since only its answers matter.
            GwTest::standardErrorOf([&] {
                size = reader.size();
                format = reader.imageFormat();
                turn = reader.transformation();
            });
            // A variant the plug-in does not take for a TIFF has no answer to compare with.
            if (reader.format() != "tiff")
                continue;
            ++compared;
            const TiffHeader header = headerOf(bytes);
            // The loop variable refers into the vector itself, so the distance from its start is
            // the variant's index.
            const QString variant = QStringLiteral("variant %1").arg(&bytes - variants.constData());
            // Holds both ways: a header accepted where the plug-in gives no size fails just as one
            // refused where it does.
            QVERIFY2(header.valid == size.isValid(), qPrintable(variant));
            if (!header.valid)
                continue;
            QVERIFY2(header.size == size, qPrintable(variant));
            QVERIFY2(header.pixelFormat == format, qPrintable(variant));
            QVERIFY2(pluginTurn(header.orientation) == turn, qPrintable(variant));
        }
        // Keeps the test from passing with little compared, should the plug-in stop recognising
        // the variants.
        QVERIFY(compared > whole.size());
    }

    // No read of a TIFF, whole or damaged, prints anything: the plug-in's
    // header read let libtiff print its warnings and errors on the standard
    // error. What each read says of the file stays what it was.
    void noReadPrints_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<PhotoProblem>("expected");
        Coding rgb;
        rgb.compression = COMPRESSION_LZW;
        const QSize size(rgb.width, rgb.height);
        const QByteArray whole = tiffFile(path(QStringLiteral("rgb")), rgb);
        QTest::newRow("whole") << whole << size << PhotoProblem::None;
        // Its last entry, the resolution unit, made a private tag that
        // nobody registered: libtiff warns of it.
        QByteArray privateTag = whole;
        const qint64 unit = entryAt(privateTag, TIFFTAG_RESOLUTIONUNIT);
        QVERIFY(unit > 0);
        // Type, count and value stay, so the number of the tag is the one thing libtiff does not
        // know.
        qToLittleEndian<quint16>(65000, privateTag.data() + unit);
        QTest::newRow("private tag") << privateTag << size << PhotoProblem::None;
        QByteArray zeroed = whole;
        zeroed.replace(int(entryAt(zeroed, TIFFTAG_PLANARCONFIG)), 12, QByteArray(12, 0));
        // The size can still be told although the pixels are refused; the header and the pixel
        // reads are judged apart.
        QTest::newRow("directory entry zeroed") << zeroed << size << PhotoProblem::Damaged;
        QByteArray wideSamples = whole;
        // The three sample sizes lie outside the entry, and the first of them is overwritten.
        qToLittleEndian<quint16>(1234, wideSamples.data() + valueAt(wideSamples, TIFFTAG_BITSPERSAMPLE));
        QTest::newRow("samples of 1234 bits") << wideSamples << QSize() << PhotoProblem::Unreadable;
        const quint32 directory = qFromLittleEndian<quint32>(whole.constData() + 4);
        QTest::newRow("cut before its directory")
            << whole.left(int(directory)) << QSize() << PhotoProblem::Incomplete;
        // 40 bytes are the count, three whole entries and 2 bytes of a fourth.
        QTest::newRow("cut inside its directory")
            << whole.left(int(directory) + 40) << QSize() << PhotoProblem::Incomplete;
        Coding palette;
        palette.photometric = PHOTOMETRIC_PALETTE;
        palette.samples = 1;
        palette.compression = COMPRESSION_LZW;
        const QByteArray withMap = tiffFile(path(QStringLiteral("palette")), palette);
        QTest::newRow("palette cut inside its colour map")
            << withMap.left(int(valueAt(withMap, TIFFTAG_COLORMAP) + 700)) << size
            << PhotoProblem::Incomplete;
    }
    void noReadPrints()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        QFETCH(PhotoProblem, expected);
        const QString file = written(bytes);
        QSize stored;
        // Cancelled is expected by no row, so a read that leaves its problem unset is noticed.
        PhotoProblem whole = PhotoProblem::Cancelled;
        PhotoProblem preview = PhotoProblem::Cancelled;
        PhotoProblem reduced = PhotoProblem::Cancelled;
        const QByteArray printed = GwTest::standardErrorOf([&] {
            stored = photoStoredSize(file);
            // The results of this call and the next are dropped; they are made for what they might
            // print.
            photoUprightSize(file);
            reducedReadBytes(file, 16);
            readPhoto(file, &whole);
            readPhotoForPreview(file, 16, &preview);
            readPhotoReduced(file, 16, &reduced);
        });
        QCOMPARE(stored, size);
        QCOMPARE(whole, expected);
        QCOMPARE(preview, expected);
        QCOMPARE(reduced, expected);
        QCOMPARE(QString::fromLocal8Bit(printed), QString());
    }

    // A Stop is heard between rows however the rows are stored, and a read
    // ended at any of the questions it asks gives nothing and writes
    // nothing outside its buffers (run under AddressSanitizer).
    void stopAtEveryQuestion_data()
    {
        QTest::addColumn<Coding>("coding");
        // The least number of times a read has to ask whether to stop; asking more often is
        // allowed.
        QTest::addColumn<int>("asks"); // at least
        // Taller than the questions reading the file and its directory
        // ask: a strip is not read in one go.
        Coding c;
        c.width = 24;
        c.height = 160;
        c.compression = COMPRESSION_LZW;
        QTest::newRow("LZW, one strip") << c << c.height;
        c.compression = COMPRESSION_NONE;
        QTest::newRow("uncompressed, one strip") << c << c.height;
        c.compression = COMPRESSION_JPEG;
        c.photometric = PHOTOMETRIC_YCBCR;
        QTest::newRow("JPEG, one strip") << c << c.height;
        c.tile = 16;
        // Tiles are held to less than rows are: these 24 by 160 pixels make 20 tiles, and two
        // questions are enough.
        QTest::newRow("JPEG, tiled") << c << 2;
        c = Coding();
        c.width = 40;
        c.height = 24;
        c.tile = 16;
        c.compression = COMPRESSION_LZW;
        QTest::newRow("LZW, tiled") << c << 2;
        c.bits = 16;
        // 40 by 24 pixels in tiles of 16 are three across and two down, so this comes to one
        // question a tile.
        QTest::newRow("16-bit, tiled") << c << 6;
        c.tile = 0;
        c.height = 160;
        QTest::newRow("16-bit, one strip") << c << c.height;
        c = Coding();
        c.width = 40;
        c.height = 160;
        c.photometric = PHOTOMETRIC_PALETTE;
        c.samples = 1;
        c.compression = COMPRESSION_PACKBITS;
        QTest::newRow("palette, one strip") << c << c.height;
        c.photometric = PHOTOMETRIC_MINISWHITE;
        c.bits = 1;
        c.compression = COMPRESSION_CCITTFAX4;
        QTest::newRow("G4, one strip") << c << c.height;
        c = Coding();
        c.width = 24;
        c.height = 160;
        c.planar = PLANARCONFIG_SEPARATE;
        c.compression = COMPRESSION_LZW;
        QTest::newRow("planes, one strip") << c << c.height;
        c.compression = COMPRESSION_JPEG;
        QTest::newRow("JPEG, planes, one strip") << c << c.height;
        c = Coding();
        c.width = 24;
        c.height = 160;
        c.photometric = PHOTOMETRIC_YCBCR;
        c.subsampling[0] = 2;
        c.subsampling[1] = 2;
        // Rows are stored in pairs here, so 160 of them need 80 questions.
        QTest::newRow("YCbCr 2 by 2, one strip") << c << c.height / 2;
        // A block of rows at a time through the tile's own directory.
        c.tile = 1024;
        c.width = 600;
        c.height = 600;
        QTest::newRow("YCbCr 2 by 2, one large tile") << c << 500;
        // A row at a time through the tile's own directory.
        c = Coding();
        c.bits = 16;
        c.compression = COMPRESSION_ADOBE_DEFLATE;
        c.tile = 432;
        c.width = 430;
        c.height = 420;
        QTest::newRow("16-bit, one large tile") << c << c.height;
    }
    void stopAtEveryQuestion()
    {
        QFETCH(Coding, coding);
        QFETCH(int, asks);
        const QString file = path(QStringLiteral("stopped"));
        QVERIFY(!tiffFile(file, coding).isEmpty());
        // The helper returns a description of what went wrong, and an empty string when the stops
        // went as they should.
        const QString failure = PhotoStops::failureToStopAtEveryQuestion(file, asks);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

GW_TEST_MAIN(TestTiffReading)
#include "tst_tiffreading.moc"

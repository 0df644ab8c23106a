#include "photos/TiffPieces.h"

#include "LargePages.h"

#include <QIODevice>
#include <QMap>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>

namespace TiffPieces {

namespace {

// What a read copies at most before it asks whether to go on.
constexpr qint64 readPartBytes = qint64(16) << 20;

tmsize_t readSource(thandle_t handle, void* buffer, tmsize_t length)
{
    Source& source = *static_cast<Source*>(handle);
    if (length <= 0)
        return 0;
    if (source.device)
        return tmsize_t(qMax<qint64>(0, source.device->read(static_cast<char*>(buffer), qint64(length))));
    const qint64 count = qBound<qint64>(0, source.size - source.at, qint64(length));
    if (source.head.isEmpty()) {
        if (count > 0)
            std::memcpy(buffer, source.bytes + source.at, size_t(count));
        source.at += count;
        return tmsize_t(count);
    }
    auto* to = static_cast<char*>(buffer);
    // The library's buffer for a large piece's data, not yet written: in
    // large pages, a Stop does not wait for its freeing.
    MTools::adviseLargePages(buffer, count);
    qint64 copied = 0;
    while (copied < count) {
        const qint64 at = source.at + copied;
        const qint64 left = count - copied;
        qint64 part = 0;
        if (at < source.head.size()) {
            part = qMin(left, source.head.size() - at);
            std::memcpy(to + copied, source.head.constData() + at, size_t(part));
        } else if (at < source.bytesSize) {
            if (copied > 0 && source.cancelled && *source.cancelled && (*source.cancelled)())
                break;
            part = qMin(qMin(left, source.bytesSize - at), readPartBytes);
            std::memcpy(to + copied, source.bytes + at, size_t(part));
        } else if (at < source.tailAt) {
            part = qMin(left, source.tailAt - at);
            std::memset(to + copied, 0, size_t(part));
        } else {
            part = qMin(left, source.tail.size() - (at - source.tailAt));
            std::memcpy(to + copied, source.tail.constData() + (at - source.tailAt), size_t(part));
        }
        copied += part;
    }
    source.at += copied;
    return tmsize_t(copied);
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
    if (!source.bytes || !source.head.isEmpty())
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

// Where `view` reads the bytes of `data` as the picture `shape` describes:
// the file's own first directory, its entries copied as they stand (their
// values lie where they did), with the size and the pieces replaced, and
// for a plane alone its samples. False where the directory cannot be
// copied so: then the piece is decoded whole.
bool setUpView(const QByteArray& data, const PieceShape& shape, Source& view)
{
    const qint64 size = data.size();
    if (size < 16 || shape.offsets.isEmpty() || shape.offsets.size() != shape.byteCounts.size())
        return false;
    const ByteOrder order { data.startsWith("II") };
    if (!order.little && !data.startsWith("MM"))
        return false;
    const auto number = [&](qint64 at, int bytes) { return order.read(data.constData() + at, bytes); };
    const bool big = number(2, 2) == 43;
    const int headBytes = big ? 16 : 8;
    const int countBytes = big ? 8 : 2;
    const int valueBytes = big ? 8 : 4;
    const int entryBytes = big ? 20 : 12;
    const quint64 directory = big ? number(8, 8) : number(4, 4);
    if (directory > quint64(size) || quint64(size) - directory < quint64(countBytes))
        return false;
    // Data that runs past the file would be read from the view's own
    // directory after it, and data in the header from the view's header:
    // such a piece is decoded whole, where the library reports it.
    for (int i = 0; i < shape.offsets.size(); ++i)
        if (shape.offsets[i] < quint64(headBytes) || shape.offsets[i] > quint64(size)
            || shape.byteCounts[i] > quint64(size) - shape.offsets[i])
            return false;
    const quint64 count = number(qint64(directory), countBytes);
    if (count > 4096 || count > (quint64(size) - directory - countBytes) / entryBytes)
        return false;
    const auto replaced = [&](quint64 tag) {
        switch (tag) {
        case TIFFTAG_IMAGEWIDTH:
        case TIFFTAG_IMAGELENGTH:
        case TIFFTAG_STRIPOFFSETS:
        case TIFFTAG_ROWSPERSTRIP:
        case TIFFTAG_STRIPBYTECOUNTS:
        case TIFFTAG_TILEWIDTH:
        case TIFFTAG_TILELENGTH:
        case TIFFTAG_TILEOFFSETS:
        case TIFFTAG_TILEBYTECOUNTS:
            return true;
        case TIFFTAG_BITSPERSAMPLE:
        case TIFFTAG_PHOTOMETRIC:
        case TIFFTAG_SAMPLESPERPIXEL:
        case TIFFTAG_PLANARCONFIG:
        case TIFFTAG_EXTRASAMPLES:
        case TIFFTAG_SAMPLEFORMAT:
        case TIFFTAG_SMINSAMPLEVALUE:
        case TIFFTAG_SMAXSAMPLEVALUE:
        case TIFFTAG_COLORMAP:
        case TIFFTAG_YCBCRCOEFFICIENTS:
        case TIFFTAG_YCBCRSUBSAMPLING:
        case TIFFTAG_YCBCRPOSITIONING:
        case TIFFTAG_REFERENCEBLACKWHITE:
            return shape.oneSample;
        default:
            return false;
        }
    };
    static const int typeBytes[] = { 0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4, 0, 0, 8, 8, 8 };
    QMap<quint64, QByteArray> entries; // by tag, as the format orders them
    for (quint64 i = 0; i < count; ++i) {
        const qint64 at = qint64(directory) + countBytes + qint64(i) * entryBytes;
        const quint64 tag = number(at, 2);
        if (replaced(tag))
            continue;
        const quint64 type = number(at + 2, 2);
        const quint64 values = number(at + 4, valueBytes);
        if (type < sizeof typeBytes / sizeof typeBytes[0] && typeBytes[type] > 0 && values <= quint64(size)
            && values * quint64(typeBytes[type]) > quint64(valueBytes)
            && number(at + 4 + valueBytes, valueBytes) < quint64(headBytes))
            return false; // a value in the header, which the view replaces
        // The library takes the first of a tag given twice.
        if (!entries.contains(tag))
            entries.insert(tag, data.mid(int(at), entryBytes));
    }
    // Past the file's bytes, on a word's boundary: the view's directory,
    // then the values that do not fit in their entries.
    const qint64 tailAt = (size + 1) & ~qint64(1);
    const int added = shape.oneSample ? 8 : 5;
    const qint64 tableAt = tailAt + countBytes + qint64(entries.size() + added) * entryBytes + valueBytes;
    QByteArray tables;
    const auto entry = [&](quint64 tag, int type, const QVector<uint64_t>& values) {
        QByteArray bytes;
        order.append(bytes, tag, 2);
        order.append(bytes, quint64(type), 2);
        order.append(bytes, quint64(values.size()), valueBytes);
        const int bytesPerValue = typeBytes[type];
        if (values.size() * bytesPerValue <= valueBytes) {
            for (const uint64_t value : values)
                order.append(bytes, value, bytesPerValue);
            bytes.append(QByteArray(valueBytes - values.size() * bytesPerValue, '\0'));
        } else {
            order.append(bytes, quint64(tableAt + tables.size()), valueBytes);
            for (const uint64_t value : values)
                order.append(tables, value, bytesPerValue);
        }
        entries.insert(tag, bytes);
    };
    const int longType = TIFF_LONG;
    const int offsetType = big ? TIFF_LONG8 : TIFF_LONG;
    entry(TIFFTAG_IMAGEWIDTH, longType, { shape.width });
    entry(TIFFTAG_IMAGELENGTH, longType, { shape.length });
    entry(TIFFTAG_ROWSPERSTRIP, longType, { shape.rowsPerStrip });
    entry(TIFFTAG_STRIPOFFSETS, offsetType, shape.offsets);
    entry(TIFFTAG_STRIPBYTECOUNTS, offsetType, shape.byteCounts);
    if (shape.oneSample) {
        entry(TIFFTAG_BITSPERSAMPLE, TIFF_SHORT, { shape.bitsPerSample });
        entry(TIFFTAG_PHOTOMETRIC, TIFF_SHORT, { PHOTOMETRIC_MINISBLACK });
        entry(TIFFTAG_SAMPLESPERPIXEL, TIFF_SHORT, { 1 });
    }
    QByteArray tail;
    order.append(tail, quint64(entries.size()), countBytes);
    for (const QByteArray& bytes : qAsConst(entries))
        tail.append(bytes);
    order.append(tail, 0, valueBytes); // no next directory
    if (tailAt + tail.size() != tableAt)
        return false;
    tail.append(tables);
    if (!big && tailAt + tail.size() > qint64(std::numeric_limits<quint32>::max()))
        return false;
    QByteArray head = data.left(4);
    if (big)
        head.append(data.mid(4, 4)); // the offsets' size and a zero
    order.append(head, quint64(tailAt), valueBytes);
    view = Source();
    view.bytes = data.constData();
    view.bytesSize = size;
    view.head = head;
    view.tail = tail;
    view.tailAt = tailAt;
    view.size = tailAt + tail.size();
    return true;
}

} // namespace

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

uint32_t pieceCount(TIFF* tiff)
{
    return TIFFIsTiled(tiff) ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
}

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

bool decodesByRows(TIFF* tiff)
{
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    switch (compression) {
    case COMPRESSION_NONE:
    case COMPRESSION_LZW:
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
    case COMPRESSION_PACKBITS:
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
    case COMPRESSION_LZMA:
    case COMPRESSION_ZSTD:
        return true;
    case COMPRESSION_JPEG: {
        // Planes are JPEG streams of their own, each as large as the
        // picture unless its colour is subsampled.
        uint16_t planar = PLANARCONFIG_CONTIG;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
        uint16_t photometric = PHOTOMETRIC_RGB;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
        uint16_t across = 1;
        uint16_t down = 1;
        if (photometric == PHOTOMETRIC_YCBCR)
            TIFFGetFieldDefaulted(tiff, TIFFTAG_YCBCRSUBSAMPLING, &across, &down);
        return planar == PLANARCONFIG_CONTIG || (across == 1 && down == 1);
    }
    default:
        return false;
    }
}

std::unique_ptr<View> openView(const Decode& decode, const PieceShape& shape)
{
    auto view = std::make_unique<View>();
    if (!setUpView(decode.data, shape, view->source))
        return nullptr;
    view->source.cancelled = &decode.cancelled;
    view->tiff = openTiff(view->source, view->reports);
    if (!view->tiff || view->reports.damage)
        return nullptr;
    view->reports.decoding = true;
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(decode.tiff, TIFFTAG_COMPRESSION, &compression);
    if (compression == COMPRESSION_JPEG) {
        // As the RGBA conversion set the picture's JPEG data to come out.
        int mode = JPEGCOLORMODE_RAW;
        TIFFGetField(decode.tiff, TIFFTAG_JPEGCOLORMODE, &mode);
        TIFFSetField(view->tiff.get(), TIFFTAG_JPEGCOLORMODE, mode);
    }
    return view;
}

PieceShape tileShape(TIFF* tiff, uint32_t left, uint32_t top, int plane)
{
    PieceShape shape;
    TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &shape.width);
    TIFFGetField(tiff, TIFFTAG_TILELENGTH, &shape.length);
    shape.rowsPerStrip = shape.length;
    const uint32_t tile = TIFFComputeTile(tiff, left, top, 0, uint16_t(qMax(plane, 0)));
    shape.offsets = { TIFFGetStrileOffset(tiff, tile) };
    shape.byteCounts = { TIFFGetStrileByteCount(tiff, tile) };
    if (plane >= 0) {
        shape.oneSample = true;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &shape.bitsPerSample);
    }
    return shape;
}

PieceShape stripShape(TIFF* tiff, int plane, uint32_t block)
{
    PieceShape shape;
    uint32_t height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &shape.width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    uint32_t rowsPerStrip = 0;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    rowsPerStrip = qBound<uint32_t>(1, rowsPerStrip, qMax<uint32_t>(height, 1));
    block = qMax<uint32_t>(block, 1);
    shape.length = height + (block - height % block) % block;
    shape.rowsPerStrip = rowsPerStrip >= height ? shape.length : rowsPerStrip;
    for (uint32_t row = 0; row < height; row += rowsPerStrip) {
        const uint32_t strip = TIFFComputeStrip(tiff, row, uint16_t(qMax(plane, 0)));
        shape.offsets.append(TIFFGetStrileOffset(tiff, strip));
        shape.byteCounts.append(TIFFGetStrileByteCount(tiff, strip));
    }
    if (plane >= 0) {
        shape.oneSample = true;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &shape.bitsPerSample);
    }
    return shape;
}

Outcome readViewRows(const Decode& decode, const std::vector<std::unique_ptr<View>>& views, uint32_t used,
    uint32_t group, bool clear, const TakeRows& take)
{
    const auto reported = [&](Outcome outcome) {
        for (const auto& view : views)
            decode.reports.damage |= view->reports.damage;
        return outcome;
    };
    std::vector<std::unique_ptr<Buffer>> lines;
    std::vector<uchar*> planes;
    const tmsize_t lineBytes = TIFFScanlineSize(views.front()->tiff.get());
    uint32_t rows = 0;
    TIFFGetField(views.front()->tiff.get(), TIFFTAG_IMAGELENGTH, &rows);
    if (lineBytes <= 0 || rows < used || group < 1)
        return Outcome::Failed;
    for (const auto& view : views) {
        if (TIFFScanlineSize(view->tiff.get()) != lineBytes)
            return Outcome::Failed;
        lines.push_back(std::make_unique<Buffer>(lineBytes * group));
        if (!lines.back()->data)
            return Outcome::Failed;
        planes.push_back(lines.back()->data);
    }
    for (uint32_t first = 0; first < rows; first += group) {
        if (decode.stopped())
            return reported(Outcome::Cancelled);
        const uint32_t count = qMin(group, rows - first);
        for (size_t v = 0; v < views.size(); ++v)
            for (uint32_t i = 0; i < count; ++i) {
                uchar* line = planes[v] + tmsize_t(i) * lineBytes;
                if (clear)
                    std::memset(line, 0, size_t(lineBytes));
                if (TIFFReadScanline(views[v]->tiff.get(), line, first + i, 0) < 0)
                    return reported(decode.failure());
            }
        if (first < used)
            take(first, qMin(count, used - first), planes.data());
    }
    return reported(Outcome::Done);
}

std::vector<std::unique_ptr<View>> openViews(const Decode& decode, const std::vector<PieceShape>& shapes)
{
    std::vector<std::unique_ptr<View>> views;
    for (const PieceShape& shape : shapes) {
        views.push_back(openView(decode, shape));
        if (!views.back())
            return {};
    }
    return views;
}

} // namespace TiffPieces

#pragma once

// libtiff reading a photo's bytes under our own handlers, and one piece of
// its first picture seen as a picture of its own, decoded a row at a time:
// what the TIFF reader is built on, for it alone.

#include "photos/JpegDecoding.h"

#include <QByteArray>
#include <QVector>
#include <QtEndian>
#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <tiffio.h>

class QIODevice;

namespace TiffPieces {

// Where libtiff reads from: a photo's bytes in memory, which it is handed
// as a mapping and reads in place, or a device for the directory alone. A
// read never fails with -1: libtiff fills what a read did not give with
// zeros from the count it was told, and -1 makes it write before its buffer.
//
// A view of one piece of the photo (see PieceShape) reads the same bytes
// with another header in front and a directory of its own after them. It
// is read, not mapped, since the directory lies past the bytes: a read of a
// large piece asks `cancelled` between parts of it, and one that is to end
// stops short, which the library reports.
struct Source {
    const char* bytes = nullptr;
    qint64 size = 0; // what the library sees: a view's directory included
    qint64 at = 0;
    QIODevice* device = nullptr;
    qint64 bytesSize = 0; // of `bytes`, where a view's directory follows
    QByteArray head; // a view's header, in place of the file's
    QByteArray tail; // a view's directory, from `tailAt`
    qint64 tailAt = 0;
    const DecodeCancelled* cancelled = nullptr;
};

// What the library reported while it read the directory and the pixels.
struct Reports {
    bool decoding = false; // the directory is read: the pixels are being decoded
    bool damage = false;
};

struct CloseTiff {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using Tiff = std::unique_ptr<TIFF, CloseTiff>;

// The photo's first picture open on `source`, what the library reports
// while it reads it going to `reports`; null where it cannot be opened.
Tiff openTiff(Source& source, Reports& reports);

// Numbers of 2, 4 or 8 bytes in a TIFF's own byte order.
struct ByteOrder {
    bool little = true;

    quint64 read(const char* at, int bytes) const
    {
        const uchar* p = reinterpret_cast<const uchar*>(at);
        switch (bytes) {
        case 2:
            return little ? qFromLittleEndian<quint16>(p) : qFromBigEndian<quint16>(p);
        case 4:
            return little ? qFromLittleEndian<quint32>(p) : qFromBigEndian<quint32>(p);
        default:
            return little ? qFromLittleEndian<quint64>(p) : qFromBigEndian<quint64>(p);
        }
    }

    void append(QByteArray& to, quint64 value, int bytes) const
    {
        for (int i = 0; i < bytes; ++i)
            to.append(char(value >> (8 * (little ? i : bytes - 1 - i))));
    }
};

// How many strips, or tiles, the picture is stored in.
uint32_t pieceCount(TIFF* tiff);

// True when a strip or tile the directory points at ends past the file.
bool dataRunsPastEnd(TIFF* tiff, qint64 size);

// One piece of the photo's first picture seen as a picture of its own,
// stored in strips: libtiff decodes a strip a row at a time, where it
// decodes a tile in one call; and each view keeps its own decode going,
// where one handle reading the planes of a row in turn would begin each
// plane's strip again for every row.
struct PieceShape {
    uint32_t width = 0;
    uint32_t length = 0;
    uint32_t rowsPerStrip = 0;
    QVector<uint64_t> offsets; // of the view's strips in the file
    QVector<uint64_t> byteCounts;
    // A plane alone, as a grey picture of one sample of `bitsPerSample`.
    bool oneSample = false;
    uint16_t bitsPerSample = 8;
};

// The codings whose decoders go a row at a time when the data is a strip.
bool decodesByRows(TIFF* tiff);

// Memory from libtiff's own allocator, given back to it.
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

// What every piece of one decode reads and reports to.
struct Decode {
    const QByteArray& data;
    TIFF* tiff;
    Reports& reports;
    const DecodeCancelled& cancelled;

    bool stopped() const { return cancelled && cancelled(); }
    // After a read that failed: a Stop during the read cut it short.
    Outcome failure() const { return stopped() ? Outcome::Cancelled : Outcome::Failed; }
};

// A tile whose decode in one call would keep a Stop waiting: a view of it
// decodes it a row at a time instead.
constexpr tmsize_t largeTileBytes = tmsize_t(1) << 20;

// A view (see PieceShape) open on its own handle. Its directory's reports
// are its own: a view that the library finds anything wrong with is not
// used, and the piece is decoded whole. What it reports while it decodes
// is the photo's.
struct View {
    Source source;
    Reports reports;
    Tiff tiff;
};

// A view of the piece `shape` describes, open on its own handle; null
// where its directory cannot be copied or the library finds fault with it.
std::unique_ptr<View> openView(const Decode& decode, const PieceShape& shape);

// The tile at `left`, `top`, with every sample, or plane `plane` of it
// (-1: every sample).
PieceShape tileShape(TIFF* tiff, uint32_t left, uint32_t top, int plane);

// A picture stored in strips, with every sample or plane `plane` alone,
// its length rounded up to whole blocks of `block` rows: the last block
// of subsampled rows is stored whole, and read whole only so.
PieceShape stripShape(TIFF* tiff, int plane, uint32_t block);

// Hands rows `first` to `first + count` of a piece, decoded, to where they go.
using TakeRows = std::function<void(uint32_t first, uint32_t count, uchar* const* planes)>;

// Every row of the views, the views side by side (a plane each, or one
// with every sample), `group` rows at a time (a block of subsampled
// YCbCr), each group handed on as it is decoded while `used` rows are
// wanted. The Stop is asked before each group. A fax decoder sets the bits
// of its runs only: `clear` lines start as zeros.
Outcome readViewRows(const Decode& decode, const std::vector<std::unique_ptr<View>>& views, uint32_t used,
    uint32_t group, bool clear, const TakeRows& take);

// The views of a piece: one with every sample, or a plane each.
std::vector<std::unique_ptr<View>> openViews(const Decode& decode, const std::vector<PieceShape>& shapes);

} // namespace TiffPieces

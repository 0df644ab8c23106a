#include "photos/GifReading.h"

#include "photos/PhotoDecoding.h"

#include "LargePages.h"

#include <QtGlobal>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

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

// True when the LZW codes in the sub-blocks starting at `at` give at least
// `pixels` pixels before they end: the decoder paints the pixels that never
// come in the background colour, and a picture cut and filled up with zeros
// has its data end at the first zero, read as the last sub-block. Only the
// length of each code's string is followed, not the string. A code the
// decoder cannot expand (its prefix was no code of the table when it was
// made) stops the count, as it stops the decoder.
bool gifCodesGivePixels(const QByteArray& data, qint64 at, qint64 pixels, Cancellation& cancelled)
{
    constexpr int largestCodeBits = 12;
    constexpr int tableSize = 1 << largestCodeBits;
    if (pixels <= 0)
        return true;
    if (at >= data.size())
        return false;
    const int minimumBits = quint8(data.at(int(at++)));
    if (minimumBits > largestCodeBits)
        return false;
    const int clear = 1 << minimumBits;
    const int end = clear + 1;
    // The length of each code's string; 0 for a code the decoder cannot
    // expand. The roots are single pixels; the rest is set as codes come.
    std::vector<quint16> length(tableSize, 0);
    std::fill(length.begin(), length.begin() + qMin(clear, tableSize), quint16(1));
    int bits = minimumBits + 1;
    int next = clear + 2; // the next code the table gets
    int widerAt = 2 * clear; // where codes grow a bit wider
    bool first = true; // the next code starts afresh, as after a clear
    int previousLength = 0; // the previous code's string, 0 when it has none
    qint64 given = 0;
    quint32 pending = 0;
    int pendingBits = 0;
    for (;;) {
        if (at >= data.size())
            return false;
        const int blockLength = quint8(data.at(int(at++)));
        if (blockLength == 0)
            return false;
        // A picture of hundreds of megapixels takes seconds to walk.
        if (cancelled())
            return false;
        const qint64 blockEnd = qMin<qint64>(at + blockLength, data.size());
        for (; at < blockEnd; ++at) {
            pending |= quint32(quint8(data.at(int(at)))) << pendingBits;
            pendingBits += 8;
            while (pendingBits >= bits) {
                const int code = int(pending & ((1u << bits) - 1));
                pending >>= bits;
                pendingBits -= bits;
                if (code == clear) {
                    bits = minimumBits + 1;
                    next = clear + 2;
                    widerAt = 2 * clear;
                    first = true;
                    continue;
                }
                if (code == end)
                    return false;
                if (first) {
                    // One pixel whatever the code; its string, for the
                    // next entry, is known only for a root.
                    first = false;
                    previousLength = code < clear ? 1 : 0;
                    ++given;
                } else {
                    // A code not yet in the table is the previous string
                    // and its own first pixel.
                    const int grown = previousLength ? previousLength + 1 : 0;
                    const int stringLength = code < next ? length[size_t(code)] : grown;
                    if (stringLength == 0)
                        return false;
                    // The decoder takes the code as it came for the next
                    // entry's prefix: one beyond the entry made now is none.
                    const bool prefix = code < next || (code == next && next < tableSize);
                    if (next < tableSize) {
                        length[size_t(next)] = quint16(grown);
                        ++next;
                        if (next >= widerAt && widerAt < tableSize) {
                            widerAt *= 2;
                            ++bits;
                        }
                    }
                    previousLength = prefix ? stringLength : 0;
                    given += stringLength;
                }
                if (given >= pixels)
                    return true;
            }
        }
    }
}

} // namespace

QSize gifCanvasSize(QIODevice& device)
{
    const qint64 start = device.pos();
    const QByteArray header = device.seek(0) ? device.read(10) : QByteArray();
    device.seek(start);
    if (header.size() < 10 || !header.startsWith("GIF"))
        return QSize();
    return QSize(littleEndian16(header, 6), littleEndian16(header, 8));
}

PhotoProblem gifDataProblem(const QByteArray& data, Cancellation& cancelled)
{
    if (data.size() < 13)
        return PhotoProblem::Incomplete;
    qint64 at = 13 + gifColourTableBytes(quint8(data.at(10)));
    for (;;) {
        if (at >= data.size())
            return PhotoProblem::Incomplete;
        switch (quint8(data.at(int(at++)))) {
        case 0x21: // extension: a label, then sub-blocks
            ++at;
            if (!skipGifSubBlocks(data, at))
                return PhotoProblem::Incomplete;
            break;
        case 0x2C: { // image: a descriptor, a colour table, the code size, sub-blocks
            if (at + 9 > data.size())
                return PhotoProblem::Incomplete;
            const qint64 pixels
                = qint64(littleEndian16(data, int(at + 4))) * littleEndian16(data, int(at + 6));
            at += 9 + gifColourTableBytes(quint8(data.at(int(at + 8))));
            if (pixels == 0) {
                // The code size, then the sub-blocks, then the next block.
                ++at;
                const bool framed = skipGifSubBlocks(data, at) && at < data.size()
                    && (data.at(int(at)) == 0x21 || data.at(int(at)) == 0x2C || data.at(int(at)) == 0x3B);
                return framed ? PhotoProblem::EmptyFrame : PhotoProblem::Incomplete;
            }
            return gifCodesGivePixels(data, at, pixels, cancelled) ? PhotoProblem::None
                                                                   : PhotoProblem::Incomplete;
        }
        default: // the trailer or anything else before a picture
            return PhotoProblem::Incomplete;
        }
    }
}

namespace {

// What the plug-in asks its device for at a time: an error in the codes
// still gives the picture when it lies in the last such piece of the file.
constexpr qint64 pluginReadBytes = 4096;
// The plug-in refuses a canvas of this many pixels or more.
constexpr quint64 pluginCanvasLimit = quint64(16384) * 16384;
// The plug-in's colour for an index past the table: clear, white beneath.
constexpr QRgb pastTheTable = 0x00ffffff;
// Rows laid between two questions whether to stop: 4 MB of a canvas 16384
// pixels wide.
constexpr int rowsPerBand = 64;

class GifFirstFrame {
public:
    GifFirstFrame(const QByteArray& data, Cancellation& cancelled)
        : bytes(reinterpret_cast<const uchar*>(data.constData()))
        , size(data.size())
        , cancelled(cancelled)
    {
    }

    QImage decode();

private:
    bool take(quint8& byte)
    {
        if (at >= size)
            return false;
        byte = bytes[at++];
        return true;
    }
    bool readColours(QRgb* table, int count);
    bool readExtension();
    bool skipSubBlocks();
    bool layCanvas(QRgb colour);
    bool decodeCodes(int codeBits);
    bool expand(int code);
    void put(quint8 index);
    void nextRow();
    void goToRow(int row)
    {
        y = row;
        line = y >= 0 && y < screenHeight ? reinterpret_cast<QRgb*>(image.scanLine(y)) : nullptr;
    }

    const uchar* bytes;
    const qint64 size;
    Cancellation& cancelled;
    qint64 at = 0;
    // The plug-in keeps the bytes of every block in one small buffer and
    // reads a graphic control extension shorter than its four bytes from
    // what an earlier block left there: so does this.
    quint8 hold[16] {};
    QRgb globalColours[257] {};
    QRgb localColours[257] {};
    QRgb palette[256] {};
    int transparent = -1;
    int screenWidth = 0;
    int screenHeight = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int right = 0;
    int bottom = 0;
    int pass = 0; // 0 for rows in order, 1–4 for the passes of an interlaced frame
    int x = 0;
    int y = 0;
    QRgb* line = nullptr;
    bool outside = false; // the next pixel falls off the canvas
    QImage image;
    // The LZW table: each code's prefix and last index, as the plug-in keeps
    // them, and the string of the code at hand, last index first.
    std::vector<int> prefix = std::vector<int>(1 << largestCodeBits, 0);
    std::vector<int> suffix = std::vector<int>(1 << largestCodeBits, 0);
    std::vector<int> string;
    int clear = 0;
    int codeSize = 0;
    int nextCode = 0;
    int widerAt = 0;
    int first = 0;
    int previous = 0;
    bool needFirst = true;

    static constexpr int largestCodeBits = 12;
    // The plug-in's bound on a string, which a table made of codes from
    // beyond it can loop without end.
    static constexpr int longestString = 2 << largestCodeBits;
};

bool GifFirstFrame::readColours(QRgb* table, int count)
{
    table[count] = pastTheTable;
    for (int index = 0; index < count; ++index) {
        for (int channel = 0; channel < 3; ++channel)
            if (!take(hold[channel]))
                return false;
        table[index] = qRgb(hold[0], hold[1], hold[2]);
    }
    return true;
}

bool GifFirstFrame::skipSubBlocks()
{
    for (;;) {
        quint8 length = 0;
        if (!take(length))
            return false;
        if (length == 0)
            return true;
        at += length;
    }
}

// The plug-in reads the first block of a graphic control or application
// extension by the length it states, 0 too, and then skips sub-blocks to
// an empty one.
bool GifFirstFrame::readExtension()
{
    quint8 label = 0;
    if (!take(label))
        return false;
    if (label != 0xf9 && label != 0xff)
        return skipSubBlocks();
    const int kept = label == 0xf9 ? 5 : 11;
    if (!take(hold[0]))
        return false;
    const int length = hold[0];
    for (int index = 1; index <= length; ++index) {
        quint8 byte = 0;
        if (!take(byte))
            return false;
        if (index < kept)
            hold[index] = byte;
    }
    if (label == 0xf9) {
        transparent = hold[1] & 1 ? hold[4] : -1;
    } else if (std::memcmp(hold + 1, "NETSCAPE", 8) == 0) {
        // Its loop count: the first bytes of the next sub-block, kept.
        quint8 loopLength = 0;
        if (!take(loopLength))
            return false;
        if (loopLength == 0)
            return true;
        for (int index = 0; index < loopLength; ++index) {
            quint8 byte = 0;
            if (!take(byte))
                return false;
            if (index < 3)
                hold[index] = byte;
        }
    }
    return skipSubBlocks();
}

bool GifFirstFrame::layCanvas(QRgb colour)
{
    for (int row = 0; row < screenHeight; ++row) {
        if (row % rowsPerBand == 0 && cancelled())
            return false;
        QRgb* pixels = reinterpret_cast<QRgb*>(image.scanLine(row));
        std::fill(pixels, pixels + screenWidth, colour);
    }
    return true;
}

void GifFirstFrame::nextRow()
{
    if (outside)
        return;
    // An interlaced frame's rows are copied down over the rows a later pass
    // paints, unless the frame has a transparent index.
    const auto copyDown = [this](int rows) {
        const int count = qMin(rows, bottom - y);
        if (transparent >= 0 || right < left)
            return;
        for (int below = 1; below <= count; ++below)
            std::memcpy(image.scanLine(y + below) + left * 4, image.constScanLine(y) + left * 4,
                size_t(right - left + 1) * 4);
    };
    int row = y;
    switch (pass) {
    case 0:
        ++row;
        break;
    case 1:
        copyDown(7);
        row += 8;
        if (row > bottom) {
            // The plug-in takes the third pass's rows in the second's steps
            // when the frame is too short for the second.
            pass = 2;
            row = top + 4;
            if (row > bottom) {
                row = top + 2;
                if (row > bottom) {
                    pass = 0;
                    row = top + 1;
                }
            }
        }
        break;
    case 2:
        copyDown(3);
        row += 8;
        if (row > bottom) {
            pass = 3;
            row = top + 2;
            if (row > bottom)
                row = top + 1;
        }
        break;
    case 3:
        copyDown(1);
        row += 4;
        if (row > bottom) {
            pass = 4;
            row = top + 1;
        }
        break;
    default:
        row += 2;
        break;
    }
    goToRow(row);
    if (y >= screenHeight)
        outside = true;
}

void GifFirstFrame::put(quint8 index)
{
    if (!outside && line)
        line[x] = palette[index];
    ++x;
    if (x >= screenWidth)
        outside = true;
    if (x >= left + width) {
        // Rows past the frame's last are painted too, down to the canvas's.
        x = left;
        outside = left >= screenWidth || y >= screenHeight;
        nextRow();
    }
}

// Puts the pixels of `code`, or false where the plug-in gives up.
bool GifFirstFrame::expand(int code)
{
    if (needFirst) {
        // Any code starts afresh, even one the table does not have; its
        // index is its low byte, as the plug-in takes it.
        first = previous = code;
        put(quint8(code));
        needFirst = false;
        return true;
    }
    const int taken = code;
    string.clear();
    // A code not yet in the table, or beyond it, is read as the one the
    // table is about to get: the previous string and its own first index.
    if (code >= nextCode) {
        string.push_back(first);
        code = previous;
    }
    while (code >= clear + 2) {
        if (code >= nextCode || code >= int(prefix.size()))
            return false;
        string.push_back(suffix[size_t(code)]);
        if (code == prefix[size_t(code)] || int(string.size()) >= longestString)
            return false;
        code = prefix[size_t(code)];
    }
    if (code >= int(suffix.size()))
        return false;
    first = suffix[size_t(code)];
    string.push_back(first);
    if (nextCode < (1 << largestCodeBits)) {
        prefix[size_t(nextCode)] = previous;
        suffix[size_t(nextCode)] = first;
        ++nextCode;
        if (nextCode >= widerAt && widerAt < (1 << largestCodeBits)) {
            widerAt *= 2;
            ++codeSize;
        }
    }
    previous = taken;
    for (auto index = string.rbegin(); index != string.rend(); ++index)
        put(quint8(*index));
    return true;
}

bool GifFirstFrame::decodeCodes(int codeBits)
{
    clear = 1 << codeBits;
    const int end = clear + 1;
    for (int code = 0; code < qMin(clear, int(prefix.size())); ++code) {
        prefix[size_t(code)] = 0;
        suffix[size_t(code)] = code;
    }
    codeSize = codeBits + 1;
    widerAt = 2 * clear;
    nextCode = clear + 2;
    string.reserve(longestString);
    quint32 pending = 0;
    int pendingBits = 0;
    bool ended = false; // the end code came: the rest is read past
    bool begun = false; // a byte of codes was read whole
    for (;;) {
        quint8 length = 0;
        // Data that end in the codes give what they painted, as the
        // plug-in gives it at the end of its device.
        if (!take(length))
            return begun;
        if (length == 0)
            return true;
        if (cancelled())
            return false;
        for (int count = 0; count < length; ++count) {
            quint8 byte = 0;
            if (!take(byte))
                return begun;
            if (!ended) {
                pending |= quint32(byte) << pendingBits;
                pendingBits += 8;
            }
            while (!ended && pendingBits >= codeSize) {
                const int code = int(pending & ((1u << codeSize) - 1));
                pending >>= codeSize;
                pendingBits -= codeSize;
                if (code == clear) {
                    codeSize = codeBits + 1;
                    widerAt = 2 * clear;
                    nextCode = clear + 2;
                    needFirst = true;
                } else if (code == end) {
                    ended = true;
                } else if (!expand(code)) {
                    // The plug-in gives up, but still gives what it
                    // painted when the file ends in the piece it read last.
                    const qint64 piecesRead = (at - 1) / pluginReadBytes + 1;
                    return begun && piecesRead * pluginReadBytes >= size;
                }
            }
            begun = true;
        }
    }
}

QImage GifFirstFrame::decode()
{
    for (int index = 0; index < 13; ++index)
        if (!take(hold[index < 6 ? index : index - 6]))
            return QImage();
    screenWidth = hold[0] | hold[1] << 8;
    screenHeight = hold[2] | hold[3] << 8;
    const bool globalTable = hold[4] & 0x80;
    const int globalCount = 2 << (hold[4] & 7);
    const int background = globalTable ? hold[5] : -1;
    if (globalTable && !readColours(globalColours, globalCount))
        return QImage();
    for (;;) {
        if (!take(hold[0]))
            return QImage();
        if (hold[0] == 0x2c)
            break;
        // The trailer, or anything but an extension, before a picture.
        if (hold[0] != 0x21 || !readExtension())
            return QImage();
    }
    for (int index = 1; index < 10; ++index)
        if (!take(hold[index]))
            return QImage();
    left = hold[1] | hold[2] << 8;
    top = hold[3] | hold[4] << 8;
    width = hold[5] | hold[6] << 8;
    const int height = hold[7] | hold[8] << 8;
    const int flags = hold[9];
    // A canvas of no width or height is the frame's and what lies to its
    // left or above it.
    if (screenWidth <= 0)
        screenWidth = left + width;
    if (screenHeight <= 0)
        screenHeight = top + height;
    if (quint64(screenWidth) * quint64(screenHeight) >= pluginCanvasLimit)
        return QImage();
    right = qMax(0, qMin(left + width, screenWidth) - 1);
    bottom = qMax(0, qMin(top + height, screenHeight) - 1);
    pass = flags & 0x40 ? 1 : 0;
    const bool localTable = flags & 0x80;
    const int localCount = localTable ? 2 << (flags & 7) : 0;
    if (localTable && !readColours(localColours, localCount))
        return QImage();
    const QRgb* table = localTable ? localColours : globalTable ? globalColours : nullptr;
    const int colours = localTable ? localCount : globalCount;
    for (int index = 0; index < 256; ++index) {
        const QRgb colour = index > colours ? pastTheTable : table ? table[index] : 0;
        palette[index] = index == transparent ? colour & pastTheTable : colour;
    }
    quint8 codeBits = 0;
    if (!take(codeBits) || codeBits > largestCodeBits)
        return QImage();

    image
        = QImage(screenWidth, screenHeight, transparent >= 0 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return QImage();
    // Before the canvas is laid: a Stop waits for the picture to be freed.
    MTools::adviseLargePages(image.bits(), image.sizeInBytes());
    // A frame that leaves part of the canvas shows the transparent index
    // there, or else the background colour.
    QRgb canvas = 0;
    if (left > 0 || top > 0 || width < screenWidth || height < screenHeight) {
        if (transparent >= 0)
            canvas = palette[transparent];
        else if (background >= 0)
            canvas = palette[background];
    }
    if (!layCanvas(canvas))
        return QImage();
    x = left;
    goToRow(top);
    outside = left >= screenWidth || top >= screenHeight;
    if (!decodeCodes(codeBits))
        return QImage();
    return image;
}

} // namespace

QImage decodeGif(const QByteArray& data, Cancellation& cancelled)
{
    GifFirstFrame frame(data, cancelled);
    return frame.decode();
}

#include "photos/GifReading.h"

#include "photos/PhotoDecoding.h"

#include <QtGlobal>

#include <algorithm>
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

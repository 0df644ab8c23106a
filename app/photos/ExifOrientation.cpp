/*
 * Finds the Orientation number in a TIFF-style block of tags, and finds such a block inside a PNG.
 * The PNG walk hops from chunk to chunk by their stated lengths and hands the eXIf bytes to the
 * tag walk, which follows offsets inside the bytes it was given. Both end in 0 when nothing usable
 * turns up.
 */
#include "photos/ExifOrientation.h"

#include <QIODevice>
#include <QtEndian>

namespace {

// An Exif block names the next block of tags after each one; a chain this
// long is no picture's, and a loop in it must end.
constexpr int mostExifDirectories = 10;

} // namespace

int exifOrientation(const QByteArray& tiff)
{
    if (tiff.size() < 8)
        return 0;
    const bool little = tiff.startsWith("II");
    if (!little && !tiff.startsWith("MM"))
        return 0;
    // Offsets come from the data itself, so they are checked before each read; -1 cannot be
    // mistaken for a value, as the result is wider than 16 unsigned bits.
    const auto number16 = [&](qint64 at) -> int {
        if (at < 0 || at + 2 > tiff.size())
            return -1;
        const char* p = tiff.constData() + at;
        return little ? qFromLittleEndian<quint16>(p) : qFromBigEndian<quint16>(p);
    };
    const auto number32 = [&](qint64 at) -> qint64 {
        if (at < 0 || at + 4 > tiff.size())
            return -1;
        const char* p = tiff.constData() + at;
        return little ? qFromLittleEndian<quint32>(p) : qFromBigEndian<quint32>(p);
    };
    if (number16(2) != 0x2a)
        return 0;
    qint64 directory = number32(4);
    for (int count = 0; count < mostExifDirectories && directory > 0; ++count) {
        const int entries = number16(directory);
        if (entries < 0)
            return 0;
        for (int entry = 0; entry < entries; ++entry) {
            // Two bytes of count, then 12 per entry: in a directory at 8, entry 1 starts at 22.
            const qint64 at = directory + 2 + qint64(entry) * 12;
            const int tag = number16(at);
            if (tag < 0)
                return 0;
            if (tag != 0x0112)
                continue;
            const int type = number16(at + 2);
            const qint64 values = number32(at + 4);
            // A single SHORT lies in the value field itself, in its first two bytes whichever the
            // byte order.
            const int value = number16(at + 8);
            return type == 3 && values == 1 && value >= 1 && value <= 8 ? value : 0;
        }
        directory = number32(directory + 2 + qint64(entries) * 12);
    }
    return 0;
}

int pngExifOrientation(QIODevice& device)
{
    // The most Exif bytes read: a camera's block is a few kilobytes.
    constexpr qint64 largestExif = 64 * 1024;
    const qint64 start = device.pos();
    int orientation = 0;
    qint64 at = 8;
    const QByteArray signature = device.seek(0) ? device.read(8) : QByteArray();
    for (int count = 0; signature == "\x89PNG\r\n\x1a\n" && count < maximumPngChunksWalked; ++count) {
        if (!device.seek(at))
            break;
        const QByteArray chunk = device.read(8);
        if (chunk.size() < 8 || chunk.mid(4) == "IDAT")
            break;
        const qint64 length = qFromBigEndian<quint32>(chunk.constData());
        if (chunk.mid(4) == "eXIf") {
            orientation = exifOrientation(device.read(qMin(length, largestExif)));
            break;
        }
        // The length leaves out its own field, the type and the checksum: a 13-byte chunk at 8
        // puts the next at 33.
        at += 8 + length + 4;
    }
    device.seek(start);
    return orientation;
}

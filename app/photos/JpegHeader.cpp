#include "photos/JpegHeader.h"

#include "photos/ExifOrientation.h"

#include <QByteArray>
#include <QtEndian>

namespace {

// The decoder's own limits: larger sides, more components or other
// sampling factors make it give up at the header.
constexpr int largestSide = 65500;
constexpr int mostComponents = 10;
constexpr int mostComponentsInScan = 4;
constexpr int largestSampling = 4;
// What is kept of the Exif segments: one segment's most.
constexpr int mostApplicationBytes = 0xffff;

// Reads a device forwards in blocks, so that skipping many small segments
// costs a copy of their bytes at most, not a system call each.
class Cursor {
public:
    explicit Cursor(QIODevice& device)
        : device(device)
    {
    }

    // The next byte, or -1 at the end.
    int byte()
    {
        if (at == block.size() && !refill())
            return -1;
        return quint8(block.at(at++));
    }

    // The next `count` bytes, fewer at the end.
    QByteArray bytes(int count)
    {
        QByteArray result;
        while (result.size() < count && (at < block.size() || refill())) {
            const int taken = qMin(count - result.size(), block.size() - at);
            result.append(block.constData() + at, taken);
            at += taken;
        }
        return result;
    }

    // Skips `count` bytes; false when the data ends first.
    bool skip(qint64 count)
    {
        const int inBlock = int(qMin<qint64>(count, block.size() - at));
        at += inBlock;
        count -= inBlock;
        if (count == 0)
            return true;
        if (!device.isSequential()) {
            const qint64 target = device.pos() + count;
            if (target > device.size())
                return false;
            return device.seek(target);
        }
        while (count > 0) {
            if (!refill())
                return false;
            const int taken = int(qMin<qint64>(count, block.size()));
            at += taken;
            count -= taken;
        }
        return true;
    }

    // A big-endian 16-bit number, or -1 at the end.
    int number16()
    {
        const int high = byte();
        const int low = byte();
        return high < 0 || low < 0 ? -1 : high << 8 | low;
    }

private:
    bool refill()
    {
        constexpr qint64 blockBytes = 64 * 1024;
        block = device.read(blockBytes);
        at = 0;
        return !block.isEmpty();
    }

    QIODevice& device;
    QByteArray block;
    int at = 0;
};

// The frame header's payload: precision, height, width, then a component
// triple each; false where the decoder refuses it.
bool readFrame(const QByteArray& frame, JpegHeader& header)
{
    if (frame.size() < 6)
        return false;
    const auto at = [&](int index) { return quint8(frame.at(index)); };
    const int precision = at(0);
    const int height = at(1) << 8 | at(2);
    const int width = at(3) << 8 | at(4);
    const int count = at(5);
    if (precision != 8 || width <= 0 || height <= 0 || width > largestSide || height > largestSide
        || count <= 0 || count > mostComponents || frame.size() != 6 + 3 * count)
        return false;
    for (int index = 0; index < count; ++index) {
        const int sampling = at(6 + 3 * index + 1);
        JpegHeader::Component component;
        component.horizontalSampling = sampling >> 4;
        component.verticalSampling = sampling & 15;
        if (component.horizontalSampling < 1 || component.horizontalSampling > largestSampling
            || component.verticalSampling < 1 || component.verticalSampling > largestSampling)
            return false;
        header.components.append(component);
    }
    header.size = QSize(width, height);
    return true;
}

// The ids of the frame's components, in order.
QByteArray componentIds(const QByteArray& frame)
{
    QByteArray ids;
    for (int at = 6; at + 2 < frame.size(); at += 3)
        ids += frame.at(at);
    return ids;
}

} // namespace

JpegHeader readJpegHeader(QIODevice& device)
{
    JpegHeader header;
    Cursor cursor(device);
    if (cursor.byte() != 0xff || cursor.byte() != 0xd8)
        return header;
    QByteArray frame;
    // The application segments that may hold Exif, one after the other:
    // the image reader reads the orientation from them so, and only when
    // the first of them that is not empty is an Exif one.
    QByteArray application;
    for (;;) {
        // Bytes between segments are skipped, as the decoder skips them
        // with a warning; any number of fill bytes may precede a marker.
        int code = cursor.byte();
        while (code >= 0 && code != 0xff)
            code = cursor.byte();
        while (code == 0xff)
            code = cursor.byte();
        if (code < 0)
            return JpegHeader();
        // A zero after 0xFF is coded data out of place, skipped as such;
        // markers that stand alone.
        if (code == 0x00 || code == 0x01 || (code >= 0xd0 && code <= 0xd7))
            continue;
        const bool frameMarker = code >= 0xc0 && code <= 0xcf && code != 0xc4 && code != 0xcc;
        // Tables, restart interval, line count, application data, comment.
        const bool otherSegment = code == 0xc4 || code == 0xcc || code == 0xdb || code == 0xdc || code == 0xdd
            || (code >= 0xe0 && code <= 0xef) || code == 0xfe;
        // Any other marker, a second start among them or an end before any
        // scan, makes the decoder give up.
        if (!frameMarker && !otherSegment && code != 0xda)
            return JpegHeader();
        const int length = cursor.number16();
        if (length < 0)
            return JpegHeader();
        // The decoder passes over a segment of application data, comment
        // or line count whose length is too short to count itself, and
        // refuses any other.
        const bool skippable = code == 0xdc || (code >= 0xe0 && code <= 0xef) || code == 0xfe;
        if (length < 2 && !skippable)
            return JpegHeader();
        const int payload = qMax(0, length - 2);
        if (frameMarker) {
            // Baseline, extended and progressive, Huffman or arithmetic;
            // the decoder does not read lossless or hierarchical frames.
            const bool supported
                = code == 0xc0 || code == 0xc1 || code == 0xc2 || code == 0xc9 || code == 0xca;
            if (!supported || !frame.isEmpty())
                return JpegHeader();
            frame = cursor.bytes(payload);
            header.progressive = code == 0xc2 || code == 0xca;
            header.arithmetic = code == 0xc9 || code == 0xca;
            if (frame.size() != payload || !readFrame(frame, header))
                return JpegHeader();
            continue;
        }
        if (code == 0xda) {
            // The first scan's header ends the header.
            if (frame.isEmpty())
                return JpegHeader();
            const QByteArray scan = cursor.bytes(payload);
            const int inScan = scan.isEmpty() ? 0 : quint8(scan.at(0));
            if (scan.size() != payload || inScan < 1 || inScan > mostComponentsInScan
                || payload != 1 + 2 * inScan + 3)
                return JpegHeader();
            const QByteArray ids = componentIds(frame);
            for (int index = 0; index < inScan; ++index)
                if (!ids.contains(scan.at(1 + 2 * index)))
                    return JpegHeader();
            header.multipleScans = header.progressive || inScan < header.components.size();
            if (application.startsWith(QByteArray("Exif\0\0", 6)))
                header.orientation = exifOrientation(application.mid(6));
            header.valid = true;
            return header;
        }
        if (code == 0xe1 && application.size() < mostApplicationBytes) {
            const int kept = qMin(payload, mostApplicationBytes - application.size());
            const QByteArray data = cursor.bytes(kept);
            if (data.size() != kept || !cursor.skip(payload - kept))
                return JpegHeader();
            application += data;
            continue;
        }
        if (!cursor.skip(payload))
            return JpegHeader();
    }
}

qint64 jpegCoefficientBytes(const JpegHeader& header)
{
    if (!header.valid || !header.multipleScans)
        return 0;
    int widest = 1;
    int tallest = 1;
    for (const JpegHeader::Component& component : header.components) {
        widest = qMax(widest, component.horizontalSampling);
        tallest = qMax(tallest, component.verticalSampling);
    }
    const auto blocks = [](qint64 samples, int sampling, int largest) {
        const qint64 inBlocks = (samples * sampling + qint64(largest) * 8 - 1) / (qint64(largest) * 8);
        return (inBlocks + sampling - 1) / sampling * sampling;
    };
    qint64 total = 0;
    for (const JpegHeader::Component& component : header.components)
        total += blocks(header.size.width(), component.horizontalSampling, widest)
            * blocks(header.size.height(), component.verticalSampling, tallest);
    constexpr qint64 bytesPerBlock = 64 * 2;
    return total * bytesPerBlock;
}

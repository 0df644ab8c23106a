/*
 * Answers questions about an icon file from its 6-byte header and its first 16-byte directory
 * entry; later entries are not looked at. That entry gives the picture's size, length and offset,
 * and the bytes at the offset tell whether the picture is a PNG, whose own header then counts for
 * more. The functions given a device put its position back before they return.
 */
#include "photos/IconReading.h"

#include "photos/PhotoDecoding.h"
#include "photos/PngDecoding.h"

#include <QtEndian>
#include <QtGlobal>

#include <cstring>
#include <limits>

QSize iconDecodedSize(QIODevice& device)
{
    const qint64 start = device.pos();
    QSize size;
    if (device.seek(0)) {
        const QByteArray directory = device.read(6 + 16);
        if (directory.size() == 6 + 16 && littleEndian16(directory, 4) > 0) {
            // A side is one byte, so 0 stands for 256: bytes 0 and 48 give 256 x 48.
            const int width = quint8(directory.at(6)) ? quint8(directory.at(6)) : 256;
            const int height = quint8(directory.at(7)) ? quint8(directory.at(7)) : 256;
            size = QSize(width, height);
            const QByteArray picture
                = device.seek(littleEndian32(directory, 6 + 12)) ? device.read(24) : QByteArray();
            if (picture.startsWith("\x89PNG\r\n\x1a\n") && picture.size() == 24) {
                // The signature, chunk length and chunk type take 16 bytes, so the width is at 16
                // and the height at 20. They replace the directory's size, which cannot say more
                // than 256.
                const quint32 pngWidth = qFromBigEndian<quint32>(picture.constData() + 16);
                const quint32 pngHeight = qFromBigEndian<quint32>(picture.constData() + 20);
                // Past the largest int it is beyond any limit anyway.
                const quint32 largest = quint32(std::numeric_limits<int>::max());
                size = QSize(int(qMin(pngWidth, largest)), int(qMin(pngHeight, largest)));
            }
        }
    }
    device.seek(start);
    return size;
}

bool isWholeIcon(const QByteArray& data)
{
    if (data.size() < 6 + 16)
        return false;
    // Added in 64 bits: an offset of 0xFFFFFFF0 and a length of 0x20 would wrap to 16 in 32 bits
    // and pass.
    return qint64(littleEndian32(data, 6 + 12)) + littleEndian32(data, 6 + 8) <= data.size();
}

namespace {

constexpr char pngSignature[] = "\x89PNG\r\n\x1a\n";

// A span of another device, read through it, starting at 0.
class DeviceWindow : public QIODevice {
public:
    DeviceWindow(QIODevice& device, qint64 offset, qint64 length)
        : device(device)
        , offset(offset)
        , length(length)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return length; }

protected:
    qint64 readData(char* data, qint64 most) override
    {
        // Reads stop at the window's end: at 90 of 100, a request for 50 gets 10.
        const qint64 count = qMin(most, length - pos());
        if (count <= 0)
            return 0;
        // The position is set anew for each read, since the device is shared and may have been
        // moved in between.
        if (!device.seek(offset + pos()))
            return -1;
        return device.read(data, count);
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QIODevice& device;
    const qint64 offset;
    const qint64 length;
};

} // namespace

PngHeader iconPngHeader(QIODevice& device)
{
    const qint64 start = device.pos();
    const QByteArray directory = device.seek(0) ? device.read(6 + 16) : QByteArray();
    PngHeader header;
    if (directory.size() == 6 + 16 && littleEndian16(directory, 4) > 0
        && device.seek(littleEndian32(directory, 6 + 12)) && device.peek(8) == QByteArray(pngSignature, 8)) {
        // The peek left the device at the picture's start, so size less position is what the file
        // still holds; a longer stated length is cut to that.
        DeviceWindow picture(device, littleEndian32(directory, 6 + 12),
            qMin<qint64>(littleEndian32(directory, 6 + 8), device.size() - device.pos()));
        header = readPngHeader(picture);
    }
    device.seek(start);
    return header;
}

qint64 iconPictureBytes(QIODevice& device)
{
    const qint64 start = device.pos();
    const QByteArray directory = device.seek(0) ? device.read(6 + 16) : QByteArray();
    device.seek(start);
    if (directory.size() < 6 + 16)
        return 0;
    // No more than the file holds.
    return qMin<qint64>(littleEndian32(directory, 6 + 8), device.size());
}

IconPng iconPng(const QByteArray& data)
{
    IconPng picture;
    // The whole-file check comes first because the signature comparison and the array made below
    // rely on the offset and length lying inside the data.
    if (data.size() < 6 + 16 || littleEndian16(data, 4) == 0 || !isWholeIcon(data))
        return picture;
    const quint32 offset = littleEndian32(data, 6 + 12);
    const quint32 bytes = littleEndian32(data, 6 + 8);
    if (bytes < 8 || std::memcmp(data.constData() + offset, pngSignature, 8) != 0)
        return picture;
    // Shares the bytes without copying them, so `data` must outlive the result and stay unchanged.
    picture.png = QByteArray::fromRawData(data.constData() + offset, int(bytes));
    picture.bitCount = littleEndian16(data, 6 + 6);
    return picture;
}

#include "photos/IconReading.h"

#include "photos/PhotoDecoding.h"

#include <QtEndian>
#include <QtGlobal>

#include <limits>

QSize iconDecodedSize(QIODevice& device)
{
    const qint64 start = device.pos();
    QSize size;
    if (device.seek(0)) {
        const QByteArray directory = device.read(6 + 16);
        if (directory.size() == 6 + 16 && littleEndian16(directory, 4) > 0) {
            const int width = quint8(directory.at(6)) ? quint8(directory.at(6)) : 256;
            const int height = quint8(directory.at(7)) ? quint8(directory.at(7)) : 256;
            size = QSize(width, height);
            const QByteArray picture
                = device.seek(littleEndian32(directory, 6 + 12)) ? device.read(24) : QByteArray();
            if (picture.startsWith("\x89PNG\r\n\x1a\n") && picture.size() == 24) {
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
    return qint64(littleEndian32(data, 6 + 12)) + littleEndian32(data, 6 + 8) <= data.size();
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

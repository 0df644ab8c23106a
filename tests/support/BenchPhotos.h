// Photo-like test pictures shared by the benchmark programs and the tests.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QString>

namespace BenchPhotos {

// Settings and folders of a run go to `home`, never the user's.
inline void useTemporaryHome(const QString& home)
{
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + "/.config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home + "/.local/share").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home + "/.cache").toLocal8Bit());
}

// A smooth gradient sky, as large photos of sky or studio backgrounds are:
// it compresses well, so a decoder spends long on little data.
inline QImage smoothSky(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, width, height);
    sky.setColorAt(0, QColor(30, 90, 180));
    sky.setColorAt(0.5, QColor(240, 200, 120));
    sky.setColorAt(1, QColor(20, 60, 30));
    painter.fillRect(image.rect(), sky);
    return image;
}

// The sky with random blobs and per-pixel noise, so JPEG coding and the
// operations see something like a real photo. Same seed, same picture.
inline QImage makePhoto(int width, int height, int blobs, int maxRadius)
{
    QImage image = smoothSky(width, height);
    QPainter painter(&image);
    QRandomGenerator random(24);
    for (int i = 0; i < blobs; ++i) {
        painter.setBrush(QColor::fromRgb(random.generate()));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPoint(random.bounded(width), random.bounded(height)),
            random.bounded(40, maxRadius), random.bounded(40, maxRadius));
    }
    painter.end();
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int noise = int(random.bounded(17)) - 8;
            row[x] = qRgb(qBound(0, qRed(row[x]) + noise, 255), qBound(0, qGreen(row[x]) - noise, 255),
                qBound(0, qBlue(row[x]) + noise, 255));
        }
    }
    return image;
}

// `jpeg` with an Exif block in front of its other segments that holds
// nothing but `orientation`.
inline QByteArray withExifOrientation(const QByteArray& jpeg, quint16 orientation)
{
    QByteArray tiff;
    tiff += QByteArray("MM\x00\x2a\x00\x00\x00\x08", 8); // big-endian header, first IFD at 8
    tiff += QByteArray("\x00\x01", 2); // one entry
    tiff += QByteArray("\x01\x12\x00\x03\x00\x00\x00\x01", 8); // Orientation, SHORT, count 1
    tiff += char(orientation >> 8);
    tiff += char(orientation & 0xff);
    tiff += QByteArray("\x00\x00", 2);
    tiff += QByteArray("\x00\x00\x00\x00", 4); // no next IFD
    const QByteArray payload = QByteArray("Exif\x00\x00", 6) + tiff;
    const int length = payload.size() + 2;
    QByteArray segment("\xff\xe1", 2);
    segment += char(length >> 8);
    segment += char(length & 0xff);
    segment += payload;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

inline QImage decode(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    return reader.read();
}

// `bytes` decoded by the image plug-in as photos are read: at `scaled`
// (before the turn) when that is valid, then turned by their orientation.
inline QImage pluginDecoded(const QByteArray& bytes, const QSize& scaled = QSize())
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    if (scaled.isValid())
        reader.setScaledSize(scaled);
    return reader.read();
}

// The image data codes of a two-colour GIF picture of `size`, each pixel
// coded after a clear code, so that its codes stay 3 bits wide however large
// it is and no compressor is needed: columns of four pixels, colours 0 and 1
// in turn.
inline QByteArray twoColourGifCodes(const QSize& size)
{
    QByteArray codes;
    codes.reserve(int(qMin<qint64>(qint64(size.width()) * size.height() * 6 / 8 + 16, 0x7fffffff)));
    quint32 pending = 0;
    int pendingBits = 0;
    const auto put = [&](quint32 code) {
        pending |= code << pendingBits;
        pendingBits += 3;
        while (pendingBits >= 8) {
            codes += char(pending & 0xff);
            pending >>= 8;
            pendingBits -= 8;
        }
    };
    for (qint64 i = 0; i < qint64(size.width()) * size.height(); ++i) {
        put(4);
        put(quint32((i % size.width()) / 4 % 2));
    }
    put(5);
    if (pendingBits > 0)
        codes += char(pending & 0xff);
    return codes;
}

// A GIF of `size` in two colours, every pixel coded after a clear code, so
// that its codes stay 3 bits wide however large it is: columns of four
// pixels, red and blue in turn.
inline QByteArray twoColourGif(const QSize& size)
{
    const auto le16 = [](int value) { return QByteArray(1, char(value & 0xff)) + char((value >> 8) & 0xff); };
    QByteArray bytes("GIF89a");
    bytes += le16(size.width()) + le16(size.height());
    bytes += QByteArray("\x80\x00\x00", 3); // two-colour table, background 0
    bytes += QByteArray("\xff\x00\x00\x00\x00\xff", 6); // red, blue
    bytes += char(0x2c) + le16(0) + le16(0) + le16(size.width()) + le16(size.height()) + char(0);
    bytes += char(2); // code size: clear is 4, end 5, codes 3 bits wide
    const QByteArray codes = twoColourGifCodes(size);
    QByteArray blocks;
    blocks.reserve(codes.size() + codes.size() / 255 + 2);
    for (int at = 0; at < codes.size(); at += 255) {
        const int length = qMin(255, codes.size() - at);
        blocks += char(length);
        blocks.append(codes.constData() + at, length);
    }
    return bytes + blocks + char(0) + char(0x3b);
}

} // namespace BenchPhotos

// Small photo files for the tests of the photo list and the panels: solid
// or two-coloured pictures, and JPEGs that carry an orientation tag.
#pragma once

#include "../support/BenchPhotos.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>
#include <QTest>
#include <QtEndian>

namespace PhotoFixtures {

// Left half `left`, right half `right`.
inline QImage twoColours(int width, int height, const QColor& left, const QColor& right)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(right);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height, left);
    painter.end();
    return image;
}

// A picture with transparency as a PNG brings it: a fully transparent
// background, an opaque blue ellipse on the left and a half-transparent red
// square (255, 0, 0, 128) on the right, their edges smoothed, so opaque,
// half-transparent and fully transparent pixels lie side by side.
inline QImage transparentPhoto(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 255));
    painter.drawEllipse(QRectF(width * 0.05, height * 0.15, width * 0.4, height * 0.7));
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRect(width / 2, height / 6, width * 2 / 5, height * 2 / 3), QColor(255, 0, 0, 128));
    painter.end();
    return image;
}

inline QByteArray encoded(const QImage& image, const char* format, int quality = 95)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// A JPEG with an Exif block whose orientation entry is `orientation`
// (6: the stored picture must be turned a quarter clockwise to stand
// upright), put right after the start-of-image marker.
inline QByteArray jpegWithOrientation(const QImage& image, quint16 orientation)
{
    return BenchPhotos::withExifOrientation(encoded(image, "JPEG"), orientation);
}

inline QByteArray littleEndian16(quint16 value)
{
    QByteArray bytes(2, 0);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// A two-colour GIF whose canvas is `canvas`, holding `frames` frames of
// `frame` (placed on the canvas) in stripes, each after a graphic control
// extension. The codes are written plainly, each pixel after a clear code,
// so no compressor is needed to build it.
inline QByteArray gif(const QSize& canvas, const QRect& frame, int frames = 1)
{
    QByteArray bytes("GIF89a");
    bytes += littleEndian16(quint16(canvas.width())) + littleEndian16(quint16(canvas.height()));
    bytes += QByteArray("\x80\x00\x00", 3); // two-colour table, background 0
    bytes += QByteArray("\xff\x00\x00\x00\x00\xff", 6); // red, blue
    const QByteArray codes = BenchPhotos::twoColourGifCodes(frame.size());
    for (int index = 0; index < frames; ++index) {
        bytes += QByteArray("\x21\xf9\x04\x00\x0a\x00\x00\x00", 8); // a tenth of a second
        bytes += char(0x2c) + littleEndian16(quint16(frame.x())) + littleEndian16(quint16(frame.y()))
            + littleEndian16(quint16(frame.width())) + littleEndian16(quint16(frame.height())) + char(0);
        bytes += char(2); // code size: clear is 4, end 5, codes 3 bits wide
        for (int at = 0; at < codes.size(); at += 255) {
            const QByteArray block = codes.mid(at, 255);
            bytes += char(block.size()) + block;
        }
        bytes += char(0);
    }
    return bytes + char(0x3b);
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

inline bool sameColour(QRgb pixel, const QColor& colour, int delta = 24)
{
    return qAbs(qRed(pixel) - colour.red()) <= delta && qAbs(qGreen(pixel) - colour.green()) <= delta
        && qAbs(qBlue(pixel) - colour.blue()) <= delta;
}

} // namespace PhotoFixtures

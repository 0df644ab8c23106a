// Small photo files for the tests of the photo list and the panels: solid
// or two-coloured pictures, and JPEGs that carry an orientation tag.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QTest>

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
    const QByteArray jpeg = encoded(image, "JPEG");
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

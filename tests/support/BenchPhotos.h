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

} // namespace BenchPhotos

/*
 * Provides the steps that turn drawing code into artwork on disk. A picture typically starts as a
 * transparent image, gets a painter with smoothing switched on, is drawn on with the pen and text
 * helpers, and is then saved under the output root. Saving creates the target folder first and
 * ends the whole program with exit code 1 if the image cannot be written, so callers have no
 * result to check.
 */
#include "Canvas.h"

#include <QFileInfo>
#include <QImageWriter>

#include <cstdio>
#include <cstdlib>

QString Output::path(const QString& relative) const
{
    return root.filePath(relative);
}

static void ensureFolder(const QString& file)
{
    // mkpath also succeeds when the folder already exists. Its result is dropped, so a failure
    // here surfaces as the callers' write error.
    QDir().mkpath(QFileInfo(file).absolutePath());
}

void Output::savePng(const QImage& image, const QString& relative) const
{
    const QString file = path(relative);
    ensureFolder(file);
    QImageWriter writer(file, "png");
    // Qt takes the PNG compression as 0..100 and maps it onto zlib's levels.
    writer.setCompression(100);
    if (!writer.write(image)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        std::exit(1);
    }
}

void Output::saveJpeg(const QImage& image, const QString& relative, int quality) const
{
    const QString file = path(relative);
    ensureFolder(file);
    QImageWriter writer(file, "jpeg");
    writer.setQuality(quality);
    writer.setOptimizedWrite(true);
    writer.setProgressiveScanWrite(true);
    // JPEG has no alpha channel, so the image becomes opaque RGB first.
    if (!writer.write(image.convertToFormat(QImage::Format_RGB32))) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        std::exit(1);
    }
}

QImage newImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A QImage of a given size starts with uninitialised pixels, so painting without this fill
    // would leave garbage around the drawing.
    image.fill(Qt::transparent);
    return image;
}

void preparePainter(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
}

QPen roundPen(const QColor& colour, qreal width)
{
    QPen pen(colour, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void drawText(QPainter& painter, const QRectF& box, const QString& text, int pixelSize, const QColor& colour,
    bool bold, int flags)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    painter.save();
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(box, flags, text);
    painter.restore();
}

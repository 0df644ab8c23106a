// The watermark renderer of WMRNode: a pure function of the image and a
// parameter record, run on a pool thread for the preview and on the batch
// worker for the export.

#include "WMRNode.h"

#include <QFontMetrics>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>

#include <algorithm>

namespace {

// Pixel sizes and logo boxes reached only through a preview scale factor
// above 1 (an "OrigSize" smaller than the image, which the pipeline never
// writes) are held here; the page's own values never come near.
constexpr int pixelSizeLimitFloor = 3000;

int sizeLimit(int width, int height)
{
    return std::max(pixelSizeLimitFloor, 4 * std::max(width, height));
}

// Truncation toward zero of a value that may lie far outside int.
int truncated(double value, int limit)
{
    return int(std::max(-double(limit), std::min(value, double(limit))));
}

// The factor by which pixel values shrink on a downscaled preview: the
// image's width over the source width recorded in "OrigSize".
double previewScale(const QImage& image)
{
    const QString origSize = image.text(QStringLiteral("OrigSize"));
    if (origSize.isEmpty())
        return 1.0;
    bool ok = false;
    const int sourceWidth = origSize.split(QLatin1Char('x')).first().toInt(&ok, 10);
    // A negative width is as meaningless as 0 and would mirror the offsets.
    if (!ok || sourceWidth <= 0)
        return 1.0;
    return double(image.width()) / sourceWidth;
}

// The box of w x h at the anchor of `position`, moved by the offsets (y
// upward) and grown by two pixels on every side.
QRect placedBox(int imageWidth, int imageHeight, int w, int h, int position, int xOffset, int yOffset)
{
    int x = 0;
    int y = 0;
    if (position >= 0 && position <= 8) {
        switch (position % 3) {
        case 1:
            x = (imageWidth - w) / 2;
            break;
        case 2:
            x = imageWidth - w;
            break;
        }
        switch (position / 3) {
        case 1:
            y = (imageHeight - h) / 2;
            break;
        case 2:
            y = imageHeight - h;
            break;
        }
    }
    return QRect(x + xOffset - 2, y - yOffset - 2, w + 4, h + 4);
}

int textWidth(QFont font, const QString& text, int pixelSize)
{
    font.setPixelSize(pixelSize);
    return QFontMetrics(font).horizontalAdvance(text);
}

void drawText(QImage& image, const WMRNode::WMRParams& params, qreal opacity, double scale)
{
    const int width = image.width();
    const int height = image.height();

    QFont font(params.font);
    font.setWeight(params.bold ? 75 : 50);
    font.setItalic(params.italic);
    font.setUnderline(params.underlined);

    int xOffset = 0;
    int yOffset = 0;
    int pixelSize = 0;
    const int limit = sizeLimit(width, height);
    if (params.pixelMode != 0) {
        xOffset = truncated(scale * params.xOffset, limit);
        yOffset = truncated(scale * params.yOffset, limit);
        pixelSize = truncated(scale * params.size, limit);
    } else {
        // Percent offsets are taken from the height in both directions.
        xOffset = int(qint64(params.xOffset) * height / 100);
        yOffset = int(qint64(params.yOffset) * height / 100);
        const qint64 target = qint64(width) * params.size / 100;
        pixelSize = WMRNode::searchPixelSize(font, params.text, int(std::min<qint64>(target, INT_MAX)),
                                             4 * width);
    }
    // A size that truncates to 0 (a tiny preview of a small pixel size)
    // would make the toolkit fall back to the font's default size, far
    // larger than the export draws.
    font.setPixelSize(std::max(1, pixelSize));

    const QFontMetrics metrics(font);
    const QRect box = placedBox(width, height, metrics.horizontalAdvance(params.text), metrics.height(),
                                params.position, xOffset, yOffset);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setOpacity(opacity);
    if (params.backgroundEnabled)
        painter.fillRect(box, params.backgroundColor);
    painter.setPen(params.textColor);
    painter.setFont(font);
    painter.drawText(box, Qt::AlignCenter, params.text);
}

void drawLogo(QImage& image, const WMRNode::WMRParams& params, qreal opacity, double scale)
{
    const QImage& logo = params.logo;
    const int logoWidth = logo.width();
    const int logoHeight = logo.height();
    if (logo.isNull() || logoWidth <= 0 || logoHeight <= 0)
        return;
    const int width = image.width();
    const int height = image.height();

    if (params.expand) {
        QPainter painter(&image);
        painter.setOpacity(opacity);
        painter.drawImage(QRect(0, 0, width, height), logo);
        return;
    }

    const int limit = sizeLimit(width, height);
    int xOffset = 0;
    int yOffset = 0;
    int w = 0;
    int h = 0;
    const double aspect = double(logoHeight) / logoWidth;
    if (params.pixelMode != 0) {
        xOffset = truncated(scale * params.xOffset, limit);
        yOffset = truncated(scale * params.yOffset, limit);
        const double size = double(float(std::min(scale * params.size, double(limit))));
        // The shorter side of the logo gets the size.
        if (logoHeight > logoWidth) {
            w = truncated(size, limit);
            h = truncated(aspect * size, INT_MAX - 4);
        } else {
            h = truncated(size, limit);
            w = truncated(double(logoWidth) / logoHeight * size, INT_MAX - 4);
        }
    } else {
        xOffset = int(qint64(params.xOffset) * height / 100);
        yOffset = int(qint64(params.yOffset) * height / 100);
        const double size = double(float(double(width) * params.size / 100));
        w = truncated(size, INT_MAX - 4);
        h = truncated(aspect * size, INT_MAX - 4);
    }

    const QRect box = placedBox(width, height, w, h, params.position, xOffset, yOffset);
    const QImage scaled
        = logo.scaled(box.width(), box.height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.isNull())
        return;
    QPainter painter(&image);
    painter.setOpacity(opacity);
    painter.drawImage(box.topLeft(), scaled);
}

// Found sizes by text, font, target and bound. An export draws the same
// text on photos of the same width again and again; the search is the
// costly part of a text watermark.
struct SizeCache {
    QMutex mutex;
    QHash<QString, int> sizes;
};

SizeCache& sizeCache()
{
    static SizeCache cache;
    return cache;
}

constexpr int sizeCacheCapacity = 256;

} // namespace

int WMRNode::searchPixelSizeUncached(const QFont& font, const QString& text, int targetWidth, int bound)
{
    bound = std::max(bound, 2);
    int size = 2;
    while (textWidth(font, text, size) <= targetWidth) {
        if (size >= bound)
            return bound;
        size *= 2;
    }
    // The doubled size was wider than the target, so the single steps end
    // there at the latest.
    const int wider = size;
    size /= 2;
    while (size < wider && textWidth(font, text, size) <= targetWidth)
        ++size;
    return size;
}

int WMRNode::searchPixelSize(const QFont& font, const QString& text, int targetWidth, int bound)
{
    const QString key = font.toString() + QLatin1Char('\n') + QString::number(targetWidth) + QLatin1Char(' ')
        + QString::number(bound) + QLatin1Char('\n') + text;
    SizeCache& cache = sizeCache();
    {
        const QMutexLocker locker(&cache.mutex);
        const auto found = cache.sizes.constFind(key);
        if (found != cache.sizes.constEnd())
            return found.value();
    }
    const int size = searchPixelSizeUncached(font, text, targetWidth, bound);
    const QMutexLocker locker(&cache.mutex);
    if (cache.sizes.size() >= sizeCacheCapacity)
        cache.sizes.clear();
    cache.sizes.insert(key, size);
    return size;
}

QImage WMRNode::builtInLogo()
{
    static const QImage logo(QStringLiteral(":/") + QLatin1String(builtInLogoName));
    return logo;
}

QImage WMRNode::drawWatermark(QImage& image, const WMRParams& params)
{
    if (image.isNull())
        return image;
    // The painter clamps the opacity to 0..1.
    const qreal opacity = 1.0 - params.transparency / 100.0;
    const double scale = params.pixelMode != 0 ? previewScale(image) : 1.0;
    if (params.kind == 0) {
        if (!params.text.isEmpty())
            drawText(image, params, opacity, scale);
    } else if (params.kind == 1) {
        drawLogo(image, params, opacity, scale);
    }
    return image;
}

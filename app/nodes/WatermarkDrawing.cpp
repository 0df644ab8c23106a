// The watermark renderer of WMRNode: a pure function of the image and a
// parameter record, run on a pool thread for the preview and on the batch
// worker for the export.

#include "nodes/NodeSettings.h"
#include "nodes/WMRNode.h"
#include "photos/PreviewScale.h"

#include "StringUtilities.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>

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
    return PreviewScale::factor(image);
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

// Logo boxes of up to this many pixels are scaled whole, whatever part of
// them shows (see drawLogo).
constexpr qint64 wholeLogoScalePixelLimit = 4 * 1024 * 1024;

// Width of the strips in which large text is painted (see textStamp).
constexpr int textStripWidth = 512;

// Where the text is laid out and how that lands on the image. A preview is
// a reduced copy of the photo whose "OrigSize" states the photo's size: its
// text is laid out for that size, as the export lays it out, and drawn
// scaled. Laid out at the small size, hinted advances that do not shrink
// in step with the size would make it wider than the export's, and a
// photo that the flow enlarges would get a few pixels' smear of a text.
struct TextFrame {
    // The size of the image the text is laid out on.
    QSize size;
    double xScale = 1.0;
    double yScale = 1.0;
    bool scaled = false;

    // Layout pixels onto a device whose top left lies at `origin` of the image.
    QTransform toDevice(const QPoint& origin) const
    {
        return QTransform(xScale, 0, 0, yScale, -origin.x(), -origin.y());
    }
    // The image's pixels that cover a rectangle of the layout.
    QRect onImage(const QRect& rect) const
    {
        return scaled ? toDevice(QPoint()).mapRect(QRectF(rect)).toAlignedRect() : rect;
    }
};

TextFrame textFrame(const QImage& image)
{
    TextFrame frame;
    frame.size = image.size();
    const QSize full = PreviewScale::fullSize(image);
    if (full.isValid() && full != image.size()) {
        frame.size = full;
        frame.xScale = double(image.width()) / full.width();
        frame.yScale = double(image.height()) / full.height();
        frame.scaled = true;
    }
    return frame;
}

// The text as QPainter::drawText(box, Qt::AlignCenter, text) lays it out
// and places it, laid out once: the strips a large text is painted in only
// draw its lines, where each drawText would shape the whole text again.
class CentredText {
public:
    CentredText(const QString& text, const QFont& font, const QRect& box, QPaintDevice* device)
        : layout(shownText(text), font, device)
        , box(box)
    {
        QTextOption option;
        option.setAlignment(Qt::AlignLeft);
        option.setTextDirection(QGuiApplication::layoutDirection());
        option.setFlags(option.flags() | QTextOption::IncludeTrailingSpaces);
        layout.setTextOption(option);
        layout.setCacheEnabled(true);

        // Lines sit on whole pixels, one leading apart; lines past the box's
        // height are not laid out.
        const qreal leading = QFontMetricsF(layout.font()).leading();
        qreal height = -leading;
        qreal width = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(0x01000000);
            height = std::ceil(height + leading);
            line.setPosition(QPointF(0, height));
            height += line.ascent() + line.descent();
            width = std::max(width, line.naturalTextWidth());
            if (height >= box.height())
                break;
        }
        layout.endLayout();
        top = (box.height() - height) / 2;
        const QRectF bounds(box.x() + (box.width() - width) / 2, box.y() + top, width, height);
        clipped = !QRectF(box).contains(bounds);
    }

    // Draws the text as if `origin` of the image were the device's top left.
    void draw(QPainter& painter, const TextFrame& frame, const QPoint& origin) const
    {
        if (frame.scaled) {
            painter.save();
            painter.setTransform(frame.toDevice(origin));
            if (clipped)
                painter.setClipRect(box, Qt::IntersectClip);
            for (int i = 0; i < layout.lineCount(); ++i) {
                const QTextLine line = layout.lineAt(i);
                line.draw(&painter, lineOrigin(line));
            }
            painter.restore();
            return;
        }
        if (clipped) {
            painter.save();
            painter.setClipRect(box.translated(-origin), Qt::IntersectClip);
        }
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            line.draw(&painter, lineOrigin(line) - origin);
        }
        if (clipped)
            painter.restore();
    }

    // The glyphs' outlines where the lines put them (marks stacked above a
    // letter reach beyond the font's bounds).
    QRect outlines() const
    {
        QRectF area;
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            const QPointF origin = lineOrigin(line);
            for (const QGlyphRun& run : line.glyphRuns()) {
                const QRawFont font = run.rawFont();
                const QVector<quint32> glyphs = run.glyphIndexes();
                const QVector<QPointF> positions = run.positions();
                for (int g = 0; g < glyphs.size(); ++g)
                    area |= font.boundingRect(glyphs.at(g)).translated(origin + positions.at(g));
            }
        }
        return clipped ? area.toAlignedRect() & box : area.toAlignedRect();
    }

    // What drawText makes of the characters it does not draw as they are.
    static QString shownText(QString text)
    {
        const int variants = text.indexOf(QChar(0x9c));
        if (variants >= 0)
            text.truncate(variants);
        for (QChar& c : text) {
            if (c == QLatin1Char('\r') || c == QLatin1Char('\t'))
                c = QLatin1Char(' ');
            else if (c == QLatin1Char('\n'))
                c = QChar::LineSeparator;
        }
        return text;
    }

    QString text() const { return layout.text(); }

private:
    QPointF lineOrigin(const QTextLine& line) const
    {
        return QPointF(box.x() + (box.width() - line.horizontalAdvance()) / 2, box.y() + top);
    }

    QTextLayout layout;
    QRect box;
    qreal top = 0;
    bool clipped = false;
};

// The background box of the layout on the image, as if `origin` of the
// image were the device's top left.
void fillTextBackground(
    QPainter& painter, const QRect& box, const TextFrame& frame, const QPoint& origin, const QColor& color)
{
    if (!frame.scaled) {
        painter.fillRect(box.translated(-origin), color);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setTransform(frame.toDevice(origin));
    painter.fillRect(box, color);
    painter.restore();
}

// The background box, then the text centred in it.
void paintTextBox(QPainter& painter, const QRect& box, const CentredText& text,
    const WMRNode::WMRParams& params, qreal opacity, const TextFrame& frame, const QPoint& origin)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setOpacity(opacity);
    if (params.backgroundEnabled)
        fillTextBackground(painter, box, frame, origin, params.backgroundColor);
    painter.setPen(params.textColor);
    text.draw(painter, frame, origin);
}

bool isOpaque(const QImage& image, const QRect& area)
{
    // Alpha is the top byte of each 32-bit pixel; two pixels per word and
    // four words per step keep the test at the speed of reading the rows.
    constexpr quint64 alphaBits = 0xff000000ff000000ull;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const uchar* row = image.constScanLine(y) + qsizetype(area.left()) * 4;
        const int pairs = area.width() / 2;
        quint64 a0 = alphaBits, a1 = alphaBits, a2 = alphaBits, a3 = alphaBits;
        int i = 0;
        for (; i + 4 <= pairs; i += 4) {
            quint64 w[4];
            memcpy(w, row + qsizetype(i) * 8, sizeof w);
            a0 &= w[0];
            a1 &= w[1];
            a2 &= w[2];
            a3 &= w[3];
        }
        for (; i < pairs; ++i) {
            quint64 w;
            memcpy(&w, row + qsizetype(i) * 8, sizeof w);
            a0 &= w;
        }
        if (area.width() % 2) {
            quint32 last;
            memcpy(&last, row + qsizetype(area.width() - 1) * 4, sizeof last);
            a0 &= quint64(last) | 0xff00000000000000ull;
        }
        if ((a0 & a1 & a2 & a3 & alphaBits) != alphaBits)
            return false;
    }
    return true;
}

// Every pixel the text may touch, relative to the top left of its box: the
// box, the glyphs' outlines, and a margin for rounding.
QRect textInkArea(const CentredText& text, const QRect& box, int pixelSize)
{
    const QRect glyphs = text.outlines().translated(-box.topLeft());
    const int margin = 2 + pixelSize / 16;
    return (QRect(QPoint(0, 0), box.size()) | glyphs).adjusted(-margin, -margin, margin, margin);
}

// The text of an export, painted once and laid over every photo.
//
// Large text is filled as outlines, and the toolkit's antialiasing
// rasteriser slows down far more than in proportion to the text when one
// fill spans a wide device: on an export photo the text alone would cost a
// sizeable share of decoding the photo. The text's pixels are the same on
// every photo of a run (same text, font, colour, opacity and box), so it is
// painted once onto a transparent premultiplied stamp, in the colour and
// opacity it is drawn in, and the stamp is laid over each photo. Laying a
// premultiplied pixel over an opaque one is the same blend as painting the
// text's pixel there directly.
//
// Stamps beyond this many pixels are not kept; such text is painted in
// strips instead.
constexpr qint64 textStampPixelLimit = 8 * 1024 * 1024;

struct TextStampCache {
    QMutex mutex;
    QString key;
    QImage stamp;
};

// `stampArea` is the part of the image the stamp covers: the text's ink
// area (relative to the box) on the image.
QImage textStamp(const QFont& font, const CentredText& text, const WMRNode::WMRParams& params, qreal opacity,
    const QRect& box, const TextFrame& frame, const QRect& stampArea)
{
    if (qint64(stampArea.width()) * stampArea.height() > textStampPixelLimit)
        return QImage();
    QString key = font.toString() + QLatin1Char('\n') + QString::number(params.textColor.rgba64(), 16)
        + QLatin1Char(' ') + QString::number(opacity, 'g', 17) + QLatin1Char(' ')
        + QString::number(box.width()) + QLatin1Char('x') + QString::number(box.height()) + QLatin1Char('\n')
        + text.text();
    // Scaled, the glyphs also depend on the scale and on where the box
    // falls between the image's pixels.
    if (frame.scaled)
        key += QStringLiteral("\n%1 %2 %3 %4 %5 %6")
                   .arg(frame.xScale, 0, 'g', 17)
                   .arg(frame.yScale, 0, 'g', 17)
                   .arg(box.x())
                   .arg(box.y())
                   .arg(stampArea.x())
                   .arg(stampArea.y());

    static TextStampCache cache;
    {
        const QMutexLocker locker(&cache.mutex);
        if (cache.key == key)
            return cache.stamp;
    }

    QImage stamp(stampArea.size(), QImage::Format_ARGB32_Premultiplied);
    if (stamp.isNull())
        return stamp;
    stamp.fill(Qt::transparent);
    uchar* const bits = stamp.bits();
    const qsizetype stride = stamp.bytesPerLine();
    const QPoint stampOrigin = stampArea.topLeft();
    for (int x = 0; x < stamp.width(); x += textStripWidth) {
        QImage strip(bits + qsizetype(x) * 4, std::min(textStripWidth, stamp.width() - x), stamp.height(),
            int(stride), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&strip);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setOpacity(opacity);
        painter.setPen(params.textColor);
        text.draw(painter, frame, stampOrigin + QPoint(x, 0));
    }

    const QMutexLocker locker(&cache.mutex);
    cache.key = key;
    cache.stamp = stamp;
    return stamp;
}

// False when the text could not be painted (an image format the painter
// cannot draw on).
bool drawText(
    QImage& image, const WMRNode::WMRParams& params, const QString& text, qreal opacity, double scale)
{
    const TextFrame frame = textFrame(image);
    // Laid out for the photo's size, the text takes the photo's pixels.
    if (frame.scaled)
        scale = 1.0;
    const int width = frame.size.width();
    const int height = frame.size.height();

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
        pixelSize = WMRNode::searchPixelSize(font, text, int(std::min<qint64>(target, INT_MAX)), 4 * width);
    }
    // A size that truncates to 0 (a tiny preview of a small pixel size)
    // would make the toolkit fall back to the font's default size, far
    // larger than the export draws.
    font.setPixelSize(std::max(1, pixelSize));

    const QFontMetrics metrics(font);
    const QRect box = placedBox(
        width, height, metrics.horizontalAdvance(text), metrics.height(), params.position, xOffset, yOffset);
    const CentredText centred(text, font, box, &image);

    if (image.depth() != 32) {
        QPainter painter(&image);
        if (!painter.isActive())
            return false;
        paintTextBox(painter, box, centred, params, opacity, frame, QPoint());
        return true;
    }
    const QRect inkArea = textInkArea(centred, box, pixelSize);
    const QRect area = frame.onImage(box | inkArea.translated(box.topLeft())).intersected(image.rect());
    if (area.isEmpty())
        return true;

    // Where every pixel is opaque, premultiplied and plain ARGB hold the same
    // words and blend alike, so the image is painted as premultiplied, which
    // spares converting every touched pixel there and back. Photos are
    // opaque; an image with transparency there is painted in its own format.
    const bool premultiplied = image.format() == QImage::Format_ARGB32_Premultiplied
        || (image.format() == QImage::Format_ARGB32 && isOpaque(image, area));
    if (premultiplied) {
        const QRect stampArea = frame.onImage(inkArea.translated(box.topLeft()));
        const QImage stamp = textStamp(font, centred, params, opacity, box, frame, stampArea);
        if (!stamp.isNull()) {
            QImage view(image.bits(), image.width(), image.height(), image.bytesPerLine(),
                QImage::Format_ARGB32_Premultiplied);
            QPainter painter(&view);
            if (params.backgroundEnabled) {
                painter.setOpacity(opacity);
                fillTextBackground(painter, box, frame, QPoint(), params.backgroundColor);
                painter.setOpacity(1.0);
            }
            painter.drawImage(stampArea.topLeft(), stamp);
            return true;
        }
    }

    // Without a stamp the text is painted strip by strip into views of the
    // image's own pixels, each strip a device of its own (see textStamp).
    const QImage::Format viewFormat = premultiplied ? QImage::Format_ARGB32_Premultiplied : image.format();
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (int x = area.left(); x <= area.right(); x += textStripWidth) {
        QImage strip(bits + area.top() * stride + qsizetype(x) * 4,
            std::min(textStripWidth, area.right() + 1 - x), area.height(), int(stride), viewFormat);
        QPainter painter(&strip);
        paintTextBox(painter, box, centred, params, opacity, frame, QPoint(x, area.top()));
    }
    return true;
}

// Where a logo that is not stretched goes on an image of `imageSize`, and
// whether it is scaled whole before it is drawn.
struct LogoPlacement {
    QRect box;
    QRect visible;
    bool scaledWhole = false;
};

LogoPlacement placeLogo(
    const QSize& imageSize, const QSize& logoSize, const WMRNode::WMRParams& params, double scale)
{
    const int width = imageSize.width();
    const int height = imageSize.height();
    const int logoWidth = logoSize.width();
    const int logoHeight = logoSize.height();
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

    LogoPlacement placement;
    placement.box = placedBox(width, height, w, h, params.position, xOffset, yOffset);
    placement.visible = placement.box.intersected(QRect(QPoint(0, 0), imageSize));
    // The logo is scaled whole when that costs little: a reduction (no
    // larger than the logo itself), a box that mostly shows, or a small one.
    // Anything else is an enlargement reaching far past the photo (a narrow
    // logo whose short side gets a pixel size: a 1 x 8192 logo at 300
    // pixels would be a 2.4-million-row copy), of which only the part on
    // the photo is sampled, straight from the logo into the photo's pixels.
    const qint64 boxPixels = qint64(placement.box.width()) * placement.box.height();
    const qint64 visiblePixels = qint64(placement.visible.width()) * placement.visible.height();
    placement.scaledWhole = boxPixels <= qint64(logoWidth) * logoHeight || boxPixels <= 2 * visiblePixels
        || boxPixels <= wholeLogoScalePixelLimit;
    return placement;
}

// False when the logo could not be drawn: its scaled copy could not be
// allocated, or the painter cannot draw on the image's format.
bool drawLogo(QImage& image, const WMRNode::WMRParams& params, qreal opacity, double scale)
{
    const QImage& logo = params.logo;
    if (logo.isNull() || logo.width() <= 0 || logo.height() <= 0)
        return true;

    if (params.expand) {
        QPainter painter(&image);
        if (!painter.isActive())
            return false;
        painter.setOpacity(opacity);
        painter.drawImage(image.rect(), logo);
        return true;
    }

    const LogoPlacement placement = placeLogo(image.size(), logo.size(), params, scale);
    const QRect& box = placement.box;
    if (placement.visible.isEmpty())
        return true;
    if (placement.scaledWhole) {
        const QImage scaled
            = logo.scaled(box.width(), box.height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (scaled.isNull())
            return false;
        QPainter painter(&image);
        if (!painter.isActive())
            return false;
        painter.setOpacity(opacity);
        painter.drawImage(box.topLeft(), scaled);
        return true;
    }
    QPainter painter(&image);
    if (!painter.isActive())
        return false;
    painter.setOpacity(opacity);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setClipRect(placement.visible);
    painter.drawImage(QRectF(box), logo, QRectF(logo.rect()));
    return true;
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
    // Every size from the last one that was not wider up to the doubled one
    // would be a step of its own (thousands on a large photo, each a full
    // layout); widths grow with the size, so halving the interval finds the
    // same first wider size. At 2 the halved size 1 was never measured.
    int notWider = size > 2 ? size / 2 : 0;
    int wider = size;
    while (wider - notWider > 1) {
        const int middle = notWider + (wider - notWider) / 2;
        if (textWidth(font, text, middle) <= targetWidth)
            notWider = middle;
        else
            wider = middle;
    }
    return wider;
}

QString WMRNode::boundedText(const QString& text, int length)
{
    // Read only as far as one character past the length: a flow may carry
    // millions of marks on one letter, and only what is kept is looked at
    // again.
    QString bounded;
    int marks = 0;
    int i = 0;
    while (i < text.size() && bounded.size() <= length) {
        const bool pair
            = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const int units = pair ? 2 : 1;
        const uint code = pair ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1)) : text.at(i).unicode();
        // Joiners and other invisible format characters between marks do
        // not end the pile the marks stack on.
        if (QChar::isMark(code))
            ++marks;
        else if (QChar::category(code) != QChar::Other_Format)
            marks = 0;
        if (marks <= maximumMarksPerLetter)
            bounded.append(text.midRef(i, units));
        i += units;
    }
    // A letter with its marks, or an emoji sequence, that the length would
    // cut goes whole.
    if (bounded.size() > length)
        bounded.truncate(MTools::fittingGraphemes(
            bounded, qMax(0, length), [](QStringView piece) { return qint64(piece.size()); }));
    // Text within the limits is kept as it is, shared.
    return bounded.size() == text.size() ? text : bounded;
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

StepFootprint WMRNode::WMRParams::footprint(const QSize& size, const WMRParams& params)
{
    // The photo is painted on a copy of its own.
    StepFootprint footprint { size, 0 };
    if (size.isEmpty())
        return footprint;
    if (params.kind == 0 && !params.text.isEmpty()) {
        footprint.temporaryPixels = textStampPixelLimit;
    } else if (params.kind == 1) {
        const QImage logo = params.decodedLogo();
        if (logo.isNull())
            return footprint;
        // The scaler and the painter read a premultiplied copy of a logo
        // with alpha.
        footprint.temporaryPixels = StepFootprint::pixels(logo.size());
        if (!params.expand) {
            const LogoPlacement placement = placeLogo(size, logo.size(), params, 1.0);
            if (!placement.visible.isEmpty() && placement.scaledWhole)
                footprint.temporaryPixels += StepFootprint::pixels(placement.box.size());
        }
    }
    return footprint;
}

StepFootprint WMRNode::footprint(const QSize& input, const QString& parametersXml)
{
    return NodeSettings::footprintText<WMRParams>(input, parametersXml, &WMRParams::footprint);
}

PreparedStep WMRNode::prepare(const Parameters& parameters)
{
    PreparedStep step;
    WMRParams params = WMRParams::read(parameters, WMRParams::batchDefaults());
    if (params.kind == 1 && params.logoPending) {
        params.logo = params.decodedLogo();
        params.logoPending = false;
        step.keptPictures.append(params.logo);
    }
    step.apply = [params](const QImage& image) { return WMRParams::apply(image, params); };
    step.footprint = [params](const QSize& input) { return WMRParams::footprint(input, params); };
    return step;
}

QImage WMRNode::drawWatermark(QImage& image, const WMRParams& params)
{
    if (image.isNull())
        return image;
    // The painter clamps the opacity to 0..1.
    const qreal opacity = 1.0 - params.transparency / 100.0;
    const double scale = params.pixelMode != 0 ? previewScale(image) : 1.0;
    bool drawn = true;
    if (params.kind == 0) {
        // Whoever filled the record, the text drawn is the bounded one.
        const QString text = boundedText(params.text);
        if (!text.isEmpty())
            drawn = drawText(image, params, text, opacity, scale);
    } else if (params.kind == 1) {
        drawn = drawLogo(image, params, opacity, scale);
    }
    // A photo without the watermark it was meant to carry is no result: the
    // export reports it as failed.
    return drawn ? image : QImage();
}

#pragma once

#include <QColor>
#include <QImage>

#include <functional>

// Colour operations of the operations flow. Each returns a new image and
// leaves its source alone; pixels are handled as 32-bit words 0xAARRGGBB of
// straight colours: a premultiplied source, or one without 32-bit words, is
// converted to Format_ARGB32 first, and the result has that format unless
// said otherwise below (invert, which inverts premultiplied pixels on their
// straight values, keeps it). A null source gives a null image.
namespace MGraphX {

// Red, green and blue become their truncated mean; alpha stays.
QImage grayscale(const QImage& image);

// Channels move away from (or towards) the pixel's weighted grey by
// `saturation`, are raised by `brightness` and scaled by (contrast + 127) / 127.
QImage brightnessContrastSaturation(const QImage& image, int brightness, int contrast, float saturation);

// QImage::invertPixels on red, green and blue; alpha stays.
QImage invert(const QImage& image);

// Whether any pixel of `image` is less than opaque: false at once for a
// format without alpha, else every pixel looked at on the row pool (a format
// other than the pixel words' is taken to have some). True, unknown, once
// `cancelled`, asked every few rows, said yes.
bool hasTransparency(const QImage& image, const std::function<bool()>& cancelled = {});

// What flattened does with fully transparent pixels.
enum class ClearPixels {
    OnBackground, // laid over the background like any other
    Kept, // left fully transparent (as transparent black), for an output that
          // holds one-bit transparency (XPM)
};

// `image` drawn over a new image of its size and format filled with
// `background`, as an output without alpha (JPEG) must be: what QPainter's
// source-over drawing gives, bit for bit, computed on the row pool. An image
// without transparency is given back as it is (implicitly shared). Null when
// `cancelled`, asked after every few rows, says yes.
QImage flattened(const QImage& image, const QColor& background, ClearPixels clear = ClearPixels::OnBackground,
    const std::function<bool()>& cancelled = {});

// Each colour channel becomes 255 when it is at least `threshold`, else 0.
QImage binarize(const QImage& image, int threshold);

QImage swapRedBlue(const QImage& image);
QImage swapRedGreen(const QImage& image);
QImage swapGreenBlue(const QImage& image);

// Each colour channel scaled by its value / 127 (127 keeps it).
QImage colorBalance(const QImage& image, const int& red, const int& green, const int& blue);

// Red, green and blue scaled by percent / 100.
QImage scaleRgb(const QImage& image, const int& percent);

// Histogram stretch driven by the red channel: `first` clips the bright end,
// `second` the dark end, each as twice a percentage of the pixels. The result
// is opaque Format_ARGB32.
QImage autoLevels(const QImage& image, int first, int second);

// Pixels within 9 degrees of the hue of `from` take the hue of `to`, their
// saturation and value scaled by the ratios of the two colours'. The result
// is Format_ARGB32_Premultiplied.
QImage replaceHue(const QImage& image, const QColor& from, const QColor& to);

} // namespace MGraphX

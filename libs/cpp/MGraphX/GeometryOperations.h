#pragma once

#include <QColor>
#include <QImage>
#include <QSize>

// Geometric operations of the operations flow. Each returns a new image and
// leaves its source alone. Sources with 32-bit pixel words keep their format;
// others are converted to Format_ARGB32 first (mirror keeps any format). A
// null source gives a null image.
namespace MGraphX {

// QImage::mirrored: `horizontal` flips left and right, `vertical` top and bottom.
QImage mirror(const QImage& image, bool horizontal, bool vertical);

// Quarter turn clockwise, half turn, quarter turn counter-clockwise.
QImage rotate90(const QImage& image);
QImage rotate180(const QImage& image);
QImage rotate270(const QImage& image);

// A border of percent x width / 100 pixels (from the width alone) on every
// side, filled with `color`. Percentages are limited to 0..100.
QImage addFrame(const QImage& image, int percent, const QColor& color);
// The size addFrame gives an image of `size`; empty when it refuses.
QSize framedSize(const QSize& size, int percent);

// Removes margins given in pixels (limited to 0..the image size); a null
// image when nothing is left.
QImage crop(const QImage& image, int left, int right, int top, int bottom);
// The size crop leaves of an image of `size`; empty when nothing is left.
QSize croppedSize(const QSize& size, int left, int right, int top, int bottom);

// The same with margins in percent (0..100) of the width (left, right) and
// of the height (top, bottom).
QImage cropPercent(const QImage& image, int left, int right, int top, int bottom);
// The pixels a margin of `percent` takes of a side `size` pixels long.
int percentMargin(int percent, int size);

// The image scaled smoothly into `size` keeping its aspect ratio, drawn on a
// canvas of exactly `size` filled with `color`: centred horizontally when
// narrower, else centred vertically when lower. The canvas has the source's
// format, or Format_ARGB32_Premultiplied when that format cannot be painted on.
QImage fitToSize(const QImage& image, const QSize& size, const QColor& color);

} // namespace MGraphX

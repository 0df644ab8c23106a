#pragma once

#include <QImage>
#include <QRect>

// Neighbourhood filters of the operations flow and the screen tools. Each
// returns a new image and leaves its source alone; a null source gives a
// null image.
namespace MGraphX {

// The image as Format_ARGB32_Premultiplied with the rectangle (normalised and
// clipped to the image) smoothed by a recursive exponential filter in four
// passes: columns downward, rows rightward, columns upward, rows leftward.
// Radius below 1 smooths nothing, 1..17 take a growing strength from a table,
// above 17 the strongest. `alphaOnly` limits the smoothing to alpha.
QImage blur(const QImage& image, const QRect& rect, int radius, bool alphaOnly);

// The radius whose blur, on a copy of an image scaled by `scale`, spreads as
// far in that copy's pixels as `radius` spreads on the image itself (scale 1
// keeps the radius). A spread smaller than the weakest blur's gives 0.
int blurRadiusAtScale(int radius, double scale);

// A new image of the source's size and format whose inner pixels hold, per
// colour channel, (8 x centre - the eight neighbours) / 9 (0 when negative)
// with alpha 255. The pixels it does not compute (column 0, the last two
// columns, row 0 and the last two rows) are opaque black.
QImage edgeDetect(const QImage& image);

} // namespace MGraphX

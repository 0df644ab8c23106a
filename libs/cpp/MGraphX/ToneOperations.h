#pragma once

#include <QImage>
#include <QVector>

// Single-image tone operations beside those of the operations flow. Like
// those, each returns a new image and leaves its source alone; pixels are
// 32-bit words 0xAARRGGBB of straight colours (a premultiplied source, or
// one without such words, is worked on as Format_ARGB32), and a null source
// gives a null image.
namespace MGraphX {

// Each colour channel becomes (channel + brightness) x (contrast + 127) / 127,
// truncated and clamped; alpha stays. The same values as
// brightnessContrastSaturation with saturation 1.
QImage brightnessContrast(const QImage& image, int brightness, int contrast);

// Each colour channel moves away from (or towards) the pixel's weighted grey
// by `factor`: grey + factor x (channel - grey), truncated and clamped.
QImage saturation(const QImage& image, float factor);

// Each colour channel is walked through `levels` in order: below the first
// level it becomes 0, between two neighbouring levels the nearer one (a tie
// goes to the upper), above the last 255. An empty list changes nothing;
// a list that is not ascending follows the same steps unsorted, and levels
// outside 0..255 that a channel lands on are clamped.
QImage posterize(const QImage& image, const QVector<int>& levels);

// Level tables applied to red, green and blue alike. The results are built
// anew as opaque Format_ARGB32 (alpha, text keys and resolution are not
// carried over), as the planar buffers give them back.
//
// stretchLevels: values below `low` become 0, values from 255 - `high` up
// become 255, the range between is stretched over 0..255.
QImage stretchLevels(const QImage& image, int low, int high);
// compressLevels: 0..255 squeezed into about low .. 255 - high.
QImage compressLevels(const QImage& image, int low, int high);
// compressLevels(amount, amount) and then stretchLevels(amount, amount): the
// tonal range stays but is quantised to fewer steps.
QImage compressAndStretchLevels(const QImage& image, int amount);

} // namespace MGraphX

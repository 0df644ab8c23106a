#pragma once

#include <QImage>
#include <QPixmap>

// Operations that combine two or three images. The result has the first
// image's size and format and carries what a copy of it carries; only the
// area common to all the images (the smallest width by the smallest height)
// is combined, the rest keeps the first image's pixels. Pixels are 32-bit
// words 0xAARRGGBB as stored (a source without such words is worked on as
// Format_ARGB32). A null first image gives a null image; a null second image
// (or mask) leaves the first as it is.
namespace MGraphX {

// |first - second| per colour channel; alpha 255.
QImage difference(const QImage& first, const QImage& second);
// (first + second) / 2 rounded down, per channel, alpha included.
QImage average(const QImage& first, const QImage& second);
// Both images are doubled in size, the second's pixels fill one diagonal of
// every 2 x 2 block of the first, and the first is smoothly scaled back: the
// two pictures mixed about half and half. As Qt's smooth scaling gives it, a
// Format_ARGB32 first image comes back premultiplied and without its offset.
QImage interlace(const QImage& first, const QImage& second);
// The same with three of every four pixels from the second.
QImage interlaceBlocks(const QImage& first, const QImage& second);
// The second's pixel where the mask's red, green and blue are all 0.
QImage copyMasked(const QImage& first, const QImage& second, const QImage& mask);
// The second's pixel where every colour channel differs by less than
// `tolerance` from the first's.
QImage replaceSimilar(const QImage& first, const QImage& second, const int& tolerance);

// The pixmap with the red channel of the mask (stretched to its size) as
// alpha, as Format_ARGB32. A null mask leaves the pixmap as it is. Pixmaps
// belong to the graphical-interface thread, so this does too.
QPixmap applyAlphaMask(const QPixmap& pixmap, const QPixmap& mask);

} // namespace MGraphX

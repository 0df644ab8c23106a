#pragma once

#include <QByteArray>

// The orientation an Exif block (a TIFF header and its tag blocks, as a
// JPEG's Exif segment holds after "Exif\0\0", a WebP's Exif chunk or a PNG's
// eXIf chunk) records: the first Orientation entry of its chain of tag
// blocks, a single SHORT of 1 to 8; 0 for none or anything else.
int exifOrientation(const QByteArray& tiff);

class QIODevice;

// The orientation a PNG's eXIf chunk records, as exifOrientation reads it;
// 0 when there is none before the picture's data. The chunks are walked
// from the start of `device`, at most maximumPngChunksWalked of them, and
// the device is left where it was.
constexpr int maximumPngChunksWalked = 64;
int pngExifOrientation(QIODevice& device);

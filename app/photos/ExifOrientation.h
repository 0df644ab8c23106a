#pragma once

#include <QByteArray>

// The orientation an Exif block (a TIFF header and its tag blocks, as a
// JPEG's Exif segment holds after "Exif\0\0", a WebP's Exif chunk or a PNG's
// eXIf chunk) records: the first Orientation entry of its chain of tag
// blocks, a single SHORT of 1 to 8; 0 for none or anything else.
int exifOrientation(const QByteArray& tiff);

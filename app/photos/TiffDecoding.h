#pragma once

#include "photos/JpegDecoding.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

class QIODevice;

// What libtiff itself says of a TIFF's first picture once it has decoded it.
enum class TiffVerdict {
    Whole, // every pixel decoded, and the library reported nothing wrong
    CutShort, // data the file points at lies past its end: the library read without it
    Damaged, // the library reported a bad code, a bad value or a bad directory entry
    Broken, // the library could not read it at all
    Cancelled, // the caller ended the decode
};

struct TiffDecoding {
    QImage image; // null unless the verdict is Whole
    TiffVerdict verdict = TiffVerdict::Broken;
};

// Decodes the first picture of the TIFF in `data` with libtiff, as Qt's
// image plug-in decodes it: the same pixel format, pixels, colour table,
// resolution and colour space, in the file's own orientation (not turned by
// its tag). The plug-in hides what the library reports: a colour map cut
// off reads as a grey picture, bad fax code words, JPEG data libjpeg finds
// short and directory entries zeroed read as whole. Here every error and
// every warning the library gives while it decodes the pixels refuses the
// photo, and so do warnings on the directory that mean a value was dropped
// or made up.
//
// The pixels are decoded a row at a time where the file is stored in strips
// (however large a strip), a strip or a tile at a time otherwise, asking
// `cancelled` between pieces: a Stop is heard within a row. The library
// reads the file's bytes in place, never through a failing read.
TiffDecoding decodeTiff(const QByteArray& data, const DecodeCancelled& cancelled = {});

// True when the first directory of the TIFF in `data`, or a value it
// points at, lies past the end of the data. Writers mostly put the
// directory after the pixels: a file cut anywhere before it states no size.
bool isTiffDirectoryCutOff(const QByteArray& data);

// What the first directory of a TIFF says before a pixel is decoded, read
// by libtiff under the decode's own handlers: nothing reaches the standard
// error, whatever the library finds wrong. The size, pixel format and
// orientation are those Qt's plug-in states for the file.
struct TiffHeader {
    bool valid = false; // false when the library cannot read the directory
    QSize size; // in the file's own orientation
    QImage::Format pixelFormat = QImage::Format_Invalid;
    int orientation = 1; // the tag's value, 1 (as stored) without one
    // What decodeTiff holds besides the file's bytes and the picture it
    // gives: the library's row, strip or tile buffer and its codec's state.
    qint64 decoderBytes = 0;
};

// The header of the TIFF `device` reads, which is left where it was.
TiffHeader readTiffHeader(QIODevice& device);

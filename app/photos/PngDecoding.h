#pragma once

#include "photos/JpegDecoding.h"

#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <QSize>

// What libpng says of a PNG once it has read it.
enum class PngVerdict {
    Whole, // every pixel decoded from data that is there, and no chunk failed its check
    CutShort, // the data end before the picture does, or end in the zeros a cut file is filled up with
    Damaged, // libpng found a chunk whose checksum does not match, or data that inflate as no stream can
    Broken, // no PNG libpng reads
    Cancelled, // the caller ended the decode
};

// What a PNG's header tells before a pixel is decoded.
struct PngHeader {
    bool valid = false;
    QSize size;
    QImage::Format pixelFormat = QImage::Format_Invalid;
    // What libpng holds besides the picture while it decodes: its rows.
    qint64 decoderBytes = 0;
};

// The header of the PNG `device` holds, read by libpng up to the picture's
// data as the image plug-in reads it, in silence; the device is left where
// it was.
PngHeader readPngHeader(QIODevice& device);

struct PngDecoding {
    QImage image; // null unless the verdict is Whole
    PngVerdict verdict = PngVerdict::Broken;
};

// Decodes `data` with libpng as the image plug-in decodes it: the same
// transformations, pixel format, colour table, texts (before and after the
// picture), resolution, offset and colour space (from iCCP, sRGB or gAMA
// with cHRM, in that order of precedence, the gamma never applied to the
// pixels). The plug-in's reader hides what libpng reports: it drops an
// ancillary chunk whose checksum does not match and reads the picture
// without it (a damaged tRNS loses the transparency), and calls a file that
// ends early unreadable. Here every message of libpng arrives by its own
// handlers, which print nothing:
// - data that end before the last row, or that end in zero fill wherever
//   libpng stopped, are cut short;
// - a chunk whose checksum does not match, image data that inflate to no
//   stream or to too few rows, or any other error libpng stops at, is
//   damage;
// - what follows the last row may be missing (the end chunk, texts after
//   the picture): what is there must pass its checks.
// `cancelled` is asked before each row and whenever libpng reads more
// data, at most a few kilobytes apart, so a Stop is heard at any size.
PngDecoding decodePng(const QByteArray& data, const DecodeCancelled& cancelled = {});

// The most text chunks a decode keeps, in the order met: a photo holds a
// few, and each may hold megabytes once inflated.
constexpr int maximumPngTexts = 64;

#pragma once

#include "batch/OutputWriting.h"

#include <QImage>
#include <QSize>

class QIODevice;

// The export's TIFF encoder. Qt's writer lets libtiff print on stderr when
// its device fails, as it does at every Stop, and converts and writes a
// photo in pieces of 16 MB without a question in between. This one writes
// the very file Qt writes for the pictures the export hands it (32-bit
// pixel words, and grey ones): the same tags (uncompressed strips of about
// 4 MB, as Qt writes when no compression is asked for, the resolution, the
// colour space's ICC profile, alpha as an extra sample, none for a picture
// without an alpha channel), with libtiff's errors and warnings kept from
// the process, all it took freed, and `cancelled` asked before every row.
// Pictures of other kinds are left to Qt's writer.
WriterResult writeTiff(QIODevice& device, const QImage& image, const EncodeCancelled& cancelled = {});

// The most bytes writeTiff holds beside a picture of `picture` pixels: the
// output, libtiff's strip buffer, a converted row, and the directory with
// the colour profile.
qint64 tiffEncodingBytes(const QSize& picture);

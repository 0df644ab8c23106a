#pragma once

#include "batch/OutputWriting.h"

#include <QImage>

class QIODevice;

// The export's PNG encoder for the pictures it hands the writer (32-bit
// pixel words, with or without a colour space). Qt's writer leaves its row
// pointers behind and prints "libpng error" on stderr whenever its device
// fails, as it does at every Stop; this one writes the very bytes Qt writes
// (the same chunks, text keys, resolution, offset and colour profile under
// the name Qt gives it, at the compression Qt gives `quality`), keeps
// libpng quiet, frees all it took, and asks `cancelled` after every row.
// Pictures of other kinds are left to Qt's writer.
WriterResult writePng(
    QIODevice& device, const QImage& image, int quality, const EncodeCancelled& cancelled = {});

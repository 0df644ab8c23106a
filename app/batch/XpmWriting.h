#pragma once

#include "batch/OutputWriting.h"

#include <QImage>
#include <QSize>

class QIODevice;

// The export's XPM encoder. Qt's writer builds its colour table with a map
// lookup for every pixel before it writes a byte, which takes most of a
// minute for a large photo, hears no Stop, takes many times the picture's
// memory, and gives up beyond 64^4 colours. This one writes the very bytes
// Qt writes (the same palette order, names and characters), asks
// `cancelled` every few rows or palette entries of every pass, and names
// more colours than 64^4 with five characters a pixel, which XPM allows.
//
// False when the device failed or `cancelled` said yes.
bool writeXpm(QIODevice& device, const QImage& image, const EncodeCancelled& cancelled = {});

// The most bytes writeXpm holds beside the picture of `picture` pixels: its
// colour table, and the text it writes (the output). Large pictures are
// taken to be as the export gives them, every pixel opaque or transparent
// black (see pictureForOutput); others may take a larger table.
qint64 xpmEncodingBytes(const QSize& picture);

#pragma once

#include "batch/OutputWriting.h"

#include <QImage>
#include <QSize>

class QIODevice;

// The export's XPM encoder. Qt's writer builds its colour table with a map
// lookup for every pixel before it writes a byte, which takes most of a
// minute for a large photo, hears no Stop, takes many times the picture's
// memory, and refuses a picture of more than 64^4 colours only after all
// that. This one writes the very bytes Qt writes (the same palette order,
// names and characters), asks `cancelled` every few rows or palette
// entries of every pass, and refuses such a picture as soon as it meets
// its 64^4 + 1st colour: no reader takes an XPM of more colours (Qt's
// refuses it, ImageMagick refuses more than three characters a pixel).
//
// False when the device failed, `cancelled` said yes or the picture has
// more than 64^4 colours.
bool writeXpm(QIODevice& device, const QImage& image, const EncodeCancelled& cancelled = {});

// The most bytes writeXpm holds beside the picture of `picture` pixels: its
// colour table, and the text it writes (the output). Large pictures are
// taken to be as the export gives them, every pixel opaque or transparent
// black (see pictureForOutput); others may take a larger table.
qint64 xpmEncodingBytes(const QSize& picture);

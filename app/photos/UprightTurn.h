#pragma once

#include "photos/JpegDecoding.h"

#include <QImage>
#include <QImageIOHandler>

// `image` turned and mirrored as its file's orientation says: the pixels,
// format, colour table, texts and resolution the image reader's own turn
// gives, and the colour space kept, which a quarter turn through Qt loses.
// The turn goes a band of rows at a time into a picture of its own, asking
// `cancelled` before each band: a null image once it says yes. A mirror
// alone is made in place where the picture is not shared.
QImage turnedUpright(QImage image, QImageIOHandler::Transformations turn, const DecodeCancelled& cancelled);

#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QSize>

#include "photos/PhotoReading.h"

class Cancellation;

// The size of a GIF's canvas, its logical screen: the decoder paints every
// frame into an image of that size, however small the frames are. Invalid
// when the header does not give one.
QSize gifCanvasSize(QIODevice& device);

// Incomplete when a GIF ends before its first picture, the one read, does:
// the reader shows the pixels that did not arrive in the background colour.
// The blocks are walked, so a trailer byte appended to a cut file is read as
// what it is, data, and the picture's codes are followed to its last pixel.
// What follows the first picture's pixels (its end code, more frames, the
// trailer, stray bytes) may be missing or cut: it is never shown.
//
// EmptyFrame when that first frame has no pixels and its data end as a
// frame's do, at the next block or the trailer: the canvas stays blank, and
// nothing in the file is a picture. A descriptor cut and filled up with zeros
// reads as a frame of no pixels too, but its data run into zeros, no block,
// and are cut off.
// `cancelled` is asked at every sub-block of the picture's codes; a walk
// it ends says Incomplete, which the caller takes for the Stop it was.
PhotoProblem gifDataProblem(const QByteArray& data, Cancellation& cancelled);

// Decodes the first picture of the GIF in `data` as Qt's image plug-in reads
// a GIF: the canvas in 32-bit pixels (with alpha when a transparent index
// comes before the picture), the same pixels, and the plug-in's answer for
// codes it cannot follow. Null where the plug-in gives no image, and once
// `cancelled` said yes.
//
// The plug-in clears the whole canvas in one call before its first pixel,
// seconds for hundreds of megapixels, beyond the reach of a Stop: here the
// canvas is laid a band of rows at a time, and `cancelled` is asked between
// bands and at every sub-block of codes.
//
// Where the plug-in reads a colour from a local table it has not read yet
// (the canvas around a frame smaller than it, given a local table), the
// colour is taken from the table as the file gives it.
QImage decodeGif(const QByteArray& data, Cancellation& cancelled);

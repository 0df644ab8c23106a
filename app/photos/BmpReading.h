#pragma once

#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QSize>

// False when a BMP's pixel data, as its header declares it, runs past the
// end of the file: the picture would lack what is missing. Uncompressed
// rows have a known length; run-length coded rows are walked to their end;
// other compressed data is held to the sizes the header states, where it
// states them.
bool isWholeBmp(const QByteArray& data);

// The BMP `reader` reads, a picture of `size` in `pixelFormat` as its header
// states them, with every pixel its data does not give in colour 0.
QImage readBmpOverColourZero(QImageReader& reader, const QSize& size, QImage::Format pixelFormat);

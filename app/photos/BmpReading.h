#pragma once

#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QSize>

#include <functional>

// False when a BMP's pixel data, as its header declares it, runs past the
// end of the file: the picture would lack what is missing. Uncompressed
// rows have a known length; run-length coded rows are walked to their end;
// other compressed data is held to the sizes the header states, where it
// states them.
bool isWholeBmp(const QByteArray& data);

// False when a whole BMP's run-length data end elsewhere than its header
// says they do: a byte was put in or taken out (see BmpReading.cpp).
bool runLengthSizeAgrees(const QByteArray& data);

// The BMP `reader` reads, a picture of `size` in `pixelFormat` as its header
// states them, with every pixel its data does not give in colour 0. Null
// once `cancelled` says so, which it is asked while the picture is laid
// in colour 0 as well as at every read the plug-in makes.
QImage readBmpOverColourZero(QImageReader& reader, const QSize& size, QImage::Format pixelFormat,
    const std::function<bool()>& cancelled);

// The first bytes of a BMP that the image plug-in reads in place of its
// own, where it refuses a legal header: info headers of 52 and 56 bytes
// (colour masks, and the alpha mask Photoshop writes with 32-bit pixels),
// and bit fields with alpha (compression 6). Each becomes the 108-byte
// header of the same masks, which the plug-in reads, and the pixel data
// stays where it is. `start` holds the file's first bytes (at least
// bmpStartBytes of them, fewer when the file is shorter); `replaced` is
// how many of them `header` stands for. An empty `header` when the file
// needs none.
struct BmpStart {
    QByteArray header;
    qint64 replaced = 0;
};
constexpr int bmpStartBytes = 14 + 56 + 16;
BmpStart bmpStartThePluginReads(const QByteArray& start);

#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QSize>

struct PngHeader;

// The size at which an icon file's reader decodes its first picture. The
// reader states the directory's size (a byte a side, 0 meaning 256), but it
// decodes a PNG inside at the size the PNG's own header gives, however
// large: only that size can be held to the pixel limit.
QSize iconDecodedSize(QIODevice& device);

// False when the picture in an icon file runs past the end of the file.
bool isWholeIcon(const QByteArray& data);

// The bytes of the first picture an icon file's directory states, which the
// icon reader copies out of the file to decode; 0 when it cannot tell. A
// PNG inside is decoded where it lies, and costs no copy.
qint64 iconPictureBytes(QIODevice& device);

// The first picture of an icon file when it is a PNG, where it lies in
// `data` (no copy), and the bit count its directory entry states; an empty
// array when the picture is no PNG or runs past the end of the file.
struct IconPng {
    QByteArray png;
    int bitCount = 0;
};
IconPng iconPng(const QByteArray& data);

// The header of the PNG that an icon file's first picture is, read by libpng
// where it lies in the file (see readPngHeader); invalid when the picture is
// no PNG.
PngHeader iconPngHeader(QIODevice& device);

#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QSize>

// The size at which an icon file's reader decodes its first picture. The
// reader states the directory's size (a byte a side, 0 meaning 256), but it
// decodes a PNG inside at the size the PNG's own header gives, however
// large: only that size can be held to the pixel limit.
QSize iconDecodedSize(QIODevice& device);

// False when the picture in an icon file runs past the end of the file.
bool isWholeIcon(const QByteArray& data);

// The bytes of the first picture an icon file's directory states, which the
// icon reader copies out of the file to decode; 0 when it cannot tell.
qint64 iconPictureBytes(QIODevice& device);

#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QtGlobal>

// Photos are read the way cameras and viewers show them: with the
// orientation their file records applied, so a portrait shot taken with the
// camera turned shows and exports upright.

// The whole photo; a null image when the file is missing or unreadable.
QImage readPhoto(const QString& path);

// The photo decoded at reduced size, its longer side `longSide` pixels
// (before the orientation turns it). Decoders that can scale while decoding
// (JPEG) then never build the full image. A file whose size the reader
// cannot tell is decoded whole.
QImage readPhotoReduced(const QString& path, int longSide);

// The size, in the file's own orientation, at which a photo of `stored`
// pixels is decoded for a longer side of `longSide`; an invalid size when
// `stored` is unknown or empty (then the photo is decoded at full size).
QSize reducedDecodeSize(const QSize& stored, int longSide);

// How many whole photos readPhoto has read since the program started; lets
// a test see that one step through the photos reads the file once.
quint64 photoReadCount();

#pragma once

// Small helpers beside the image operations: a compression round trip and
// the middle of a range.

#include <QImage>
#include <QString>

namespace MGraphX {

// The image encoded in `format` at `quality` (-1: the encoder's default) and
// decoded again from exactly those bytes: what a lossy format does to it.
// Null when either step fails.
QImage recompressed(const QImage& image, const QString& format, const int& quality);

// (smallest + largest of the four) / 2, truncated toward zero.
int midRange(int a, int b, int c, int d);

} // namespace MGraphX

#pragma once

#include <QtGlobal>

namespace MGraphX {

// The most pixels an image may have anywhere in the program: results of the
// operations and photos read from files alike. No camera comes near it; a
// file declaring more is taken for a decompression bomb and refused from its
// header, before any pixel is decoded.
constexpr qint64 maximumImagePixels = qint64(1) << 28;

} // namespace MGraphX

#pragma once

#include <QByteArray>
#include <QImage>

class Cancellation;

// A WebP still (no animation, no colour profile) decoded as Qt's plug-in
// decodes it, into the same format, but fed to libwebp's incremental
// decoder in pieces: the plug-in decodes the whole file in one call, which
// takes many seconds for a large one and hears no Stop. A null image when
// the data is damaged, cut short or the read was ended; `handled` is false
// for a file left to the plug-in.
QImage decodeWebpStill(const QByteArray& data, Cancellation& cancelled, bool* handled);

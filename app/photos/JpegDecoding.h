#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

// What the JPEG decoder itself says of a stream once it has run over all of
// its coded data.
enum class JpegVerdict {
    Whole, // every pixel decoded from data that is there
    CutShort, // coded data ran out before the pixels did: the decoder fills the rest with grey
    Broken, // the decoder gave up
};

struct JpegDecoding {
    QImage image; // null unless the verdict is Whole
    JpegVerdict verdict = JpegVerdict::Broken;
};

// Decodes `data` with libjpeg as the image plug-in decodes it (the same
// settings, pixel formats, texts, colour space and resolution; not turned
// by its orientation), at `scaledSize` when that is valid: the decoder then
// scales down by eighths, and what remains is smoothed, as the plug-in
// does. The picture is given only when the verdict is Whole.
//
// The verdict comes from the decoder's own error manager, where every
// warning arrives by its code, not only the first one as through the
// plug-in. Only running out of coded data inside a scan ("premature end of
// data segment") makes a photo cut short. A file that merely ends where its
// end marker should be, or between two scans of a progressive frame,
// decodes every pixel: the decoder warns "premature end of JPEG file" then
// too, and a scan script that never refines the last bits is legal. Other
// warnings (bytes between segments, unusual scan parameters) leave the
// pixels whole.
JpegDecoding decodeJpeg(const QByteArray& data, const QSize& scaledSize = QSize());

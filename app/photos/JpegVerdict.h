#pragma once

#include <QByteArray>

// What the JPEG decoder itself says of a stream once it has run over all of
// its coded data.
enum class JpegVerdict {
    Whole, // every pixel decoded from data that is there
    CutShort, // coded data ran out before the pixels did: the decoder fills the rest with grey
    Broken, // the decoder gave up
};

// Runs libjpeg over the whole of `data` at an eighth of its size, so that
// every bit of coded data is read while next to nothing is output, and
// reads the verdict from its own error manager: every warning arrives there
// by its code, not only the first one as through an image plug-in.
//
// Only running out of coded data inside a scan ("premature end of data
// segment") makes a photo cut short. A file that merely ends where its end
// marker should be, or between two scans of a progressive frame, decodes
// every pixel: the decoder warns "premature end of JPEG file" then too, and
// a scan script that never refines the last bits is legal. Other warnings
// (bytes between segments, unusual scan parameters) leave the pixels whole.
JpegVerdict jpegVerdict(const QByteArray& data);

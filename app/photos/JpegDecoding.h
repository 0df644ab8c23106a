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
// plug-in. Running out of coded data inside a scan ("premature end of data
// segment") makes a photo cut short. So does a file that ends without its
// end marker ("premature end of JPEG file") where the frame has several
// scans, since the ones left out may be what gives pixels their value; a
// frame of one scan whose data reached its last pixel is whole without the
// marker. A progressive file that ends with its marker is whole however few
// scans it holds: a scan script that never refines the last bits is legal.
// Other warnings (bytes between segments, unusual scan parameters) leave the
// pixels whole.
JpegDecoding decodeJpeg(const QByteArray& data, const QSize& scaledSize = QSize());

#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <functional>

// What the JPEG decoder itself says of a stream once it has run over all of
// its coded data.
enum class JpegVerdict {
    Whole, // every pixel decoded from data that is there
    CutShort, // coded data ran out before the pixels did: the decoder fills the rest with grey
    Damaged, // the decoder made pixels up: codes that mean nothing, coded data it never read
    Broken, // the decoder gave up
    TooManyScans, // more scans than any photo holds: refused before the decoder spends minutes on them
    Cancelled, // the caller ended the decode
};

// Asked now and then while a photo decodes, from the decoding thread; true
// ends the decode at once.
using DecodeCancelled = std::function<bool()>;

struct JpegDecoding {
    QImage image; // null unless the verdict is Whole
    JpegVerdict verdict = JpegVerdict::Broken;
};

// Decodes `data` with libjpeg as the image plug-in decodes it (the same
// settings, pixel formats, texts, colour space and resolution; not turned
// by its orientation), at `scaledSize` when that is valid: the decoder then
// scales down by eighths, and what remains is smoothed, as the plug-in
// does. The picture is given only when the verdict is Whole. The texts come
// from the first maximumJpegComments comments, the colour space from a
// profile no longer than its chunk numbers can count.
//
// The verdict comes from the decoder's own error manager, where every
// warning arrives by its code, not only the first one as through the
// plug-in, and from watching where the decoder stands in the data. A photo
// is whole only when every pixel was decoded from data that is there; it is
// cut short when
// - coded data ran out inside a scan ("premature end of data segment");
// - the file ends without its end marker ("premature end of JPEG file")
//   where the frame has several scans, since the ones left out may be what
//   gives pixels their value, or where it is coded arithmetically, whose
//   decoder reads zeros past the end without a word; a Huffman-coded frame
//   of one scan whose data reached its last pixel is whole without the
//   marker, unless its data end in zero bytes, the fill of a file cut and
//   padded (three are enough: a Huffman scan never ends in a zero byte that
//   is no stuffing, and two stand where only the end marker was);
// - a component of the frame never received a scan giving it its first
//   coefficient.
// What cannot be told from a legal file is read: a progressive file that
// ends with its marker however few scans it holds (a scan script that never
// refines the last bits is legal), an arithmetic scan that meets its marker
// before its last row (its encoder leaves out the zero bytes a flat area
// codes to, so a cut with its end marker put back looks the same).
// It is damaged when the decoder met codes that mean nothing (a bad Huffman
// or arithmetic code, restart markers out of their order, a scan refining
// values never sent), when a restart interval ended before its last block,
// when it skipped more than an encoder's padding to reach any marker (coded
// data left unread after a scan's or an interval's last block, counted with
// the bytes the decoder read ahead as libjpeg counts them; a segment whose
// length no longer fits, its rest skipped as junk), when restart markers
// are left after a scan's last block or arithmetic data run out of them
// before it (an interval stated other than the data's), or when libjpeg
// stopped at segments that contradict themselves (a table's length or
// index, a table never defined): each time it made pixels up or could not
// make them. Other warnings (a few bytes between segments, unusual scan
// parameters) leave the pixels whole.
//
// A frame of more than maximumJpegScans scans is refused as the decoder
// reaches the scan past that number: each scan is a pass over the whole
// frame, and a few bytes make one. `cancelled` is asked between rows of
// blocks, in the scans that come in and as the pixels go out.
JpegDecoding decodeJpeg(
    const QByteArray& data, const QSize& scaledSize = QSize(), const DecodeCancelled& cancelled = {});

// libjpeg's own progressive scripts hold 10 scans for colour, 6 for grey and
// at most 60, for ten components; scripts tuned by optimisers are no longer.
// Each scan costs a pass over all the blocks of its components however few
// bytes it takes: at the largest frame allowed a pass takes tens of
// milliseconds, so this many keep a hostile file to seconds, where
// thousands of scans held a thread for minutes.
constexpr int maximumJpegScans = 100;

// The most comment segments a decode keeps the texts of, in the order met:
// a photo holds a few, and the rest of a file of thousands is skipped.
constexpr int maximumJpegComments = 64;

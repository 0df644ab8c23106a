#pragma once

#include "ImageLimits.h"
#include "photos/JpegDecoding.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QtGlobal>

#include <functional>

// Photos are read the way cameras and viewers show them: with the
// orientation their file records applied (a JPEG's or a WebP's Exif, a
// TIFF's own tag), so a portrait shot taken with the camera turned shows
// and exports upright.
//
// Every photo is measured from its header before it is decoded: one that
// declares more pixels than MGraphX::maximumImagePixels is refused without
// decoding a pixel. A photo read from a file never carries the preview's
// "OrigSize" text, whatever the file holds.
//
// Every way a photo is read (the photo list's thumbnail, the source view,
// the preview, the full-size view, the export, the logo pick) goes through
// one reader with the same rules:
// - only regular files are opened (a symlink to one is fine): a FIFO or a
//   device named like a photo would hold the reading thread forever;
// - the file's bytes are read into memory, at most maximumPhotoFileBytes,
//   and decoded from there, so a photo rewritten meanwhile gives short data,
//   never a signal as a mapping of it would;
// - only raster photo formats whose header states the size the decoder will
//   allocate are read; a vector picture (SVG, compressed or not) is sized
//   only by inflating and parsing all of it, and is refused;
// - the size held against the pixel limit is the size decoded: for an icon
//   file, that of the picture inside it, not its directory's; for a GIF,
//   its canvas, whatever the size of its frames;
// - a photo is refused as incomplete only when its decoder cannot give
//   every pixel of the picture read, where it would paint the rest black or
//   grey: a file that lacks only what comes after that picture (an end
//   marker, a trailer, later frames) is read. JPEG is decoded with libjpeg
//   here (see decodeJpeg), TIFF with libtiff (see decodeTiff), whose errors
//   and warnings the plug-in hides, and a WebP still with libwebp (see
//   decodeWebp), to the same pixels as the image plug-in's, so that what the
//   decoder says of the data is seen: a WebP whose data end early is cut
//   off, one libwebp cannot decode damaged;
// - a JPEG whose decoder meets codes that mean nothing, and makes pixels up
//   in their place, is refused as damaged; one of more scans than any
//   photo holds is refused as such, however legal.

// The largest photo file read: a photo of maximumImagePixels stored
// uncompressed at four bytes a pixel, with room for its metadata. A larger
// one (a PNG at the pixel limit stored with 16-bit samples and little
// compression) is refused as too large a file: the read holds the file
// beside its picture, over 3 GB for such a one, and a byte array holds no
// more than 2 GB.
constexpr qint64 maximumPhotoFileBytes = MGraphX::maximumImagePixels * 4 + (qint64(16) << 20);

// Why a photo gave no image.
enum class PhotoProblem {
    None,
    Unreadable, // not a regular file, not a raster photo, or broken
    TooLarge, // declares more pixels than any image may have
    Incomplete, // the file ends before the picture does
    Damaged, // its data, read as they stand, give pixels the decoder made up
    TooManyScans, // a JPEG of more scans than a photo holds (maximumJpegScans): each costs a pass
    // A file larger than maximumPhotoFileBytes: it is held whole while it
    // decodes, beside its picture.
    FileTooLarge,
    Cancelled, // the caller ended the read: nothing is wrong with the photo
    EmptyFrame, // a GIF whose first frame, the one read, has no pixels: nothing in it is a picture
    Missing, // no file at its path any more: deleted, moved or renamed since it was listed
};

// The whole photo; a null image when the file is missing, unreadable, too
// large, incomplete or damaged, with the reason in `problem` when given.
//
// Every read may be ended early by the caller (the export's Stop, a photo
// list going away): `cancelled` is asked while the file is read and while
// any format decodes, between rows, strips, tiles or pieces of the data,
// and once it says yes the read ends with a null image and
// PhotoProblem::Cancelled.
QImage readPhoto(const QString& path, PhotoProblem* problem = nullptr, const DecodeCancelled& cancelled = {});

// A way of reading a photo as readPhoto and its kin do, which the export and
// the thumbnails take so that a test can put a reader of its own in place.
using PhotoReader
    = std::function<QImage(const QString& path, PhotoProblem* problem, const DecodeCancelled& cancelled)>;

// The photo for the source view and the preview, which show it with a
// longer side of at most `longSide` pixels: a JPEG at least twice that size
// is decoded at 1/2, 1/4 or 1/8 of its size by the decoder itself (the
// largest step down that keeps `longSide`); other photos at least twice
// that size are decoded whole and scaled to `longSide`. Either then carries
// its true, upright full size in the text "OrigSize", as the preview
// pipeline expects. Smaller photos are read as readPhoto reads them.
QImage readPhotoForPreview(const QString& path, int longSide, PhotoProblem* problem = nullptr,
    const DecodeCancelled& cancelled = {});

// The photo decoded at reduced size, its longer side `longSide` pixels
// (before the orientation turns it). Decoders that can scale while decoding
// (JPEG) then never build the full image. A file whose size the reader
// cannot tell is refused, as on every path: its size could not be held to
// the pixel limit.
QImage readPhotoReduced(const QString& path, int longSide, PhotoProblem* problem = nullptr,
    const DecodeCancelled& cancelled = {});

// The most bytes readPhotoReduced holds at once for the photo at `path`,
// told from its header before anything is decoded: the file's bytes, the
// picture as its reader decodes it (a JPEG at the decoder's step down,
// other formats whole, in the pixel format the reader states), a second
// copy when the photo is turned upright, and the thinned-out copies.
qint64 reducedReadBytes(const QString& path, int longSide);

// The size, in the file's own orientation, at which a photo of `stored`
// pixels is decoded for a longer side of `longSide`; an invalid size when
// `stored` is unknown or empty.
QSize reducedDecodeSize(const QSize& stored, int longSide);

// The photo's size as it will be decoded (before the orientation turns it),
// read from its header without decoding; an invalid size when the file is
// not a regular file in a photo format, or cannot tell.
QSize photoStoredSize(const QString& path);

// The photo's size once its orientation has turned it upright, the size
// every step after the read works on; read as photoStoredSize reads it.
QSize photoUprightSize(const QString& path);

// What reading a whole photo (readPhoto) costs, told from its header as
// photoUprightSize tells the size.
struct PhotoReadCost {
    QSize upright; // invalid when the header cannot tell
    // The most bytes the read holds at once: the file's bytes, the picture
    // as its reader decodes it with the decoder's own buffers (a JPEG of
    // several scans keeps every coefficient of its frame), or the picture
    // and its turned copy.
    qint64 bytes = 0;
    // The picture as the read gives it back: its pixel format (invalid
    // where the reader does not say) and its bytes.
    QImage::Format pixelFormat = QImage::Format_Invalid;
    qint64 pictureBytes = 0;
};
PhotoReadCost photoReadCost(const QString& path);

// True when an image of `size` has more pixels than any image may have.
bool exceedsPixelLimit(const QSize& size);

// True when the JPEG decoder gives every pixel of the JPEG stream in `data`
// from data that is there (see decodeJpeg): it fills a file cut off inside
// its coded data with grey and only warns.
bool isCompleteJpeg(const QByteArray& data);

// `image` without the text `key`, the pixels and every other text kept;
// `cancelled` is asked between bands of rows of the copy this takes, and a
// yes gives a null image.
QImage withoutText(const QImage& image, const QString& key, const DecodeCancelled& cancelled = {});

// A line for the photo list saying why a photo shows no thumbnail.
QString photoProblemText(PhotoProblem problem);
// Why a photo could not be read, as the end of that line; empty when the
// reader can tell no more than that it could not.
QString photoProblemReason(PhotoProblem problem);

// How many photos readPhoto and readPhotoForPreview have read since the
// program started; lets a test see that one step through the photos reads
// the file once.
quint64 photoReadCount();

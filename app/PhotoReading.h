#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QtGlobal>

// Photos are read the way cameras and viewers show them: with the
// orientation their file records applied, so a portrait shot taken with the
// camera turned shows and exports upright.
//
// Every photo is measured from its header before it is decoded: one that
// declares more pixels than MGraphX::maximumImagePixels is refused without
// decoding a pixel. A photo read from a file never carries the preview's
// "OrigSize" text, whatever the file holds.

// Why a photo gave no image.
enum class PhotoProblem {
    None,
    Unreadable, // missing, not a picture, or broken
    TooLarge, // declares more pixels than any image may have
    Incomplete, // the file ends before the picture does (a cut-off JPEG)
};

// The whole photo; a null image when the file is missing, unreadable, too
// large or incomplete, with the reason in `problem` when given.
QImage readPhoto(const QString& path, PhotoProblem* problem = nullptr);

// The photo for the source view and the preview, which show it with a
// longer side of at most `longSide` pixels: a JPEG at least twice that size
// is decoded at 1/2, 1/4 or 1/8 of its size by the decoder itself (the
// largest step down that keeps `longSide`); other photos at least twice
// that size are decoded whole and scaled to `longSide`. Either then carries
// its true, upright full size in the text "OrigSize", as the preview
// pipeline expects. Smaller photos are read as readPhoto reads them.
QImage readPhotoForPreview(const QString& path, int longSide, PhotoProblem* problem = nullptr);

// The photo decoded at reduced size, its longer side `longSide` pixels
// (before the orientation turns it). Decoders that can scale while decoding
// (JPEG) then never build the full image. A file whose size the reader
// cannot tell is decoded whole.
QImage readPhotoReduced(const QString& path, int longSide, PhotoProblem* problem = nullptr);

// The size, in the file's own orientation, at which a photo of `stored`
// pixels is decoded for a longer side of `longSide`; an invalid size when
// `stored` is unknown or empty (then the photo is decoded at full size).
QSize reducedDecodeSize(const QSize& stored, int longSide);

// The photo's size as its header declares it (before the orientation turns
// it); an invalid size when the file cannot tell.
QSize photoStoredSize(const QString& path);

// True when an image of `size` has more pixels than any image may have.
bool exceedsPixelLimit(const QSize& size);

// True when the JPEG stream in `data` runs on to its end-of-image marker:
// the decoder fills a cut-off file with grey and only warns.
bool isCompleteJpeg(const QByteArray& data);

// `image` without the text `key`, the pixels and every other text kept.
QImage withoutText(const QImage& image, const QString& key);

// A line for the photo list saying why a photo shows no thumbnail.
QString photoProblemText(PhotoProblem problem);

// How many photos readPhoto and readPhotoForPreview have read since the
// program started; lets a test see that one step through the photos reads
// the file once.
quint64 photoReadCount();

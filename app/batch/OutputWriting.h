#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

class QFileDevice;
class QIODevice;

// How the export puts its pictures on disk: encoded whole, then written
// whole or not at all. A full disk must never leave a cut-off file behind a
// photo reported as exported.

// Whether the writer of `format` keeps no transparency (JPEG, BMP, PPM) or
// only full transparency (XPM): the photo is then laid over the export's
// background colour, as the preview shows it, rather than written with
// whatever colour its clear pixels hold; for XPM only the pixels that are
// partly transparent, the clear ones staying "None". PNG and TIFF keep
// alpha. Format names as the settings store them, in capitals.
bool flattensOntoBackground(const QString& format);
// Whether fully transparent pixels stay so in `format` (XPM).
bool keepsClearPixels(const QString& format);

// Asked from the encoding thread each time the writer hands out bytes; true
// ends the encode.
using EncodeCancelled = std::function<bool()>;

// What one of the export's own encoders made of a picture.
enum class WriterResult {
    Written,
    Failed, // the device or the library failed, or `cancelled` said yes
    LeftToQt, // a picture of a kind the export never hands, for Qt's writer
};

// The picture the writer of `format` is given for `image`: laid over
// `background` where the format cannot hold its transparency (see
// flattensOntoBackground); without an alpha channel when no pixel is less
// than opaque, in every format (`image` is then turned Format_RGB32 in
// place, which copies it only when it is shared). It may be a view of
// `image`'s pixels, to be encoded while `image` stands as it is. Null when
// `cancelled` said yes during the look for transparency or the flattening.
QImage pictureForOutput(
    QImage& image, const QString& format, const QColor& background, const EncodeCancelled& cancelled = {});

// The most bytes the export holds to encode a picture of `picture` pixels in
// `format`, beside the picture: the output, and the writer's tables and
// buffers.
qint64 encodingBytes(const QSize& picture, const QString& format);

// `image` written to `device` (open for writing) by the writer of `format`
// at `quality`. True only when the writer succeeded and the device took
// every byte it was given; several writers do not check that themselves.
// Once `cancelled` says yes the device takes nothing more and the writer
// gives up.
bool writeImage(QIODevice& device, const QImage& image, const QByteArray& format, int quality,
    const EncodeCancelled& cancelled = {});

// `image` encoded as a file of `format`; empty when it cannot be, or when
// `cancelled` said yes before the encode was over.
QByteArray encodeImage(
    const QImage& image, const QByteArray& format, int quality, const EncodeCancelled& cancelled = {});

// `bytes` written as a new file at `path`: through a temporary file that
// takes the name only once everything was written, so that a failure leaves
// no file. Nothing that stands at `path` is ever replaced: a file there, or
// one whose name the folder's file system takes for the same (a folder that
// folds case holds "photo.png" where "Photo.png" is), fails the save with
// EEXIST and stays as it was. The file gets the mode the user's umask gives
// a new file. On failure `error`, when given, is the system's error number
// (errno) of the step that failed, so that the user can be told why; 0 when
// there was nothing to write.
bool saveWhole(const QString& path, const QByteArray& bytes, int* error = nullptr);

// How a written file takes its name: the first way where the file system
// supports it, each next one where it lacks the ways before (vfat has no
// hard links, some kernels and FUSE file systems no refusing rename).
enum class NameClaim {
    Rename, // a rename that refuses to replace (renameat2, RENAME_NOREPLACE)
    Link, // a second name made by a hard link, then the temporary one dropped
    Placeholder, // an empty file created exclusively, then renamed over
};

// The file at `temporary` given the name `path` in the same folder, by
// `claim` or, where the file system does not support that, by the ways
// after it; never in place of anything that stands at `path` (EEXIST), as
// the file system compares names. 0 once the file has its name (the
// temporary name is then gone), else the error number, `temporary` left
// as it was.
int claimName(const QString& temporary, const QString& path, NameClaim claim = NameClaim::Rename);

// `bytes` written to `file` (open for writing) and flushed; on failure
// `error` is the system's error number of the write that failed.
bool writeWhole(QFileDevice& file, const QByteArray& bytes, int* error);

// Why a file could not be saved, from the system's error number.
enum class SaveProblem {
    NotEncoded, // nothing to write: the picture could not be encoded
    DiskFull, // no space left on the disk, or the user's quota used up
    NoPermission, // the folder may not be written to
    ReadOnlyDisk, // the folder is on a disk mounted read-only
    FolderGone, // the folder was removed
    Other,
};
SaveProblem saveProblem(int error);

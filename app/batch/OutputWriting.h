#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

class QFileDevice;
class QIODevice;

// How the export puts its pictures on disk: encoded whole, then written
// whole or not at all. A full disk must never leave a cut-off file behind a
// photo reported as exported.

// `image` written to `device` (open for writing) by the writer of `format`
// at `quality`. True only when the writer succeeded and the device took
// every byte it was given; several writers do not check that themselves.
bool writeImage(QIODevice& device, const QImage& image, const QByteArray& format, int quality);

// `image` encoded as a file of `format`; empty when it cannot be.
QByteArray encodeImage(const QImage& image, const QByteArray& format, int quality);

// `bytes` written as the file at `path`: through a temporary file renamed
// only once everything was written, so that a failure leaves no file (and
// an existing file as it was). The file gets the mode the user's umask
// gives a new file; only a regular file is ever replaced. On failure
// `error`, when given, is the system's error number (errno) of the step
// that failed, so that the user can be told why; 0 when there was nothing
// to write.
bool saveWhole(const QString& path, const QByteArray& bytes, int* error = nullptr);

// `bytes` written to `file` (open for writing) and flushed; on failure
// `error` is the system's error number of the write that failed.
bool writeWhole(QFileDevice& file, const QByteArray& bytes, int* error);

// Why a file could not be saved, from the system's error number.
enum class SaveProblem {
    NotEncoded, // nothing to write: the picture could not be encoded
    DiskFull, // no space left on the disk, or the user's quota used up
    NoPermission, // the folder may not be written to
    FolderGone, // the folder was removed
    Other,
};
SaveProblem saveProblem(int error);

#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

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
// gives a new file; only a regular file is ever replaced.
bool saveWhole(const QString& path, const QByteArray& bytes);

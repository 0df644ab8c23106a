#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>

// Reading files that come from outside the program (photos, flows, settings,
// cards) so that the file cannot choose the cost: only regular files are
// opened (a symlink to one is fine), a FIFO or device is refused before it
// is opened for reading, and no more than a stated number of bytes is read.
// The bytes are read into memory, so a file that shrinks meanwhile gives
// short data, never a signal as a mapping would.

enum class FileReadStatus {
    Ok,
    Unreadable, // missing, no permission, or a read error
    NotRegular, // a folder, FIFO, socket or device
    TooLarge, // more than the stated maximum
};

// The whole of `path` into `data` when it is a regular file of at most
// `maximumBytes` bytes; `data` is empty on any other status. `cancelled`,
// when given, is asked between pieces of a large file; once it says yes the
// read ends as Unreadable.
FileReadStatus readRegularFile(
    const QString& path, qint64 maximumBytes, QByteArray& data, const std::function<bool()>& cancelled = {});

// True when `path` names a regular file (following symlinks). Cheap: a stat,
// nothing is opened.
bool isRegularFile(const QString& path);

// True when a writer may put a new file at `path`: nothing is there yet, or
// a regular file (a symlink to one included). A folder, device, FIFO or
// socket is never replaced by a file.
bool mayReplaceWithFile(const QString& path);

// "stem_N.suffix" for "stem.suffix" (the suffix after the file name's last
// dot; a name without one gets "_N" at its end). Copy 1 is `path` itself.
QString numberedFileName(const QString& path, int copy);

// Beyond this many copies of one name a writer gives up.
constexpr int maximumNumberedCopies = 10000;

// Claims a name for a new file: `path` when nothing stands there, else the
// first numberedFileName(path, 2, 3, ...) at which nothing stands. The name
// is claimed by creating an empty file there, only where nothing stands
// (never opening or following what is there), with the mode the user's
// umask gives, so two writers never get one name. Empty when no name could
// be claimed (no folder, no permission, every copy taken).
QString claimNewFileName(const QString& path);

// For readers that take a file in pieces: opens `path` for reading into
// `file` (with `mode`, e.g. QIODevice::Text) when it is a regular file of at
// most `maximumBytes` bytes, on the same terms as readRegularFile. The
// caller still stops reading past `maximumBytes`, since the file may grow.
FileReadStatus openRegularFile(
    const QString& path, qint64 maximumBytes, QIODevice::OpenMode mode, QFile& file);

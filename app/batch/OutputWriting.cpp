#include "batch/OutputWriting.h"

#include "BoundedFile.h"

#include <QBuffer>
#include <QFileDevice>
#include <QFileInfo>
#include <QImageWriter>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>

namespace {

// Passes everything on to the device it wraps and remembers whether that
// device ever took fewer bytes than it was given.
class CheckedDevice : public QIODevice {
public:
    explicit CheckedDevice(QIODevice& target)
        : target(target)
    {
    }

    bool failed() const { return writeFailed; }

    bool isSequential() const override { return target.isSequential(); }
    qint64 size() const override { return target.size(); }
    bool seek(qint64 position) override { return target.seek(position) && QIODevice::seek(position); }

protected:
    qint64 readData(char* data, qint64 length) override { return target.read(data, length); }
    qint64 writeData(const char* data, qint64 length) override
    {
        if (writeFailed)
            return -1;
        if (target.write(data, length) != length) {
            writeFailed = true;
            return -1;
        }
        return length;
    }

private:
    QIODevice& target;
    bool writeFailed = false;
};

} // namespace

bool writeImage(QIODevice& device, const QImage& image, const QByteArray& format, int quality)
{
    if (image.isNull() || !device.isWritable())
        return false;
    CheckedDevice checked(device);
    if (!checked.open(device.openMode() | QIODevice::Unbuffered))
        return false;
    if (!device.isSequential())
        checked.seek(device.pos());
    QImageWriter writer(&checked, format);
    writer.setQuality(quality);
    bool written = writer.write(image) && !checked.failed();
    // A file's own buffer may still hold the last bytes: its failure shows
    // only when they go out.
    if (written)
        if (auto* file = qobject_cast<QFileDevice*>(&device))
            written = file->flush();
    return written;
}

QByteArray encodeImage(const QImage& image, const QByteArray& format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!writeImage(buffer, image, format, quality))
        return QByteArray();
    buffer.close();
    return bytes;
}

bool writeWhole(QFileDevice& file, const QByteArray& bytes, int* error)
{
    // errno is read right after the call that failed: the file's later
    // steps (closing, removing the temporary file) may set it again.
    errno = 0;
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        *error = errno != 0 ? errno : EIO;
        return false;
    }
    return true;
}

bool saveWhole(const QString& path, const QByteArray& bytes, int* error)
{
    int ignored = 0;
    int& failure = error ? *error : ignored;
    failure = 0;
    if (bytes.isEmpty())
        return false;
    errno = 0;
    if (!mayReplaceWithFile(path)) {
        // Something that is not a file has the name, or the name cannot
        // be looked at.
        failure = errno != 0 ? errno : EEXIST;
        return false;
    }
    // Written beside the output under a hidden name, renamed once it is all
    // on disk. Unlike QSaveFile this does not wait for the disk to confirm
    // every file, which cost more than encoding small outputs; a full disk
    // still shows at the write or at the flush.
    //
    // The temporary name has a fixed length, so that every output name the
    // folder allows can be saved. It is created as a new file (never one
    // already there) with the mode any new file gets under the user's
    // umask; a file made private, as QTemporaryFile makes it, would keep
    // that mode through the rename, and an exported photo is for sharing.
    const QString folder = QFileInfo(path).absolutePath() + QLatin1Char('/');
    QFile file;
    for (int attempt = 0; attempt < 100 && !file.isOpen(); ++attempt) {
        file.setFileName(folder + QStringLiteral(".glintwave-")
            + QString::number(QRandomGenerator::global()->generate64() & 0xffffffffffffULL, 16)
                  .rightJustified(12, QLatin1Char('0'))
            + QStringLiteral(".part"));
        errno = 0;
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            const int openError = errno;
            if (!file.exists()) {
                failure = openError != 0 ? openError : EIO;
                return false;
            }
        }
    }
    if (!file.isOpen()) {
        failure = EEXIST;
        return false;
    }
    bool written = writeWhole(file, bytes, &failure);
    file.close();
    if (written && file.error() != QFileDevice::NoError) {
        failure = EIO;
        written = false;
    }
    // rename() replaces a file of that name in one step; the file stays
    // whole or as it was.
    if (written
        && std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData())
            != 0) {
        failure = errno;
        written = false;
    }
    if (!written)
        file.remove();
    return written;
}

SaveProblem saveProblem(int error)
{
    switch (error) {
    case 0:
        return SaveProblem::NotEncoded;
    case ENOSPC:
    case EDQUOT:
        return SaveProblem::DiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
        return SaveProblem::NoPermission;
    case ENOENT:
    case ENOTDIR:
        return SaveProblem::FolderGone;
    default:
        return SaveProblem::Other;
    }
}

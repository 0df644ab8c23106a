#include "batch/OutputWriting.h"

#include "ColorOperations.h"
#include "PixelWords.h"
#include "batch/PngWriting.h"
#include "batch/TiffWriting.h"
#include "batch/XpmWriting.h"

#include <QBuffer>
#include <QFileDevice>
#include <QFileInfo>
#include <QImageWriter>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Passes everything on to the device it wraps and remembers whether that
// device ever took fewer bytes than it was given. Once the caller has ended
// the encode every write fails: the writers stop at the first write that
// fails, and a Stop or a quit then ends an encode of any format.
class CheckedDevice : public QIODevice {
public:
    CheckedDevice(QIODevice& target, const EncodeCancelled& cancelled)
        : target(target)
        , cancelled(cancelled)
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
        if (cancelled && cancelled()) {
            writeFailed = true;
            return -1;
        }
        if (target.write(data, length) != length) {
            writeFailed = true;
            return -1;
        }
        return length;
    }

private:
    QIODevice& target;
    const EncodeCancelled& cancelled;
    bool writeFailed = false;
};

// Qt's PPM writer leaves its row buffer behind when the device fails, as it
// does at every Stop. This one writes the very same bytes ("P6", the size,
// 255, then red, green and blue of every pixel, as Qt takes them from the
// picture converted the way Qt converts it) from a buffer that goes with it.
bool writePpm(QIODevice& device, const QImage& source)
{
    const QImage::Format format = source.format();
    const QImage image = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
        ? source
        : source.convertToFormat(source.hasAlphaChannel() && format != QImage::Format_Indexed8
                ? QImage::Format_ARGB32
                : QImage::Format_RGB32);
    if (image.isNull())
        return false;
    const QByteArray header
        = "P6\n" + QByteArray::number(image.width()) + ' ' + QByteArray::number(image.height()) + "\n255\n";
    if (device.write(header) != header.size())
        return false;
    std::vector<char> row(size_t(image.width()) * 3);
    for (int y = 0; y < image.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        char* out = row.data();
        for (int x = 0; x < image.width(); ++x) {
            *out++ = char(qRed(in[x]));
            *out++ = char(qGreen(in[x]));
            *out++ = char(qBlue(in[x]));
        }
        if (device.write(row.data(), qint64(row.size())) != qint64(row.size()))
            return false;
    }
    return true;
}

} // namespace

bool flattensOntoBackground(const QString& format)
{
    return format == QLatin1String("JPEG") || format == QLatin1String("BMP") || format == QLatin1String("PPM")
        || keepsClearPixels(format);
}

bool keepsClearPixels(const QString& format)
{
    return format == QLatin1String("XPM");
}

QImage pictureForOutput(
    QImage& image, const QString& format, const QColor& background, const EncodeCancelled& cancelled)
{
    if (image.isNull())
        return image;
    if (!MGraphX::hasTransparency(image, cancelled)) {
        // Written without an alpha channel: the same pixels, for nothing.
        if (image.hasAlphaChannel() && MGraphX::hasPixelWords(image))
            image.reinterpretAsFormat(QImage::Format_RGB32);
        // Laid over the background, such a picture came out as a new one,
        // without the photo's text keys and resolution, which these writers
        // put in the file: a view of its pixels is that picture.
        if (flattensOntoBackground(format) && !keepsClearPixels(format))
            return QImage(
                image.constBits(), image.width(), image.height(), image.bytesPerLine(), image.format());
        return image;
    }
    if (cancelled && cancelled())
        return QImage();
    if (!flattensOntoBackground(format))
        return image;
    return MGraphX::flattened(image, background,
        keepsClearPixels(format) ? MGraphX::ClearPixels::Kept : MGraphX::ClearPixels::OnBackground,
        cancelled);
}

qint64 encodingBytes(const QSize& picture, const QString& format)
{
    const qint64 pictureBytes = qint64(std::max(picture.width(), 0)) * std::max(picture.height(), 0) * 4;
    if (format == QLatin1String("XPM"))
        return xpmEncodingBytes(picture);
    if (format == QLatin1String("TIFF"))
        return tiffEncodingBytes(picture);
    // Every other writer's output is at most about the picture's size; what
    // PNG adds to pixels it cannot compress, and room for libpng's rows,
    // zlib's state and a colour profile, besides.
    if (format == QLatin1String("PNG"))
        return pictureBytes + std::min(pictureBytes, qint64(16) << 20) + pictureBytes / 64;
    return pictureBytes;
}

bool writeImage(QIODevice& device, const QImage& image, const QByteArray& format, int quality,
    const EncodeCancelled& cancelled)
{
    if (image.isNull() || !device.isWritable() || (cancelled && cancelled()))
        return false;
    CheckedDevice checked(device, cancelled);
    if (!checked.open(device.openMode() | QIODevice::Unbuffered))
        return false;
    if (!device.isSequential())
        checked.seek(device.pos());
    const auto named = [&format](const char* name) { return format.compare(name, Qt::CaseInsensitive) == 0; };
    const auto result = [](bool written) { return written ? WriterResult::Written : WriterResult::Failed; };
    WriterResult own = WriterResult::LeftToQt;
    if (named("XPM"))
        own = result(writeXpm(checked, image, cancelled));
    else if (named("PPM"))
        own = result(writePpm(checked, image));
    else if (named("PNG"))
        own = writePng(checked, image, quality, cancelled);
    else if (named("TIFF") || named("TIF"))
        own = writeTiff(checked, image, cancelled);
    bool written = own == WriterResult::Written;
    if (own == WriterResult::LeftToQt) {
        QImageWriter writer(&checked, format);
        writer.setQuality(quality);
        written = writer.write(image);
    }
    written = written && !checked.failed();
    // A file's own buffer may still hold the last bytes: its failure shows
    // only when they go out.
    if (written)
        if (auto* file = qobject_cast<QFileDevice*>(&device))
            written = file->flush();
    return written;
}

QByteArray encodeImage(
    const QImage& image, const QByteArray& format, int quality, const EncodeCancelled& cancelled)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!writeImage(buffer, image, format, quality, cancelled))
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

namespace {

// The answers with which a file system says that it has no such way of
// naming a file at all (vfat has neither the refusing rename on older
// kernels nor hard links), as opposed to a failure of this file.
bool unsupported(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

bool linkUnsupported(int error)
{
    return unsupported(error) || error == EPERM;
}

} // namespace

int claimName(const QString& temporaryPath, const QString& path, NameClaim claim)
{
    const QByteArray temporary = QFile::encodeName(temporaryPath);
    const QByteArray target = QFile::encodeName(path);
    if (claim == NameClaim::Rename) {
        if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
            return 0;
        if (!unsupported(errno))
            return errno;
        claim = NameClaim::Link;
    }
    if (claim == NameClaim::Link) {
        if (::link(temporary.constData(), target.constData()) == 0) {
            // The file has its name; a temporary name left over would only
            // be a second name of the same file.
            ::unlink(temporary.constData());
            return 0;
        }
        if (!linkUnsupported(errno))
            return errno;
    }
    // The name is claimed with an empty file that only this call can have
    // created; the rename then replaces nothing but that file, and only
    // while it is still the one that stands there.
    const int placeholder = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (placeholder < 0)
        return errno;
    struct stat claimed { };
    const bool known = ::fstat(placeholder, &claimed) == 0;
    const int statError = errno;
    ::close(placeholder);
    if (!known) {
        ::unlink(target.constData());
        return statError;
    }
    struct stat standing { };
    if (::lstat(target.constData(), &standing) != 0 || standing.st_dev != claimed.st_dev
        || standing.st_ino != claimed.st_ino)
        return EEXIST;
    if (::rename(temporary.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(target.constData());
        return error;
    }
    return 0;
}

bool saveWhole(const QString& path, const QByteArray& bytes, int* error)
{
    int ignored = 0;
    int& failure = error ? *error : ignored;
    failure = 0;
    if (bytes.isEmpty())
        return false;
    // A name seen taken costs no writing. The claim below is what decides:
    // something may come to stand at the name meanwhile, or stand there
    // under a name the file system takes for the same.
    struct stat standing { };
    if (::lstat(QFile::encodeName(path).constData(), &standing) == 0) {
        failure = EEXIST;
        return false;
    }
    if (errno != ENOENT) {
        failure = errno;
        return false;
    }
    // Written beside the output under a hidden name, named once it is all
    // on disk. Unlike QSaveFile this does not wait for the disk to confirm
    // every file, which cost more than encoding small outputs; a full disk
    // still shows at the write or at the flush.
    //
    // The temporary name has a fixed length, so that every output name the
    // folder allows can be saved. It is created as a new file (never one
    // already there) with the mode any new file gets under the user's
    // umask; a file made private, as QTemporaryFile makes it, would keep
    // that mode under its new name, and an exported photo is for sharing.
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
    if (written) {
        failure = claimName(file.fileName(), path);
        written = failure == 0;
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
        return SaveProblem::NoPermission;
    case EROFS:
        return SaveProblem::ReadOnlyDisk;
    case ENOENT:
    case ENOTDIR:
        return SaveProblem::FolderGone;
    default:
        return SaveProblem::Other;
    }
}

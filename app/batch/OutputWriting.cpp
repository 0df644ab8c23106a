#include "batch/OutputWriting.h"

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

// Qt's XPM writer builds its colour table with a map lookup for every
// pixel before it writes a byte, which takes most of a minute for a large
// photo and hears no Stop. This one writes the very same bytes (the same
// palette order, names and characters), with a hash lookup per pixel, and
// asks `cancelled` after every row of both passes.
constexpr char xpmAlphabet[] = ".#abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// The characters that name colour `index` with `cpp` characters, as Qt
// names them: base 64, most significant first, where the two digits that
// hold index 0 and 64 * 44 + 21 trade places.
void xpmColourName(int cpp, int index, char* name)
{
    constexpr int swapped = 64 * 44 + 21;
    for (int digit = cpp - 1; digit >= 2; --digit) {
        name[digit] = xpmAlphabet[index % 64];
        index /= 64;
    }
    if (cpp > 1) {
        if (index == 0)
            index = swapped;
        else if (index == swapped)
            index = 0;
        name[1] = xpmAlphabet[index % 64];
        index /= 64;
    }
    name[0] = xpmAlphabet[index];
}

// Colour values to their numbers: an open table probed in line, several
// times faster than std::unordered_map for the millions of colours of a
// photo.
class ColourNumbers {
public:
    // The number of `colour`, `next` if it had none (it has it then).
    int find(quint32 colour, int next)
    {
        if (2 * (count + 1) > int(numbers.size()))
            grow();
        quint32 at = slot(colour);
        while (numbers[at] >= 0) {
            if (colours[at] == colour)
                return numbers[at];
            at = (at + 1) & mask;
        }
        colours[at] = colour;
        numbers[at] = next;
        ++count;
        return next;
    }

private:
    quint32 slot(quint32 colour) const { return (colour * 0x9e3779b1u) >> shift; }
    void grow()
    {
        std::vector<quint32> oldColours = std::move(colours);
        std::vector<int> oldNumbers = std::move(numbers);
        const int bits = 32 - int(shift) + 1;
        shift = quint32(32 - bits);
        mask = (quint32(1) << bits) - 1;
        colours.assign(size_t(mask) + 1, 0);
        numbers.assign(size_t(mask) + 1, -1);
        for (size_t i = 0; i < oldNumbers.size(); ++i) {
            if (oldNumbers[i] < 0)
                continue;
            quint32 at = slot(oldColours[i]);
            while (numbers[at] >= 0)
                at = (at + 1) & mask;
            colours[at] = oldColours[i];
            numbers[at] = oldNumbers[i];
        }
    }

    std::vector<quint32> colours;
    std::vector<int> numbers;
    quint32 shift = 32 - 9;
    quint32 mask = 0;
    int count = 0;
};

enum class XpmResult { Written, Failed, TooManyColours };

XpmResult writeXpm(QIODevice& device, const QImage& source, const EncodeCancelled& cancelled)
{
    const QImage image = source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32
            || source.format() == QImage::Format_ARGB32_Premultiplied
        ? source
        : source.convertToFormat(QImage::Format_RGB32);
    if (image.isNull())
        return XpmResult::Failed;
    const int width = image.width();
    const int height = image.height();

    // Each colour's number is the order in which it was first seen.
    ColourNumbers numbers;
    std::vector<quint32> colours;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
        quint32 previous = 0;
        bool known = false;
        for (int x = 0; x < width; ++x) {
            if (known && row[x] == previous)
                continue;
            previous = row[x];
            known = true;
            if (numbers.find(previous, int(colours.size())) == int(colours.size()))
                colours.push_back(previous);
        }
        if (cancelled && cancelled())
            return XpmResult::Failed;
    }
    const int count = int(colours.size());
    int cpp = 1;
    for (qint64 names = 64; count > names; names *= 64)
        ++cpp;
    // Beyond four characters Qt's writer writes no usable file; such a
    // picture is left to it.
    if (cpp > 4)
        return XpmResult::TooManyColours;

    std::vector<char> names(size_t(count) * size_t(cpp));
    for (int number = 0; number < count; ++number)
        xpmColourName(cpp, number, names.data() + size_t(number) * size_t(cpp));

    QByteArray text = "/* XPM */\nstatic char *dummy[]={\n\"" + QByteArray::number(width) + ' '
        + QByteArray::number(height) + ' ' + QByteArray::number(count) + ' ' + QByteArray::number(cpp) + '"';
    // The palette comes in the order of the colour values.
    std::sort(colours.begin(), colours.end());
    const bool transparency = image.format() != QImage::Format_RGB32;
    char entry[32];
    for (const quint32 colour : colours) {
        const char* name = names.data() + size_t(numbers.find(colour, -1)) * size_t(cpp);
        text += ",\n\"";
        text.append(name, cpp);
        if (transparency && qAlpha(colour) == 0)
            text += " c None\"";
        else {
            std::snprintf(
                entry, sizeof entry, " c #%02x%02x%02x\"", qRed(colour), qGreen(colour), qBlue(colour));
            text += entry;
        }
    }
    if (device.write(text) != text.size())
        return XpmResult::Failed;

    QByteArray line(4 + size_t(width) * size_t(cpp), '"');
    line[0] = ',';
    line[1] = '\n';
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
        char* out = line.data() + 3;
        const char* name = nullptr;
        quint32 previous = 0;
        for (int x = 0; x < width; ++x) {
            if (!name || row[x] != previous) {
                previous = row[x];
                name = names.data() + size_t(numbers.find(previous, -1)) * size_t(cpp);
            }
            out = std::copy(name, name + cpp, out);
        }
        if (device.write(line) != line.size() || (cancelled && cancelled()))
            return XpmResult::Failed;
    }
    const QByteArray end = "};\n";
    return device.write(end) == end.size() ? XpmResult::Written : XpmResult::Failed;
}

} // namespace

bool flattensOntoBackground(const QString& format)
{
    return format == QLatin1String("JPEG") || format == QLatin1String("BMP")
        || format == QLatin1String("PPM");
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
    bool written = false;
    const XpmResult xpm = format.compare("XPM", Qt::CaseInsensitive) == 0
        ? writeXpm(checked, image, cancelled)
        : XpmResult::TooManyColours;
    if (xpm == XpmResult::TooManyColours) {
        QImageWriter writer(&checked, format);
        writer.setQuality(quality);
        written = writer.write(image) && !checked.failed();
    } else
        written = xpm == XpmResult::Written && !checked.failed();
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

#include "BoundedFile.h"

#include "LargePages.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    void reset(int fd)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

} // namespace

bool isRegularFile(const QString& path)
{
    struct stat status { };
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &status) == 0
        && S_ISREG(status.st_mode);
}

bool mayReplaceWithFile(const QString& path)
{
    struct stat status { };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return errno == ENOENT;
    return S_ISREG(status.st_mode);
}

QString numberedFileName(const QString& path, int copy)
{
    if (copy <= 1)
        return path;
    const int nameAt = path.lastIndexOf(QLatin1Char('/')) + 1;
    int suffixAt = path.lastIndexOf(QLatin1Char('.'));
    // A dot that starts the name marks a hidden file, not a suffix.
    if (suffixAt <= nameAt)
        suffixAt = path.size();
    return path.left(suffixAt) + QLatin1Char('_') + QString::number(copy) + path.mid(suffixAt);
}

QString claimNewFileName(const QString& path)
{
    if (path.isEmpty())
        return QString();
    for (int copy = 1; copy <= maximumNumberedCopies; ++copy) {
        const QString candidate = numberedFileName(path, copy);
        const int fd = ::open(QFile::encodeName(candidate).constData(),
            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
        if (fd >= 0) {
            ::close(fd);
            return candidate;
        }
        if (errno != EEXIST)
            return QString();
    }
    return QString();
}

namespace {

// Opens `path` for reading into `file` when it is a regular file of at most
// `maximumBytes` bytes; `status` is then the opened file's.
FileReadStatus openChecked(const QString& path, qint64 maximumBytes, Descriptor& file, struct stat& status)
{
    if (path.isEmpty())
        return FileReadStatus::Unreadable;
    const QByteArray name = QFile::encodeName(path);
    if (::stat(name.constData(), &status) != 0)
        return FileReadStatus::Unreadable;
    if (!S_ISREG(status.st_mode))
        return FileReadStatus::NotRegular;
    if (status.st_size > maximumBytes)
        return FileReadStatus::TooLarge;

    // Non-blocking, so that a FIFO swapped in after the stat cannot hold the
    // caller; the second look at the opened file settles what it is.
    Descriptor opened(::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (opened.get() < 0)
        return FileReadStatus::Unreadable;
    if (::fstat(opened.get(), &status) != 0)
        return FileReadStatus::Unreadable;
    if (!S_ISREG(status.st_mode))
        return FileReadStatus::NotRegular;
    if (status.st_size > maximumBytes)
        return FileReadStatus::TooLarge;
    file.reset(opened.release());
    return FileReadStatus::Ok;
}

} // namespace

FileReadStatus readRegularFile(
    const QString& path, qint64 maximumBytes, QByteArray& data, const std::function<bool()>& cancelled)
{
    // A file of hundreds of megabytes takes a while to come off a disk: read
    // in pieces of this size, a caller that no longer wants it is heard.
    constexpr qint64 pieceBytes = qint64(16) << 20;
    data.clear();
    // A QByteArray holds less than 2 GiB.
    maximumBytes = qMin<qint64>(maximumBytes, std::numeric_limits<int>::max() - 1);
    Descriptor file(-1);
    struct stat status { };
    const FileReadStatus opened = openChecked(path, maximumBytes, file, status);
    if (opened != FileReadStatus::Ok)
        return opened;

    // The file may grow while it is read: one byte past the maximum tells.
    QByteArray bytes;
    bytes.resize(int(qMin<qint64>(status.st_size, maximumBytes) + 1));
    MTools::adviseLargePages(bytes.data(), bytes.size());
    qint64 total = 0;
    for (;;) {
        if (total == bytes.size()) {
            if (total > maximumBytes)
                return FileReadStatus::TooLarge;
            bytes.resize(int(qMin<qint64>(qint64(bytes.size()) * 2, maximumBytes + 1)));
            MTools::adviseLargePages(bytes.data() + total, bytes.size() - total);
        }
        if (cancelled && cancelled())
            return FileReadStatus::Unreadable;
        const ssize_t count = ::read(
            file.get(), bytes.data() + total, size_t(qMin(qint64(bytes.size()) - total, pieceBytes)));
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return FileReadStatus::Unreadable;
        }
        if (count == 0)
            break;
        total += count;
    }
    if (total > maximumBytes)
        return FileReadStatus::TooLarge;
    bytes.resize(int(total));
    data = bytes;
    return FileReadStatus::Ok;
}

FileReadStatus openRegularFile(
    const QString& path, qint64 maximumBytes, QIODevice::OpenMode mode, QFile& file)
{
    Descriptor opened(-1);
    struct stat status { };
    const FileReadStatus result = openChecked(path, maximumBytes, opened, status);
    if (result != FileReadStatus::Ok)
        return result;
    if (!file.open(opened.get(), mode | QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return FileReadStatus::Unreadable;
    opened.release();
    return FileReadStatus::Ok;
}

#include "batch/BatchNaming.h"

#include "StringUtilities.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

QString outputExtension(const QString& format)
{
    const QString extension = format.toLower();
    return extension == QLatin1String("jpeg") ? QStringLiteral("jpg") : extension;
}

QString withoutPathSeparators(const QString& name)
{
    QString safe = name;
    safe.replace(QLatin1Char('/'), QLatin1Char('_'));
    safe.replace(QLatin1Char('\\'), QLatin1Char('_'));
    // The system reads a file name up to its first NUL: "a\0b1" and "a\0b2"
    // would both be the file "a".
    safe.replace(QChar(0), QLatin1Char('_'));
    // Compared as the file system sees it: two texts that encode to the same
    // bytes are one file.
    return QFile::decodeName(QFile::encodeName(safe));
}

namespace {

// "...trip" and ".trip" would be hidden in file managers and listings; "_"
// is what a path separator in the name already becomes.
QString withoutLeadingDots(const QString& name)
{
    QString visible = name;
    for (int i = 0; i < visible.size() && visible.at(i) == QLatin1Char('.'); ++i)
        visible[i] = QLatin1Char('_');
    // Nothing before the extension would leave the dot of the extension
    // first.
    return visible.isEmpty() ? QStringLiteral("_") : visible;
}

qint64 storedBytes(QStringView text)
{
    return QFile::encodeName(text.toString()).size();
}

// How much of `text`, in UTF-16 units, fits in `room` bytes when cut
// between two code points.
int fittingCodePoints(const QString& text, qint64 room)
{
    int end = 0;
    qint64 size = 0;
    while (end < text.size()) {
        const int next = end
            + (text.at(end).isHighSurrogate() && end + 1 < text.size() && text.at(end + 1).isLowSurrogate()
                    ? 2
                    : 1);
        size += storedBytes(QStringView(text).mid(end, next - end));
        if (size > room)
            break;
        end = next;
    }
    return end;
}

// The stem, as much of it as fits in front of `number` and `tail`, and the
// number, with no dot first. The stem is cut between two characters as the
// user sees them; a first character longer than the room (a letter with a
// hundred accents) is cut between its code points rather than dropped, so
// that the photo's name still shows and a stem is never cut to nothing.
QString fittedFileName(const QString& stem, const QString& number, const QString& tail)
{
    const qint64 room = maximumFileNameBytes - storedBytes(number + tail);
    int kept = MTools::fittingGraphemes(stem, room, storedBytes);
    if (kept == 0)
        kept = fittingCodePoints(stem, room);
    // The dots are replaced only now: what is left of the stem may start
    // the name with nothing before the extension's dot.
    return withoutLeadingDots(stem.left(kept) + number) + tail;
}

// The `copy`-th file name of a photo name: the first one as it is, the
// others with "_copy" before the suffix.
QString copyFileName(const OutputName& name, const QString& suffix, int copy)
{
    return fittedFileName(
        name.stem, name.number, copy == 1 ? suffix : QLatin1Char('_') + QString::number(copy) + suffix);
}

// `folder` and whichever folders above it are missing, made with `maker`;
// 0 or the error number of the step that failed.
int makeFolderPath(const QString& folder, const FolderMaker& maker)
{
    const QString path = QDir::cleanPath(folder);
    if (QFileInfo(path).isDir())
        return 0;
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash > 0) {
        const int above = makeFolderPath(path.left(slash), maker);
        if (above != 0)
            return above;
    }
    const int error = maker(path);
    if (error != EEXIST)
        return error;
    // Made by another program meanwhile, or a file that stands in the way.
    return QFileInfo(path).isDir() ? 0 : ENOTDIR;
}

} // namespace

QString uniqueFileName(const OutputName& name, const QString& extension, const QSet<QString>& taken)
{
    const QString suffix = QLatin1Char('.') + extension;
    int copy = 1;
    QString candidate = copyFileName(name, suffix, copy);
    while (taken.contains(candidate))
        candidate = copyFileName(name, suffix, ++copy);
    return candidate;
}

QString RunFileNames::firstFree(const OutputName& name, const QString& extension)
{
    // The lengths keep apart names whose parts would run together the same.
    const QString key = QString::number(name.stem.size()) + QLatin1Char(':') + name.stem
        + QString::number(name.number.size()) + QLatin1Char(':') + name.number + extension;
    const QString suffix = QLatin1Char('.') + extension;
    auto found = candidates.find(key);
    if (found == candidates.end()) {
        found = candidates.insert(key, { 1, copyFileName(name, suffix, 1) });
        ++made;
    }
    Candidate& candidate = found.value();
    while (taken.contains(candidate.fileName)) {
        candidate.fileName = copyFileName(name, suffix, ++candidate.copy);
        ++made;
    }
    return candidate.fileName;
}

void RunFileNames::clear()
{
    taken.clear();
    candidates.clear();
    made = 0;
}

int makeFolder(const QString& path)
{
    return ::mkdir(QFile::encodeName(path).constData(), 0777) == 0 ? 0 : errno;
}

QString createRunFolder(
    const QString& parentFolder, const QDateTime& start, int* error, const FolderMaker& maker)
{
    int ignored = 0;
    int& failure = error ? *error : ignored;
    failure = 0;
    const QString parent
        = parentFolder.endsWith(QLatin1Char('/')) ? parentFolder : parentFolder + QLatin1Char('/');
    const QString stamp = start.toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss"));
    failure = makeFolderPath(parent, maker);
    if (failure != 0)
        return parent + stamp + QLatin1Char('/');
    // mkdir fails on an existing folder, so it both tests and claims the
    // name: two programs exporting in the same second cannot share it. The
    // count goes on as long as names are taken; a folder is never reused.
    for (qint64 number = 1;; ++number) {
        const QString name = number == 1 ? stamp : stamp + QLatin1Char('-') + QString::number(number);
        failure = maker(parent + name);
        if (failure == 0)
            return parent + name + QLatin1Char('/');
        if (!QFileInfo::exists(parent + name)) {
            // Not a name clash: the parent refuses new folders. The caller
            // says why; nothing is written.
            return parent + name + QLatin1Char('/');
        }
    }
}

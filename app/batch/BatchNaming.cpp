#include "batch/BatchNaming.h"

#include "StringUtilities.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

// The stem, as much of it as fits in front of `tail`.
QString fittedFileName(const QString& stem, const QString& tail)
{
    const qint64 room = maximumFileNameBytes - storedBytes(tail);
    return stem.left(MTools::fittingGraphemes(stem, room, storedBytes)) + tail;
}

} // namespace

QString uniqueFileName(const OutputName& name, const QString& extension, const QSet<QString>& taken)
{
    // The whole name decides whether it starts with a dot: a new name made
    // only of dots still has its number after it.
    const QString visible = withoutLeadingDots(name.stem + name.number);
    const QString stem = visible.left(visible.size() - name.number.size());
    const QString number = visible.right(name.number.size());
    const QString suffix = QLatin1Char('.') + extension;
    QString candidate = fittedFileName(stem, number + suffix);
    for (int copy = 2; taken.contains(candidate); ++copy)
        candidate = fittedFileName(stem, number + QLatin1Char('_') + QString::number(copy) + suffix);
    return candidate;
}

QString createRunFolder(const QString& parentFolder, const QDateTime& start)
{
    const QString parent
        = parentFolder.endsWith(QLatin1Char('/')) ? parentFolder : parentFolder + QLatin1Char('/');
    const QString stamp = start.toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss"));
    QDir parentDir(parent);
    if (!parentDir.exists())
        QDir().mkpath(parent);
    // mkdir fails on an existing folder, so it both tests and claims the
    // name: two programs exporting in the same second cannot share it. The
    // count goes on as long as names are taken; a folder is never reused.
    for (qint64 number = 1;; ++number) {
        const QString name = number == 1 ? stamp : stamp + QLatin1Char('-') + QString::number(number);
        if (parentDir.mkdir(name))
            return parent + name + QLatin1Char('/');
        if (!QFileInfo(parentDir.filePath(name)).exists()) {
            // Not a name clash: the parent refuses new folders. The run
            // goes on into this missing folder; its files then fail to
            // save and are reported.
            return parent + name + QLatin1Char('/');
        }
    }
}

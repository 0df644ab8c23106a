#include "batch/BatchNaming.h"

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

QString uniqueFileName(const QString& name, const QString& extension, const QSet<QString>& taken)
{
    const QString suffix = QLatin1Char('.') + extension;
    QString candidate = name + suffix;
    for (int number = 2; taken.contains(candidate); ++number)
        candidate = name + QLatin1Char('_') + QString::number(number) + suffix;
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

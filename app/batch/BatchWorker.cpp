#include "BatchWorker.h"

#include "BatchNaming.h"
#include "ColorOperations.h"
#include "PhotoReading.h"
#include "StringUtilities.h"
#include "nodes/NodeRegistry.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

BatchWorker::BatchWorker(QObject* parent)
    : QObject(parent)
{
}

void BatchWorker::setParameters(const QString& format, int quality, bool rename, const QString& newName,
    int numbering, const QString& outputFolder, const QList<QUrl>& files,
    const QVector<QPair<QString, QString>>& operations)
{
    this->format = format;
    this->quality = quality;
    this->rename = rename;
    this->newName = newName;
    this->numbering = numbering;
    this->outputFolder = outputFolder;
    this->files = files;
    this->operations = operations;
    oddCounter = 1;
    evenCounter = 2;
    writtenNames.clear();
    failureList.clear();
    stop.store(false);
    paused.store(false);
}

void BatchWorker::setBackground(const QColor& background)
{
    this->background = background;
}

QString BatchWorker::nextOutputName(const QString& path, int index)
{
    if (rename) {
        const QString stem = withoutPathSeparators(newName);
        switch (numbering) {
        case All:
            return stem + QString::number(index);
        case Odd: {
            const int number = oddCounter;
            oddCounter += 2;
            return stem + QString::number(number);
        }
        case Even: {
            const int number = evenCounter;
            evenCounter += 2;
            return stem + QString::number(number);
        }
        default:
            break;
        }
    }
    return MTools::fileNameWithoutSuffix(QFileInfo(path));
}

QImage BatchWorker::applied(QImage image, const QVector<QPair<QString, QString>>& operations)
{
    for (const QPair<QString, QString>& operation : operations)
        image = NodeRegistry::processXml(operation.first, image, operation.second);
    return image;
}

void BatchWorker::slotDoWork()
{
    // The flags were cleared by setParameters on the GUI thread: clearing
    // them here would lose a Stop pressed before the work began.
    const QList<QUrl> photos = files;
    const int count = photos.size();
    int index = 0;
    for (const QUrl& url : photos) {
        if (stop.load())
            break;
        while (paused.load() && !stop.load())
            QThread::msleep(pausePollMs);
        // A Stop while paused still lets the photo at hand be written.
        exportPhoto(url, index, count);
        ++index;
    }
    emit finished();
}

void BatchWorker::exportPhoto(const QUrl& url, int index, int count)
{
    const QString inputPath = url.toLocalFile();
    QImage image = readPhoto(inputPath);
    const bool readable = !image.isNull();
    if (readable)
        image = applied(std::move(image).convertToFormat(QImage::Format_ARGB32), operations);

    emit updateInfo(image, index, count);

    // An unreadable photo still takes its number.
    const QString name = nextOutputName(inputPath, index);
    if (!readable) {
        failureList.append({ inputPath, Failure::Unreadable });
        return;
    }

    if (format == QLatin1String("JPEG"))
        image = MGraphX::flattened(image, background);

    const QString fileName = uniqueFileName(name, outputExtension(format), writtenNames);
    const QString path = outputFolder + fileName;
    const bool existed = QFileInfo::exists(path);
    if (!image.isNull() && image.save(path, format.toLatin1().constData(), quality)) {
        writtenNames.insert(fileName);
        return;
    }
    // A writer that gave up half-way (disk full) leaves a broken file.
    if (!existed)
        QFile::remove(path);
    failureList.append({ inputPath, Failure::NotSaved });
}

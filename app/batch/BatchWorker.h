#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QVector>

#include <atomic>

// Exports the photos on the batch thread: loads each one upright, applies
// the flow's operations through each kind's batch function, names it and
// writes it into the run's folder. Everything it needs is handed over on
// the GUI thread before the thread starts; during a run the GUI thread only
// sets the stop and pause flags.
class BatchWorker : public QObject {
    Q_OBJECT
public:
    enum Numbering { All = 0, Odd = 1, Even = 2 };

    // A photo of the run for which no file was written.
    struct Failure {
        enum Reason { Unreadable, NotSaved };
        QString path;
        Reason reason = Unreadable;
    };

    explicit BatchWorker(QObject* parent = nullptr);

    // Only while the batch thread is not running. Also starts the counters
    // afresh and clears the flags, so that a Stop pressed right after the
    // thread starts is not lost.
    void setParameters(const QString& format, int quality, bool rename, const QString& newName, int numbering,
        const QString& outputFolder, const QList<QUrl>& files,
        const QVector<QPair<QString, QString>>& operations);
    // The colour JPEG output is flattened onto; read from the settings on
    // the GUI thread and handed over with the other values.
    void setBackground(const QColor& background);

    // Any thread, any time.
    void setStop(bool on) { stop.store(on); }
    void setPaused(bool on) { paused.store(on); }
    bool isStopRequested() const { return stop.load(); }
    bool isPaused() const { return paused.load(); }

    // The photos of the last run that were not written, in list order;
    // read once finished() has been emitted.
    QVector<Failure> failures() const { return failureList; }
    int fileCount() const { return files.size(); }

    // The name without extension of the photo at `path`, the run's
    // `index`-th: its base name, or the new name and a number when renaming.
    // Advances the odd or even counter.
    QString nextOutputName(const QString& path, int index);

    // The operations applied in list order by their kinds' batch functions;
    // a name no kind carries leaves the image as it is.
    static QImage applied(QImage image, const QVector<QPair<QString, QString>>& operations);

    // How long a paused worker sleeps before it looks at the flags again.
    static const int pausePollMs = 500;

public slots:
    void slotDoWork();

signals:
    void updateInfo(const QImage& image, int index, int count);
    void finished();

private:
    void exportPhoto(const QUrl& url, int index, int count);

    QString format = QStringLiteral("JPEG");
    int quality = 100;
    bool rename = false;
    QString newName = QStringLiteral("NewName");
    int numbering = All;
    QString outputFolder = QStringLiteral(".");
    int oddCounter = 1;
    int evenCounter = 2;
    QList<QUrl> files;
    QVector<QPair<QString, QString>> operations;
    std::atomic<bool> stop { false };
    std::atomic<bool> paused { false };

    QColor background = Qt::white;
    // File names written in this run, so that no output replaces another.
    QSet<QString> writtenNames;
    QVector<Failure> failureList;
};

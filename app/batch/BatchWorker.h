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

#include "batch/BatchNaming.h"
#include "batch/ExportScheduler.h"
#include "nodes/NodeRegistry.h"
#include "nodes/OperationList.h"
#include "photos/PhotoReading.h"

#include <QThreadPool>

#include <functional>
#include <memory>
#include <vector>

struct ExportJob;

// Exports the photos on the batch thread: loads each one upright, applies
// the flow's operations through each kind's batch function, names it and
// writes it into the run's folder. Everything it needs is handed over on
// the GUI thread before the thread starts; during a run the GUI thread only
// sets the stop and pause flags.
//
// Several photos are loaded, processed and encoded at once on a pool of its
// own, one per processor the process may use, while the batch thread hands
// them back in photo order: it reports progress, names and writes each one
// exactly as one photo at a time would, so the files are the same byte for
// byte. Photos start only while their working sets stay within a memory
// budget together (each photo's largest working images along the flow,
// predicted from its header and the steps' geometry before it is decoded);
// a photo larger than the budget runs alone.
class BatchWorker : public QObject {
    Q_OBJECT
public:
    enum Numbering { All = 0, Odd = 1, Even = 2 };

    // A photo of the run for which no file was written.
    struct Failure {
        enum Reason { Unreadable, NotSaved };
        QString path;
        Reason reason = Unreadable;
        // Why: what the reader found in an unreadable photo, and the
        // system's error number of the save that failed (0 when the
        // picture could not be encoded).
        PhotoProblem problem = PhotoProblem::Unreadable;
        int error = 0;
    };

    // How the last run ended.
    enum class Ending {
        Finished, // every photo was handed back
        Stopped, // a Stop came before every photo was
        DiskFull, // a save found the disk full, which ended the run at once
        FolderGone, // a save found the output folder gone, which ended the run at once
    };

    // How an output file is saved; saveWhole, unless a test puts a disk of
    // its own in its place. It fails with EEXIST, replacing nothing, when
    // anything stands at the name; the photo then takes the next name.
    using Saver = std::function<bool(const QString& path, const QByteArray& bytes, int* error)>;

    explicit BatchWorker(QObject* parent = nullptr);
    ~BatchWorker() override;

    // Only while the batch thread is not running. Also starts the counters
    // afresh and clears the flags, so that a Stop pressed right after the
    // thread starts is not lost.
    void setParameters(const QString& format, int quality, bool rename, const QString& newName, int numbering,
        const QString& outputFolder, const QList<QUrl>& files,
        const QVector<QPair<QString, QString>>& operations);
    // The operations as the GUI thread takes them from the page, in place
    // of the texts setParameters was given: each step is built from its
    // document on the batch thread, when the run begins (see
    // NodeRegistry::prepare). Only while the batch thread is not running,
    // after setParameters.
    void setOperationDocuments(const OperationDocuments& documents);
    // The colour that output without transparency (flattensOntoBackground)
    // is laid over; read from the settings on the GUI thread and handed
    // over with the other values.
    void setBackground(const QColor& background);

    // Any thread, any time.
    void setStop(bool on) { scheduler.setStop(on); }
    void setPaused(bool on) { scheduler.setPaused(on); }
    bool isStopRequested() const { return scheduler.isStopRequested(); }
    bool isPaused() const { return scheduler.isPaused(); }

    // The photos of the last run that were not written, in list order;
    // read once finished() has been emitted.
    QVector<Failure> failures() const { return failureList; }
    int fileCount() const { return files.size(); }
    // Also read once finished() has been emitted.
    Ending ending() const { return runEnding; }
    // The photos of the last run handed back, written or not.
    int handledCount() const { return handled; }
    int writtenCount() const { return written; }

    // Only while the batch thread is not running.
    void setSaver(const Saver& saver) { this->saver = saver; }

    // How a photo of the run is read; readPhoto, unless a test puts a
    // reader of its own in its place. `cancelled` turns true at a Stop that
    // drops the photo. Only while the batch thread is not running.
    using Reader = PhotoReader;
    void setReader(const Reader& reader) { this->reader = reader; }

    // The parts of a photo's work that ask, again and again, whether a Stop
    // came.
    enum class Stage {
        Read, // the decode
        Conversion, // the picture turned into the flow's pixels
        Steps, // between two steps of the flow
        Flattening, // the look for transparency and the laying over the background
        Encode,
    };
    // Called on the photo's threads, several at once, each time a stage
    // asks, before the answer; for tests, which press Stop within a stage.
    // Only while the batch thread is not running.
    using StopQuestion = std::function<void(Stage)>;
    void setStopQuestionWatcher(const StopQuestion& watcher) { stopQuestionWatcher = watcher; }

    // The name without extension of the photo at `path`, the run's
    // `index`-th: its base name, or the new name and a number when renaming.
    // Advances the odd or even counter.
    OutputName nextOutputName(const QString& path, int index);

    // See ExportScheduler::pauseHolds.
    int pauseHolds() const { return scheduler.pauseHolds(); }

    // The most photos in flight at once; by default one per processor the
    // process may use. 1 exports one photo at a time. Only while the batch
    // thread is not running.
    void setMaximumPhotosInFlight(int count);
    int maximumPhotosInFlight() const { return scheduler.maximumInFlight(); }
    // The memory the photos in flight may take, in bytes, as predicted
    // from their sizes and the flow before they are decoded
    // (predictedWorkingSet). Only while the batch thread is not running.
    void setMemoryBudget(qint64 bytes);
    qint64 memoryBudget() const { return scheduler.budget(); }
    static const qint64 defaultMemoryBudget = qint64(768) << 20;
    // The most photos that were in flight at once in the last run.
    int largestPhotosInFlight() const { return scheduler.largestInFlight(); }
    // What the photo at `path` is charged against the budget under the
    // flow set last: the most bytes it is predicted to hold at once, told
    // from its header before it is decoded.
    qint64 photoCharge(const QString& path);
    // What the run holds besides its photos: the pictures its steps keep
    // (logos) and the other logos the logo cache keeps. The run's photos
    // share the rest of the budget.
    qint64 keptBytes();

    // The longest side of the picture updateInfo shows.
    static const int progressSide = 800;

public slots:
    void slotDoWork();

signals:
    // The photo at `index` is done: `image` is its result before it is
    // laid over the background, at most progressSide pixels on its longer side
    // (null for a photo that could not be read).
    void updateInfo(const QImage& image, int index, int count);
    void finished();

private:
    void startJob(const std::shared_ptr<ExportJob>& job, bool rowsOnOwnThread);
    void handBack(ExportJob& job, int count);
    // The flow's steps, each one's parameters read once for the run (the
    // first call reads them). Pool threads only read them.
    const QVector<PreparedStep>& preparedSteps();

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
    OperationDocuments operationDocuments;
    QVector<PreparedStep> steps;
    bool stepsPrepared = false;

    QColor background = Qt::white;
    // File names written in this run, and those found taken in its folder,
    // so that no output replaces another nor anything else.
    RunFileNames fileNames;
    int written = 0;
    QVector<Failure> failureList;
    Ending runEnding = Ending::Finished;
    int handled = 0;
    Saver saver;
    Reader reader;
    StopQuestion stopQuestionWatcher;

    ExportScheduler scheduler;
    // The photos of the run by index, from their start until they went back.
    std::vector<std::shared_ptr<ExportJob>> jobs;
    QThreadPool pool;
};

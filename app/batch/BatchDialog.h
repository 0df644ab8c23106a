#pragma once

#include "batch/BatchNaming.h"
#include "batch/BatchThread.h"
#include "batch/BatchWorker.h"
#include "batch/ExportSettings.h"
#include "nodes/OperationList.h"

#include <QDialog>
#include <QImage>
#include <QPair>
#include <QString>
#include <QVector>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace QMWidgets {
class Label;
}

// The export's progress window. It hands the flow's operations and the
// export settings to its worker, starts the batch thread and follows the
// run: the last photo done, "n of m" and a progress bar, with Pause/Resume
// and Stop. It is made once and reused for every export.
class BatchDialog : public QDialog {
    Q_OBJECT
public:
    explicit BatchDialog(QWidget* parent = nullptr);
    ~BatchDialog() override;

    // Prepares the worker and starts the thread; returns at once. A run
    // still finishing its photo after a rejection is waited for first.
    // False when the run's folder cannot be made: the user has then been
    // told why, and nothing runs.
    bool startBatch(const QVector<QPair<QString, QString>>& operations, const ExportSettings& settings);
    // The same with the operations as the page gives them: the batch
    // thread writes them out, so that the window opens at once whatever
    // the flow carries.
    bool startBatch(const OperationDocuments& operations, const ExportSettings& settings);

    // How the run's folder is made; makeFolder, unless a test puts a disk
    // of its own in its place.
    void setFolderMaker(const FolderMaker& maker) { folderMaker = maker; }

    // The folder of the running or last export.
    QString outputFolderPath() const { return outputFolder; }
    BatchWorker* batchWorker() const { return worker.get(); }
    BatchThread* batchThread() { return &thread; }

    // The progress bar's value once the nCur-th of nCount photos (0-based)
    // has ended: the share of photos the info line counts as done.
    static int progressValue(int nCur, int nCount);
    // The info line for the nCur-th (0-based) of nCount photos; -1 before
    // the first has ended.
    static QString infoText(int nCur, int nCount);
    // What the user is told when no folder for the run could be made in
    // `parent`, the system's error number `error` saying why.
    static QString folderFailureReport(const QString& parent, int error);
    // What the end of a run says about the photos it could not write, for
    // a run of `count` photos; empty when every photo was written. Each
    // line names the photo and why.
    static QString failureReport(const QVector<BatchWorker::Failure>& failures, int count);
    // Why one photo was not written.
    static QString failureCause(const BatchWorker::Failure& failure);
    // What the end of the run says: a run that did not go through all of
    // its `count` photos says why it ended and how many it wrote, before
    // the photos it could not write; empty for a finished run that wrote
    // every photo.
    static QString endReport(BatchWorker::Ending ending, int written, int handled, int count,
        const QVector<BatchWorker::Failure>& failures);

public slots:
    void slotUpdateInfo(const QImage& image, int nCur, int nCount);
    void slotAccept();
    void slotStop();
    void slotPause();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool startRun(const QVector<QPair<QString, QString>>& operations, const OperationDocuments& documents,
        const ExportSettings& settings);
    void reportFailures();

    QProgressBar* progressBar;
    QLabel* infoLabel;
    QPushButton* pauseButton;
    QPushButton* stopButton;
    QMWidgets::Label* previewLabel;
    BatchThread thread;
    QString outputFolder;
    bool openLocation = false;
    FolderMaker folderMaker = makeFolder;

    // Deleted once the thread has ended; it has no parent since it lives
    // on the batch thread.
    std::unique_ptr<BatchWorker> worker;
};

/*
 * Runs a batch export on a worker thread, shows its progress and tells how it ended. Both
 * startBatch() forms lead to startRun(), which ends a former run, makes the output folder and
 * gives the worker its values before it starts the thread. Progress and the end come back as
 * signals handled on the GUI thread, while stop and pause go the other way as direct calls on the
 * worker. At the end slotAccept() closes the window, shows the folder if asked to, and has the
 * report built from the worker's counts and failures.
 */
#include "batch/BatchDialog.h"

#include "batch/BatchNaming.h"
#include "batch/BatchWorker.h"
#include "batch/OutputWriting.h"
#include "dialogs/MMessageBox.h"
#include "frame/App.h"
#include "frame/Os.h"
#include "photos/PhotoReading.h"
#include "widgets/Label.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cerrno>

namespace {

// Beyond this many names the report only counts the rest.
const int maximumNamesReported = 20;

} // namespace

BatchDialog::BatchDialog(QWidget* parent)
    : QDialog(parent)
    , worker(new BatchWorker)
{
    // The thread gets a plain pointer, while the dialog's smart pointer owns the worker. The
    // worker has no QObject parent, because moveToThread() refuses an object that has one.
    thread.worker = worker.get();
    worker->moveToThread(&thread);

    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    setWindowTitle(QCoreApplication::applicationName() + tr(" Batch Process"));
    setMinimumWidth(500);

    progressBar = new QProgressBar;
    infoLabel = new QLabel;
    pauseButton = new QPushButton(tr("Pause"));
    stopButton = new QPushButton(tr("Stop"));
    previewLabel = new QMWidgets::Label;

    // Signals emitted on the worker's thread arrive here queued, through the GUI thread's event
    // loop, so these slots may touch widgets.
    connect(worker.get(), &BatchWorker::updateInfo, this, &BatchDialog::slotUpdateInfo);
    connect(worker.get(), &BatchWorker::finished, this, &BatchDialog::slotAccept);

    infoLabel->setMaximumHeight(32);
    previewLabel->setObjectName(QStringLiteral("PreviewLabel"));
    previewLabel->setMinimumSize(400, 400);
    pauseButton->setCheckable(true);

    connect(pauseButton, &QPushButton::clicked, this, &BatchDialog::slotPause);
    connect(stopButton, &QPushButton::clicked, this, &BatchDialog::slotStop);
    // Closing the window or pressing Escape ends in rejected(), which stops the run as the Stop
    // button does. The button itself leaves the window open until the worker's finished signal
    // brings slotAccept().
    connect(this, &QDialog::rejected, this, &BatchDialog::slotStop);

    progressBar->setRange(0, 100);
    pauseButton->setObjectName(QStringLiteral("BatchPauseButton"));
    stopButton->setObjectName(QStringLiteral("BatchStopButton"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(pauseButton);
    buttons->addWidget(stopButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(previewLabel);
    layout->addWidget(infoLabel);
    layout->addWidget(progressBar);
    layout->addLayout(buttons);
}

BatchDialog::~BatchDialog()
{
    // The worker finishes the photo it is on; its file is then complete.
    worker->setStop(true);
    // quit() only asks; wait() blocks until the thread has ended, since destroying a QThread that
    // still runs brings the program down.
    thread.quit();
    thread.wait();
}

bool BatchDialog::startBatch(
    const QVector<QPair<QString, QString>>& operations, const ExportSettings& settings)
{
    return startRun(operations, {}, settings);
}

bool BatchDialog::startBatch(const OperationDocuments& operations, const ExportSettings& settings)
{
    // The operations list stays empty here; startRun() passes the documents on in a call of their
    // own.
    return startRun({}, operations, settings);
}

bool BatchDialog::startRun(const QVector<QPair<QString, QString>>& operations,
    const OperationDocuments& documents, const ExportSettings& settings)
{
    // A rejected run may still be writing its last photo: its values must
    // not change under it. Its end, still queued, is taken before the new
    // run begins, so it cannot close the new run's window.
    if (thread.isRunning()) {
        worker->setStop(true);
        thread.quit();
        // Holds the GUI thread until the old run is over.
        thread.wait();
    }
    // A queued slotAccept() of the former run reads openLocation and outputFolder, so it has to
    // run before both are overwritten below.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);

    // The settings were read on the GUI thread; the worker reads none.
    const int quality = settings.format == QLatin1String("JPEG") ? settings.quality : -1;
    openLocation = settings.openLocation;

    const QString parent = QMWidgets::App::picturesDirectory(true);
    int folderError = 0;
    outputFolder = createRunFolder(parent, QDateTime::currentDateTime(), &folderError, folderMaker);
    if (folderError != 0) {
        // Every photo would fail to save, and the end would blame a folder
        // that never was.
        QMWidgets::MMessageBox::warning(nullptr, QCoreApplication::applicationName(),
            folderFailureReport(parent, folderError), QMessageBox::Ok);
        // At this point the worker has none of the new run's values and the thread has not been
        // started.
        return false;
    }

    worker->setParameters(settings.format, quality, settings.rename, settings.newName, settings.numbering,
        outputFolder, settings.photos, operations);
    if (!documents.isEmpty())
        worker->setOperationDocuments(documents);
    worker->setBackground(settings.background);
    // Until its first photo has ended the window would show where the last
    // run ended.
    progressBar->setValue(0);
    // infoText() adds one to the index, so -1 reads as 0 of the count.
    infoLabel->setText(infoText(-1, settings.photos.size()));
    thread.start();
    return true;
}

int BatchDialog::progressValue(int nCur, int nCount)
{
    // The index counts from 0: the third of 8 photos gives (2 + 1) * 100 / 8 = 37. The bound keeps
    // the result within 0 to 100, the 64-bit product leaves room for long lists, and an empty list
    // gives 0 instead of a division by zero.
    return nCount > 0 ? int(qint64(qBound(0, nCur + 1, nCount)) * 100 / nCount) : 0;
}

QString BatchDialog::infoText(int nCur, int nCount)
{
    return QStringLiteral("<CENTER><H2>") + QString::number(nCur + 1) + QStringLiteral(" of ")
        + QString::number(nCount) + QStringLiteral("</H2></CENTER>");
}

void BatchDialog::slotUpdateInfo(const QImage& image, int nCur, int nCount)
{
    previewLabel->setText(QString());
    // The worker sends a QImage, which may be used on any thread; the QPixmap is made here because
    // it belongs to the GUI thread.
    previewLabel->setScaledPixmap(QPixmap::fromImage(image));
    progressBar->setValue(progressValue(nCur, nCount));
    infoLabel->setText(infoText(nCur, nCount));
}

void BatchDialog::slotAccept()
{
    // Closes first, because this window is flagged to stay on top and the report comes in a
    // message box of its own.
    accept();
    // A folder that went during the run cannot be shown; the end says so.
    if (openLocation && QFileInfo(outputFolder).isDir())
        Os::showInFolder(outputFolder);
    // Told to quit before the report opens, so the thread need not idle while the user reads.
    thread.quit();
    reportFailures();
}

// Asks for the end without waiting for it, which keeps the window responsive. The waiting is done
// in startRun() and in the destructor.
void BatchDialog::slotStop()
{
    worker->setStop(true);
    thread.quit();
}

void BatchDialog::slotPause()
{
    // A checkable button has already switched when clicked is emitted, so isChecked() is the state
    // just chosen.
    if (pauseButton->isChecked()) {
        pauseButton->setText(tr("Resume"));
        worker->setPaused(true);
    } else {
        pauseButton->setText(tr("Pause"));
        worker->setPaused(false);
    }
}

void BatchDialog::showEvent(QShowEvent* event)
{
    // setChecked() does not emit clicked, so slotPause() is not called and the button's text has
    // to be reset by hand.
    pauseButton->setChecked(false);
    pauseButton->setText(tr("Pause"));
    progressBar->setValue(0);
    previewLabel->setScaledPixmap(QPixmap());
    previewLabel->setText(tr("<CENTER><H1>Please wait...</H1></CENTER>"));
    QDialog::showEvent(event);
}

// Gives plain text; failureReport() escapes it before it goes into the HTML.
QString BatchDialog::failureCause(const BatchWorker::Failure& failure)
{
    if (failure.reason == BatchWorker::Failure::Unreadable) {
        const QString reason = photoProblemReason(failure.problem);
        return reason.isEmpty() ? tr("could not be read") : tr("could not be read: %1").arg(reason);
    }
    // A failure other than Unreadable is taken as a failed save, and saveProblem() sorts its error
    // number into the cases below.
    QString cause;
    switch (saveProblem(failure.error)) {
    case SaveProblem::NotEncoded:
        cause = tr("the picture could not be encoded");
        break;
    case SaveProblem::DiskFull:
        cause = tr("the disk is full");
        break;
    case SaveProblem::NoPermission:
        cause = tr("no permission to write in the folder");
        break;
    case SaveProblem::ReadOnlyDisk:
        cause = tr("the disk is read-only");
        break;
    case SaveProblem::FolderGone:
        cause = tr("the folder is gone");
        break;
    case SaveProblem::Other:
        // An error without wording of its own falls back to the system's text for that number.
        cause = qt_error_string(failure.error);
        break;
    }
    return tr("could not be saved: %1").arg(cause);
}

QString BatchDialog::folderFailureReport(const QString& parent, int error)
{
    QString text;
    switch (saveProblem(error)) {
    case SaveProblem::NoPermission:
        text = tr("The export could not begin: there is no permission to write in this folder:");
        break;
    case SaveProblem::ReadOnlyDisk:
        text = tr("The export could not begin: this folder is on a read-only disk:");
        break;
    case SaveProblem::DiskFull:
        text = tr("The export could not begin: the disk of this folder is full:");
        break;
    case SaveProblem::FolderGone:
        // ENOTDIR means that a part of the path is a file, which needs other words than a missing
        // folder.
        text = error == ENOTDIR ? tr("The export could not begin: a file stands in the way of this folder:")
                                : tr("The export could not begin: this folder is gone:");
        break;
    // No picture is encoded at this stage, so NotEncoded shares the general wording.
    case SaveProblem::NotEncoded:
    case SaveProblem::Other:
        text = tr("The export could not begin: no folder could be made in this folder (%1):")
                   .arg(qt_error_string(error));
        break;
    }
    // The path on a line of its own, where it is not broken inside a name.
    return QStringLiteral("<p>") + text.toHtmlEscaped() + QStringLiteral("</p>")
        + Os::pathParagraph(QDir::cleanPath(parent));
}

QString BatchDialog::failureReport(const QVector<BatchWorker::Failure>& failures, int count)
{
    if (failures.isEmpty())
        return QString();
    QString text = tr("%1 of %2 photos could not be exported:").arg(failures.size()).arg(count);
    // Of 25 failures 20 are named and a last line says "and 5 more"; with 20 or fewer that line is
    // left out.
    const int listed = qMin(failures.size(), maximumNamesReported);
    for (int i = 0; i < listed; ++i) {
        const BatchWorker::Failure& failure = failures.at(i);
        // File names may hold characters such as & or <, which rich text would take for markup.
        text += QStringLiteral("<br>") + QDir::toNativeSeparators(failure.path).toHtmlEscaped()
            + QStringLiteral(": ") + failureCause(failure).toHtmlEscaped();
    }
    if (failures.size() > listed)
        text += QStringLiteral("<br>") + tr("and %1 more").arg(failures.size() - listed);
    return text;
}

// A finished run yields only its failures, measured against the whole list, and an empty text when
// there are none. The other endings give a sentence even without failures. A run of 50 stopped
// after 12, with 10 written and 2 failed, reads "10 of 50 photos were written" and then "2 of 12
// photos could not be exported".
QString BatchDialog::endReport(BatchWorker::Ending ending, int written, int handled, int count,
    const QVector<BatchWorker::Failure>& failures)
{
    QString ended;
    switch (ending) {
    case BatchWorker::Ending::Finished:
        return failureReport(failures, count);
    case BatchWorker::Ending::Stopped:
        ended = tr("The export was stopped. %1 of %2 photos were written.");
        break;
    case BatchWorker::Ending::DiskFull:
        ended = tr("The export was stopped because the disk is full. %1 of %2 photos were written.");
        break;
    case BatchWorker::Ending::FolderGone:
        // What it wrote went with the folder.
        ended = tr("The export was stopped because the output folder is gone. %1 of %2 photos had "
                   "been written into it.");
        break;
    }
    // arg() fills the lowest-numbered marker left, so the order of the calls matters: written goes
    // to %1, count to %2.
    ended = ended.arg(written).arg(count);
    // Those it stopped before are not failures: only the ones it went
    // through are counted.
    const QString failed = failureReport(failures, handled);
    return failed.isEmpty() ? ended : ended + QStringLiteral("<br><br>") + failed;
}

void BatchDialog::reportFailures()
{
    const BatchWorker::Ending ending = worker->ending();
    const QVector<BatchWorker::Failure> failures = worker->failures();
    const QString report
        = endReport(ending, worker->writtenCount(), worker->handledCount(), worker->fileCount(), failures);
    // Empty only for a run that finished without failures, which therefore ends with no message.
    if (report.isEmpty())
        return;
    // A stop with no failed photo is plain information; a full disk, a lost folder or a failed
    // photo makes it a warning.
    if (ending == BatchWorker::Ending::Stopped && failures.isEmpty())
        QMWidgets::MMessageBox::information(
            nullptr, QCoreApplication::applicationName(), report, QMessageBox::Ok);
    else
        QMWidgets::MMessageBox::warning(
            nullptr, QCoreApplication::applicationName(), report, QMessageBox::Ok);
}

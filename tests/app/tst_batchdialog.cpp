/*
 * Drives the export window with a real BatchWorker on its own thread, and checks the window's
 * report texts without a run. A registered slow operation gives the tests a gate: they shut it,
 * start a run, wait until slowBegun shows photos inside the operation, act on the window and open
 * it again. The gate, the counter and the settings are shared, so init() sets the main ones before
 * each test. What the worker tells arrives through the test thread's event queue, hence the waits
 * by QTRY macros or exec(). Responders for the message boxes are set up before the run starts.
 */
#include "ModalResponder.h"
#include "PhotoFixtures.h"
#include "TestSupport.h"
#include "UrlRecorder.h"

#include "batch/BatchDialog.h"
#include "batch/BatchWorker.h"
#include "batch/OutputWriting.h"
#include "dialogs/MMessageBox.h"
#include "frame/App.h"
#include "frame/Os.h"
#include "nodes/BaseNode.h"
#include "nodes/NodeRegistry.h"
#include "widgets/Label.h"
#include "window/CommonData.h"
#include "window/ItemsModel.h"
#include "window/NodesOptionsPanel.h"
#include "window/Representor.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <thread>

namespace {

using Operations = QVector<QPair<QString, QString>>;

// A kind that takes its time, and that holds the worker inside a photo
// while its gate is shut, so that a test can act at a known point of the
// run; it counts the photos it has begun.
std::atomic<int> slowBegun { 0 };
// Milliseconds a photo still spends in the operation after the gate has let it through.
std::atomic<int> slowMs { 50 };
// Written by the test and read by the export's threads. While it is false no photo leaves
// slowOperation(), so a test that shuts it has to open it before it waits for the run to end.
std::atomic<bool> gateOpen { true };

// The count rises before the wait at the gate, so slowBegun includes the photos still held there.
// A test that sees it reach 1 knows that one photo is inside and cannot go on. The image comes
// back unchanged.
QImage slowOperation(const QImage& image, const QString&)
{
    ++slowBegun;
    while (!gateOpen.load())
        QThread::msleep(2);
    QThread::msleep(slowMs.load());
    return image;
}

// Opens the gate from another thread after a while: for the moments when
// the test's own thread is blocked waiting for the worker.
void openGateLater(int ms)
{
    // The detached thread may outlive this call. It holds its own copy of ms and touches nothing
    // but the global gate, so no local of the test can go away under it.
    std::thread([ms] {
        QThread::msleep(ms);
        gateOpen = true;
    }).detach();
}

const QString slowName = QStringLiteral("Test: slow");

// A flow of one step. slowOperation() ignores its second argument, so the parameters can stay
// empty.
Operations slowFlow()
{
    return { qMakePair(slowName, QString()) };
}

void setSetting(const QString& key, const QVariant& value)
{
    QMWidgets::App::instance()->setSetting(key, value);
}

// Finds the window's parts from outside. The pointers belong to the dialog, so a Widgets object
// must not be used after its dialog is gone.
struct Widgets {
    explicit Widgets(BatchDialog& dialog)
        : bar(dialog.findChild<QProgressBar*>())
        , pause(dialog.findChild<QPushButton*>("BatchPauseButton"))
        , stop(dialog.findChild<QPushButton*>("BatchStopButton"))
        , preview(dialog.findChild<QMWidgets::Label*>("PreviewLabel"))
    {
        // The info line has no object name to search by. It is recognised as the one label that is
        // a plain QLabel and not a QMWidgets::Label; with several such labels the last would win,
        // and with none info stays null.
        for (QLabel* label : dialog.findChildren<QLabel*>())
            if (label != preview && !qobject_cast<QMWidgets::Label*>(label))
                info = label;
    }
    QProgressBar* bar;
    QPushButton* pause;
    QPushButton* stop;
    QMWidgets::Label* preview;
    QLabel* info = nullptr;
};

// What the worker tells from the export's thread, counted on the test's
// thread: the counts reach the test through its event queue, in order with
// the dialog's own handling of the same signals. A spy on the worker itself
// is filled on the export's thread while the test reads it.
struct WorkerEvents : QObject {
    explicit WorkerEvents(BatchWorker* worker)
    {
        // With this object as the context, Qt queues the call to the thread the object lives in,
        // and drops the connection when the object is destroyed.
        connect(worker, &BatchWorker::updateInfo, this, [this] { ++progress; });
        connect(worker, &BatchWorker::finished, this, [this] { ++finished; });
    }
    // Plain integers are enough, because they are both raised and read on the test's thread.
    int progress = 0;
    int finished = 0;
};

// The tests that hold one photo at the gate follow the photo at hand: one
// photo at a time. The photos in flight together are tested with the worker.
void onePhotoAtATime(BatchDialog& dialog)
{
    // Callers set this before startBatch(). Then slowBegun == 1 means that p0 is at the gate and
    // p1 has not been begun.
    dialog.batchWorker()->setMaximumPhotosInFlight(1);
}

// Answers the box that says how a stopped run ended, and nothing else (not
// the progress window, which is modal while it runs by exec()).
void answerTheEnd(GwTest::ModalResponder& responder)
{
    responder.setFilter(GwTest::ModalResponder::ofType<QMWidgets::MMessageBox>());
}

QStringList filesIn(const QString& folder)
{
    // Two limits matter to callers: hidden files are left out, and a folder that does not exist
    // gives the same empty list as an empty one. The sort is by characters, so p10.png would come
    // before p2.png.
    QStringList names = QDir(folder).entryList(QDir::Files);
    names.sort();
    return names;
}

} // namespace

// QtTest runs the private slots on one object, so the input folder and the list of shown folders
// last for the whole program. init() runs again before each test function and each data row.
class TestBatchDialog : public QObject {
    Q_OBJECT

private:
    QTemporaryDir inputs;
    // The folders the program asked to have shown, recorded by the call that initTestCase()
    // installs in place of a file manager.
    QList<QUrl> shownFolders;

    // `count` photos of 32 × 16 named p0.png, p1.png …
    QList<QUrl> photos(int count, const QString& prefix = QStringLiteral("p"))
    {
        // The names repeat from call to call, so a later call writes over the files of an earlier
        // one. A run that still reads them has to be over first.
        QList<QUrl> urls;
        for (int i = 0; i < count; ++i) {
            const QString path = inputs.path() + QLatin1Char('/') + prefix + QString::number(i) + ".png";
            PhotoFixtures::twoColours(32, 16, Qt::red, Qt::blue).save(path, "PNG");
            urls << QUrl::fromLocalFile(path);
        }
        return urls;
    }
    // startBatch() is given no photos; it takes them from this shared model, so a test loads them
    // before it starts the run.
    void load(const QList<QUrl>& urls) { CommonData::instance()->model()->setItems(urls); }

private slots:
    void initTestCase()
    {
        // The kind has to be registered before any run names it in its flow, since slowFlow()
        // refers to the operation by name alone.
        NodeKind slow;
        slow.name = slowName;
        slow.processXml = &slowOperation;
        QVERIFY(NodeRegistry::add(slow));
        // Returning true reports the folder as shown, so no error about a missing file manager
        // comes up in the tests that turn KeyOpenLocation on.
        Os::setShowItemsCall([this](const QUrl& url) {
            shownFolders << url;
            return true;
        });
        setSetting("AutoReminder", false);
    }

    void init()
    {
        shownFolders.clear();
        slowBegun = 0;
        slowMs = 50;
        gateOpen = true;
        // With these values a run keeps the photos' own base names and writes PNG, so p0.png is
        // expected back as p0.png, and no folder is shown unless a test asks for it.
        setSetting("KeyOpenLocation", false);
        setSetting("KeyFormat", "PNG");
        setSetting("KeyRename", false);
        setSetting("KeyBackground", "#ffffff");
    }

    void windowAsBuilt()
    {
        BatchDialog dialog;
        Widgets w(dialog);
        // Checked first, because the lines below use the pointers without looking.
        QVERIFY(w.bar && w.pause && w.stop && w.preview && w.info);
        QCOMPARE(dialog.windowTitle(), QString("Glintwave Batch Process"));
        // Qt adds the system menu hint to what the dialog asks for.
        const Qt::WindowFlags asked = Qt::Window | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint;
        // The sum of the three flags: 0x1 for the window, 0x1000 for the title and 0x40000 for
        // staying on top. The next check masks with it, so further hints do not matter.
        QCOMPARE(int(asked), 0x41001);
        QCOMPARE(dialog.windowFlags() & asked, asked);
        QCOMPARE(dialog.windowType(), Qt::Window);
        QCOMPARE(dialog.minimumWidth(), 500);
        QCOMPARE(w.preview->minimumSize(), QSize(400, 400));
        QCOMPARE(w.info->maximumHeight(), 32);
        QCOMPARE(w.bar->minimum(), 0);
        QCOMPARE(w.bar->maximum(), 100);
        QVERIFY(w.pause->isCheckable());
        QCOMPARE(w.stop->text(), QString("Stop"));
        QVERIFY(dialog.parent() == nullptr);
    }

    void showingResetsTheDisplay()
    {
        BatchDialog dialog;
        Widgets w(dialog);
        // Leaves traces of a run, a picture, a bar value and a pressed pause button, so that the
        // reset has something to clear.
        dialog.slotUpdateInfo(PhotoFixtures::twoColours(8, 8, Qt::red, Qt::red), 1, 3);
        w.pause->click();
        QCOMPARE(w.pause->text(), QString("Resume"));
        // No run is started here, so the reset comes from the showing itself and not from
        // startBatch().
        dialog.show();
        QVERIFY(!w.pause->isChecked());
        QCOMPARE(w.pause->text(), QString("Pause"));
        QCOMPARE(w.bar->value(), 0);
        QCOMPARE(w.preview->text(), QString("<CENTER><H1>Please wait...</H1></CENTER>"));
        // The info line keeps its text until the run's first photo.
        QCOMPARE(w.info->text(), QString("<CENTER><H2>2 of 3</H2></CENTER>"));
        dialog.hide();
    }

    void progressLine_data()
    {
        QTest::addColumn<int>("nCur");
        QTest::addColumn<int>("nCount");
        QTest::addColumn<int>("bar");
        QTest::addColumn<QString>("info");
        // The bar shows the share the line counts as done.
        QTest::newRow("first of three") << 0 << 3 << 33 << "1 of 3";
        // nCur counts from zero and the share is rounded down: (1 + 1) * 100 / 3 = 66.67 gives 66,
        // and the seventh of eight, 87.5, gives 87.
        QTest::newRow("second of three") << 1 << 3 << 66 << "2 of 3";
        QTest::newRow("last of three") << 2 << 3 << 100 << "3 of 3";
        QTest::newRow("only photo") << 0 << 1 << 100 << "1 of 1";
        QTest::newRow("first of thirty") << 0 << 30 << 3 << "1 of 30";
        QTest::newRow("last of a hundred") << 99 << 100 << 100 << "100 of 100";
        QTest::newRow("seventh of eight") << 6 << 8 << 87 << "7 of 8";
    }
    void progressLine()
    {
        QFETCH(int, nCur);
        QFETCH(int, nCount);
        QFETCH(int, bar);
        QFETCH(QString, info);
        BatchDialog dialog;
        Widgets w(dialog);
        // A waiting text is put in first, to show that the first picture takes its place.
        w.preview->setText("<CENTER><H1>Please wait...</H1></CENTER>");
        dialog.slotUpdateInfo(PhotoFixtures::twoColours(8, 8, Qt::red, Qt::red), nCur, nCount);
        QCOMPARE(w.bar->value(), bar);
        QCOMPARE(w.info->text(), "<CENTER><H2>" + info + "</H2></CENTER>");
        QVERIFY(w.preview->text().isEmpty());
    }

    void runShowsEachPhoto()
    {
        load(photos(3));
        BatchDialog dialog;
        Widgets w(dialog);
        QList<int> bars;
        QStringList lines;
        // The call runs on the test's thread after the dialog's own handling of the signal, so it
        // reads the bar and the line already set for that photo. Run before it, it would record 0,
        // 33, 66.
        connect(dialog.batchWorker(), &BatchWorker::updateInfo, this, [&] {
            bars << w.bar->value();
            lines << w.info->text();
        });
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        // An empty flow: the photos are only read and written. What the worker tells before exec()
        // waits in the event queue, so no photo is missed.
        dialog.startBatch(Operations(), Representor::exportSettings());
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QCOMPARE(accepted.count(), 1);
        QCOMPARE(bars, (QList<int> { 33, 66, 100 }));
        QCOMPARE(lines,
            (QStringList { "<CENTER><H2>1 of 3</H2></CENTER>", "<CENTER><H2>2 of 3</H2></CENTER>",
                "<CENTER><H2>3 of 3</H2></CENTER>" }));
        // The window closes on the worker's last signal, when the thread may still be winding up.
        // Its end is therefore waited for separately.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.batchThread()->isRunning(), 60000);
    }

    void exportWithTheStoredSettings()
    {
        // A transparent photo, an unreadable one and an opaque one, renamed
        // by odd numbers into JPEG flattened onto green.
        QImage clear(16, 16, QImage::Format_ARGB32);
        clear.fill(Qt::transparent);
        const QString clearPath = inputs.path() + "/clear.png";
        clear.save(clearPath);
        const QString brokenPath = inputs.path() + "/broken.jpg";
        // The file exists and has a picture's suffix, but its bytes cannot be decoded, so it fails
        // in reading and not in being found.
        PhotoFixtures::writeFile(brokenPath, "no picture here");
        load({ QUrl::fromLocalFile(clearPath), QUrl::fromLocalFile(brokenPath), photos(1).first() });

        setSetting("KeyFormat", "JPEG");
        setSetting("KeyQuality", 90);
        setSetting("KeyBackground", "#00ff00");
        setSetting("KeyRename", true);
        setSetting("KeyNewName", "Trip");
        setSetting("KeyNumbers", 1);
        setSetting("KeyOpenLocation", true);

        BatchDialog dialog;
        GwTest::ModalResponder responder(GwTest::ModalResponder::clickButton(QMessageBox::Ok));
        dialog.startBatch(Operations(), Representor::exportSettings());
        // Settings changed once the run has started do not reach it.
        setSetting("KeyFormat", "PNG");
        setSetting("KeyBackground", "#ff0000");
        dialog.show();
        QTRY_VERIFY_WITH_TIMEOUT(responder.answered(), 60000);

        const QString folder = dialog.outputFolderPath();
        QVERIFY(folder.startsWith(QMWidgets::App::picturesDirectory(false)));
        QVERIFY(QRegularExpression("/\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}-\\d{2}(-\\d+)?/$")
                    .match(folder)
                    .hasMatch());
        // The number follows the place in the list, 2 * i + 1: the clear photo at 0 gets 1, the
        // broken one at 1 would have had 3, and p0.png at 2 gets 5. A lost photo leaves its number
        // unused.
        QCOMPARE(filesIn(folder), (QStringList { "Trip1.jpg", "Trip5.jpg" }));
        const QImage flattened(folder + "Trip1.jpg");
        // JPEG does not keep colours exactly, so the green is compared with some room. Green
        // rather than red also shows that the later change of KeyBackground stayed out of the run.
        QVERIFY(PhotoFixtures::sameColour(flattened.pixel(8, 8), QColor(0, 255, 0), 10));
        QCOMPARE(shownFolders.size(), 1);
        QCOMPARE(shownFolders.first().toLocalFile(), QFileInfo(folder).absoluteFilePath());

        // The end names what was lost.
        QVERIFY2(responder.seenText().contains("1 of 3 photos could not be exported"),
            qPrintable(responder.seenText()));
        QVERIFY(responder.seenText().contains(brokenPath));
        QVERIFY(!dialog.isVisible());
    }

    void failureReportText()
    {
        QVector<BatchWorker::Failure> failures;
        QCOMPARE(BatchDialog::failureReport(failures, 4), QString());
        // Three more failures than the report lists: p0 to p19 make twenty lines and the remaining
        // 23 - 20 = 3 are only counted. Photo 3 alone has the other reason, and the angle brackets
        // in the names must come out escaped, as the report is rich text.
        for (int i = 0; i < 23; ++i)
            failures.append({ QString("/in/p%1<b>.jpg").arg(i),
                i == 3 ? BatchWorker::Failure::NotSaved : BatchWorker::Failure::Unreadable });
        const QString report = BatchDialog::failureReport(failures, 30);
        QVERIFY(report.startsWith("23 of 30 photos could not be exported:"));
        QVERIFY(report.contains("/in/p0&lt;b&gt;.jpg: could not be read"));
        QVERIFY(report.contains("/in/p3&lt;b&gt;.jpg: could not be saved"));
        QVERIFY(report.contains("/in/p19&lt;b&gt;.jpg"));
        QVERIFY(!report.contains("/in/p20"));
        QVERIFY(report.endsWith("and 3 more"));
    }

    // Every line says why its photo was not written.
    void failureLinesSayWhy_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<int>("problem");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("line");
        // The columns hold plain integers, so the enumerators are converted here and cast back in
        // the test.
        const int unreadable = BatchWorker::Failure::Unreadable;
        const int notSaved = BatchWorker::Failure::NotSaved;
        QTest::newRow("unreadable photo")
            << unreadable << int(PhotoProblem::Unreadable) << 0 << "/in/a.jpg: could not be read";
        QTest::newRow("cut-off photo") << unreadable << int(PhotoProblem::Incomplete) << 0
                                       << "/in/a.jpg: could not be read: the file is cut off";
        QTest::newRow("damaged photo") << unreadable << int(PhotoProblem::Damaged) << 0
                                       << "/in/a.jpg: could not be read: the file is damaged";
        QTest::newRow("photo of too many scans")
            << unreadable << int(PhotoProblem::TooManyScans) << 0
            << "/in/a.jpg: could not be read: it has too many scans to read";
        QTest::newRow("GIF of an empty first frame")
            << unreadable << int(PhotoProblem::EmptyFrame) << 0
            << "/in/a.jpg: could not be read: its first frame has no pixels";
        QTest::newRow("vanished photo") << unreadable << int(PhotoProblem::Missing) << 0
                                        << "/in/a.jpg: could not be read: the file is gone";
        QTest::newRow("photo too large")
            << unreadable << int(PhotoProblem::TooLarge) << 0
            << "/in/a.jpg: could not be read: it has more pixels than can be opened";
        // The two rows for a full disk and a used-up quota share one wording, though the system
        // reports them with different errors.
        QTest::newRow("disk full") << notSaved << 0 << ENOSPC
                                   << "/in/a.jpg: could not be saved: the disk is full";
        QTest::newRow("quota used up")
            << notSaved << 0 << EDQUOT << "/in/a.jpg: could not be saved: the disk is full";
        QTest::newRow("read-only folder")
            << notSaved << 0 << EACCES
            << "/in/a.jpg: could not be saved: no permission to write in the folder";
        QTest::newRow("removed run folder")
            << notSaved << 0 << ENOENT << "/in/a.jpg: could not be saved: the folder is gone";
        // An error of 0 on a photo that was not saved means that no system call failed, which the
        // report takes as a picture that could not be encoded.
        QTest::newRow("not encoded") << notSaved << 0 << 0
                                     << "/in/a.jpg: could not be saved: the picture could not be encoded";
        // An error without a sentence of its own falls back on the system's text. The row builds
        // it by the same call, because the wording depends on the platform.
        QTest::newRow("anything else")
            << notSaved << 0 << EIO << "/in/a.jpg: could not be saved: " + qt_error_string(EIO);
    }
    void failureLinesSayWhy()
    {
        QFETCH(int, reason);
        QFETCH(int, problem);
        QFETCH(int, error);
        QFETCH(QString, line);
        const BatchWorker::Failure failure { "/in/a.jpg", BatchWorker::Failure::Reason(reason),
            PhotoProblem(problem), error };
        QCOMPARE(
            BatchDialog::failureReport({ failure }, 5), "1 of 5 photos could not be exported:<br>" + line);
    }

    // A run that ended early says how, and how many photos it wrote; those
    // it stopped before are not counted as failures.
    void endOfTheRun_data()
    {
        QTest::addColumn<int>("ending");
        QTest::addColumn<int>("written");
        QTest::addColumn<int>("handled");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<QString>("report");
        const int finished = int(BatchWorker::Ending::Finished);
        const int stopped = int(BatchWorker::Ending::Stopped);
        const int diskFull = int(BatchWorker::Ending::DiskFull);
        // The placeholder takes the number of photos handled, not the run's total. With 87 written
        // and one failed, 88 were handled, so the text says 1 of 88 while the sentence before it
        // counts out of 1000.
        const QString failure = "<br><br>1 of %1 photos could not be exported:<br>/in/a.jpg: could not be "
                                "saved: the disk is full";
        QTest::newRow("finished") << finished << 1000 << 1000 << false << QString();
        // A run that went through its whole list gets no opening sentence, just the list of
        // failures, and with none the report is empty.
        QTest::newRow("finished with a failure")
            << finished << 999 << 1000 << true
            << "1 of 1000 photos could not be exported:<br>/in/a.jpg: could not be saved: the disk is full";
        QTest::newRow("stopped") << stopped << 88 << 88 << false
                                 << "The export was stopped. 88 of 1000 photos were written.";
        QTest::newRow("stopped with a failure")
            << stopped << 87 << 88 << true
            << "The export was stopped. 87 of 1000 photos were written." + failure.arg(88);
        QTest::newRow("stopped before the first")
            << stopped << 0 << 0 << false << "The export was stopped. 0 of 1000 photos were written.";
        // The photo that met the full disk counts as handled but not as written: 20 + 1 = 21.
        QTest::newRow("disk full")
            << diskFull << 20 << 21 << true
            << "The export was stopped because the disk is full. 20 of 1000 photos were written."
                + failure.arg(21);
        QTest::newRow("folder gone")
            << int(BatchWorker::Ending::FolderGone) << 95 << 96 << true
            << "The export was stopped because the output folder is gone. 95 of 1000 photos had been "
               "written into it."
                + failure.arg(96);
    }
    void endOfTheRun()
    {
        QFETCH(int, ending);
        QFETCH(int, written);
        QFETCH(int, handled);
        QFETCH(bool, failed);
        QFETCH(QString, report);
        QVector<BatchWorker::Failure> failures;
        if (failed)
            failures.append({ "/in/a.jpg", BatchWorker::Failure::NotSaved, PhotoProblem::None, ENOSPC });
        QCOMPARE(
            BatchDialog::endReport(BatchWorker::Ending(ending), written, handled, 1000, failures), report);
    }

    // Through the window: a Stop part of the way says so at the end, with
    // the number of photos written.
    void stoppedRunSaysHowManyWereWritten()
    {
        // Four photos, so that the Stop leaves some undone: p0 ends during the pause, p1 is at
        // hand when Stop is pressed, and p2 and p3 are never made.
        load(photos(4));
        BatchDialog dialog;
        onePhotoAtATime(dialog);
        Widgets w(dialog);
        GwTest::ModalResponder responder(GwTest::ModalResponder::clickButton(QMessageBox::Ok));
        answerTheEnd(responder);
        gateOpen = false;
        dialog.startBatch(slowFlow(), Representor::exportSettings());
        dialog.show();
        // Paused inside the first photo, which then ends; the Stop lets the
        // photo at hand end too.
        QTRY_VERIFY_WITH_TIMEOUT(slowBegun == 1, 60000);
        w.pause->click();
        gateOpen = true;
        // Waits until the worker really stands in its pause. A Stop pressed while p0 was still
        // under way would leave the number of files to chance.
        QTRY_VERIFY_WITH_TIMEOUT(dialog.batchWorker()->pauseHolds() > 0, 60000);
        w.stop->click();
        QTRY_VERIFY_WITH_TIMEOUT(responder.answered(), 60000);
        QCOMPARE(filesIn(dialog.outputFolderPath()), (QStringList { "p0.png", "p1.png" }));
        QCOMPARE(responder.seenText(), QString("The export was stopped. 2 of 4 photos were written."));
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.batchThread()->isRunning(), 60000);
    }

    // Through the window: a disk found full ends the run at once and says
    // so, naming the photo it could not save.
    void fullDiskEndsTheRunAndSaysSo()
    {
        load(photos(5));
        BatchDialog dialog;
        int saves = 0;
        dialog.batchWorker()->setSaver([&saves](const QString& path, const QByteArray& bytes, int* error) {
            if (++saves == 2) {
                *error = ENOSPC;
                return false;
            }
            return saveWhole(path, bytes, error);
        });
        GwTest::ModalResponder responder(GwTest::ModalResponder::clickButton(QMessageBox::Ok));
        answerTheEnd(responder);
        dialog.startBatch(Operations(), Representor::exportSettings());
        dialog.show();
        QTRY_VERIFY_WITH_TIMEOUT(responder.answered(), 60000);
        // Exactly two attempts: after the full disk no save is tried for the photos that remain.
        // The photo named below is p1, so the saves went in the order of the list.
        QCOMPARE(saves, 2);
        QCOMPARE(filesIn(dialog.outputFolderPath()), QStringList { "p0.png" });
        const QString text = responder.seenText();
        QVERIFY2(
            text.startsWith("The export was stopped because the disk is full. 1 of 5 photos were written."),
            qPrintable(text));
        QVERIFY2(text.contains("p1.png: could not be saved: the disk is full"), qPrintable(text));
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.batchThread()->isRunning(), 60000);
    }

    // Through the window: an output folder removed once the first photo
    // is in it ends the run at the next one, and the end says that the
    // folder is gone and how many photos had been written into it.
    void vanishedFolderEndsTheRunAndSaysSo()
    {
        load(photos(5));
        // A folder that is gone cannot be shown: asking a file manager to
        // would end in a false "no file manager" instead.
        setSetting("KeyOpenLocation", true);
        GwTest::UrlRecorder opened;
        BatchDialog dialog;
        int saves = 0;
        dialog.batchWorker()->setSaver([&saves](const QString& path, const QByteArray& bytes, int* error) {
            // The real save comes first and the folder is removed after it, so the first photo
            // counts as written. The second save then fails by itself on the missing folder, with
            // an error that is not made up here.
            const bool saved = saveWhole(path, bytes, error);
            if (++saves == 1)
                QDir(QFileInfo(path).absolutePath()).removeRecursively();
            return saved;
        });
        GwTest::ModalResponder responder(GwTest::ModalResponder::clickButton(QMessageBox::Ok));
        answerTheEnd(responder);
        dialog.startBatch(Operations(), Representor::exportSettings());
        dialog.show();
        QTRY_VERIFY_WITH_TIMEOUT(responder.answered(), 60000);
        QCOMPARE(saves, 2);
        QVERIFY(!QFileInfo::exists(dialog.outputFolderPath()));
        const QString text = responder.seenText();
        QVERIFY2(
            text.startsWith("The export was stopped because the output folder is gone. 1 of 5 photos had "
                            "been written into it.<br><br>1 of 2 photos could not be exported:"),
            qPrintable(text));
        QVERIFY2(text.contains("p1.png: could not be saved: the folder is gone"), qPrintable(text));
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.batchThread()->isRunning(), 60000);
        // Although KeyOpenLocation is on, neither the installed call nor the recorder may have
        // been asked for the folder.
        QVERIFY(shownFolders.isEmpty());
        QVERIFY(opened.urls().isEmpty());
    }

    // A pictures folder where no folder may be made (no permission, a
    // read-only disk) ends the export before it begins, and says so with
    // the folder's path, not that a folder is gone.
    void runFolderRefusedSaysWhyBeforeTheRun_data()
    {
        QTest::addColumn<int>("refusal");
        QTest::addColumn<QString>("cause");
        // The placeholder is filled in by the test, once the pictures folder of the machine is
        // known.
        const QString path = "<p style=\"white-space:pre\">%1</p>";
        QTest::newRow("no permission")
            << EACCES
            << "<p>The export could not begin: there is no permission to write in this folder:</p>" + path;
        QTest::newRow("operation not permitted")
            << EPERM
            << "<p>The export could not begin: there is no permission to write in this folder:</p>" + path;
        QTest::newRow("read-only disk")
            << EROFS << "<p>The export could not begin: this folder is on a read-only disk:</p>" + path;
    }
    void runFolderRefusedSaysWhyBeforeTheRun()
    {
        QFETCH(int, refusal);
        QFETCH(QString, cause);
        load(photos(2));
        setSetting("KeyOpenLocation", true);
        QStringList asked;
        BatchDialog dialog;
        WorkerEvents events(dialog.batchWorker());
        const QString parent = QMWidgets::App::picturesDirectory(true);
        dialog.setFolderMaker([&asked, refusal](const QString& path) {
            asked << path;
            return refusal;
        });
        GwTest::ModalResponder responder(GwTest::ModalResponder::clickButton(QMessageBox::Ok));
        answerTheEnd(responder);
        // The box comes up inside startBatch(), so it has been answered by the time the call
        // returns false. The thread must not have been started.
        QVERIFY(!dialog.startBatch(Operations(), Representor::exportSettings()));
        QVERIFY(responder.answered());
        // A run of the same second may have taken the first name.
        QVERIFY(!asked.isEmpty());
        // Each name that was tried has to lie directly in the pictures folder, which is the folder
        // the message then blames.
        for (const QString& path : std::as_const(asked))
            QVERIFY2(QFileInfo(path).absolutePath() == QDir::cleanPath(parent), qPrintable(path));
        QVERIFY(!QFileInfo::exists(asked.last()));
        const QString text = responder.seenText();
        QCOMPARE(text, cause.arg(QDir::cleanPath(parent)));
        QVERIFY(!dialog.batchThread()->isRunning());
        QVERIFY(!dialog.isVisible());
        // Delivers whatever might still be queued; without this a count of 0 could merely mean
        // that the signal had not arrived yet.
        QCoreApplication::processEvents();
        QCOMPARE(events.finished, 0);
        QVERIFY(shownFolders.isEmpty());
    }

    // The sentence, then the folder's path in a paragraph of its own that
    // Qt does not break inside a name.
    void runFolderFailureText_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("sentence");
        const QString begin = "The export could not begin: ";
        QTest::newRow("no permission") << EACCES << begin + "there is no permission to write in this folder:";
        QTest::newRow("read-only disk") << EROFS << begin + "this folder is on a read-only disk:";
        QTest::newRow("disk full") << ENOSPC << begin + "the disk of this folder is full:";
        QTest::newRow("folder removed") << ENOENT << begin + "this folder is gone:";
        QTest::newRow("a file in the way") << ENOTDIR << begin + "a file stands in the way of this folder:";
        // The system's own text goes in brackets. As it may hold characters that mean something in
        // HTML, the test escapes the whole sentence before comparing.
        QTest::newRow("anything else")
            << EIO << begin + "no folder could be made in this folder (" + qt_error_string(EIO) + "):";
    }
    void runFolderFailureText()
    {
        QFETCH(int, error);
        QFETCH(QString, sentence);
        // The closing slash of the path is dropped and its ampersand escaped.
        QCOMPARE(BatchDialog::folderFailureReport("/p/Glint & Co-op/", error),
            "<p>" + sentence.toHtmlEscaped() + "</p><p style=\"white-space:pre\">/p/Glint &amp; Co-op</p>");
    }

    // The window shows the new run's count from its start, not where the
    // last run ended, until the new run's first photo has ended.
    void newRunStartsItsCountAtZero()
    {
        load(photos(3));
        BatchDialog dialog;
        Widgets w(dialog);
        // A complete first run leaves 3 of 3 and a full bar behind, which is the state the second
        // run must not show.
        dialog.startBatch(Operations(), Representor::exportSettings());
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QCOMPARE(w.info->text(), QString("<CENTER><H2>3 of 3</H2></CENTER>"));
        // The next load writes p0.png to p2.png again, so the first run's thread has to be over.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.batchThread()->isRunning(), 60000);

        load(photos(24));
        onePhotoAtATime(dialog);
        WorkerEvents events(dialog.batchWorker());
        GwTest::ModalResponder end(GwTest::ModalResponder::clickButton(QMessageBox::Ok));
        answerTheEnd(end);
        gateOpen = false;
        dialog.startBatch(slowFlow(), Representor::exportSettings());
        QCOMPARE(w.info->text(), QString("<CENTER><H2>0 of 24</H2></CENTER>"));
        QCOMPARE(w.bar->value(), 0);
        dialog.show();
        QTRY_VERIFY_WITH_TIMEOUT(slowBegun == 1, 60000);
        // Empties the queue first, so that the count of 0 below shows that no photo has ended and
        // not that its signal is still waiting.
        QCoreApplication::processEvents();
        QCOMPARE(events.progress, 0);
        QCOMPARE(w.info->text(), QString("<CENTER><H2>0 of 24</H2></CENTER>"));
        QCOMPARE(w.bar->value(), 0);

        // The Stop is set while p0 is still held. Set after the gate opens, it could let further
        // photos of the 24 through.
        dialog.batchWorker()->setStop(true);
        gateOpen = true;
        QTRY_COMPARE_WITH_TIMEOUT(events.finished, 1, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.batchThread()->isRunning(), 60000);
    }

    void pauseHoldsBeforeTheNextPhoto()
    {
        load(photos(4));
        BatchDialog dialog;
        onePhotoAtATime(dialog);
        Widgets w(dialog);
        WorkerEvents events(dialog.batchWorker());
        gateOpen = false;
        dialog.startBatch(slowFlow(), Representor::exportSettings());
        dialog.show();
        QTRY_VERIFY_WITH_TIMEOUT(slowBegun == 1, 60000);
        // p0 is inside the operation at this moment, so the pause can take effect only before p1.
        w.pause->click();
        QCOMPARE(w.pause->text(), QString("Resume"));
        QVERIFY(dialog.batchWorker()->isPaused());

        // The photo at hand is finished; the next one waits.
        gateOpen = true;
        QTRY_COMPARE_WITH_TIMEOUT(filesIn(dialog.outputFolderPath()), QStringList { "p0.png" }, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(dialog.batchWorker()->pauseHolds() > 0, 60000);
        // Still one photo begun: the worker has written p0 and waits without having entered the
        // next operation.
        QCOMPARE(int(slowBegun), 1);
        QCOMPARE(events.finished, 0);

        // The second click takes the check off the button, and this alone lets the run go on to
        // its end.
        w.pause->click();
        QCOMPARE(w.pause->text(), QString("Pause"));
        QVERIFY(!dialog.batchWorker()->isPaused());
        QTRY_COMPARE_WITH_TIMEOUT(events.finished, 1, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 60000);
        QCOMPARE(
            filesIn(dialog.outputFolderPath()), (QStringList { "p0.png", "p1.png", "p2.png", "p3.png" }));
    }

    void stopWhilePausedWritesThePhotoAtHand()
    {
        load(photos(3));
        BatchDialog dialog;
        GwTest::ModalResponder end(GwTest::ModalResponder::clickButton(QMessageBox::Ok));
        answerTheEnd(end);
        Widgets w(dialog);
        WorkerEvents events(dialog.batchWorker());
        dialog.startBatch(slowFlow(), Representor::exportSettings());
        dialog.show();
        // Paused before the first photo.
        w.pause->click();
        QTRY_VERIFY_WITH_TIMEOUT(dialog.batchWorker()->pauseHolds() > 0, 60000);
        QCOMPARE(int(slowBegun), 0);
        QVERIFY(filesIn(dialog.outputFolderPath()).isEmpty());

        // The photo the pause held back counts as the one at hand although its operation has not
        // begun. Stop ends the pause, p0 is made and written, and the worker ends there, hence 1
        // of 3.
        w.stop->click();
        // Stop leaves the window open until the worker has ended.
        QVERIFY(dialog.isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(events.finished, 1, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 60000);
        // The window was closed by the worker's end and not by a rejection, so its result is
        // Accepted even for a stopped run.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(filesIn(dialog.outputFolderPath()), QStringList { "p0.png" });
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.batchThread()->isRunning(), 60000);
        QVERIFY(end.answered());
        QCOMPARE(end.seenText(), QString("The export was stopped. 1 of 3 photos were written."));
    }

    void stopAtOnceAfterTheStart_data()
    {
        QTest::addColumn<bool>("beforeTheWindowShows");
        QTest::newRow("before the window shows") << true;
        QTest::newRow("as the window shows") << false;
    }
    void stopAtOnceAfterTheStart()
    {
        QFETCH(bool, beforeTheWindowShows);
        load(photos(3));
        setSetting("KeyOpenLocation", true);
        BatchDialog dialog;
        GwTest::ModalResponder end(GwTest::ModalResponder::clickButton(QMessageBox::Ok));
        // Only the message about the end is to be answered; the progress window, modal under
        // exec(), has to close by itself.
        answerTheEnd(end);
        Widgets w(dialog);
        // Should the end never come, this ends the test instead of hanging.
        QTimer::singleShot(10000, &dialog, &QDialog::reject);
        dialog.startBatch(slowFlow(), Representor::exportSettings());
        if (beforeTheWindowShows)
            w.stop->click();
        else
            QTimer::singleShot(0, w.stop, &QPushButton::click);
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        // Pressed before the thread starts, the Stop is there before the
        // worker's first look. Pressed from the window's loop, it races the
        // worker's start on a busy machine: a photo may have begun its step,
        // and is then dropped, never written.
        if (beforeTheWindowShows)
            QCOMPARE(int(slowBegun), 0);
        // Unlike a Stop that ends a pause, this one lets no photo be written, not even the first.
        // The run's folder is still made and shown once.
        QVERIFY(filesIn(dialog.outputFolderPath()).isEmpty());
        QCOMPARE(shownFolders.size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.batchThread()->isRunning(), 60000);
    }

    void escapeClosesAtOnceAndTheWorkerEndsItsPhoto()
    {
        load(photos(3));
        setSetting("KeyOpenLocation", true);
        BatchDialog dialog;
        GwTest::ModalResponder end(GwTest::ModalResponder::clickButton(QMessageBox::Ok));
        answerTheEnd(end);
        onePhotoAtATime(dialog);
        WorkerEvents events(dialog.batchWorker());
        // Escape once the worker is inside its first photo.
        gateOpen = false;
        // exec() keeps the test's thread until the window closes, so the key press has to come
        // from inside its event loop. The timer looks every 5 ms for the worker to be in the photo
        // and the window to be visible.
        QTimer escape;
        escape.setInterval(5);
        connect(&escape, &QTimer::timeout, &dialog, [&] {
            if (slowBegun >= 1 && dialog.isVisible()) {
                escape.stop();
                QTest::keyClick(&dialog, Qt::Key_Escape);
            }
        });
        escape.start();
        dialog.startBatch(slowFlow(), Representor::exportSettings());
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
        // The gate is still shut, so the worker cannot have ended: the window closed without
        // waiting for it. The folder is not shown yet either.
        QCOMPARE(events.finished, 0);
        QVERIFY(shownFolders.isEmpty());

        gateOpen = true;
        QTRY_COMPARE_WITH_TIMEOUT(events.finished, 1, 60000);
        // Stopped, the photo goes no further than the step it was on: it is
        // never encoded nor written.
        QCOMPARE(filesIn(dialog.outputFolderPath()), QStringList());
        QCOMPARE(int(slowBegun), 1);
        // The folder is shown once the worker has ended, even though the window was closed long
        // before.
        QTRY_COMPARE_WITH_TIMEOUT(shownFolders.size(), 1, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.batchThread()->isRunning(), 60000);
    }

    void destructionWaitsForThePhotoAtHand()
    {
        load(photos(3));
        // Made on the heap so that the test decides when the destructor runs and can time it.
        auto* dialog = new BatchDialog;
        onePhotoAtATime(*dialog);
        gateOpen = false;
        dialog->startBatch(slowFlow(), Representor::exportSettings());
        dialog->show();
        QTRY_VERIFY_WITH_TIMEOUT(slowBegun == 1, 60000);
        // Taken now, because the dialog can no longer be asked once it is deleted.
        const QString folder = dialog->outputFolderPath();
        // Started before the gate's own wait, so that the gate opens later
        // on this clock however the threads are scheduled.
        QElapsedTimer clock;
        clock.start();
        openGateLater(150);
        // The destructor blocks this thread until the worker has ended, which is why another
        // thread has to open the gate. Without that wait the delete would return well before the
        // 150 ms, and the check for 100 would fail.
        delete dialog;
        QVERIFY(clock.elapsed() >= 100);
        // Dropped after its step, before its encode: no file, no half file.
        QCOMPARE(filesIn(folder), QStringList());
        QCOMPARE(int(slowBegun), 1);
    }

    // Several photos held in flight at once: closing the window waits for
    // the steps they are on, writes none of them, and begins no other.
    void destructionWithPhotosInFlight()
    {
        load(photos(6));
        auto* dialog = new BatchDialog;
        // Half of the six photos fit in at once, so three are held at the gate and three remain
        // that must never be begun.
        dialog->batchWorker()->setMaximumPhotosInFlight(3);
        gateOpen = false;
        dialog->startBatch(slowFlow(), Representor::exportSettings());
        dialog->show();
        QTRY_COMPARE_WITH_TIMEOUT(int(slowBegun), 3, 60000);
        const QString folder = dialog->outputFolderPath();
        openGateLater(150);
        delete dialog;
        // Hidden files are listed as well, unlike in filesIn(), so that an unfinished file under a
        // hidden name would be noticed too.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(int(slowBegun), 3);
    }

    void escapeWithPhotosInFlight()
    {
        load(photos(6));
        BatchDialog dialog;
        GwTest::ModalResponder end(GwTest::ModalResponder::clickButton(QMessageBox::Ok));
        answerTheEnd(end);
        dialog.batchWorker()->setMaximumPhotosInFlight(3);
        WorkerEvents events(dialog.batchWorker());
        gateOpen = false;
        QTimer escape;
        escape.setInterval(5);
        connect(&escape, &QTimer::timeout, &dialog, [&] {
            // Escape waits for all three photos to be inside the operation, so the Stop meets each
            // of them at the same step.
            if (slowBegun >= 3 && dialog.isVisible()) {
                escape.stop();
                QTest::keyClick(&dialog, Qt::Key_Escape);
            }
        });
        escape.start();
        dialog.startBatch(slowFlow(), Representor::exportSettings());
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QCOMPARE(events.finished, 0);

        gateOpen = true;
        QTRY_COMPARE_WITH_TIMEOUT(events.finished, 1, 60000);
        // All three photos finish their step once the gate opens, yet none of them goes on to be
        // written.
        QCOMPARE(filesIn(dialog.outputFolderPath()), QStringList());
        QCOMPARE(int(slowBegun), 3);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.batchThread()->isRunning(), 60000);
    }

    void newExportWaitsForTheOldWorker()
    {
        load(photos(3));
        BatchDialog dialog;
        GwTest::ModalResponder end(GwTest::ModalResponder::clickButton(QMessageBox::Ok));
        answerTheEnd(end);
        onePhotoAtATime(dialog);
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        gateOpen = false;
        dialog.startBatch(slowFlow(), Representor::exportSettings());
        dialog.show();
        QTRY_VERIFY_WITH_TIMEOUT(slowBegun == 1, 60000);
        // Closes the window as Escape does. The old worker stays at the gate with its first photo,
        // so the dialog is asked for a new run while the old one is unfinished.
        dialog.reject();
        const QString firstFolder = dialog.outputFolderPath();

        // Within the same second, while the old run's photo is still being
        // made.
        openGateLater(150);
        // This call blocks until the old worker has ended, so the gate has to be opened from
        // another thread beforehand.
        dialog.startBatch(slowFlow(), Representor::exportSettings());
        const QString secondFolder = dialog.outputFolderPath();
        // Folder names carry the time to the second only, so two runs this close may need the
        // added number to stay apart.
        QVERIFY(secondFolder != firstFolder);
        QCOMPARE(filesIn(firstFolder), QStringList());
        // The old run's end was taken before the new run began, so it
        // cannot close the new run's window.
        QCOMPARE(accepted.count(), 1);

        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QCOMPARE(accepted.count(), 2);
        // One photo from the first run, dropped after its step, and three from the second: 1 + 3 =
        // 4.
        QCOMPARE(int(slowBegun), 4);
        QCOMPARE(filesIn(secondFolder), (QStringList { "p0.png", "p1.png", "p2.png" }));
        QCOMPARE(filesIn(firstFolder), QStringList());
    }

    void noPhotosGiveAnEmptyFolder()
    {
        load({});
        setSetting("KeyOpenLocation", true);
        BatchDialog dialog;
        dialog.startBatch(slowFlow(), Representor::exportSettings());
        // Without photos there is no progress to tell, but the worker still reports its end and
        // the window closes as after any finished run.
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        // The folder is checked by itself, as filesIn() gives an empty list for a missing one too.
        QVERIFY(QFileInfo(dialog.outputFolderPath()).isDir());
        QVERIFY(filesIn(dialog.outputFolderPath()).isEmpty());
        QCOMPARE(shownFolders.size(), 1);
    }

    void resultPanelExportsTheActiveNodesOnly()
    {
        const QString path = inputs.path() + "/solid.png";
        // One colour all over, so that scaling has no edges to blend and the written pixels can be
        // compared exactly.
        PhotoFixtures::twoColours(40, 20, QColor(10, 120, 200), QColor(10, 120, 200)).save(path);
        load({ QUrl::fromLocalFile(path) });

        NodesOptionsPanel panel;
        BaseNode* watermark = panel.createNode("Watermark");
        BaseNode* resize = panel.createNode("Resize");
        QVERIFY(watermark && resize);
        QDomDocument document;
        document.setContent(QStringLiteral("<Parameters><Active>no</Active><Mode>0</Mode><Size>90</Size>"
                                           "<Text>W</Text><Transparency>0</Transparency>"
                                           "<Background>#ff0000</Background></Parameters>"));
        // The watermark is switched off through its parameters. If the export ran it all the same,
        // its text on red would disturb the even colour checked at the end.
        watermark->loadFromDom(document.documentElement());
        document.setContent(QStringLiteral("<Parameters><Active>yes</Active><Mode>0</Mode><Width>50</"
                                           "Width><Height>50</Height></Parameters>"));
        resize->loadFromDom(document.documentElement());
        QVERIFY(!watermark->isActive());
        // The nodes are put into the panel's list by hand, and the export builds its flow from
        // that list.
        panel.nodes().insert(0, watermark);
        panel.nodes().insert(1, resize);

        Representor representor(&panel);
        // Clears the note that a review was already asked for in this run of the program, which
        // would keep the request from coming. The calls are compared with the count taken
        // beforehand and not with 1.
        Os::setReviewAskedInThisRun(false);
        const int reviewCalls = Os::requestedReviewsCalls();
        WorkerEvents events(representor.exportDialog()->batchWorker());
        // Returns only after the export is over, so the results are checked without waiting.
        representor.slotRunBatchClicked();
        QCOMPARE(events.progress, 1);
        QCOMPARE(Os::requestedReviewsCalls(), reviewCalls + 1);

        const QString folder = representor.exportDialog()->outputFolderPath();
        const QImage written(folder + "solid.png");
        // The 50 given for width and height acts as a percentage: 40 x 20 becomes 20 x 10.
        QCOMPARE(written.size(), QSize(20, 10));
        for (int y = 0; y < written.height(); ++y)
            for (int x = 0; x < written.width(); ++x)
                QCOMPARE(written.pixelColor(x, y), QColor(10, 120, 200));
    }
};

// The application object has to be a QMWidgets::App, because the settings and the pictures folder
// are reached through that class.
GW_TEST_MAIN_APP(TestBatchDialog, QMWidgets::App)
#include "tst_batchdialog.moc"

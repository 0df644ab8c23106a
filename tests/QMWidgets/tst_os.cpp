/*
 * Exercises the Os functions for system messages, showing a path in a file manager, the autostart
 * entry and the file dialogs. Calls to the desktop are caught by replaceable hooks and a URL
 * recorder, and modal dialogs by a responder that must exist before the blocking call opens one.
 * Hooks, the autostart file and the Os instance outlive a single test, so cleanup() resets the
 * first two, and the test that needs no instance is declared first because Qt Test runs slots in
 * that order. Blocking on a FIFO is tested on a second thread.
 */
#include "ModalResponder.h"
#include "TestSupport.h"
#include "UrlRecorder.h"
#include "frame/Os.h"

#include <QDBusConnection>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextStream>
#include <QtConcurrent>

#include <sys/stat.h>

// Makes the enum known to Qt's meta-type system, through which addColumn() and QFETCH store and
// fetch test data.
Q_DECLARE_METATYPE(Os::Notice)

namespace {

Os::NativeMessage message(quint32 number, quintptr wParam = 0, quintptr lParam = 0)
{
    Os::NativeMessage m;
    m.message = number;
    m.wParam = wParam;
    m.lParam = lParam;
    return m;
}

// A file that cannot be opened gives a null string, so the caller's checks on the content fail
// instead of this helper.
QString readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Types the names into the dialog as a user would and accepts it; should it
// refuse, it is rejected so the test fails instead of hanging.
void choose(QFileDialog* dialog, const QString& names)
{
    // This is the object name of the line edit in Qt's own file dialog. A native dialog has no
    // such child, which is why the tests pass DontUseNativeDialog.
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit);
    edit->setText(names);
    // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so
    // QFileDialog's version with its checks of the typed names still runs.
    static_cast<QDialog*>(dialog)->accept();
    if (dialog->isVisible())
        dialog->reject();
}

void touch(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// `entry` followed by a comment line that brings it to `size` bytes.
QByteArray paddedEntry(const QByteArray& entry, qint64 size)
{
    // The 2 stands for the '#' and the final newline: an entry of 59 bytes brought to 100 gets
    // '#', 39 times 'x' and a newline. The entry must end with a newline itself, or the padding
    // would join its last line, and size must exceed the entry by at least 2.
    return entry + '#' + QByteArray(int(size - entry.size() - 2), 'x') + '\n';
}

} // namespace

class TestOs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    // Runs first: the instance must not exist yet.
    void messagesWithoutInstanceDoNothing();
    void messageStep_data();
    void messageStep();
    void messageSignals();

    void showInFolderPath_data();
    void showInFolderPath();
    void showInFolderAsksFileManager();
    void showInFolderFallsBackToContainingFolder_data();
    void showInFolderFallsBackToContainingFolder();
    void showInFolderWithoutSessionBus();
    void showInFolderTellsThePathWhenNothingOpens();
    void pathParagraphBreaksOnlyAfterSeparators_data();
    void pathParagraphBreaksOnlyAfterSeparators();

    void autoStartRoundTrip();
    void autoStartNeedsExecValue();
    void autoStartReplacesOnlyRegularFiles();
    void autoStartReadsOnlyRegularEntries_data();
    void autoStartReadsOnlyRegularEntries();
    void autoStartExecQuoting_data();
    void autoStartExecQuoting();

    void openFileDialog();
    void openFileDialogEmptySelection();
    void openFileDialogCancelled();
    void openFileNamesDialog();
    void saveFileDialog();
    void parentlessDialogPassesArgumentsThrough();

private:
    // Shared by the dialog tests, and files made in it stay until the test object is destroyed. A
    // test that needs a file to be absent must therefore use a name no other test creates.
    QTemporaryDir m_dir;
};

void TestOs::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

// Qt Test calls this after each test, failed ones included. The hooks set by the tests capture
// local variables by reference, so one left in place would write to variables that are gone. Empty
// hooks also let showInFolderWithoutSessionBus() reach the real request.
void TestOs::cleanup()
{
    Os::setShowItemsCall(Os::ShowItemsCall());
    Os::setOpenUrlCall(Os::OpenUrlCall());
    // An entry a failed test left behind, a FIFO above all, must not hold
    // the next test.
    QFile::remove(Os::autoStartFilePath());
}

void TestOs::messagesWithoutInstanceDoNothing()
{
    const Os::NativeMessage m = message(Os::EndSessionMessage);
    QCOMPARE(Os::nativeMessageFilter(&m), false);
    // A null message has to be accepted too.
    QCOMPARE(Os::nativeMessageFilter(nullptr), false);
}

// Each row gives the state before, the message, and the state and notice expected after it. A
// notice for standby or wake-up appears only when the state changes, so a repeated suspend or a
// resume while awake yields None.
void TestOs::messageStep_data()
{
    QTest::addColumn<bool>("suspended");
    QTest::addColumn<quint32>("number");
    QTest::addColumn<quintptr>("event");
    QTest::addColumn<bool>("suspendedAfter");
    QTest::addColumn<Os::Notice>("notice");

    const quint32 power = Os::PowerBroadcastMessage;
    const quintptr suspend = Os::PowerSuspendEvent;
    const quintptr resume = Os::PowerResumeAutomaticEvent;
    QTest::newRow("suspend when awake") << false << power << suspend << true << Os::Notice::SwitchToStandBy;
    QTest::newRow("second suspend") << true << power << suspend << true << Os::Notice::None;
    QTest::newRow("resume after suspend")
        << true << power << resume << false << Os::Notice::WakeUpFromStandBy;
    QTest::newRow("resume without suspend") << false << power << resume << false << Os::Notice::None;
    // An event that is neither suspend nor resume leaves the state as it was.
    QTest::newRow("other power event") << true << power << quintptr(7) << true << Os::Notice::None;
    // The literal is used in place of Os::EndSessionMessage, so these rows also pin the number.
    // Log-off is reported whether suspended or not and leaves that state alone.
    QTest::newRow("log-off when awake")
        << false << quint32(0x16) << quintptr(0) << false << Os::Notice::UserLogout;
    QTest::newRow("log-off with parameters")
        << true << quint32(0x16) << quintptr(0x80000000) << true << Os::Notice::UserLogout;
    // The parameter equals the suspend event, which shows that it counts only together with the
    // power message.
    QTest::newRow("other message") << false << quint32(0x10) << suspend << false << Os::Notice::None;
}

void TestOs::messageStep()
{
    QFETCH(bool, suspended);
    QFETCH(quint32, number);
    QFETCH(quintptr, event);
    QFETCH(bool, suspendedAfter);
    QFETCH(Os::Notice, notice);
    const Os::MessageStep step = Os::nextMessageStep(suspended, message(number, event));
    QCOMPARE(step.suspended, suspendedAfter);
    QCOMPARE(step.notice, notice);
}

// Sends a sequence through the filter, which has to remember the suspended state between calls.
// The order matters: a resume while awake is silent, two suspends give one signal, two resumes
// give one, and a further suspend brings the standby count to 2. The filter returns false for each
// message, including those that raise a signal.
void TestOs::messageSignals()
{
    Os* os = Os::instance();
    QCOMPARE(Os::instance(), os);
    QSignalSpy standBy(os, &Os::atSwitchToStandBy);
    QSignalSpy wakeUp(os, &Os::atWakeUpFromStandBy);
    QSignalSpy logout(os, &Os::atUserLogout);

    const Os::NativeMessage suspend = message(Os::PowerBroadcastMessage, Os::PowerSuspendEvent);
    const Os::NativeMessage resume = message(Os::PowerBroadcastMessage, Os::PowerResumeAutomaticEvent);
    const Os::NativeMessage endSession = message(Os::EndSessionMessage, 1, 0x80000000);

    QCOMPARE(Os::nativeMessageFilter(&resume), false);
    QCOMPARE(wakeUp.count(), 0);
    QCOMPARE(Os::nativeMessageFilter(&suspend), false);
    QCOMPARE(Os::nativeMessageFilter(&suspend), false);
    QCOMPARE(standBy.count(), 1);
    QCOMPARE(Os::nativeMessageFilter(&resume), false);
    QCOMPARE(Os::nativeMessageFilter(&resume), false);
    QCOMPARE(wakeUp.count(), 1);
    QCOMPARE(Os::nativeMessageFilter(&suspend), false);
    QCOMPARE(standBy.count(), 2);
    QCOMPARE(Os::nativeMessageFilter(&endSession), false);
    QCOMPARE(logout.count(), 1);
}

// The rows fit a single pass that turns each pair of slashes into one and does not look at its own
// output again. In "a///b" the first pair becomes one slash and the third slash stays, giving two,
// while "a////b" holds two pairs and also gives two.
void TestOs::showInFolderPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("shown");
    QTest::newRow("doubled slash") << "/home/u//Pictures/a.jpg"
                                   << "/home/u/Pictures/a.jpg";
    QTest::newRow("leading double slash") << "//srv/x"
                                          << "/srv/x";
    QTest::newRow("three slashes become two") << "a///b"
                                              << "a//b";
    QTest::newRow("four slashes become two") << "a////b"
                                             << "a//b";
    QTest::newRow("folder with trailing slash") << "/tmp/x/out/"
                                                << "/tmp/x/out/";
}

void TestOs::showInFolderPath()
{
    QFETCH(QString, path);
    QFETCH(QString, shown);
    QCOMPARE(Os::showInFolderPath(path), shown);
}

void TestOs::showInFolderAsksFileManager()
{
    QList<QUrl> asked;
    Os::setShowItemsCall([&](const QUrl& url) {
        asked << url;
        // Returning true reports that the file manager took the request, so nothing may be opened
        // as a fallback.
        return true;
    });
    GwTest::UrlRecorder recorder;

    QVERIFY(Os::showInFolder(QStringLiteral("/tmp/a b//c#1.jpg")));
    QCOMPARE(asked.size(), 1);
    // The space becomes %20 and '#' becomes %23, followed by the 1 of the name. An unescaped '#'
    // would start a URL fragment and cut the path short.
    QCOMPARE(asked.first().toEncoded(), QByteArray("file:///tmp/a%20b/c%231.jpg"));
    QVERIFY(recorder.urls().isEmpty());
}

// The parent of the given path is opened, even when the path names a folder: "/tmp/x/out" opens
// "/tmp/x".
void TestOs::showInFolderFallsBackToContainingFolder_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QUrl>("opened");
    QTest::newRow("file") << "/tmp/x/out/photo.jpg" << QUrl(QStringLiteral("file:///tmp/x/out"));
    QTest::newRow("folder") << "/tmp/x/out" << QUrl(QStringLiteral("file:///tmp/x"));
    QTest::newRow("doubled slash") << "/tmp/x//out/photo.jpg" << QUrl(QStringLiteral("file:///tmp/x/out"));
}

void TestOs::showInFolderFallsBackToContainingFolder()
{
    QFETCH(QString, path);
    QFETCH(QUrl, opened);
    int asked = 0;
    Os::setShowItemsCall([&](const QUrl&) {
        ++asked;
        // Returning false stands for a file manager that cannot be asked, which leads to the
        // fallback.
        return false;
    });
    GwTest::UrlRecorder recorder;

    QVERIFY(Os::showInFolder(path));
    QCOMPARE(asked, 1);
    QCOMPARE(recorder.urls().size(), 1);
    // Normalizing removes redundant slashes and dot segments, so the comparison is about the
    // folder and not its spelling.
    QCOMPARE(recorder.last().adjusted(QUrl::NormalizePathSegments), opened);
}

void TestOs::showInFolderWithoutSessionBus()
{
    // No seam: the real request fails when there is no session bus, and the
    // containing folder is opened. Only meaningful when no bus is reachable.
    if (QDBusConnection::sessionBus().isConnected())
        QSKIP("a session bus is reachable here");
    GwTest::UrlRecorder recorder;
    QVERIFY(Os::showInFolder(QStringLiteral("/tmp/x/out/photo.jpg")));
    QCOMPARE(recorder.urls(), QList<QUrl> { QUrl(QStringLiteral("file:///tmp/x/out")) });
}

// Both hooks refuse, so the one remaining outcome is a message box with the path. The box blocks
// showInFolder(), so its labels have to be examined inside the responder, which then presses Ok to
// let the call return.
void TestOs::showInFolderTellsThePathWhenNothingOpens()
{
    Os::setShowItemsCall([](const QUrl&) { return false; });
    QList<QUrl> tried;
    Os::setOpenUrlCall([&](const QUrl& url) {
        tried << url;
        return false;
    });
    const QString path = QStringLiteral("/tmp/x <y>/out & more");
    bool selectable = false;
    GwTest::ModalResponder responder([&](QWidget* w) {
        // The label holds rich text, so the path is searched for in its escaped form. Raw '<y>'
        // would be parsed as a tag and vanish from the display.
        for (QLabel* label : w->findChildren<QLabel*>())
            if (label->text().contains(QStringLiteral("/tmp/x &lt;y&gt;/out &amp; more")))
                selectable = label->textInteractionFlags().testFlag(Qt::TextSelectableByMouse);
        GwTest::ModalResponder::clickButton(QMessageBox::Ok)(w);
    });

    QVERIFY(!Os::showInFolder(path));
    QCOMPARE(tried, QList<QUrl> { QUrl::fromLocalFile(QStringLiteral("/tmp/x <y>")) });
    QVERIFY(responder.answered());
    QVERIFY2(responder.seenText().contains(QStringLiteral("No file manager could be opened")),
        qPrintable(responder.seenText()));
    QVERIFY(selectable);
}

void TestOs::pathParagraphBreaksOnlyAfterSeparators_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("hyphens, leading separator") << "/home/someone/holiday-photos/out-2026-12"
                                                << QStringList { "/home/someone/holiday-photos/out-2026-12" };
    QTest::newRow("spaces kept") << "/media/usb stick/My  Photos"
                                 << QStringList { "/media/usb stick/My  Photos" };
    QTest::newRow("markup") << "/tmp/x <y>/out & more" << QStringList { "/tmp/x <y>/out & more" };
    // The first expected line has 52 characters. The next folder would bring it to 83, so the
    // break comes before that folder's slash, and the remaining 61 characters fit on one line.
    QTest::newRow("longer than a line")
        << "/home/someone/holiday-photos-from-the-summer-of-2026/exported-pictures-in-full-size/"
           "third-folder-with-a-long-name"
        << QStringList { "/home/someone/holiday-photos-from-the-summer-of-2026",
               "/exported-pictures-in-full-size/third-folder-with-a-long-name" };
}

// Laid out far narrower than the path, the paragraph keeps each line whole.
void TestOs::pathParagraphBreaksOnlyAfterSeparators()
{
    QFETCH(QString, path);
    QFETCH(QStringList, lines);
    QTextDocument document;
    // Real rich text layout is used, so the test sees the breaks a label would show, with entities
    // decoded and spaces as displayed.
    document.setHtml(Os::pathParagraph(path));
    document.setTextWidth(40);
    // QTextDocument lays out lazily. Asking for the size forces the layout, without which the
    // blocks could have no lines to read.
    document.size();
    QStringList laidOut;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextLayout* layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            // A line's start and length count within its block. A forced break is kept in the
            // block's text as a line separator character, which is not part of the path and is
            // dropped.
            laidOut << block.text().mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator);
        }
    }
    QCOMPARE(laidOut, lines);
}

void TestOs::autoStartRoundTrip()
{
    const QString path = Os::autoStartFilePath();
    // The expected path is built from XDG_CONFIG_HOME, so the variable has to be set for this
    // test.
    QCOMPARE(path, qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/autostart/Glintwave.desktop"));
    QVERIFY(!Os::isAutoStart());

    Os::setAutoStart(true);
    QVERIFY(Os::isAutoStart());
    const QString entry = readFile(path);
    QVERIFY(entry.startsWith(QStringLiteral("[Desktop Entry]\n")));
    QVERIFY(entry.contains(QStringLiteral("\nType=Application\n")));
    QVERIFY2(entry.contains(QStringLiteral("\nExec=\"") + QCoreApplication::applicationFilePath()
                 + QStringLiteral("\"\n")),
        qPrintable(entry));

    Os::setAutoStart(false);
    QVERIFY(!QFile::exists(path));
    QVERIFY(!Os::isAutoStart());
    // Switching off once more, with no entry on disk, must change nothing.
    Os::setAutoStart(false);
    QVERIFY(!Os::isAutoStart());
}

// An entry that exists but starts nothing does not count as autostart: the file is well formed
// except that its Exec value is empty.
void TestOs::autoStartNeedsExecValue()
{
    const QString path = Os::autoStartFilePath();
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    {
        // The inner block closes the file, so its buffered content is written before isAutoStart()
        // reads it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\nExec=\n");
    }
    QVERIFY(!Os::isAutoStart());
    QVERIFY(QFile::remove(path));
}

void TestOs::autoStartReplacesOnlyRegularFiles()
{
    // The entry's place is fixed: it is made a link to each place tried.
    const QString entry = Os::autoStartFilePath();
    QVERIFY(QDir().mkpath(QFileInfo(entry).absolutePath()));
    // The helper hands over one path after another, and the callback points the entry at it and
    // writes through that link. It returns false only when the link cannot be made.
    GwTest::verifyWriterKeepsSpecialFiles(
        [&entry](const QString& path) {
            // QFile::link() does not replace an existing file, so the link of the previous round
            // has to go first.
            QFile::remove(entry);
            if (!QFile::link(path, entry))
                return false;
            Os::setAutoStart(true);
            return true;
        },
        false);
    QVERIFY(QFile::remove(entry));
}

// FIFO rows have no content, as nothing is written to a FIFO here. The cap is inclusive: exactly
// cap bytes are read as an entry, one more is refused. The padding comes after the Exec line, so
// the refusal cannot be put down to a missing value.
void TestOs::autoStartReadsOnlyRegularEntries_data()
{
    QTest::addColumn<QString>("place"); // "fifo", "link to fifo", "file" or "link to file"
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("autoStarted");

    const QByteArray entry("[Desktop Entry]\nType=Application\nExec=\"/usr/bin/glintwave\"\n");
    const qint64 cap = Os::maximumAutoStartFileBytes;
    QTest::newRow("FIFO") << "fifo" << QByteArray() << false;
    QTest::newRow("symlink to a FIFO") << "link to fifo" << QByteArray() << false;
    QTest::newRow("entry") << "file" << entry << true;
    QTest::newRow("symlink to an entry") << "link to file" << entry << true;
    QTest::newRow("entry at the size cap") << "file" << paddedEntry(entry, cap) << true;
    QTest::newRow("entry over the size cap") << "file" << paddedEntry(entry, cap + 1) << false;
}

void TestOs::autoStartReadsOnlyRegularEntries()
{
    QFETCH(QString, place);
    QFETCH(QByteArray, content);
    QFETCH(bool, autoStarted);

    const QString path = Os::autoStartFilePath();
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A FIFO is made for every row because finishesBesideFifo() takes one. In the "fifo" row it
    // lies at the entry's own path, otherwise in the temporary folder, where it plays a part only
    // if the entry links to it.
    const QString fifo = place == QLatin1String("fifo") ? path : dir.filePath(QStringLiteral("fifo"));
    // mkfifo() fails if the path exists, so in the "fifo" row no entry may be left over from an
    // earlier test.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString target = dir.filePath(QStringLiteral("entry.desktop"));
    if (!content.isEmpty()) {
        // The "file" row writes to the entry's own path, the "link to file" row to a target that
        // is linked below.
        QFile file(place == QLatin1String("file") ? path : target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), qint64(content.size()));
    }
    if (place == QLatin1String("link to fifo"))
        QVERIFY(QFile::link(fifo, path));
    if (place == QLatin1String("link to file"))
        QVERIFY(QFile::link(target, path));

    // Off the test's thread, so that a read that waits on the FIFO fails the
    // test instead of hanging it.
    QFuture<bool> answer = QtConcurrent::run(&Os::isAutoStart);
    QVERIFY(GwTest::finishesBesideFifo(fifo, [&answer] { return answer.isFinished(); }));
    // result() waits for the thread, so it may be called only once the check above has shown that
    // the call has finished.
    QCOMPARE(answer.result(), autoStarted);
}

// The expected values show two layers of escaping. Inside the quotes '$', '`', '"' and the
// backslash get a backslash, and then each backslash is doubled for the desktop file's string
// syntax. So '$' ends up behind two backslashes and one backslash becomes four. A line break is
// touched by the second layer only and becomes a single backslash and 'n', while '%' is doubled
// because Exec uses it for field codes.
void TestOs::autoStartExecQuoting_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("exec");
    QTest::newRow("plain") << "/usr/bin/glintwave"
                           << "\"/usr/bin/glintwave\"";
    QTest::newRow("blank") << "/opt/My App/gw"
                           << "\"/opt/My App/gw\"";
    QTest::newRow("shell characters") << "/a/$HOME`x`\"q\""
                                      << "\"/a/\\\\$HOME\\\\`x\\\\`\\\\\"q\\\\\"\"";
    QTest::newRow("backslash") << "/a/b\\c"
                               << "\"/a/b\\\\\\\\c\"";
    QTest::newRow("percent") << "/a/100%/gw"
                             << "\"/a/100%%/gw\"";
    QTest::newRow("line break") << "/a/b\nc"
                                << "\"/a/b\\nc\"";
}

void TestOs::autoStartExecQuoting()
{
    QFETCH(QString, program);
    QFETCH(QString, exec);
    QCOMPARE(Os::autoStartExecValue(program), exec);
}

void TestOs::openFileDialog()
{
    const QString file = m_dir.filePath(QStringLiteral("photo.jpg"));
    touch(file);
    QWidget parent;
    // The starting value differs from the expected one, so a responder that never ran cannot pass
    // the check.
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    GwTest::ModalResponder responder([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        QVERIFY(dialog);
        mode = dialog->fileMode();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Pick"));
        choose(dialog, file);
    });
    const QString chosen = Os::getOpenFileName(&parent, QStringLiteral("Pick"), m_dir.path(),
        QStringLiteral("Images (*.jpg)"), nullptr, QFileDialog::DontUseNativeDialog);
    QVERIFY(responder.answered());
    QCOMPARE(mode, QFileDialog::ExistingFile);
    QCOMPARE(chosen, file);
}

void TestOs::openFileDialogEmptySelection()
{
    QWidget parent;
    // done() closes the dialog as accepted without the checks in accept(), which gives an accepted
    // dialog where the user picked nothing. The cast is needed because QFileDialog makes done()
    // protected.
    GwTest::ModalResponder responder([](QWidget* w) { static_cast<QDialog*>(w)->done(QDialog::Accepted); });
    const QString chosen = Os::getOpenFileName(
        &parent, QString(), m_dir.path(), QString(), nullptr, QFileDialog::DontUseNativeDialog);
    QVERIFY(responder.answered());
    QCOMPARE(chosen, QString());
}

void TestOs::openFileDialogCancelled()
{
    const QString file = m_dir.filePath(QStringLiteral("photo.jpg"));
    touch(file);
    QWidget parent;
    GwTest::ModalResponder responder([&](QWidget* w) {
        // A file is selected before Escape is pressed, so the empty result shows that cancelling
        // discards a selection.
        qobject_cast<QFileDialog*>(w)->selectFile(file);
        QTest::keyClick(w, Qt::Key_Escape);
    });
    QVERIFY(Os::getOpenFileName(
        &parent, QString(), m_dir.path(), QString(), nullptr, QFileDialog::DontUseNativeDialog)
                .isEmpty());
    QVERIFY(responder.answered());
    // The call for several files is cancelled in the same way and must return an empty list.
    GwTest::ModalResponder again(GwTest::ModalResponder::pressEscape());
    QVERIFY(Os::getOpenFileNames(
        &parent, QString(), m_dir.path(), QString(), nullptr, QFileDialog::DontUseNativeDialog)
                .isEmpty());
    QVERIFY(again.answered());
}

void TestOs::openFileNamesDialog()
{
    const QString first = m_dir.filePath(QStringLiteral("a.png"));
    const QString second = m_dir.filePath(QStringLiteral("b.png"));
    touch(first);
    touch(second);
    QWidget parent;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    GwTest::ModalResponder responder([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        mode = dialog->fileMode();
        // Quoted names separated by a space are the form in which Qt's dialog takes several files.
        // They are relative to the folder the dialog opened in.
        choose(dialog, QStringLiteral("\"a.png\" \"b.png\""));
    });
    QStringList chosen = Os::getOpenFileNames(
        &parent, QString(), m_dir.path(), QString(), nullptr, QFileDialog::DontUseNativeDialog);
    QVERIFY(responder.answered());
    QCOMPARE(mode, QFileDialog::ExistingFiles);
    // The order in which the dialog returns the files is not part of the check.
    chosen.sort();
    // The extra parentheses keep the macro from taking the comma in the list as an argument
    // separator.
    QCOMPARE(chosen, (QStringList { first, second }));
}

void TestOs::saveFileDialog()
{
    const QString file = m_dir.filePath(QStringLiteral("new.flow"));
    QWidget parent;
    // Both starting values are the opposite of what a save dialog must have, so they have to be
    // overwritten for the test to pass.
    QFileDialog::FileMode mode = QFileDialog::ExistingFile;
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
    GwTest::ModalResponder responder([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        mode = dialog->fileMode();
        acceptMode = dialog->acceptMode();
        choose(dialog, file);
    });
    const QString chosen = Os::getSaveFileName(
        &parent, QString(), m_dir.path(), QString(), nullptr, QFileDialog::DontUseNativeDialog);
    QVERIFY(responder.answered());
    QCOMPARE(mode, QFileDialog::AnyFile);
    QCOMPARE(acceptMode, QFileDialog::AcceptSave);
    QCOMPARE(chosen, file);
    // The dialog only returns a name, and creating the file is left to the caller.
    QVERIFY(!QFile::exists(file));
}

void TestOs::parentlessDialogPassesArgumentsThrough()
{
    const QString file = m_dir.filePath(QStringLiteral("c.bmp"));
    touch(file);
    QString title;
    QString directory;
    GwTest::ModalResponder responder([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        QVERIFY(dialog);
        // The values are copied out and compared after the call, since the dialog is at hand only
        // while the responder runs.
        title = dialog->windowTitle();
        directory = dialog->directory().absolutePath();
        choose(dialog, file);
    });
    const QString chosen = Os::getOpenFileName(
        nullptr, QStringLiteral("Open"), m_dir.path(), QString(), nullptr, QFileDialog::DontUseNativeDialog);
    QVERIFY(responder.answered());
    QCOMPARE(title, QStringLiteral("Open"));
    QCOMPARE(directory, QDir(m_dir.path()).absolutePath());
    QCOMPARE(chosen, file);
}

GW_TEST_MAIN(TestOs)
#include "tst_os.moc"

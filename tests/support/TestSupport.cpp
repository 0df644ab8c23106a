/*
 * Gives test programs a throwaway home, a run that fails on certain Qt warnings, and helpers for
 * special files, permissions and the standard error. The sandbox sets environment variables, so it
 * has to come before the application object, which picks its platform from them. During runTests()
 * messages pass through guardingHandler(), which adds the bad ones to a list shared under a mutex;
 * once the tests are over, that list can turn a pass into a failure. The file helpers call POSIX
 * and Linux functions directly and hold no state in common.
 */
#include "TestSupport.h"

#include <QDir>
#include <QMutex>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define GW_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Nested rather than joined to the #elif above, since a compiler without __has_feature could not
// parse the call there.
#define GW_ADDRESS_SANITIZER 1
#endif
#endif

#ifdef GW_ADDRESS_SANITIZER
// A lambda that a timer, a signal or a queued call runs after the scope
// whose locals it captured by reference has ended reads a dead stack frame.
// AddressSanitizer reuses frames in place by default and sees nothing; with
// its fake stack a returned frame stays poisoned, and the read stops the
// test. ASAN_OPTIONS adds to these and overrides them flag by flag.
extern "C" const char* __asan_default_options()
{
    return "detect_stack_use_after_return=1";
}
#endif

namespace GwTest {
namespace {

QTemporaryDir* sandbox = nullptr;
QtMessageHandler previousHandler = nullptr;
// Qt runs the message handler in whichever thread logs, so the list needs a lock.
QMutex warningsMutex;
QStringList recordedBadWarnings;

bool isBadWarning(const QString& message)
{
    return message.contains(QLatin1String("QObject::connect"))
        || message.contains(QLatin1String("Could not parse stylesheet"))
        || message.contains(QLatin1String("Could not parse application stylesheet"));
}

void guardingHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (isBadWarning(message)) {
        // The lock ends with this block, before the message is passed on, so a slow handler does
        // not hold up other threads here.
        QMutexLocker lock(&warningsMutex);
        recordedBadWarnings << message;
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

void setUpSandboxHome()
{
    // A second call keeps the first folder, which the environment already points at.
    if (sandbox)
        return;
    sandbox = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/glintwave-test-XXXXXX"));
    // Removed when the process ends, after the application object (which
    // may still write its settings on the way out) is gone.
    std::atexit([] {
        delete sandbox;
        sandbox = nullptr;
    });
    const QByteArray home = sandbox->path().toLocal8Bit();
    // Creates the folder with its parents (".local/share" needs both levels) and returns its path
    // for the variable.
    const auto sub = [&](const char* name) {
        const QByteArray path = home + '/' + name;
        QDir().mkpath(QString::fromLocal8Bit(path));
        return path;
    };
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", sub(".config"));
    qputenv("XDG_DATA_HOME", sub(".local/share"));
    qputenv("XDG_CACHE_HOME", sub(".cache"));
    qputenv("XDG_RUNTIME_DIR", sub(".runtime"));
    // Mode 0700, which Qt expects of the runtime folder; it warns about wider permissions.
    QFile::setPermissions(QString::fromLocal8Bit(home + "/.runtime"),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Pictures, documents and the other user folders fall back to folders under HOME.
    qunsetenv("XDG_PICTURES_DIR");
    qunsetenv("XDG_DOCUMENTS_DIR");
    // Empty folders stand in for the system-wide ones, so that settings installed on the machine
    // do not sway a test.
    qputenv("XDG_CONFIG_DIRS", sub(".config-system"));
    qputenv("XDG_DATA_DIRS", sub(".data-system"));
    // Without a choice by the caller, tests run with no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

QString sandboxHome()
{
    return sandbox ? sandbox->path() : QString();
}

void guardWarnings()
{
    // To be installed once only: a second call would get guardingHandler itself back as the
    // previous handler, and each message would then recurse without end.
    previousHandler = qInstallMessageHandler(guardingHandler);
}

QStringList badWarnings()
{
    QMutexLocker lock(&warningsMutex);
    return recordedBadWarnings;
}

int runTests(QObject* testObject, int argc, char** argv)
{
    QTest::qInit(testObject, argc, argv);
    guardWarnings();
    int result = QTest::qRun();
    QTest::qCleanup();
    const QStringList bad = badWarnings();
    for (const QString& warning : bad)
        std::fprintf(stderr, "FAIL: unexpected warning: %s\n", qPrintable(warning));
    // A failing run keeps QTest's own result; only 0 becomes 1.
    if (!bad.isEmpty() && result == 0)
        result = 1;
    return result;
}

} // namespace GwTest

namespace GwTest {

mode_t fileType(const QString& path, bool followLink)
{
    struct stat status { };
    const QByteArray name = QFile::encodeName(path);
    // A dangling link gives 0 when followed, but S_IFLNK when not.
    if ((followLink ? ::stat(name.constData(), &status) : ::lstat(name.constData(), &status)) != 0)
        return 0;
    // Drops the permission bits: mode 0100644 becomes 0100000, which is S_IFREG.
    return status.st_mode & S_IFMT;
}

// A failed check returns from this function alone, so the calling test goes on after it with the
// failure recorded.
void verifyWriterKeepsSpecialFiles(const std::function<bool(const QString&)>& save, bool answers)
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir.filePath(QStringLiteral("folder"));
    QVERIFY(QDir().mkdir(folder));
    const QString linkToFifo = dir.filePath(QStringLiteral("link-to-fifo"));
    QVERIFY(QFile::link(fifo, linkToFifo));
    const QString regular = dir.filePath(QStringLiteral("regular"));
    {
        // The block closes the file, so "old" is on disk before the writer under test runs.
        QFile file(regular);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write("old"), qint64(3));
    }
    const QString linkToRegular = dir.filePath(QStringLiteral("link-to-regular"));
    QVERIFY(QFile::link(regular, linkToRegular));

    const struct {
        const char* name;
        QString path;
        // linkType is what lstat must still report after the attempt, targetType what stat must;
        // they differ only for a symlink.
        mode_t linkType;
        mode_t targetType;
    } refused[] = {
        { "FIFO", fifo, S_IFIFO, S_IFIFO },
        { "folder", folder, S_IFDIR, S_IFDIR },
        { "symlink to a FIFO", linkToFifo, S_IFLNK, S_IFIFO },
    };
    for (const auto& target : refused) {
        const bool written = save(target.path);
        QVERIFY2(!answers || !written, target.name);
        QVERIFY2(fileType(target.path, false) == target.linkType, target.name);
        QVERIFY2(fileType(target.path, true) == target.targetType, target.name);
    }

    QVERIFY2(save(linkToRegular), "symlink to a regular file");
    QVERIFY2(fileType(linkToRegular, false) == S_IFLNK, "symlink to a regular file stays a link");
    QFile written(regular);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray content = written.readAll();
    // "old" marks a file left untouched, so the writer must write at least one byte and something
    // other than "old".
    QVERIFY2(!content.isEmpty() && content != "old", "symlink to a regular file is written through");

    const QString fresh = dir.filePath(QStringLiteral("fresh"));
    QVERIFY2(save(fresh), "new file");
    QVERIFY2(fileType(fresh, false) == S_IFREG, "new file");
}

bool finishesBesideFifo(const QString& fifo, const std::function<bool()>& finished, int ms)
{
    const bool inTime = QTest::qWaitFor(finished, ms);
    // Runs with no limit until finished() holds; the answer was settled above, so a late finish
    // still returns false.
    while (!finished()) {
        // With O_NONBLOCK the open fails at once while no reader is there, instead of blocking.
        // When a reader waits, the open releases it, and the close then gives it an end of file.
        const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
        QTest::qWait(10);
    }
    return inTime;
}

OrdinaryUserFiles::OrdinaryUserFiles()
{
    if (::geteuid() != 0)
        return;
    // The identity of "nobody" on Debian; only the file checks of this
    // thread change, and root's capabilities over files go with it.
    const unsigned nobody = 65534;
    ::setfsgid(nobody);
    ::setfsuid(nobody);
    changed = true;
}

// Has to run on the thread that made the object, as the file-system identity belongs to a thread.
// Going back to 0 is allowed because the effective user stayed root.
OrdinaryUserFiles::~OrdinaryUserFiles()
{
    if (!changed)
        return;
    ::setfsuid(0);
    ::setfsgid(0);
}

// The value goes in as it stands, so a quote, "&" or "<" in it must already be escaped. A count of
// 0 gives an empty string.
QString xmlAttributes(int count, const QString& value)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral(" a%1=\"%2\"").arg(i).arg(value);
    return text;
}

// The descriptor belongs to the whole process, so what other threads print meanwhile is captured
// too.
QByteArray standardErrorOf(const std::function<void()>& work)
{
    // Sends text buffered earlier to the real standard error, not into the capture.
    std::fflush(stderr);
    QTemporaryFile capture;
    const int saved = ::dup(STDERR_FILENO);
    if (!capture.open() || saved < 0) {
        // The work is still done when nothing can be captured, as the test may depend on its
        // effects.
        work();
        return "(the standard error could not be captured)";
    }
    ::dup2(capture.handle(), STDERR_FILENO);
    work();
    // Flushed before the descriptor is put back, else buffered text would miss the capture.
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    // The duplicated descriptor shares the file's offset, which the writes have moved to the end.
    capture.seek(0);
    return capture.readAll();
}

} // namespace GwTest

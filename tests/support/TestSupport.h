// Shared helpers for every Glintwave test program.
#pragma once

#include <QApplication>
#include <QStringList>
#include <QtTest>

#include <functional>
#include <sys/types.h>

namespace GwTest {

// Points HOME and the XDG folders at a fresh temporary folder that lives for
// the whole test process, so settings, work folders, flows and exports never
// touch the real home. Called by the GW_TEST_MAIN macros before the
// application object exists.
void setUpSandboxHome();
QString sandboxHome();

// Installs a message handler (on top of QTest's) that remembers every
// "QObject::connect" warning and every style-sheet parse warning.
void guardWarnings();
QStringList badWarnings();

// Runs the test object the way QTest::qExec does, with the warning guard
// installed once QTest's own handler is in place. A bad warning fails the run.
int runTests(QObject* testObject, int argc, char** argv);

// The file type (S_IFREG, S_IFIFO, ...) that lstat, or with `followLink`
// stat, reports for `path`; 0 when there is nothing.
mode_t fileType(const QString& path, bool followLink);

// Runs a file writer against what it must never replace and against the
// places it may write: `save` writes at the path given and returns its own
// answer (a writer that answers nothing returns true). A FIFO, a folder and
// a symlink to a FIFO must stay as they were, with `save` false when
// `answers`; a symlink to a regular file is written through and stays a
// link; a new path becomes a regular file. Failures are recorded against the
// calling test, each naming its case.
void verifyWriterKeepsSpecialFiles(const std::function<bool(const QString&)>& save, bool answers = true);

// Waits up to `ms` for `finished()`. A reader found still hung on `fifo`
// then is let go, by a writer that comes and goes as often as it takes, so
// that a failing test ends. True when it finished in time.
bool finishesBesideFifo(const QString& fifo, const std::function<bool()>& finished, int ms = 60000);

// While it lives, the calling thread meets file permissions as an ordinary
// user does: a test run as root, whom no folder's permissions stop, takes
// the file-system identity of "nobody" on this thread alone. For anyone
// else it changes nothing.
class OrdinaryUserFiles {
public:
    OrdinaryUserFiles();
    ~OrdinaryUserFiles();
    OrdinaryUserFiles(const OrdinaryUserFiles&) = delete;
    OrdinaryUserFiles& operator=(const OrdinaryUserFiles&) = delete;

private:
    bool changed = false;
};

// ` a0="value" a1="value" ...`: `count` attributes of distinct names, as
// XML readers refuse a name repeated on one element.
QString xmlAttributes(int count, const QString& value = QString());

// What reached the standard error, file descriptor 2, while `work` ran: a
// library that prints for itself goes around Qt's message handlers.
QByteArray standardErrorOf(const std::function<void()>& work);

} // namespace GwTest

// A test whose application object is a plain QApplication.
#define GW_TEST_MAIN(TestClass)                                                                              \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        GwTest::setUpSandboxHome();                                                                          \
        QApplication app(argc, argv);                                                                        \
        TestClass tc;                                                                                        \
        return GwTest::runTests(&tc, argc, argv);                                                            \
    }

// A test whose application object is of the given class (for example
// QMWidgets::App or ProductApp), constructed as (argc, argv).
#define GW_TEST_MAIN_APP(TestClass, AppClass)                                                                \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        GwTest::setUpSandboxHome();                                                                          \
        AppClass app(argc, argv);                                                                            \
        TestClass tc;                                                                                        \
        return GwTest::runTests(&tc, argc, argv);                                                            \
    }

// A test that creates (and destroys) its application objects itself.
#define GW_TEST_MAIN_NOAPP(TestClass)                                                                        \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        GwTest::setUpSandboxHome();                                                                          \
        TestClass tc;                                                                                        \
        return GwTest::runTests(&tc, argc, argv);                                                            \
    }

#include "TestSupport.h"

#include <QDir>
#include <QMutex>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace GwTest {
namespace {

QTemporaryDir* sandbox = nullptr;
QtMessageHandler previousHandler = nullptr;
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
        QMutexLocker lock(&warningsMutex);
        recordedBadWarnings << message;
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

void setUpSandboxHome()
{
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
    QFile::setPermissions(QString::fromLocal8Bit(home + "/.runtime"),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Pictures, documents and the other user folders fall back to folders under HOME.
    qunsetenv("XDG_PICTURES_DIR");
    qunsetenv("XDG_DOCUMENTS_DIR");
    qputenv("XDG_CONFIG_DIRS", sub(".config-system"));
    qputenv("XDG_DATA_DIRS", sub(".data-system"));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

QString sandboxHome()
{
    return sandbox ? sandbox->path() : QString();
}

void guardWarnings()
{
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
    if (!bad.isEmpty() && result == 0)
        result = 1;
    return result;
}

} // namespace GwTest

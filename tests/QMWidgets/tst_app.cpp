/*
 * Tests the application object against a throwaway home folder: first-run detection, settings,
 * standard folders, file copying, about text and start-up functions. init() empties that home
 * before each test and data row, and a test then prepares files, builds an AppProcess and looks at
 * return values, debug messages or the files on disk. What must exist at start-up, such as a
 * settings file or an old folder, has to be written before the AppProcess is built. Qt allows one
 * application object at a time, so tests that imitate a restart close a scope around the first
 * one. Organisation, application name, domain and the start-up list belong to the process and
 * outlast each object.
 */
#include "TestSupport.h"
#include "frame/App.h"
#include "frame/ServiceConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>

using QMWidgets::App;

namespace {

// The executable's own base name: what the toolkit calls the application
// before a name is set.
QString exeBaseName()
{
    // Reads the link Linux keeps to the running program. baseName() cuts at the first dot of the
    // file name.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).baseName();
}

QString home()
{
    return GwTest::sandboxHome();
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A file that can't be opened gives the same empty array as an empty file, so callers that
    // care must check for emptiness themselves.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    // QFile doesn't create missing folders, so the path is made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failure here marks the test as failed but returns only from this helper; the calling test
    // runs on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QString settingsFile()
{
    // Where QSettings keeps its native INI file on Linux for this organisation and application
    // name.
    return home() + QStringLiteral("/.config/Tarnvel/Glintwave.conf");
}

// Shared by the three functions below. It is never cleared by init(), so a test that reads it
// clears it first.
QStringList startupLog;

void startupFunctionC()
{
    startupLog << QStringLiteral("C");
}

void startupFunctionA()
{
    startupLog << QStringLiteral("A");
    // Registers another function while the list is being run. Each run of A adds one more C.
    App::addStartupFunction(startupFunctionC);
}

void startupFunctionB()
{
    startupLog << QStringLiteral("B");
}

} // namespace

// Builds the application object the way a fresh process would: with the names
// the toolkit derives from the executable, not those a previous object set.
class AppProcess {
public:
    explicit AppProcess(const QString& organisation = QStringLiteral("Tarnvel"),
        const QString& application = QStringLiteral("Glintwave"))
    {
        // Both names are static in Qt and would survive from the previous object. With the
        // application name empty, Qt falls back to the executable's name until App sets the real
        // one.
        QCoreApplication::setOrganizationName(QString());
        QCoreApplication::setApplicationName(QString());
        m_app = std::make_unique<App>(m_argc, m_argv, organisation, application);
    }
    App* operator->() const { return m_app.get(); }
    App* get() const { return m_app.get(); }

private:
    // The order of these members matters. m_argv points into m_exe, and the application object
    // refers to m_argc and m_argv for as long as it lives. Members are destroyed in reverse order,
    // so m_app, being last, goes first.
    QByteArray m_exe = QFile::encodeName(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
    int m_argc = 1;
    char* m_argv[2] = { m_exe.data(), nullptr };
    std::unique_ptr<App> m_app;
};

// Qt Test runs the slots in the order they are declared here, with init() before each one and
// before each data row. A test that leaves process-wide state behind therefore affects those
// declared after it.
class TestApp : public QObject {
    Q_OBJECT

private slots:
    void init();

    void firstRunWhenNoFolderExists();
    void firstRunFolders_data();
    void firstRunFolders();

    void settingsKeysWithDefaults_data();
    void settingsKeysWithDefaults();
    void settingStoredUnderApplicationGroup();
    void settingKeysUnprefixed();
    void settingKeyFollowsCurrentApplicationName();
    void isFirstStartOnlyOnce();
    void isFirstStartWithStoredFalse();

    void folders_data();
    void folders();
    void folderFunctionsCallableOnTheObject();
    void printDirectoriesLabels();
    void lastFolders_data();
    void lastFolders();

    void copyFileIfMissing_data();
    void copyFileIfMissing();
    void copyFileIfMissingShortWrite();
    void copyToSupportDirectory();

    void aboutTextAndResourcesPath();
    void bundleIdentifier_data();
    void bundleIdentifier();
    void autoUpdateMarkerFile();
    void dateFormat();

    void startupFunctionsRunInOrder();
};

void TestApp::init()
{
    // Every test starts from an empty home: no folders, no settings.
    const QStringList entries
        = QDir(home()).entryList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& entry : entries) {
        // Kept, so what the sandbox holds there lasts from one test to the next.
        if (entry == QLatin1String(".runtime"))
            continue;
        QFileInfo info(home() + '/' + entry);
        if (info.isDir())
            QDir(info.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(info.absoluteFilePath());
    }
    // The base folders exist but are empty, so a folder found below them comes from the test or
    // from the code it calls.
    QDir().mkpath(home() + "/.config");
    QDir().mkpath(home() + "/.local/share");
    QDir().mkpath(home() + "/.cache");
}

void TestApp::firstRunWhenNoFolderExists()
{
    AppProcess app;
    // Holds even though the same constructor creates a folder, as the look for old folders uses
    // the names from before App sets its own.
    QVERIFY(app->isFirstRun());
    // The constructor creates the work folder under the real name; that one
    // is not among the folders the next start looks at.
    QVERIFY(QFileInfo::exists(home() + "/Glintwave/"));
}

void TestApp::firstRunFolders_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("folder");

    // Named after the executable with an empty organisation, as they are
    // before the constructor sets the names.
    QTest::newRow("support") << 1 << ".local/share/%1";
    // The double slash is the empty organisation: with names set the path is
    // Documents/organisation/application/, and without the first part two slashes meet.
    QTest::newRow("documents") << 2 << "Documents//%1/";
    QTest::newRow("caches") << 3 << ".cache/%1";
    QTest::newRow("data") << 4 << ".local/share/%1/";
    QTest::newRow("work") << 5 << "%1/";
    QTest::newRow("pictures") << 6 << "Pictures//%1/";
    QTest::newRow("music") << 7 << "Music//%1/";
    QTest::newRow("movies") << 8 << "Videos//%1/";
    // The same folder as in the "work" row, yet the message must carry number 9. All the checks
    // are thus reported, even after an earlier one has found its folder; "support" and "data"
    // share a folder in the same way.
    QTest::newRow("downloads") << 9 << "%1/";
}

void TestApp::firstRunFolders()
{
    QFETCH(int, number);
    QFETCH(QString, folder);

    const QString path = home() + '/' + folder.arg(exeBaseName());
    QVERIFY(QDir().mkpath(path));

    const QString shown = QRegularExpression::escape(QFileInfo(path).absoluteFilePath());
    // Expecting a message also demands it: the test fails if it never arrives. The path is escaped
    // because characters such as dots have a meaning in a regular expression.
    QTest::ignoreMessage(
        QtDebugMsg, QRegularExpression(QStringLiteral("^!F%1:%2!!!true!!!").arg(number).arg(shown)));
    AppProcess app;
    QVERIFY(!app->isFirstRun());
}

void TestApp::settingsKeysWithDefaults_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("stored"); // INI line under [Glintwave], empty for none
    QTest::addColumn<QVariant>("def");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("AppFirstStart, none stored")
        << "AppFirstStart" << QByteArray() << QVariant(true) << QVariant(true);
    QTest::newRow("AutoReminder, none stored")
        << "AutoReminder" << QByteArray() << QVariant(true) << QVariant(true);
    QTest::newRow("AutoReminder stored false")
        << "AutoReminder" << QByteArray("AutoReminder=false") << QVariant(true) << QVariant(false);
    QTest::newRow("AutoReminderCount, none stored")
        << "AutoReminderCount" << QByteArray() << QVariant(1) << QVariant(1);
    QTest::newRow("AutoReminderCount stored 3")
        << "AutoReminderCount" << QByteArray("AutoReminderCount=3") << QVariant(1) << QVariant(3);
    QTest::newRow("Initialized, none stored")
        << "Initialized" << QByteArray() << QVariant(false) << QVariant(false);
    QTest::newRow("checkupdates stored false")
        << "checkupdates" << QByteArray("checkupdates=false") << QVariant(true) << QVariant(false);
    QTest::newRow("Stamp5 stored date") << "Stamp5" << QByteArray("Stamp5=2019-08-30") << QVariant(QString())
                                        << QVariant(QStringLiteral("2019-08-30"));
    QTest::newRow("RequestedReviewsCalls, none stored")
        << "RequestedReviewsCalls" << QByteArray() << QVariant(0) << QVariant(0);
    QTest::newRow("RequestedReviewsCount stored 2")
        << "RequestedReviewsCount" << QByteArray("RequestedReviewsCount=2") << QVariant(0) << QVariant(2);
    QTest::newRow("NeverShowItAgain stored true")
        << "NeverShowItAgain" << QByteArray("NeverShowItAgain=true") << QVariant(false) << QVariant(true);
    QTest::newRow("Language stored de") << "Language" << QByteArray("Language=de")
                                        << QVariant(QStringLiteral("en")) << QVariant(QStringLiteral("de"));
    QTest::newRow("transparency group, none stored")
        << "TransparencyParameters/ChartDialogs" << QByteArray() << QVariant(35) << QVariant(35);
    // QSettings writes a slash inside a key as a backslash in the INI file, so this line is read
    // back as TransparencyParameters/ContextMenus.
    QTest::newRow("transparency group stored 50")
        << "TransparencyParameters/ContextMenus" << QByteArray("TransparencyParameters\\ContextMenus=50")
        << QVariant(35) << QVariant(50);
    // The test writes AutoReminderCount=7 under [General] for every row, which is where QSettings
    // keeps keys without a group. The default 1 must come back, not 7.
    QTest::newRow("key stored at top level is not read")
        << "AutoReminderCount" << QByteArray() << QVariant(1) << QVariant(1);
}

void TestApp::settingsKeysWithDefaults()
{
    QFETCH(QString, key);
    QFETCH(QByteArray, stored);
    QFETCH(QVariant, def);
    QFETCH(QVariant, expected);

    // A hand-written store: the frame's keys live in the application's group.
    QByteArray ini = "[General]\nAutoReminderCount=7\n\n[Glintwave]\n";
    if (!stored.isEmpty())
        ini += stored + '\n';
    // Written before the application object exists, so its settings start from this file.
    writeFile(settingsFile(), ini);

    AppProcess app;
    const QVariant value = app->setting(key, def);
    // Values from an INI file come back as strings, so "3" and the number 3 would be variants of
    // different types. Both sides are converted to the expected type first.
    switch (expected.type()) {
    case QVariant::Bool:
        QCOMPARE(value.toBool(), expected.toBool());
        break;
    case QVariant::Int:
        QCOMPARE(value.toInt(), expected.toInt());
        break;
    default:
        QCOMPARE(value.toString(), expected.toString());
    }
}

void TestApp::settingStoredUnderApplicationGroup()
{
    {
        AppProcess app;
        app->setSetting(QStringLiteral("AutoReminderCount"), 3);
        QCOMPARE(app->setting(QStringLiteral("AutoReminderCount"), 1).toInt(), 3);

        // A second QSettings on the same file in the same process sees changes at once, so the raw
        // key can be checked before anything is written to disk.
        QSettings store(QStringLiteral("Tarnvel"), QStringLiteral("Glintwave"));
        QCOMPARE(store.value(QStringLiteral("Glintwave/AutoReminderCount")).toInt(), 3);
        QVERIFY(!store.contains(QStringLiteral("AutoReminderCount")));
    }
    // Written back when the application object goes.
    const QByteArray ini = readAll(settingsFile());
    // The text matches only if the key comes directly below its group header.
    QVERIFY2(ini.contains("[Glintwave]\nAutoReminderCount=3"), ini.constData());
}

void TestApp::settingKeysUnprefixed()
{
    AppProcess app;
    app->setSettingsKeysUnprefixed(true);
    app->setSetting(QStringLiteral("AutoReminderCount"), 5);
    QCOMPARE(app->setting(QStringLiteral("AutoReminderCount"), 1).toInt(), 5);

    QSettings store(QStringLiteral("Tarnvel"), QStringLiteral("Glintwave"));
    QCOMPARE(store.value(QStringLiteral("AutoReminderCount")).toInt(), 5);
    QVERIFY(!store.contains(QStringLiteral("Glintwave/AutoReminderCount")));

    // The group takes the place of the application prefix here: "k" ends up as Grp/k, and the
    // child keys are listed relative to the open group.
    app->beginSettingsGroup(QStringLiteral("Grp"));
    app->setSetting(QStringLiteral("k"), 1);
    QCOMPARE(app->settingsChildKeys(), QStringList { QStringLiteral("k") });
    app->endSettingsGroup();
    QCOMPARE(store.value(QStringLiteral("Grp/k")).toInt(), 1);
}

void TestApp::settingKeyFollowsCurrentApplicationName()
{
    AppProcess app;
    // The key prefix is taken from the name at the time of each call, while the file stays the one
    // chosen at construction. The false value lands in Other/AutoReminder, so after the name is
    // put back the lookup finds nothing and returns the default true.
    QCoreApplication::setApplicationName(QStringLiteral("Other"));
    app->setSetting(QStringLiteral("AutoReminder"), false);
    QCoreApplication::setApplicationName(QStringLiteral("Glintwave"));

    QSettings store(QStringLiteral("Tarnvel"), QStringLiteral("Glintwave"));
    QVERIFY(store.contains(QStringLiteral("Other/AutoReminder")));
    QVERIFY(app->setting(QStringLiteral("AutoReminder"), true).toBool());
}

void TestApp::isFirstStartOnlyOnce()
{
    {
        AppProcess app;
        // The first call returns true and also records that it was made, so asking is not free of
        // side effects. The later calls return false.
        QVERIFY(app->isFirstStart());
        QVERIFY(!app->isFirstStart());
        QVERIFY(!app->isFirstStart());
    }
    // Stands for the next start of the program. The first object has left its scope by now, and
    // what it recorded must be found in the store.
    AppProcess later;
    QVERIFY(!later->isFirstStart());
}

void TestApp::isFirstStartWithStoredFalse()
{
    writeFile(settingsFile(), "[Glintwave]\nAppFirstStart=false\n");
    AppProcess app;
    QVERIFY(!app->isFirstStart());
}

void TestApp::folders_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("expected"); // below HOME

    QTest::newRow("work ends in slash") << "work"
                                        << "Glintwave/";
    QTest::newRow("downloads is the work folder") << "downloads"
                                                  << "Glintwave/";
    QTest::newRow("data ends in slash") << "data"
                                        << ".local/share/Tarnvel/Glintwave/";
    QTest::newRow("caches without slash") << "caches"
                                          << ".cache/Tarnvel/Glintwave";
    QTest::newRow("support without slash") << "support"
                                           << ".local/share/Tarnvel/Glintwave";
    QTest::newRow("documents") << "documents"
                               << "Documents/Tarnvel/Glintwave/";
    QTest::newRow("pictures") << "pictures"
                              << "Pictures/Tarnvel/Glintwave/";
    QTest::newRow("music") << "music"
                           << "Music/Tarnvel/Glintwave/";
    QTest::newRow("movies") << "movies"
                            << "Videos/Tarnvel/Glintwave/";
}

void TestApp::folders()
{
    QFETCH(QString, function);
    QFETCH(QString, expected);

    // Maps the row's name to a static function. A name not listed here would give a null pointer,
    // which the test then calls, so each row in the data needs an entry.
    const QMap<QString, QString (*)(bool)> functions = { { "work", &App::workDirectory },
        { "downloads", &App::downloadsDirectory }, { "data", &App::dataDirectory },
        { "caches", &App::cachesDirectory }, { "support", &App::supportDirectory },
        { "documents", &App::documentsDirectory }, { "pictures", &App::picturesDirectory },
        { "music", &App::musicDirectory }, { "movies", &App::moviesDirectory } };
    const auto folder = functions.value(function);

    AppProcess app;
    const QString path = home() + '/' + expected;
    // The constructor already creates the work folder, which is also the downloads folder. Without
    // this removal the check that nothing is created would fail for those two rows.
    QDir(path).removeRecursively();

    // The flag decides only whether the folder is created; the returned text is the same both
    // times. It is compared as a string, so a trailing slash counts.
    QCOMPARE(folder(false), path);
    QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(folder(true), path);
    QVERIFY(QFileInfo(path).isDir());
}

void TestApp::folderFunctionsCallableOnTheObject()
{
    AppProcess app;
    QCOMPARE(app->picturesDirectory(false), App::picturesDirectory(false));
    QCOMPARE(App::instance(), app.get());
}

void TestApp::printDirectoriesLabels()
{
    AppProcess app;
    const QStringList labels = { "supportDirectory", "dataDirectory", "cachesDirectory", "documentsDirectory",
        "workDirectory", "picturesDirectory", "musicDirectory", "moviesDirectory", "downloadsDirectory" };
    // One expected message for each label, and the test fails if any of them is not printed.
    for (const QString& label : labels)
        QTest::ignoreMessage(
            QtDebugMsg, QRegularExpression('^' + label + ": " + QRegularExpression::escape(home())));
    app->printDirectories();
    // Listing the folders must not create them.
    QVERIFY(!QFileInfo::exists(App::picturesDirectory(false)));
}

void TestApp::lastFolders_data()
{
    QTest::addColumn<QString>("filePath");
    QTest::addColumn<QString>("expected");

    QTest::newRow("file in folder") << "/a/b/c.png"
                                    << "/a/b";
    // Everything up to the last slash is the folder, so a path that ends in a slash names the
    // folder itself. At the root that slash is kept, as the result would otherwise be empty.
    QTest::newRow("path ending in slash") << "/a/b/"
                                          << "/a/b";
    QTest::newRow("file at root") << "/c.png"
                                  << "/";
}

void TestApp::lastFolders()
{
    QFETCH(QString, filePath);
    QFETCH(QString, expected);

    AppProcess app;
    const QString work = home() + "/Glintwave/";
    // Until one is set, both folders fall back to the work folder. The checks below show that they
    // are stored apart: setting the save folder leaves the open folder as it was.
    QCOMPARE(app->lastOpenFolder(), work);
    QCOMPARE(app->lastSaveFolder(), work);

    app->setLastSaveFolder(filePath);
    QCOMPARE(app->lastSaveFolder(), expected);
    QCOMPARE(app->lastOpenFolder(), work);
    app->setLastOpenFolder(filePath);
    QCOMPARE(app->lastOpenFolder(), expected);
}

void TestApp::copyFileIfMissing_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("folder"); // below HOME
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("existing"); // content of a target already there
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("target"); // below HOME, empty: none written

    // A picture built into Qt's own resources, which shows that a source may be a resource path as
    // well as a file on disk.
    const QString logo = QStringLiteral(":/qt-project.org/qmessagebox/images/qtlogo-64.png");
    QTest::newRow("resource into a new folder") << logo << "x/y"
                                                << "" << QByteArray() << true << "x/y/qtlogo-64.png";
    QTest::newRow("file under another name") << "src/plain.txt"
                                             << "x"
                                             << "copy.txt" << QByteArray() << true << "x/copy.txt";
    // An existing target counts as success: the call returns true and leaves the old content
    // alone.
    QTest::newRow("existing target kept") << "src/plain.txt"
                                          << "x"
                                          << "" << QByteArray("old") << true << "x/plain.txt";
    QTest::newRow("folder ending in slash") << "src/plain.txt"
                                            << "x/"
                                            << "" << QByteArray() << true << "x/plain.txt";
    QTest::newRow("missing source") << "src/none.txt"
                                    << "x/z"
                                    << "" << QByteArray() << false << "";
    QTest::newRow("missing resource") << ":/no/such.flow"
                                      << "x"
                                      << "" << QByteArray() << false << "";
}

void TestApp::copyFileIfMissing()
{
    QFETCH(QString, source);
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QByteArray, existing);
    QFETCH(bool, result);
    QFETCH(QString, target);

    writeFile(home() + "/src/plain.txt", "plain text\n");
    // Resource paths start with a colon and are used as they are; other sources are taken relative
    // to the home folder.
    if (!source.startsWith(':'))
        source = home() + '/' + source;
    const QString folderPath = home() + '/' + folder;
    if (!existing.isEmpty())
        writeFile(home() + '/' + target, existing);

    // An empty name keeps the source's file name, as in x/y/qtlogo-64.png.
    QCOMPARE(App::copyFileIfMissing(source, folderPath, name), result);
    QVERIFY2(QFileInfo(folderPath).isDir(), "the folder is created even when nothing is copied");
    if (target.isEmpty()) {
        QCOMPARE(QDir(folderPath).entryList(QDir::Files).size(), 0);
        return;
    }
    const QByteArray expected = existing.isEmpty() ? readAll(source) : existing;
    // readAll() gives an empty array for a file it can't open. Without this check, two unreadable
    // files would compare as equal.
    QVERIFY(!expected.isEmpty());
    QCOMPARE(readAll(home() + '/' + target), expected);
}

void TestApp::copyFileIfMissingShortWrite()
{
    // A file-size limit makes the write fail the way a full disk does.
    const QByteArray big(64 * 1024, 'x');
    // Created before the limit is set, since its 65536 bytes are far more than the 1024 allowed
    // afterwards.
    writeFile(home() + "/src/big.bin", big);

    struct rlimit saved;
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the limit raises this signal, which ends the process by default. When it is
    // ignored, the write returns an error instead, and that error is what the copy has to handle.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    // Only the soft limit is lowered. A process may raise that again up to the hard limit without
    // special rights, so the old value can be restored.
    limited.rlim_cur = 1024;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The result is checked only after the limit and the signal handler are restored. A failing
    // QVERIFY returns at once and would leave later tests with the limit in place.
    const bool copied = App::copyFileIfMissing(home() + "/src/big.bin", home() + "/out");
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    QVERIFY(!copied);
    QVERIFY2(!QFileInfo::exists(home() + "/out/big.bin"), "no truncated copy is left behind");
    // The retry matters because an existing target is never overwritten: a truncated file from the
    // first attempt would be taken for a finished copy.
    QVERIFY(App::copyFileIfMissing(home() + "/src/big.bin", home() + "/out"));
    QCOMPARE(readAll(home() + "/out/big.bin"), big);
}

void TestApp::copyToSupportDirectory()
{
    AppProcess app;
    writeFile(home() + "/src/plain.txt", "plain text\n");
    QVERIFY(app->copyToSupportDirectory(home() + "/src/plain.txt", QStringLiteral("n.txt")));
    // The support folder is returned without a trailing slash, so the separator before n.txt has
    // to be added on the way.
    QCOMPARE(readAll(home() + "/.local/share/Tarnvel/Glintwave/n.txt"), QByteArray("plain text\n"));
}

void TestApp::aboutTextAndResourcesPath()
{
    const QString savedSite = QMWidgets::ServiceConfig::qtSite();
    QMWidgets::ServiceConfig::setQtSite(QStringLiteral("https://qt.test/"));
    AppProcess app;
    // Put back before the text is read. The test address still shows up in it, so the text is put
    // together in the constructor and later changes to the site don't reach it.
    QMWidgets::ServiceConfig::setQtSite(savedSite);

    const QString resources = QCoreApplication::applicationDirPath() + "/Resources/";
    QCOMPARE(app->resourcesPath(), resources);
    // The resources path is absolute and brings its own leading slash, so the link starts with
    // three slashes after "file:".
    const QString expected = "<H3>This Application Uses:</H3>Qt 5 Toolkit<BR>"
                             "under LGPLv3 <A HREF=\"file://"
        + resources
        + "LICENSE.LGPL\">(more)</A><BR>"
          "the Qt source code is available on<br>"
          "<A HREF=\"https://qt.test/\">https://qt.test/</A><BR>";
    QCOMPARE(app->aboutText(), expected);

    // Appending adds the text with no separator, while setting replaces everything, the built-in
    // part included.
    app->appendAboutText(QStringLiteral("more"));
    QCOMPARE(app->aboutText(), expected + "more");
    app->setAboutText(QStringLiteral("other"));
    QCOMPARE(app->aboutText(), QStringLiteral("other"));
}

void TestApp::bundleIdentifier_data()
{
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("expected");

    // The identifier is the last label of the domain, then its first, then the application name.
    // With three labels the middle one doesn't appear, with one label it is used twice, and an
    // empty domain leaves just the two dots.
    QTest::newRow("two labels") << "tarnvel.com"
                                << "com.tarnvel.Glintwave";
    QTest::newRow("empty domain") << ""
                                  << "..Glintwave";
    QTest::newRow("three labels") << "www.tarnvel.com"
                                  << "com.www.Glintwave";
    QTest::newRow("one label") << "tarnvel"
                               << "tarnvel.tarnvel.Glintwave";
}

void TestApp::bundleIdentifier()
{
    QFETCH(QString, domain);
    QFETCH(QString, expected);

    AppProcess app;
    // Set after construction, so the domain must be read when the identifier is asked for. It is
    // static in Qt and AppProcess doesn't reset it, hence the clearing at the end.
    QCoreApplication::setOrganizationDomain(domain);
    QCOMPARE(app->bundleIdentifier(), expected);
    QCoreApplication::setOrganizationDomain(QString());
}

void TestApp::autoUpdateMarkerFile()
{
    QTemporaryDir folder;
    const QString saved = QDir::currentPath();
    // The marker is looked for in the current folder, so the test moves to an empty one. Both
    // answers are stored and the old folder is restored before the checks, which could end the
    // test early, and before the temporary folder is deleted.
    QVERIFY(QDir::setCurrent(folder.path()));
    const bool withoutMarker = App::isAutoUpdateEnabled();
    // The file is empty: its presence alone switches updates off.
    writeFile(folder.path() + "/noautoupdate", "");
    const bool withMarker = App::isAutoUpdateEnabled();
    QDir::setCurrent(saved);

    QVERIFY(withoutMarker);
    QVERIFY(!withMarker);
}

void TestApp::dateFormat()
{
    // A one-digit month and day show that both are padded to two digits.
    QCOMPARE(QDate(2019, 8, 3).toString(App::dateFormat()), QStringLiteral("2019-08-03"));
}

// Last: the start-up list belongs to the process, so its functions stay.
void TestApp::startupFunctionsRunInOrder()
{
    startupLog.clear();
    App::addStartupFunction(startupFunctionA);
    App::addStartupFunction(startupFunctionB);
    {
        AppProcess app;
        // A registers C during this pass, yet C is not run in it: the pass covers just the
        // functions that were listed when it began.
        QCOMPARE(startupLog, (QStringList { "A", "B" }));
    }
    startupLog.clear();
    AppProcess later;
    // The list now holds A, B and C. A adds a second C during this pass, and that one too has to
    // wait for the next.
    QCOMPARE(startupLog, (QStringList { "A", "B", "C" }));
}

// The tests build their own application objects, and a second one alongside them is not allowed in
// Qt.
GW_TEST_MAIN_NOAPP(TestApp)
#include "tst_app.moc"

#include "PhotoFixtures.h"
#include "TestSupport.h"

#include "flow/FlowDocument.h"
#include "flow/FlowPanel.h"
#include "frame/ProductApp.h"
#include "widgets/DropWidget.h"
#include "window/CommonData.h"
#include "window/ProductMainPage.h"
#include "window/Startup.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileOpenEvent>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

int fakeArgc = 1;
char programName[] = "Glintwave";
char* fakeArgv[] = { programName, nullptr };

QString samplePath()
{
    return GwTest::sandboxHome() + QStringLiteral("/Glintwave/Flows/sample.flow");
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Starts the program as main does, and puts the test's message handler back
// over the silent one the product installs.
std::unique_ptr<Startup> start()
{
    const QtMessageHandler testHandler = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(testHandler);
    auto program = std::make_unique<Startup>(fakeArgc, fakeArgv);
    qInstallMessageHandler(testHandler);
    return program;
}

QList<QWidget*> visibleWindows()
{
    QList<QWidget*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible())
            windows << widget;
    return windows;
}

QStringList menuTexts(QWidget* root)
{
    QStringList texts;
    for (QAction* action : root->findChildren<QAction*>())
        texts << action->text();
    return texts;
}

struct Photos {
    explicit Photos(int count)
    {
        for (int i = 0; i < count; ++i) {
            const QString path = folder.filePath(QStringLiteral("photo%1.png").arg(i));
            PhotoFixtures::twoColours(60, 40, Qt::green, Qt::yellow).save(path);
            urls << QUrl::fromLocalFile(path);
        }
    }
    QTemporaryDir folder;
    QList<QUrl> urls;
};

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void init();
    void firstStartShowsOnlyTheDropArea();
    void laterStartCopiesNoSample();
    void firstStartKeepsAnExistingSample();
    void helpImages_data();
    void helpImages();
    void dropBringsUpThePage();
    void fileOpenRequestsBringUpThePage();
    void exitCodeAndTeardownOrder();
};

void TestStartup::init()
{
    // Every function starts on an installation that has never run: no
    // settings, no sample flow.
    QSettings(QStringLiteral("Tarnvel"), QStringLiteral("Glintwave")).clear();
    QFile::remove(samplePath());
}

void TestStartup::firstStartShowsOnlyTheDropArea()
{
    QVERIFY(!QFile::exists(samplePath()));
    const std::unique_ptr<Startup> program = start();

    QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Tarnvel"));
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Glintwave"));
    QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("1.9"));
    QCOMPARE(QCoreApplication::organizationDomain(), QStringLiteral("tarnvel.example"));
    QVERIFY(QUrl(productWebSite()).path().endsWith(QStringLiteral("/apps/Glintwave/")));
    QCOMPARE(QUrl(program->application()->privacyPolicyUrl()).path(),
        QStringLiteral("/glintwave-privacy-policy/"));

    QCOMPARE(visibleWindows(), QList<QWidget*> { program->dropArea() });
    QCOMPARE(program->dropArea()->size(), QSize(400, 400));
    QVERIFY(!program->mainPage()->isVisible());
    QCOMPARE(program->mainPage()->windowTitle(), QStringLiteral("Glintwave"));
    QCOMPARE(program->application()->mainWidget(), program->mainPage());

    // The sample is in place before the page lists the flows folder, and the
    // privacy address before the page builds its application menu.
    QFile resource(QStringLiteral(":/sample.flow"));
    QVERIFY(resource.open(QIODevice::ReadOnly));
    QCOMPARE(bytesOf(samplePath()), resource.readAll());
    QVERIFY(
        menuTexts(program->mainPage()->flowEditor()->flowsMenu()).contains(QStringLiteral("sample.flow")));
    QVERIFY(menuTexts(program->mainPage()).contains(QStringLiteral("Privacy Policy")));

    // The dock icon brings the page up.
    emit program->application()->dockClicked();
    QVERIFY(program->mainPage()->isVisible());
}

void TestStartup::laterStartCopiesNoSample()
{
    start(); // the first start, which puts the sample in place
    QVERIFY(QFile::remove(samplePath()));
    const std::unique_ptr<Startup> program = start();
    QVERIFY(!QFile::exists(samplePath()));
    QVERIFY(!menuTexts(program->mainPage()).contains(QStringLiteral("sample.flow")));
}

void TestStartup::firstStartKeepsAnExistingSample()
{
    {
        QSettings settings(QStringLiteral("Tarnvel"), QStringLiteral("Glintwave"));
        settings.setValue(QStringLiteral("Glintwave/AppFirstStart"), true);
    }
    QDir().mkpath(QFileInfo(samplePath()).absolutePath());
    QFile mine(samplePath());
    QVERIFY(mine.open(QIODevice::WriteOnly));
    mine.write("<OperationsFlow/>\n");
    mine.close();

    const std::unique_ptr<Startup> program = start();
    QCOMPARE(bytesOf(samplePath()), QByteArray("<OperationsFlow/>\n"));
    QCOMPARE(program->application()->setting(QStringLiteral("AppFirstStart"), true).toBool(), false);
}

void TestStartup::helpImages_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("shown");
    QTest::newRow("English") << "en"
                             << "en";
    QTest::newRow("German") << "de"
                            << "de";
    QTest::newRow("Russian") << "ru"
                             << "ru";
    QTest::newRow("French falls back") << "fr"
                                       << "en";
    QTest::newRow("case matters") << "DE"
                                  << "en";
    QTest::newRow("region code falls back") << "de_DE"
                                            << "en";
    QTest::newRow("none chosen") << ""
                                 << "en";
}

void TestStartup::helpImages()
{
    QFETCH(QString, language);
    QFETCH(QString, shown);
    QCOMPARE(helpImageLanguage(language), shown);

    const QStringList paths
        = helpImagePaths(QStringLiteral("/opt/gw/Resources/"), helpImageLanguage(language));
    QCOMPARE(paths.size(), 11);
    QCOMPARE(paths.first(), QStringLiteral("/opt/gw/Resources/GW1_%1.jpeg").arg(shown));
    QCOMPARE(paths.at(1), QStringLiteral("/opt/gw/Resources/GW2_%1.jpeg").arg(shown));
    QCOMPARE(paths.last(), QStringLiteral("/opt/gw/Resources/GW11_%1.jpeg").arg(shown));
}

void TestStartup::dropBringsUpThePage()
{
    Photos photos(3);
    const std::unique_ptr<Startup> program = start();
    QMWidgets::DropWidget* dropArea = program->dropArea();

    QMimeData mime;
    mime.setUrls(photos.urls);
    QDragEnterEvent enter(QPoint(200, 200), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dropArea, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(200, 200), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dropArea, &drop);

    QVERIFY(!dropArea->isVisible());
    QCOMPARE(visibleWindows(), QList<QWidget*> { program->mainPage() });
    QCOMPARE(CommonData::instance()->urls(), photos.urls);
    QCOMPARE(CommonData::instance()->count(), 3);
    QCOMPARE(CommonData::instance()->currentIndex(), 0);
}

void TestStartup::fileOpenRequestsBringUpThePage()
{
    Photos photos(3);
    const std::unique_ptr<Startup> program = start();
    for (const QUrl& url : photos.urls)
        QCoreApplication::postEvent(program->application(), new QFileOpenEvent(url.toLocalFile()));
    QTRY_VERIFY(program->mainPage()->isVisible());
    QCOMPARE(CommonData::instance()->urls(), photos.urls);
}

void TestStartup::exitCodeAndTeardownOrder()
{
    QStringList destroyed;
    std::unique_ptr<Startup> program = start();
    QObject::connect(
        program->dropArea(), &QObject::destroyed, [&] { destroyed << QStringLiteral("drop area"); });
    QObject::connect(
        program->mainPage(), &QObject::destroyed, [&] { destroyed << QStringLiteral("main page"); });
    QObject::connect(
        program->application(), &QObject::destroyed, [&] { destroyed << QStringLiteral("application"); });

    QTimer::singleShot(0, [] { QCoreApplication::exit(7); });
    QCOMPARE(program->exec(), 7);
    QVERIFY(destroyed.isEmpty());
    program.reset();
    QCOMPARE(destroyed,
        (QStringList {
            QStringLiteral("drop area"), QStringLiteral("main page"), QStringLiteral("application") }));
}

GW_TEST_MAIN_NOAPP(TestStartup)
#include "tst_startup.moc"

/*
 * Runs the real start-up code inside the test process and checks the windows, settings, files and
 * legal texts that come out of it. Most tests share one path: init() wipes the stored settings and
 * the sample flow, the test may then arrange files or settings of its own, and start() builds a
 * Startup whose parts are inspected. Anything meant to influence start-up therefore has to be in
 * place before start() is called. The drop and file-open tests read their result from the
 * CommonData singleton, while the help image and credits tests call free functions without
 * starting the program.
 */
#include "PhotoFixtures.h"
#include "TestSupport.h"

#include "dialogs/AboutDialog.h"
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
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// QApplication needs argc and argv to stay valid for as long as it exists, so they live at
// namespace scope. As locals of start() they would be gone while the returned program is still in
// use.
int fakeArgc = 1;
char programName[] = "Glintwave";
char* fakeArgv[] = { programName, nullptr };

QString samplePath()
{
    return GwTest::sandboxHome() + QStringLiteral("/Glintwave/Flows/sample.flow");
}

// A file that can't be opened gives the same empty array as an empty file, so a comparison shows
// that the file exists just when the expected bytes are not empty.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Starts the program as main does, and puts the test's message handler back
// over the silent one the product installs.
std::unique_ptr<Startup> start()
{
    // Installing a handler is the way Qt hands back the current one, so it is swapped out for a
    // moment and put straight back. Messages sent before the product installs its own handler thus
    // still reach the test log.
    const QtMessageHandler testHandler = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(testHandler);
    auto program = std::make_unique<Startup>(fakeArgc, fakeArgv);
    qInstallMessageHandler(testHandler);
    return program;
}

// Hidden top-level widgets are in Qt's list too, hence the filter. Comparing the result with a
// one-element list proves both that this window is shown and that no other is.
QList<QWidget*> visibleWindows()
{
    QList<QWidget*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible())
            windows << widget;
    return windows;
}

// Actions are found through the object tree at any depth, so a menu need not be opened first. An
// action counts when it is a descendant of root, and separators add their own texts as well.
QStringList menuTexts(QWidget* root)
{
    QStringList texts;
    for (QAction* action : root->findChildren<QAction*>())
        texts << action->text();
    return texts;
}

// The temporary folder is deleted together with this object. Tests declare it before the program,
// so that it is destroyed after it and the picture files exist for as long as the program may read
// them.
struct Photos {
    explicit Photos(int count)
    {
        for (int i = 0; i < count; ++i) {
            // A count of 3 gives photo0.png, photo1.png and photo2.png, and urls keeps that order
            // for the later comparisons.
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
    void legalPageGivesEachLibrarysNotice_data();
    void legalPageGivesEachLibrarysNotice();
    void legalPageSaysHowEachLibraryIsUsed_data();
    void legalPageSaysHowEachLibraryIsUsed();
};

// Qt Test calls this before each test function and again before each data row. The settings object
// is a temporary, so its destructor writes the cleared state out before a test builds a Startup.
// Its names are spelled out because no application object exists yet to supply them.
void TestStartup::init()
{
    // Every function starts on an installation that has never run: no
    // settings, no sample flow.
    QSettings(QStringLiteral("Tarnvel"), QStringLiteral("Glintwave")).clear();
    QFile::remove(samplePath());
}

void TestStartup::firstStartShowsOnlyTheDropArea()
{
    // Without this check, a sample left from an earlier run could pass for one that this start had
    // copied.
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
    // The signal is emitted by hand and the page checked at once, so it has to appear without a
    // turn of the event loop.
    QVERIFY(program->mainPage()->isVisible());
}

void TestStartup::laterStartCopiesNoSample()
{
    // The returned pointer is not kept, so this program is destroyed at the end of the statement.
    // That matters because Qt allows one application object at a time and the next start() creates
    // another.
    start(); // the first start, which puts the sample in place
    // Succeeds only if the file is there, so it also proves that the first start copied the
    // sample.
    QVERIFY(QFile::remove(samplePath()));
    const std::unique_ptr<Startup> program = start();
    QVERIFY(!QFile::exists(samplePath()));
    QVERIFY(!menuTexts(program->mainPage()).contains(QStringLiteral("sample.flow")));
}

void TestStartup::firstStartKeepsAnExistingSample()
{
    {
        // The inner block ends the life of the settings object, which writes the value out before
        // the program reads it.
        QSettings settings(QStringLiteral("Tarnvel"), QStringLiteral("Glintwave"));
        settings.setValue(QStringLiteral("Glintwave/AppFirstStart"), true);
    }
    // Opening a file for writing does not create its parent folders.
    QDir().mkpath(QFileInfo(samplePath()).absolutePath());
    QFile mine(samplePath());
    QVERIFY(mine.open(QIODevice::WriteOnly));
    mine.write("<OperationsFlow/>\n");
    mine.close();

    const std::unique_ptr<Startup> program = start();
    QCOMPARE(bytesOf(samplePath()), QByteArray("<OperationsFlow/>\n"));
    // The value was stored as true above, so reading false shows that the start itself changed it.
    QCOMPARE(program->application()->setting(QStringLiteral("AppFirstStart"), true).toBool(), false);
}

// Codes are matched whole and with their case: "de" keeps the German pictures, while "DE" and
// "de_DE" both end up with "en".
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
    // For "de" the list runs from GW1_de.jpeg to GW11_de.jpeg. The entry at index 1 is checked as
    // well because the order must be numeric: sorted as text, GW10 would come before GW2.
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
    // Qt delivers a drop only to a widget that accepted the drag before it, so the test sends both
    // events in that order and checks the acceptance in between. The events borrow the mime data,
    // which must outlive them; sendEvent() is synchronous and takes no ownership, so all of it can
    // sit on the stack.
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
    // Unlike the drop, which brings three files at once, each of these events carries one file.
    // postEvent() takes ownership, so the events are allocated with new, and they wait in the
    // queue until the event loop runs.
    for (const QUrl& url : photos.urls)
        QCoreApplication::postEvent(program->application(), new QFileOpenEvent(url.toLocalFile()));
    // Waiting here runs the event loop, which delivers the requests in the order they were posted;
    // the list must come out in that order.
    QTRY_VERIFY(program->mainPage()->isVisible());
    QCOMPARE(CommonData::instance()->urls(), photos.urls);
}

void TestStartup::exitCodeAndTeardownOrder()
{
    // Declared before the program because the lambdas below hold a reference to it. If a check
    // fails and the function returns early, the program is destroyed first and can still append
    // here.
    QStringList destroyed;
    std::unique_ptr<Startup> program = start();
    QObject::connect(
        program->dropArea(), &QObject::destroyed, [&] { destroyed << QStringLiteral("drop area"); });
    QObject::connect(
        program->mainPage(), &QObject::destroyed, [&] { destroyed << QStringLiteral("main page"); });
    QObject::connect(
        program->application(), &QObject::destroyed, [&] { destroyed << QStringLiteral("application"); });

    // exit() has no effect before the event loop is running, so a zero timer defers the call until
    // exec() has started.
    QTimer::singleShot(0, [] { QCoreApplication::exit(7); });
    QCOMPARE(program->exec(), 7);
    // Leaving the event loop must not destroy anything; that is left to the destructor run by
    // reset(). Widgets have to go while the application object still exists, which is why it comes
    // last.
    QVERIFY(destroyed.isEmpty());
    program.reset();
    QCOMPARE(destroyed,
        (QStringList {
            QStringLiteral("drop area"), QStringLiteral("main page"), QStringLiteral("application") }));
}

// The texts are searched for as plain substrings, so wording, spacing and case must match exactly,
// though a fragment may stop in mid-sentence. Only the library name is compared without regard to
// case, and only in the full notices.
void TestStartup::legalPageGivesEachLibrarysNotice_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("licence");
    // The notice on the legal page; a line of the licence in the full notices.
    QTest::newRow("Qt") << "Qt 5 Toolkit"
                        << "under LGPLv3"
                        << "GNU Lesser General Public License version 3";
    QTest::newRow("libjpeg-turbo")
        << "libjpeg-turbo"
        << "This software is based in part on the work of the Independent JPEG Group"
        << "(2) If only executable code is distributed, then the accompanying";
    QTest::newRow("libpng") << "libpng"
                            << "Copyright (c) 1995-2022 The PNG Reference Library Authors"
                            << "The PNG Reference Library is supplied \"AS IS\".";
    QTest::newRow("zlib") << "zlib"
                          << "Copyright (C) 1995-2013 Jean-loup Gailly and Mark Adler"
                          << "1. The origin of this software must not be misrepresented; you must not";
    QTest::newRow("LibTIFF") << "LibTIFF"
                             << "Copyright (c) 1988-1997 Sam Leffler"
                             << "documentation, and (ii) the names of Sam Leffler and Silicon Graphics";
    QTest::newRow("libwebp") << "libwebp"
                             << "Copyright (C) 2010, Google Inc. All rights reserved."
                             << "* Neither the name of Google nor the names of its contributors may";
}

void TestStartup::legalPageGivesEachLibrarysNotice()
{
    QFETCH(QString, library);
    QFETCH(QString, notice);
    QFETCH(QString, licence);
    const std::unique_ptr<Startup> program = start();
    QMWidgets::AboutDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QPushButton* legalNotices = nullptr;
    // text() keeps the ampersand that marks the shortcut key, so it is part of the text compared.
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text() == QLatin1String("&Legal Notices"))
            legalNotices = button;
    QVERIFY(legalNotices);
    QTest::mouseClick(legalNotices, Qt::LeftButton);
    auto* page = dialog.findChild<QTextBrowser*>(QStringLiteral("AboutLegalInfo"));
    QVERIFY(page && page->isVisible());

    // The library, and its notice in the lines under its name.
    const QString credits = page->toPlainText();
    const int named = credits.indexOf(library);
    QVERIFY2(named >= 0, qPrintable(credits));
    // The search starts at the library's name and the notice must begin within 300 characters of
    // it, so that one standing under a later library does not count. With the name at 500, a
    // notice at 560 passes and one at 900 fails. A missing notice gives -1, and -1 - 500 is below
    // 300 too, hence the separate test for a negative result.
    const int noticed = credits.indexOf(notice, named);
    QVERIFY2(noticed >= 0 && noticed - named < 300, qPrintable(credits));

    // The link under the credits opens every notice and licence in full,
    // as they are shipped beside the program.
    const QTextCursor link = page->document()->find(QStringLiteral("(all notices)"));
    QVERIFY2(!link.isNull(), qPrintable(credits));
    QTextCursor inside(page->document());
    // One character past the start puts the cursor inside the link text instead of on its edge.
    inside.setPosition(link.selectionStart() + 1);
    page->setTextCursor(inside);
    // cursorRect() is in viewport coordinates, so the link has to be scrolled into view before a
    // click can hit it. The cursor's rectangle is a thin bar between two characters, and the 2
    // pixels added move the click onto the character to its right.
    page->ensureCursorVisible();
    QTest::mouseClick(
        page->viewport(), Qt::LeftButton, Qt::NoModifier, page->cursorRect(inside).center() + QPoint(2, 0));
    const QString notices = page->toPlainText();
    // The same browser shows the notices after the click, so the heading proves that the page
    // really changed.
    QVERIFY2(notices.startsWith(QLatin1String("NOTICES OF THE LIBRARIES GLINTWAVE USES")),
        qPrintable(notices.left(200)));
    QVERIFY2(notices.contains(licence), qPrintable(licence));
    QVERIFY(notices.contains(library, Qt::CaseInsensitive));
}

// Beside its name, how the program uses each library: linked by the program
// itself, or reached through Qt.
void TestStartup::legalPageSaysHowEachLibraryIsUsed_data()
{
    // The rows hold markup, not visible text, because they are compared with the HTML that
    // libraryCredits() returns.
    QTest::addColumn<QString>("line");
    QTest::newRow("libjpeg-turbo") << "<B>libjpeg-turbo</B> (JPEG photos)<BR>";
    QTest::newRow("libpng") << "<B>libpng</B> (PNG pictures)<BR>";
    QTest::newRow("LibTIFF") << "<B>LibTIFF</B> (TIFF pictures)<BR>";
    QTest::newRow("libwebp") << "<B>libwebp</B> (WebP pictures)<BR>";
}

void TestStartup::legalPageSaysHowEachLibraryIsUsed()
{
    QFETCH(QString, line);
    const QString credits = libraryCredits(QStringLiteral("/opt/glintwave/"));
    QVERIFY2(credits.contains(line), qPrintable(credits));
}

// The application object comes from start() in each test that needs one, so main must not hold one
// of its own.
GW_TEST_MAIN_NOAPP(TestStartup)
#include "tst_startup.moc"
